// field-compute [FILE] [RUNS]: field split, field arithmetic and field statistics on a
// gen-csv file (made with 10^6 records when FILE is not given), each as the whole
// processing (rewrite, commit and re-index) and undone after each run, against mawk
// doing the same into a file in the same run (programs in bench/field-compute).
// Medians of RUNS runs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "shori/field/Bunkatu.h"
#include "shori/field/FieldEnzan.h"
#include "shori/field/FieldToukei.h"
#include "view/FieldRewrite.h"

namespace {

using bench::Median;

using bench::ShellQuote;

int Run(const std::vector<std::string>& args) {
    namespace fs = std::filesystem;
    const fs::path tmp = fs::temp_directory_path();
    std::string path = !args.empty() ? args[0] : "";
    const int runs = args.size() > 1 ? std::max(1, std::stoi(args[1])) : 3;
    bool made = false;
    if (path.empty()) {
        path = (tmp / "dravelton-field-compute.csv").string();
        if (bench::WriteGenCsv(1000000, path) != 0) return 1;
        made = true;
    }
    if (!bench::HaveMawk()) return 1;
    bench::BenchApp session;
    if (!session.Open(path)) return 1;
    dv::AppState& app = session.App;
    dv::WorkStore& store = session.Store;
    app.FieldDelimiter.assign(1, ',');
    std::printf("%d records of %d fields, %.1f MB, %d runs each\n", store.RecordCount, store.FieldCount,
                static_cast<double>(fs::file_size(path)) / 1e6, runs);

    const std::string awkOut = (tmp / "dravelton-field-compute.awk.out").string();
    // One mawk run; its time in seconds, or -1 when it failed.
    auto mawk = [&](const std::string& program, const std::string& vars) {
        std::string input = ShellQuote(path);
        if (program == "stats.awk") input.append(" ").append(ShellQuote(path)); // two passes
        const std::string cmd = "mawk -F, -v OFS=, -v 'RS=\r\n' -v 'ORS=\r\n' " + vars + " -f " +
                                ShellQuote(std::string(DRAVELTON_BENCH_DIR) + "/field-compute/" + program) +
                                " " + input + " > " + ShellQuote(awkOut);
        const double a = bench::Now();
        return std::system(cmd.c_str()) == 0 ? bench::Now() - a : -1.0;
    };
    // Whether the working file equals mawk's output, line by line.
    auto sameAsMawk = [&] {
        if (store.WorkingFile) store.WorkingFile->Flush();
        std::ifstream a(store.WorkingPath, std::ios::binary), b(awkOut, std::ios::binary);
        std::string x, y;
        while (std::getline(a, x)) {
            if (!std::getline(b, y) || x != y) return false;
        }
        return !std::getline(b, y);
    };
    // Runs alternate, mawk first, so that a busy spell of the machine falls on both.
    // Ours work on all records with the given fields (1-based) marked; after our first
    // run the result is compared with mawk's where both are meant to write the same bytes.
    auto row = [&](const char* name, const std::vector<int>& marks, const std::function<int()>& worker,
                   const std::string& program, const std::string& vars, bool compare) {
        std::vector<double> t, theirs;
        const char* same = "";
        for (int i = 0; i < runs; ++i) {
            theirs.push_back(mawk(program, vars));
            store.FieldMarks.fill(0);
            for (int m : marks) store.FieldMarks[static_cast<size_t>(m - 1)] = 1;
            store.CurrentField = marks.empty() ? -1 : marks[0] - 1;
            store.SelFirstRecord = 0;
            store.SelLastRecord = store.RecordCount - 1;
            const double a = bench::Now();
            const int done = dv::RunFieldsProcessing(store, nullptr, worker);
            t.push_back(bench::Now() - a);
            if (!done || theirs.back() < 0) {
                std::printf("%-34s failed\n", name);
                return;
            }
            if (i == 0 && compare) same = sameAsMawk() ? "  same output" : "  OUTPUT DIFFERS";
            store.UndoRedo(nullptr, 1);
        }
        const double mine = Median(t), base = Median(theirs);
        std::printf("%-34s %8.3f s   mawk %8.3f s   %5.2f x mawk%s\n", name, mine, base, mine / base, same);
    };
    auto all = [&] { return dv::RecordRange{0, store.RecordCount - 1}; };

    dv::BunkatuOptions slash;
    slash.BunkatuMoji = "/";
    row(
        "split field 8 at \"/\"", {8}, [&] { return dv::SplitSelectedFields(store, nullptr, all(), slash); },
        "split-slash.awk", "", true);
    dv::BunkatuOptions digits;
    digits.Houhou = 3;
    row(
        "split field 4 after its digits", {4},
        [&] { return dv::SplitSelectedFields(store, nullptr, all(), digits); }, "split-digits.awk", "", true);
    dv::FieldEnzanOptions arith;
    arith.MaeField = 9;
    arith.Formula.Shosu = 2;
    const std::vector<dv::FormulaTerm> terms{{0, dv::MarkFirst}, {8, dv::MarkAdd}, {0, dv::MarkDiv}};
    row(
        "1 + 9 / 1, 2 decimals, after 9", {},
        [&] { return dv::ComputeFormulaFields(store, nullptr, all(), terms, arith); }, "arith.awk", "", true);
    dv::FieldToukeiOptions stats;
    stats.SelField = 8;
    stats.Shosu = 2;
    stats.Job = 1;
    dv::FieldStatistics computed;
    row(
        "statistics and scores of field 9", {},
        [&] { return dv::InsertStatisticField(store, nullptr, all(), stats, computed); }, "stats.awk", "",
        true);
    std::error_code ec;
    fs::remove(awkOut, ec);
    if (made) fs::remove(path, ec);
    return 0;
}

bench::Registration reg("field-compute", "[FILE] [RUNS]  field split, arithmetic and statistics against mawk",
                        Run);

} // namespace
