// The workbook and document conversions against the bare office suite on the same
// files in the same run:
//   csv-to-xlsx [records] : the loaded data saved (type 3) and shown (type 1) as a
//                           workbook, against the suite converting the same CSV file;
//   xlsx-to-csv [rows]    : the fast job on one workbook against one bare conversion,
//                           and on 20 workbooks in one batch against 20 bare conversions;
//   doc-to-txt [docs]     : documents to text in one batch against one bare run each.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "office/DocSub.h"
#include "office/DocToTxt.h"
#include "office/OfficeSuite.h"
#include "office/XlsSub.h"
#include "office/XlsToCsv.h"
#include "platform/Cp932.h"
#include "platform/Process.h"
#include "platform/Profile.h"

namespace {

namespace fs = std::filesystem;

// Shows nothing, but "opens" shown workbooks.
class BenchUi : public bench::HeadlessUi {
public:
    bool OpenWithDesktop(const std::string&) override { return true; }
};

using bench::Median;

fs::path Dir() {
    return fs::temp_directory_path();
}

// The bare suite: one conversion run, with a profile of its own made beforehand.
double BareSuite(const std::vector<std::string>& inputs, const std::string& filter, const fs::path& out) {
    if (inputs.empty()) return 0;
    const std::string profile = "-env:UserInstallation=" + dv::FileUrl((Dir() / "bare-lo").string());
    std::vector<std::string> args{"soffice",      "--headless", "--norestore", profile,
                                  "--convert-to", filter,       "--outdir",    out.string()};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const double t0 = bench::Now();
    dv::RunProcess(args, 3'600'000);
    return bench::Now() - t0;
}

bool GenCsv(long records, const std::string& path) {
    return dv::RunProcess({"/proc/self/exe", "gen-csv", std::to_string(records), path}, 600'000).Ok();
}

long MaxRssMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Makes the bare suite's profile before any timing (its first start costs more).
void WarmBareSuite() {
    const fs::path warm = Dir() / "warm.csv";
    std::FILE* f = std::fopen(warm.c_str(), "wb");
    std::fputs("a,b\r\n", f);
    std::fclose(f);
    BareSuite({warm.string()}, "xlsx", Dir() / "warm");
    fs::remove_all(Dir() / "warm");
    fs::remove(warm);
}

int CsvToXlsx(const std::vector<std::string>& args) {
    const long records = args.empty() ? 1000000 : std::stol(args[0]);
    const int runs = args.size() > 1 ? std::stoi(args[1]) : 3;
    BenchUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    const std::string csv = (Dir() / "data.csv").string();
    if (!GenCsv(records, csv)) return 1;
    dv::WorkStore store;
    app.MainView = &store;
    if (!store.OpenWorkingFile(nullptr, csv, 1, "")) return 1;
    store.DocumentPath = csv;
    WarmBareSuite();

    std::vector<double> saved, shown, bare;
    for (int r = 0; r < runs; ++r) {
        const std::string book = (Dir() / ("ours" + std::to_string(r) + ".xls")).string();
        double t0 = bench::Now();
        dv::CXlsSub xls;
        if (!xls.ExportToExcel(dv::xls::SaveData, book, 1, nullptr, 1, nullptr)) return 1;
        double t1 = bench::Now();
        if (!xls.ExportToExcel(dv::xls::ShowData, "", 1, nullptr, 1, nullptr)) return 1;
        double t2 = bench::Now();
        saved.push_back(t1 - t0);
        shown.push_back(t2 - t1);
        fs::remove(book + "x");
        fs::remove(xls.ShownWorkbook());
    }
    const long rss = MaxRssMiB();
    const fs::path out = Dir() / "bare";
    for (int r = 0; r < runs; ++r) {
        bare.push_back(BareSuite({csv}, "xlsx", out));
        fs::remove_all(out);
    }
    std::printf("csv-to-xlsx: %ld records: type 3 median %.2f s, type 1 median %.2f s; bare suite %.2f s; "
                "ratios %.2f and %.2f; peak memory %ld MiB\n",
                records, Median(saved), Median(shown), Median(bare), Median(saved) / Median(bare),
                Median(shown) / Median(bare), rss);
    fs::remove(csv);
    return 0;
}

// Workbooks written by the bridge from gen-csv data.
std::string MakeWorkbook(long rows, const std::string& name) {
    const std::string csv = (Dir() / (name + ".csv")).string();
    if (!GenCsv(rows, csv)) return {};
    dv::CXlsSub xls;
    const std::string book = (Dir() / (name + ".xls")).string();
    if (!xls.WriteCsvFilesToWorkbook(1, 1, {csv}, book, 0)) return {};
    fs::remove(csv);
    return book + "x";
}

int XlsxToCsv(const std::vector<std::string>& args) {
    const long rows = args.empty() ? 100000 : std::stol(args[0]);
    const int runs = args.size() > 1 ? std::stoi(args[1]) : 3;
    BenchUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    const std::string big = MakeWorkbook(rows, "big");
    const std::string small = MakeWorkbook(200, "small");
    if (big.empty() || small.empty()) return 1;
    std::vector<std::string> books;
    for (int i = 0; i < 20; ++i) {
        const std::string b = (Dir() / ("book" + std::to_string(i) + ".xlsx")).string();
        fs::copy_file(small, b, fs::copy_options::overwrite_existing);
        books.push_back(b);
    }
    const fs::path out = Dir() / "out";
    fs::create_directories(out);
    WarmBareSuite();
    dv::XlsToCsvSettings s; // fast job, CSV
    std::vector<double> one, oneBare, batch, batchBare;
    for (int r = 0; r < runs; ++r) {
        double t0 = bench::Now();
        if (!dv::XlsToCsvJob(nullptr, s, out.string() + "/").Run({big})) return 1;
        one.push_back(bench::Now() - t0);
        oneBare.push_back(BareSuite({big}, dv::office::CsvFirstSheet, out / "bare"));
        t0 = bench::Now();
        if (!dv::XlsToCsvJob(nullptr, s, out.string() + "/").Run(books)) return 1;
        batch.push_back(bench::Now() - t0);
        double sum = 0;
        for (const auto& b : books) sum += BareSuite({b}, dv::office::CsvFirstSheet, out / "bare");
        batchBare.push_back(sum);
    }
    std::printf("xlsx-to-csv: %ld rows: fast job median %.2f s; bare suite %.2f s; ratio %.2f\n", rows,
                Median(one), Median(oneBare), Median(one) / Median(oneBare));
    std::printf("xlsx-to-csv: 20 workbooks in one batch median %.2f s; 20 bare runs %.2f s; ratio %.2f\n",
                Median(batch), Median(batchBare), Median(batch) / Median(batchBare));
    fs::remove_all(out);
    for (const auto& b : books) fs::remove(b);
    fs::remove(big);
    fs::remove(small);
    return 0;
}

int DocToTxt(const std::vector<std::string>& args) {
    const int docs = args.empty() ? 20 : std::stoi(args[0]);
    const int runs = args.size() > 1 ? std::stoi(args[1]) : 3;
    BenchUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    std::string text;
    for (int i = 0; i < 200; ++i) text += dv::Sjis(u8"会員名簿の説明文です。【語】を含む行\r\n");
    const std::string first = (Dir() / "doc0.doc").string();
    if (!dv::CDocSub().SaveTextAsWordFile(first, text, 1, -1, "")) return 1;
    std::vector<std::string> paths{first};
    for (int i = 1; i < docs; ++i) {
        paths.push_back((Dir() / ("doc" + std::to_string(i) + ".doc")).string());
        fs::copy_file(first, paths.back(), fs::copy_options::overwrite_existing);
    }
    const fs::path out = Dir() / "docout";
    fs::create_directories(out);
    WarmBareSuite();
    dv::DocToTxtSettings s;
    s.NoChange = 0;
    std::vector<double> batch, bare;
    for (int r = 0; r < runs; ++r) {
        const double t0 = bench::Now();
        dv::DocToTxtJob job(s, out.string());
        job.ConvertListedFiles(paths, [](size_t, const char*) {});
        batch.push_back(bench::Now() - t0);
        if (job.Count != docs) return 1;
        double sum = 0;
        for (const auto& p : paths) sum += BareSuite({p}, dv::office::TextUtf8, out / "bare");
        bare.push_back(sum);
    }
    std::printf("doc-to-txt: %d documents in one batch median %.2f s; %d bare runs %.2f s; ratio %.2f\n",
                docs, Median(batch), docs, Median(bare), Median(batch) / Median(bare));
    fs::remove_all(out);
    for (const auto& p : paths) fs::remove(p);
    return 0;
}

bench::Registration reg1("csv-to-xlsx", "[records] [runs]", CsvToXlsx);
bench::Registration reg2("xlsx-to-csv", "[rows] [runs]", XlsxToCsv);
bench::Registration reg3("doc-to-txt", "[documents] [runs]", DocToTxt);

} // namespace
