// The workbook and document conversions against the bare office suite on the same
// files in the same run, through the shared runner (alternated runs, medians):
//   csv-to-xlsx [records] : the loaded data saved (type 3) and shown (type 1) as a
//                           workbook, against the suite converting the same CSV file
//                           (two writers' workbooks: not compared);
//   xlsx-to-csv [rows]    : the fast job on one workbook against one bare conversion,
//                           and on 20 workbooks in one batch against 20 bare conversions,
//                           the lines compared (ours turned to UTF-8 as the suite writes;
//                           the bridge's books store their values, so ours reads them
//                           itself, the suite not started); then ours' phases alone;
//   xls-to-csv [rows]     : the fast job on one binary workbook (xlwt's of numbers and
//                           texts, 40 columns, where xlwt is here; else the suite's "Excel
//                           97" of an xlsx-to-csv workbook: both store their values) against
//                           one bare conversion, the lines compared, and against xlrd
//                           writing the sheet as CSV; then the range job (every cell, TSV)
//                           against the same; ours reads the book itself, its MB/s printed;
//   text-to-csv [lines]   : the fast job on one text named .xls (gen-csv data, CP932),
//                           of which the program reads the cells it decides and gives the
//                           suite the others (each once), joining what the suite read of
//                           them with its own, against one bare conversion of the
//                           text through the CSV import, the lines compared likewise;
//                           then ours' phases alone: the check, the program's reading,
//                           the suite reading the part, the join; then the same on a text of
//                           the data's fields that the program reads itself (text and
//                           whole numbers), which it converts without the suite;
//   doc-to-txt [docs]     : documents to text in one batch against one bare run each,
//                           the lines compared likewise;
//   xlsx-proof [records]  : the save of the loaded data as a workbook (type 3) against the
//                           proof of that workbook alone (read back, every part parsed,
//                           rows and cells counted), which the save runs after the packing:
//                           the save without the proof is the difference; and the check
//                           of the same workbook as a user's (CheckWorkbook).
//   sheet-gap [rows]      : the program's own reading of a sheet with a gap of that many
//                           empty rows, in pieces against whole (see SheetGap);
//   package-check [parts] : the check of a user's workbook (CheckWorkbook) on a package of
//                           a one-sheet workbook beside that many empty stored parts, timed
//                           alone (per run and median).
// Both sides' suite profiles are made before the timing. Without the suite on the
// machine, ours is timed alone.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "office/bridge/BiffCells.h"
#include "office/bridge/DocSub.h"
#include "office/bridge/WorkbookCheck.h"
#include "office/bridge/WorkbookWrite.h"
#include "office/bridge/XlsSub.h"
#include "office/commands/DocToTxt.h"
#include "office/commands/XlsToCsv.h"
#include "office/package/PackageCells.h"
#include "office/suite/OfficeSuite.h"
#include "office/suite/SuiteCsv.h"
#include "office/suite/WorkbookProof.h"
#include "office/text/TextSheet.h"
#include "platform/Cp932.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "support/ProgramFolder.h"
#include "view/MainStore.h"

