// field-basics [FILE] [RUNS] [CASES]: the field commands on a gen-csv file (made with
// 10^6 records when FILE is not given), each as the whole processing (rewrite, commit and
// re-index) and undone after each run, against mawk doing the same rewrite into a
// file in the same run (programs in bench/field-basics). Medians of RUNS runs. CASES,
// when given, runs only the rows whose names contain one of its "|"-separated words.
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
#include "platform/CrtRand.h"
#include "shori/field/CharCnt.h"
#include "shori/field/FieldBlank.h"
#include "shori/field/FieldConne.h"
#include "shori/field/FieldDel.h"
#include "shori/field/FieldEdit.h"
#include "shori/field/FieldFuriwake.h"
#include "shori/field/FieldLeft.h"
#include "shori/field/FieldLen.h"
#include "shori/field/FieldMove.h"
#include "shori/field/FieldRep.h"
#include "shori/field/FieldUnion.h"
#include "view/FieldRewrite.h"

namespace {

using bench::Median;

using bench::ShellQuote;

int Run(const std::vector<std::string>& args) {
    namespace fs = std::filesystem;
    const fs::path tmp = fs::temp_directory_path();
    std::string path = !args.empty() ? args[0] : "";
    const int runs = args.size() > 1 ? std::max(1, std::stoi(args[1])) : 3;
    std::vector<std::string> cases;
    if (args.size() > 2)
        for (size_t from = 0; from <= args[2].size();) {
            const size_t bar = std::min(args[2].find('|', from), args[2].size());
            if (bar > from) cases.push_back(args[2].substr(from, bar - from));
            from = bar + 1;
        }
    auto wanted = [&](const std::string& name) {
        return cases.empty() || std::any_of(cases.begin(), cases.end(), [&](const std::string& c) {
                   return name.find(c) != std::string::npos;
               });
    };
    bool made = false;
    if (path.empty()) {
        path = (tmp / "dravelton-field-basics.csv").string();
        if (bench::WriteGenCsv(1000000, path) != 0) return 1;
        made = true;
    }
    if (!bench::HaveMawk()) return 1;
    bench::BenchApp session;
    if (!session.Open(path)) return 1;
    dv::AppState& app = session.App;
    dv::WorkStore& store = session.Store;
    app.FieldDelimiter = ",";
    std::printf("%d records of %d fields, %.1f MB, %d runs each\n", store.RecordCount, store.FieldCount,
                static_cast<double>(fs::file_size(path)) / 1e6, runs);

    const std::string awkOut = (tmp / "dravelton-field-basics.awk.out").string();
    // One mawk run; its time in seconds, or -1 when it failed.
    auto mawk = [&](const std::string& program, const std::string& vars) {
        const std::string cmd = "mawk -F, -v OFS=, -v 'RS=\r\n' -v 'ORS=\r\n' " + vars + " -f " +
                                ShellQuote(std::string(DRAVELTON_BENCH_DIR) + "/field-basics/" + program) +
                                " " + ShellQuote(path) + " > " + ShellQuote(awkOut);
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
        if (!wanted(name)) return;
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

    row(
        "copy through the protocol", {},
        [&] {
            return dv::RewriteAllRecords(
                store, nullptr, [](int, std::string_view line, std::string& out) { out.assign(line); });
        },
        "copy.awk", "", true);
    row(
        "join fields 2, 3 with a blank", {2, 3}, [&] { return dv::JoinTargetFields(store, nullptr, " ", 0); },
        "join.awk", "", true);
    std::vector<int> order;
    order.push_back(4);
    for (int k = 0; k < store.FieldCount; ++k)
        if (k != 4) order.push_back(k);
    row(
        "field 5 to the front", {}, [&] { return dv::ReorderFields(store, nullptr, all(), order); },
        "reorder.awk", "", true);
    std::vector<char> columns(static_cast<size_t>(store.FieldCount), 0);
    columns[2] = columns[6] = 1;
    row(
        "delete fields 3, 7", {}, [&] { return dv::DeleteTargetFields(store, nullptr, all(), columns, 1); },
        "delete.awk", "", true);
    row(
        "fields 4, 9 to 10 bytes", {4, 9},
        [&] { return dv::FitFieldLength(store, nullptr, all(), 10, 0, ' '); }, "fitlength.awk", "", true);
    dv::FieldLeftOptions left;
    row(
        "close up fields 10 .. 12", {10, 11, 12},
        [&] { return dv::CloseUpFields(store, nullptr, all(), left); }, "closeup.awk", "", true);
    dv::FieldConneOptions conne;
    conne.KMojiA = conne.KMojiB = "\"";
    row(
        "rejoin quoted runs (none there)", {},
        [&] { return dv::RejoinEnclosedFields(store, nullptr, all(), conne); }, "rejoin.awk", "", true);
    dv::FieldRepOptions rep;
    rep.MojiA = dv::Sjis(u8"一般");
    rep.MojiB = dv::Sjis(u8"通常");
    row(
        "replace field 10 equal to a rank", {10},
        [&] { return dv::ReplaceMatchingFields(store, nullptr, all(), rep); }, "replace.awk",
        "-v FROM=" + ShellQuote(rep.MojiA) + " -v TO=" + ShellQuote(rep.MojiB), true);
    dv::FieldBlankOptions blank;
    blank.Ritu = 10;
    dv::CrtSrand(1);
    // Random choices differ from mawk's: no comparison.
    row(
        "blank fields 7, 12 at 10 %", {7, 12},
        [&] { return dv::BlankFieldsByRate(store, nullptr, all(), blank); }, "blank.awk", "", false);
    row(
        "byte counts after fields 2, 5", {2, 5}, [&] { return dv::AppendCharacterCounts(store, nullptr, 1); },
        "charcount.awk", "", true);
    // mawk counts bytes: the same program as the baseline, no comparison.
    row(
        "character counts after fields 2, 5", {2, 5},
        [&] { return dv::AppendCharacterCounts(store, nullptr, 0); }, "charcount.awk", "", false);
    // Four distributions of the rank, one per match kind; first match only, source emptied.
    dv::FieldFuriwakeOptions dist;
    dist.KeyField = 9;
    const std::string e = dv::Sjis(u8"一般"), c = dv::Sjis(u8"シルバ"), pre = dv::Sjis(u8"ゴール"),
                      suf = dv::Sjis(u8"チナ");
    dist.Moji = {e, c, pre, suf};
    dist.Handan = {0, 1, 2, 3};
    row(
        "distribute field 10 into four", {},
        [&] { return dv::RunFieldDistribution(store, nullptr, all(), dist); }, "distribute.awk",
        "-v E=" + ShellQuote(e) + " -v C=" + ShellQuote(c) + " -v P=" + ShellQuote(pre) +
            " -v S=" + ShellQuote(suf),
        true);
    // The note into the mail and birth-date fields where they contain ".jp".
    dv::FieldMoveOptions move;
    move.Source = 11;
    move.Targets[0] = 6;
    move.Targets[1] = 7;
    move.Text = ".jp";
    move.FirstOnly = false;
    move.BlankSource = true;
    row(
        "move field 12 into two", {}, [&] { return dv::RunFieldMove(store, nullptr, all(), move); },
        "move.awk", "-v T=.jp", true);
    std::error_code ec;
    fs::remove(awkOut, ec);
    if (made) fs::remove(path, ec);
    return 0;
}

bench::Registration reg("field-basics", "[FILE] [RUNS] [CASES]  field commands against mawk on the same file",
                        Run);

} // namespace