namespace {

namespace fs = std::filesystem;

// Shows nothing, but "opens" shown workbooks.
class BenchUi : public bench::HeadlessUi {
public:
    bool OpenWithDesktop(const std::string&) override { return true; }
};

// The application with the bench's Ui.
struct OfficeApp {
    BenchUi Ui;
    dv::MemoryProfile Profile;
    dv::AppState App{Ui, Profile};
};

fs::path Dir() {
    return fs::temp_directory_path();
}

bool HaveSuite() {
    if (dv::RunProcess({"soffice", "--version"}, 60'000).Ok()) return true;
    std::printf("  no peer: the office suite (soffice) does not run here\n");
    return false;
}

// The suite's CSV of the first sheet as it writes it for a user: quoted only where needed,
// as ours is (the program's reads have every text quoted).
constexpr const char* BareFirstSheet =
    "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,1";

// The bare suite: one conversion run, with a profile of its own made beforehand (and
// the files opened with `import` where one is given).
bool BareSuite(const std::vector<std::string>& inputs, const std::string& filter, const fs::path& out,
               const std::string& import = {}) {
    const std::string profile = "-env:UserInstallation=" + dv::FileUrl((Dir() / "bare-lo").string());
    std::vector<std::string> args{"soffice",      "--headless", "--norestore", profile,
                                  "--convert-to", filter,       "--outdir",    out.string()};
    if (!import.empty()) args.push_back("--infilter=" + import);
    args.insert(args.end(), inputs.begin(), inputs.end());
    return dv::RunProcess(args, 3'600'000).Ok();
}

// What the bare suite runs, for the printout.
std::string BareDoes(const std::string& filter, const std::string& what) {
    return "soffice --headless --convert-to '" + filter + "' " + what +
           " (a profile of its own, made beforehand)";
}

bool GenCsv(long records, const std::string& path) {
    return dv::RunProcess({"/proc/self/exe", "gen-csv", std::to_string(records), path}, 600'000).Ok();
}

// Makes both sides' suite profiles before any timing (a profile's first start costs
// more): the bare suite's own, and the one ours starts the suite with (in its work folder).
void WarmSuiteProfiles() {
    const fs::path warm = Dir() / "warm.csv";
    bench::WriteFile(warm.string(), "a,b\r\n");
    BareSuite({warm.string()}, "xlsx", Dir() / "warm");
    fs::remove_all(Dir() / "warm");
    {
        dv::OfficeSuite ours;
        ours.Convert({warm.string()}, "xlsx");
    }
    fs::remove(warm);
}

// Ours' CP932 file (CR LF) and the suite's UTF-8 file (a byte-order mark dropped) hold
// the same lines.
bool SameAsSuite(const fs::path& ours, const fs::path& suite) {
    std::string theirs = bench::ReadFile(suite.string());
    if (theirs.rfind("\xEF\xBB\xBF", 0) == 0) theirs.erase(0, 3);
    const std::string a = (Dir() / "ours-utf8.txt").string(), b = (Dir() / "suite.txt").string();
    return bench::WriteFile(a, dv::Cp932ToUtf8(bench::ReadFile(ours.string()))) &&
           bench::WriteFile(b, theirs) && bench::SameLines(a, b);
}

// Each file of `names` in `ours` and in `suite`, where the suite names it by its base
// and `tail` ("-Sheet1.csv": the sheet the suite wrote).
bench::Check SameFilesAsSuite(const fs::path& ours, const fs::path& suite, std::vector<std::string> names,
                              std::string tail) {
    return bench::CheckBy("line by line, ours turned to UTF-8", [=] {
        for (const auto& n : names) {
            const fs::path theirs = suite / (fs::path(n).stem().string() + tail);
            if (!SameAsSuite(ours / n, theirs)) {
                std::printf("  differ: %s and %s\n", (ours / n).c_str(), theirs.c_str());
                return false;
            }
        }
        return !names.empty();
    });
}

int CsvToXlsx(const std::vector<std::string>& args) {
    const long records = static_cast<long>(bench::CountArg(args, 0, 1000000));
    const int runs = bench::RunsArg(args, 1);
    OfficeApp app;
    const std::string csv = (Dir() / "data.csv").string();
    if (!GenCsv(records, csv)) return 1;
    dv::WorkStore store;
    dv::MainStore() = &store;
    if (!store.OpenWorkingFile(nullptr, csv, 1, "")) return 1;
    store.DocumentPath = csv;
    std::printf("csv-to-xlsx: %ld records\n", records);
    const bool suite = HaveSuite();
    if (suite) WarmSuiteProfiles();
    const fs::path bare = Dir() / "bare";
    auto peers = [&] {
        std::vector<bench::Peer> p;
        if (suite)
            p.push_back({"suite", BareDoes("xlsx", "data.csv"),
                         bench::NotCompared("workbooks of two writers: their bytes differ, and the suite "
                                            "guesses cell types from the CSV"),
                         [&] { return BareSuite({csv}, "xlsx", bare); }});
        return p;
    };
    const std::string book = (Dir() / "ours.xls").string();
    dv::CXlsSub xls;
    bench::Pair saved(
        "csv-to-xlsx, saved (type 3)", "ExportToExcel: the loaded data written as a workbook file",
        [&] { return xls.ExportToExcel(dv::xls::SaveData, book, 1, nullptr, 1, nullptr) != 0; }, peers());
    saved.Clean = [&](size_t side) {
        if (side == 0)
            fs::remove(book + "x");
        else
            fs::remove_all(bare);
    };
    bench::RunPair(saved, runs);
    bench::Pair shown(
        "csv-to-xlsx, shown (type 1)",
        "ExportToExcel: the loaded data written as a new workbook and handed to the desktop",
        [&] { return xls.ExportToExcel(dv::xls::ShowData, "", 1, nullptr, 1, nullptr) != 0; }, peers());
    shown.Clean = [&](size_t side) {
        if (side != 0)
            fs::remove_all(bare);
        else if (!xls.ShownWorkbook().empty())
            fs::remove(xls.ShownWorkbook());
    };
    bench::RunPair(shown, runs);
    std::printf("  peak resident memory %.0f MiB\n", bench::PeakRssMiB());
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

// A Python that imports xlwt and xlrd, or empty.
std::string XlsPython() {
    for (const char* python : {"python3", "/usr/bin/python3"})
        if (dv::RunProcess({python, "-c", "import xlwt, xlrd"}, 60'000).Ok()) return python;
    std::printf("  no peer: xlrd (a Python with xlwt and xlrd) is not here\n");
    return {};
}

int XlsToCsv(const std::vector<std::string>& args) {
    const long rows = static_cast<long>(bench::CountArg(args, 0, 65536));
    const int runs = bench::RunsArg(args, 1);
    OfficeApp app;
    const bool suite = HaveSuite();
    const std::string python = XlsPython();
    const std::string scripts = dv::test::FromProgramFolder(DRAVELTON_BENCH_DIR) + "/xls-to-csv/";
    const fs::path made = Dir() / "xls";
    fs::create_directories(made);
    const std::string big = (made / "xbig.xls").string();
    // xlwt's book of numbers and texts where xlwt is here (at most 65,536 rows), else the
    // suite's "Excel 97" of an xlsx-to-csv workbook.
    if (!python.empty()) {
        const long xlwtRows = std::min(rows, 65536L);
        if (!dv::RunProcess({python, scripts + "book.py", std::to_string(xlwtRows), "40", big}, 3'600'000)
                 .Ok())
            return 1;
        std::printf("xls-to-csv: xlwt's book, %ld rows of 40 columns (numbers and texts), %.1f MB\n",
                    xlwtRows, static_cast<double>(fs::file_size(big)) / 1e6);
    } else {
        if (!suite) {
            std::printf("xls-to-csv: neither xlwt nor the suite is here to make the binary workbook\n");
            return 1;
        }
        const std::string package = MakeWorkbook(rows, "xbig");
        if (package.empty() || !BareSuite({package}, "xls:MS Excel 97", made)) return 1;
        std::printf("xls-to-csv: the suite's book, %ld rows, %.1f MB\n", rows,
                    static_cast<double>(fs::file_size(big)) / 1e6);
    }
    if (suite) WarmSuiteProfiles();
    const double megabytes = static_cast<double>(fs::file_size(big)) / 1e6;
    const fs::path out = Dir() / "out", bare = Dir() / "bare", xlrd = Dir() / "xlrd";
    fs::create_directories(out);
    fs::create_directories(xlrd);
    // The peers: the bare suite (the lines compared), and xlrd writing the same sheet as
    // CSV (its numbers as Python writes them: not compared; the reading is compared with
    // xlrd's cell by cell by the tests' differential reading).
    auto peers = [&](bool compared) {
        std::vector<bench::Peer> p;
        if (suite)
            p.push_back({"suite", BareDoes(BareFirstSheet, "xbig.xls"),
                         compared ? SameFilesAsSuite(out, bare, {"xbig.csv"}, "-Sheet1.csv")
                                  : bench::NotCompared("ours writes TSV, the suite CSV"),
                         [&] { return BareSuite({big}, BareFirstSheet, bare); }});
        if (!python.empty())
            p.push_back({"xlrd", python + " " + scripts + "xlrd-csv.py xbig.xls xlrd/xbig.csv",
                         bench::NotCompared("xlrd writes numbers as Python does"), [&] {
                             return dv::RunProcess(
                                        {python, scripts + "xlrd-csv.py", big, (xlrd / "xbig.csv").string()},
                                        3'600'000)
                                 .Ok();
                         }});
        return p;
    };
    // Each side's output folder emptied before its run (the others' stay to be compared).
    std::vector<fs::path> folders{out};
    if (suite) folders.push_back(bare);
    if (!python.empty()) folders.push_back(xlrd);
    auto clean = [&](size_t side) {
        fs::remove_all(folders[side]);
        fs::create_directories(folders[side]);
    };
    dv::XlsToCsvSettings s; // fast job, CSV
    bench::Pair one(
        "xls-to-csv, one workbook", "XlsToCsvJob, fast job: the first sheet of one binary workbook",
        [&] { return dv::XlsToCsvJob(nullptr, s, out.string() + "/").Run({big}); }, peers(true));
    one.Clean = clean;
    const bench::PairResult fast = bench::RunPair(one, runs);
    dv::XlsToCsvSettings ranges = s; // range job: every sheet, row and column, TAB-separated
    ranges.Job = 1;
    ranges.MakeType = 0;
    ranges.FileType = 1;
    ranges.SpcBreak = 0;
    bench::Pair range(
        "xls-to-csv, range job", "XlsToCsvJob, range job: every cell, a TSV file per sheet",
        [&] { return dv::XlsToCsvJob(nullptr, ranges, out.string() + "/").Run({big}); }, peers(false));
    range.Clean = clean;
    const bench::PairResult ranged = bench::RunPair(range, runs);
    for (const auto& [name, r] : {std::pair{"fast job", fast}, std::pair{"range job", ranged}})
        if (r.Ok && r.Ours > 0)
            std::printf("  %s: %.0f MB/s of book (median), %.0f MB/s (first run)\n", name, megabytes / r.Ours,
                        megabytes / r.OursFirst);
    // Ours' phases alone: the check, then the program's own reading of the checked copy's
    // first sheet.
    double start = bench::Now();
    const dv::WorkbookCheck check = dv::CheckWorkbook(big);
    std::printf("  the check alone (CheckWorkbook): %.3f s\n", bench::Now() - start);
    const fs::path sheets = Dir() / "sheets";
    fs::create_directories(sheets);
    start = bench::Now();
    const dv::OwnSheets own = dv::ReadBiffSheetsCsv(check, {0}, sheets.string(), "big");
    std::printf("  the reading alone (ReadBiffSheetsCsv): %.3f s%s\n", bench::Now() - start,
                own.Read ? "" : ", refused");
    std::printf("  peak resident memory %.0f MiB\n", bench::PeakRssMiB());
    return 0;
}

int XlsxToCsv(const std::vector<std::string>& args) {
    const long rows = static_cast<long>(bench::CountArg(args, 0, 100000));
    const int runs = bench::RunsArg(args, 1);
    OfficeApp app;
    const fs::path in = Dir() / "books";
    fs::create_directories(in);
    const std::string big = MakeWorkbook(rows, "books/big");
    const std::string small = MakeWorkbook(200, "small");
    if (big.empty() || small.empty()) return 1;
    std::vector<std::string> books, names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("book" + std::to_string(i) + ".csv");
        books.push_back((in / ("book" + std::to_string(i) + ".xlsx")).string());
        fs::copy_file(small, books.back(), fs::copy_options::overwrite_existing);
    }
    std::printf("xlsx-to-csv: %ld rows\n", rows);
    const bool suite = HaveSuite();
    if (suite) WarmSuiteProfiles();
    const fs::path out = Dir() / "out", bare = Dir() / "bare";
    fs::create_directories(out);
    dv::XlsToCsvSettings s; // fast job, CSV
    // Each side's output folder emptied before its run (the other's stays to be compared).
    auto clean = [&](size_t side) {
        fs::remove_all(side == 0 ? out : bare);
        fs::create_directories(out);
    };
    bench::Pair one("xlsx-to-csv, one workbook",
                    "XlsToCsvJob, fast job: the first sheet of one workbook to CSV",
                    [&] { return dv::XlsToCsvJob(nullptr, s, out.string() + "/").Run({big}); });
    if (suite)
        one.Peers.push_back({"suite", BareDoes(BareFirstSheet, "big.xlsx"),
                             SameFilesAsSuite(out, bare, {"big.csv"}, "-Sheet1.csv"),
                             [&] { return BareSuite({big}, BareFirstSheet, bare); }});
    one.Clean = clean;
    bench::RunPair(one, runs);
    bench::Pair batch("xlsx-to-csv, 20 workbooks", "XlsToCsvJob, fast job: 20 workbooks in one batch",
                      [&] { return dv::XlsToCsvJob(nullptr, s, out.string() + "/").Run(books); });
    if (suite)
        batch.Peers.push_back({"suite", BareDoes(BareFirstSheet, "bookN.xlsx") + ", once a workbook",
                               SameFilesAsSuite(out, bare, names, "-Sheet1.csv"), [&] {
                                   for (const auto& b : books)
                                       if (!BareSuite({b}, BareFirstSheet, bare)) return false;
                                   return true;
                               }});
    batch.Clean = clean;
    bench::RunPair(batch, runs);
    // Ours' phases alone on the big workbook: the check, the program's own reading of the
    // checked copy's first sheet (a book that stores its results: the suite is not
    // started), the measure of the sheet it wrote alone, then the job's step after the
    // reading: the sheet checked, saved as CP932 CSV and rewritten as the output in one
    // pass (SaveWorkbookAsCsv with RewriteExcelCsvLine).
    double start = bench::Now();
    const dv::WorkbookCheck check = dv::CheckWorkbook(big);
    std::printf("  the check alone (CheckWorkbook): %.3f s\n", bench::Now() - start);
    const fs::path sheets = Dir() / "sheets";
    fs::create_directories(sheets);
    if (dv::ReadsCellsItself(check)) {
        start = bench::Now();
        const dv::OwnSheets own = dv::ReadPackageSheets(check, {0}, sheets.string(), "big");
        std::printf("  the program's own reading of the sheet (ReadPackageSheets): %.3f s, %s\n",
                    bench::Now() - start, own.Read ? "read" : own.Reason.c_str());
        for (const std::string& file : own.Files) {
            dv::SuiteCsvShape shape;
            std::string error;
            start = bench::Now();
            const bool measured = dv::MeasureSuiteCsv(file, shape, error);
            std::printf("  the measure of the sheet alone (MeasureSuiteCsv): %.3f s, %s\n",
                        bench::Now() - start, measured ? "sound" : "refused");
        }
    }
    dv::CXlsSub xls;
    const std::string output = (out / "big.csv").string();
    fs::remove(output);
    if (xls.PrepareWorkbooks({big}, true)) {
        start = bench::Now();
        const bool ok =
            xls.SaveWorkbookAsCsv(big, output, [](std::string& line) { dv::RewriteExcelCsvLine(line, 0); });
        std::printf("  the sheet checked, saved and rewritten (SaveWorkbookAsCsv): %.3f s, %s\n",
                    bench::Now() - start, ok ? "saved" : "FAILED");
    }
    fs::remove_all(sheets);
    fs::remove_all(in);
    fs::remove(small);
    return 0;
}

int TextToCsv(const std::vector<std::string>& args) {
    const long lines = static_cast<long>(bench::CountArg(args, 0, 1000000));
    const int runs = bench::RunsArg(args, 1);
    OfficeApp app;
    const fs::path in = Dir() / "texts";
    fs::create_directories(in);
    const std::string text = (in / "big.xls").string();
    if (!GenCsv(lines, text)) return 1;
    std::printf("text-to-csv: %ld lines, %.0f MB\n", lines, static_cast<double>(fs::file_size(text)) / 1e6);
    const bool suite = HaveSuite();
    if (suite) WarmSuiteProfiles();
    const fs::path out = Dir() / "out", bare = Dir() / "bare";
    fs::create_directories(out);
    dv::XlsToCsvSettings s; // fast job, CSV
    const std::string import = dv::office::CsvImportFilter(',', dv::office::CharsetMs932);
    bench::Pair one("text-to-csv, one text named .xls",
                    "XlsToCsvJob, fast job: a CP932 text named .xls decoded, read by the suite and compared",
                    [&] { return dv::XlsToCsvJob(nullptr, s, out.string() + "/").Run({text}); });
    if (suite)
        one.Peers.push_back({"suite", BareDoes(BareFirstSheet, "big.xls") + " --infilter='" + import + "'",
                             SameFilesAsSuite(out, bare, {"big.csv"}, "-big.csv"),
                             [&] { return BareSuite({text}, BareFirstSheet, bare, import); }});
    one.Clean = [&](size_t side) {
        fs::remove_all(side == 0 ? out : bare);
        fs::create_directories(out);
    };
    bench::RunPair(one, runs);
    // Ours' phases alone: the check (the copy, its character set decided), the program's
    // own reading of it (every cell decided, the part the suite is to read written), the
    // suite reading the part as ours has it read (every text cell quoted), and the join of
    // the sheet it wrote with the program's cells.
    double start = bench::Now();
    const dv::WorkbookCheck check = dv::CheckWorkbook(text);
    std::printf("  the check alone (CheckWorkbook): %.3f s, copy in %s\n", bench::Now() - start,
                dv::TextCodeName(check.Charset));
    const fs::path sheets = Dir() / "sheets";
    fs::create_directories(sheets);
    dv::TextPart part;
    start = bench::Now();
    const bool decidedAll = dv::ReadOwnTextSheet(check, sheets.string(), "big", {}, &part).Read;
    std::printf("  the program's own reading (ReadOwnTextSheet): %.3f s, %s\n", bench::Now() - start,
                decidedAll ? "every cell decided"
                : part     ? ("a part of " + std::to_string(part.Cells) + " cells for the suite").c_str()
                           : "the whole text for the suite");
    start = bench::Now();
    if (suite && part &&
        BareSuite({part.Path}, dv::office::CsvFirstSheet, sheets / "out",
                  dv::TextPartImport(check.Separator))) {
        std::printf("  the suite reading the part: %.3f s\n", bench::Now() - start);
        const std::string stem = fs::path(part.Path).stem().string();
        const std::string sheet = (sheets / "out" / (stem + "-" + stem + ".csv")).string();
        std::vector<double> times;
        bool joined = true;
        for (int r = 0; r < std::max(runs, 1); ++r) {
            start = bench::Now();
            joined = dv::JoinTextSheet(sheet, check, part).Read && joined;
            times.push_back(bench::Now() - start);
        }
        std::printf("  the join alone (JoinTextSheet): median %.3f s of %d, %s\n", bench::Median(times),
                    std::max(runs, 1), joined ? "joined" : "REFUSED");
    }
    // The same lines without the dates, whose reading by the suite its locale decides, and
    // without the postal codes and telephone numbers, of which the program leaves those
    // with a group of at most 31 to the suite: every cell left is text or a whole number,
    // which the program decides itself, writing the CSV without the suite.
    const std::string decided = (in / "decided.xls").string();
    {
        std::string all = bench::ReadFile(text), kept;
        kept.reserve(all.size());
        static constexpr bool keep[] = {true, true,  true, false, true,  false,
                                        true, false, true, true,  false, true};
        size_t field = 0;
        for (size_t i = 0, from = 0; i <= all.size(); ++i) {
            const bool lineEnd = i == all.size() || all[i] == '\r';
            if (!lineEnd && all[i] != ',') continue;
            if (field < std::size(keep) && keep[field]) {
                if (!kept.empty() && kept.back() != '\n') kept += ',';
                kept.append(all, from, i - from);
            }
            ++field;
            if (lineEnd) {
                if (i < all.size()) kept += "\r\n";
                field = 0;
                i += i < all.size() ? 1 : 0; // the LF
            }
            from = i + 1;
        }
        if (!bench::WriteFile(decided, kept)) return 1;
    }
    bench::Pair own(
        "text-to-csv, a text whose every cell ours decides",
        "XlsToCsvJob, fast job: the text's cells read by the program itself, the suite not started",
        [&] { return dv::XlsToCsvJob(nullptr, s, out.string() + "/").Run({decided}); });
    if (suite)
        own.Peers.push_back({"suite",
                             BareDoes(BareFirstSheet, "decided.xls") + " --infilter='" + import + "'",
                             SameFilesAsSuite(out, bare, {"decided.csv"}, "-decided.csv"),
                             [&] { return BareSuite({decided}, BareFirstSheet, bare, import); }});
    own.Clean = one.Clean;
    bench::RunPair(own, runs);
    fs::remove_all(sheets);
    fs::remove_all(in);
    return 0;
}

int DocToTxt(const std::vector<std::string>& args) {
    const int docs = static_cast<int>(bench::CountArg(args, 0, 20));
    const int runs = bench::RunsArg(args, 1);
    OfficeApp app;
    std::string text;
    for (int i = 0; i < 200; ++i) text += dv::Sjis(u8"会員名簿の説明文です。【語】を含む行\r\n");
    const fs::path in = Dir() / "docs";
    fs::create_directories(in);
    const std::string first = (in / "doc0.doc").string();
    if (!dv::CDocSub().SaveTextAsWordFile(first, text, 1, -1, "")) return 1;
    std::vector<std::string> paths{first}, names{"doc0.txt"};
    for (int i = 1; i < docs; ++i) {
        paths.push_back((in / ("doc" + std::to_string(i) + ".doc")).string());
        names.push_back("doc" + std::to_string(i) + ".txt");
        fs::copy_file(first, paths.back(), fs::copy_options::overwrite_existing);
    }
    std::printf("doc-to-txt: %d documents\n", docs);
    const bool suite = HaveSuite();
    if (suite) WarmSuiteProfiles();
    const fs::path out = Dir() / "docout", bare = Dir() / "bare";
    dv::DocToTxtSettings s;
    s.NoChange = 0;
    bench::Pair batch("doc-to-txt", "DocToTxtJob: the documents to text in one batch", [&] {
        dv::DocToTxtJob job(s, out.string());
        job.ConvertListedFiles(paths, [](size_t, const char*) {});
        return job.Count == docs;
    });
    if (suite)
        batch.Peers.push_back({"suite", BareDoes(dv::office::TextUtf8, "docN.doc") + ", once a document",
                               SameFilesAsSuite(out, bare, names, ".txt"), [&] {
                                   for (const auto& p : paths)
                                       if (!BareSuite({p}, dv::office::TextUtf8, bare)) return false;
                                   return true;
                               }});
    batch.Clean = [&](size_t side) {
        fs::remove_all(side == 0 ? out : bare);
        fs::create_directories(out);
    };
    bench::RunPair(batch, runs);
    fs::remove_all(in);
    return 0;
}

int XlsxProof(const std::vector<std::string>& args) {
    const long records = static_cast<long>(bench::CountArg(args, 0, 300000));
    const int runs = bench::RunsArg(args, 1);
    OfficeApp app;
    const std::string csv = (Dir() / "proof.csv").string();
    if (!GenCsv(records, csv)) return 1;
    dv::WorkStore store;
    dv::MainStore() = &store;
    if (!store.OpenWorkingFile(nullptr, csv, 1, "")) return 1;
    store.DocumentPath = csv;
    std::printf("xlsx-proof: %ld records, %d fields\n", records, store.FieldCount);
    const std::string book = (Dir() / "proof.xls").string();
    dv::CXlsSub xls;
    auto save = [&] { return xls.ExportToExcel(dv::xls::SaveData, book, 1, nullptr, 1, nullptr) != 0; };
    if (!save()) return 1;
    std::printf("  workbook %.1f MiB\n", static_cast<double>(fs::file_size(book + "x")) / (1 << 20));
    // Without the counts given, the proof still counts every row and cell.
    bench::Pair pair("xlsx-proof", "ExportToExcel type 3: written, proved, put in place", save,
                     {{"proof alone", "ProveWorkbook on the saved workbook",
                       bench::NotCompared("the same workbook: the proof is part of the save"),
                       [&] { return static_cast<bool>(dv::ProveWorkbook(book + "x", {})); }},
                      {"check alone", "CheckWorkbook on the saved workbook, as a user's workbook",
                       bench::NotCompared("the same workbook: the check reads what the proof reads"),
                       [&] { return static_cast<bool>(dv::CheckWorkbook(book + "x")); }}});
    pair.Clean = [&](size_t side) {
        if (side == 0) fs::remove(book + "x");
    };
    const bench::PairResult r = bench::RunPair(pair, runs);
    if (r.Ok && r.Ours > r.Peers[0])
        std::printf("  save %.3f s, proof %.3f s: with the proof / without = %.3f\n", r.Ours, r.Peers[0],
                    r.Ours / (r.Ours - r.Peers[0]));
    fs::remove(book + "x");
    fs::remove(csv);
    return r.Ok ? 0 : 1;
}

// A zip package of `files` (name, text), each stored whole, in that order.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& files) {
    auto le = [](std::string& out, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    std::string zip, dir;
    for (const auto& [name, text] : files) {
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
        const uint64_t at = zip.size();
        le(zip, 0x04034b50, 4), le(zip, 20, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, 0, 4), le(zip, crc, 4);
        le(zip, text.size(), 4), le(zip, text.size(), 4), le(zip, name.size(), 2), le(zip, 0, 2);
        zip += name + text;
        le(dir, 0x02014b50, 4), le(dir, 20, 2), le(dir, 20, 2), le(dir, 0, 2), le(dir, 0, 2), le(dir, 0, 4);
        le(dir, crc, 4), le(dir, text.size(), 4), le(dir, text.size(), 4), le(dir, name.size(), 2),
            le(dir, 0, 2);
        le(dir, 0, 2), le(dir, 0, 2), le(dir, 0, 2), le(dir, 0, 4), le(dir, at, 4);
        dir += name;
    }
    const uint64_t dirAt = zip.size(), count = files.size();
    zip += dir;
    le(zip, 0x06054b50, 4), le(zip, 0, 2), le(zip, 0, 2), le(zip, count, 2), le(zip, count, 2);
    le(zip, dir.size(), 4), le(zip, dirAt, 4), le(zip, 0, 2);
    return zip;
}

// The parts of a package of one workbook of one sheet "A" whose sheet data are `rows`.
std::vector<std::pair<std::string, std::string>> OneSheetParts(const std::string& rows) {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string pkg = "http://schemas.openxmlformats.org/package/2006/";
    const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    return {
        {"[Content_Types].xml",
         "<Types xmlns=\"" + pkg + "content-types\"><Default Extension=\"rels\" " +
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>" +
             "<Override PartName=\"/w.xml\" ContentType=\"" + ct + "sheet.main+xml\"/>" +
             "<Override PartName=\"/s.xml\" ContentType=\"" + ct + "worksheet+xml\"/></Types>"},
        {"_rels/.rels", "<Relationships xmlns=\"" + pkg + "relationships\"><Relationship Id=\"r\" Type=\"" +
                            rel + "officeDocument\" Target=\"w.xml\"/></Relationships>"},
        {"w.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel.substr(0, rel.size() - 1) +
                      "\"><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"s\"/></sheets></workbook>"},
        {"_rels/w.xml.rels", "<Relationships xmlns=\"" + pkg +
                                 "relationships\"><Relationship Id=\"s\" Type=\"" + rel +
                                 "worksheet\" Target=\"s.xml\"/></Relationships>"},
        {"s.xml", "<worksheet xmlns=\"" + main + "\"><sheetData>" + rows + "</sheetData></worksheet>"},
    };
}

// A package of one workbook of one sheet "A" whose sheet data are `rows`, stored.
std::string OneSheetPackage(const std::string& rows) {
    return StoredZip(OneSheetParts(rows));
}

// A package the check accepts: a workbook of one empty sheet, and `parts` empty stored
// parts beside it, named p<n>.bin.
std::string EmptyPartsPackage(long parts) {
    std::vector<std::pair<std::string, std::string>> book = OneSheetParts("");
    for (long i = static_cast<long>(book.size()), end = i + parts; i < end; ++i) {
        std::string name = std::to_string(i);
        name.insert(name.begin(), 'p');
        book.emplace_back(name + ".bin", "");
    }
    return StoredZip(book);
}

// sheet-gap: the program's own reading of a sheet (ReadPackageSheets) whose rows hold a
// gap of GAP empty rows between two runs of 2,000 rows of 100 columns, in pieces of
// 4 KiB and of 128 KiB (the gap inside a piece), each against the same sheet read whole: the empty rows
// of the gap cost what writing them costs, wherever the pieces are cut.
int SheetGap(const std::vector<std::string>& args) {
    const long gap = static_cast<long>(bench::CountArg(args, 0, 1000000));
    const int runs = bench::RunsArg(args, 1);
    OfficeApp app;
    std::string rows;
    auto row = [&](long r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"CV" + n +
                "\"><v>1</v></c></row>";
    };
    for (long r = 1; r <= 2000; ++r) row(r);
    for (long r = 2001 + gap; r <= 4000 + gap; ++r) row(r);
    const std::string book = (Dir() / "gap.xlsx").string();
    if (FILE* f = std::fopen(book.c_str(), "wb")) {
        const std::string bytes = OneSheetPackage(rows);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    const dv::WorkbookCheck check = dv::CheckWorkbook(book);
    if (!check.Sound || !dv::ReadsCellsItself(check)) {
        std::printf("sheet-gap: the workbook is not read by the program itself: %s\n", check.Reason.c_str());
        return 1;
    }
    const fs::path pieces = Dir() / "gap-pieces", whole = Dir() / "gap-whole";
    auto read = [&](const fs::path& folder, size_t piece) {
        return dv::ReadPackageSheets(check, {0}, folder.string(), "gap", {}, nullptr, nullptr, piece).Read;
    };
    std::printf("sheet-gap: 4,000 rows of 100 columns around a gap of %ld empty rows, a sheet of %.0f KB\n",
                gap, static_cast<double>(rows.size()) / 1000);
    bool ok = true;
    for (size_t piece : {size_t(4) << 10, size_t(128) << 10}) {
        bench::Pair pair("sheet with a gap, pieces of " + std::to_string(piece >> 10) + " KiB",
                         "ReadPackageSheets: the sheet read in pieces of " + std::to_string(piece >> 10) +
                             " KiB",
                         [&] { return read(pieces, piece); },
                         {{"read whole", "ReadPackageSheets: the same sheet read in one piece",
                           bench::BytesOf((pieces / "gap-A.csv").string(), (whole / "gap-A.csv").string()),
                           [&] { return read(whole, SIZE_MAX); }}});
        pair.Clean = [&](size_t side) {
            const fs::path& out = side == 0 ? pieces : whole;
            fs::remove_all(out);
            fs::create_directories(out);
        };
        ok = bench::RunPair(pair, runs).Ok && ok;
    }
    fs::remove_all(pieces);
    fs::remove_all(whole);
    fs::remove(book);
    return ok ? 0 : 1;
}

int PackageCheck(const std::vector<std::string>& args) {
    const long parts = std::clamp<long>(static_cast<long>(bench::CountArg(args, 0, 65530)), 1, 65530);
    const int runs = bench::RunsArg(args, 1);
    const std::string path = (Dir() / "parts.xlsx").string();
    const std::string bytes = EmptyPartsPackage(parts);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::printf("package-check: %ld empty stored parts, %.0f KB\n", parts,
                static_cast<double>(bytes.size()) / 1000);
    std::vector<double> times;
    bool sound = true;
    std::string reason;
    for (int r = 0; r < std::max(runs, 1); ++r) {
        const double start = bench::Now();
        const dv::WorkbookCheck check = dv::CheckWorkbook(path);
        times.push_back(bench::Now() - start);
        sound = check.Sound && sound;
        if (!check.Sound) reason = check.Reason;
        std::printf("  run %d: %.3f s\n", r + 1, times.back());
    }
    std::printf("  median %.3f s, %s%s\n", bench::Median(times),
                sound ? "sound" : "refused: ", reason.c_str());
    fs::remove(path);
    return sound ? 0 : 1;
}

bench::Registration reg1("csv-to-xlsx", "[records] [runs]", CsvToXlsx);
bench::Registration reg2("xlsx-to-csv", "[rows] [runs]", XlsxToCsv);
bench::Registration regXls("xls-to-csv", "[rows] [runs]", XlsToCsv);
bench::Registration reg3("doc-to-txt", "[documents] [runs]", DocToTxt);
bench::Registration reg4("xlsx-proof", "[records] [runs]", XlsxProof);
bench::Registration reg5("package-check", "[parts=65530] [runs]", PackageCheck);
bench::Registration reg6("text-to-csv", "[lines] [runs]", TextToCsv);
bench::Registration reg7("sheet-gap", "[gap rows=1000000] [runs]", SheetGap);

} // namespace
