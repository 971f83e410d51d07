// field-basics [FILE] [RUNS] [CASES]: the field commands on a gen-csv file (made with
// 10^6 records when FILE is not given), each as the whole processing (rewrite, commit and
// re-index) and undone after each run, against mawk doing the same rewrite into a
// file in the same run (programs in bench/field-basics). Medians of RUNS runs. CASES,
// when given, runs only the rows whose names contain one of its "|"-separated words.
#include <algorithm>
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
#include "support/ProgramFolder.h"
#include "view/FieldRewrite.h"

namespace {

using bench::ShellQuote;

int Run(const std::vector<std::string>& args) {
    const std::string path = bench::DataArg(args, 0, 1000000);
    const int runs = bench::RunsArg(args, 1);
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
    if (!bench::HaveMawk()) return 1;
    bench::BenchApp session;
    if (!session.OpenCsv(path, runs)) return 1;
    dv::WorkStore& store = session.Store;

    const std::string awkOut = bench::TempPath("field-basics.awk.out");
    // Ours on all records with the given fields (1-based) marked, undone after each run,
    // against mawk doing the same rewrite into a file; `differs` says why the outputs are
    // not compared where they are not meant to be the same.
    auto row = [&](const char* name, const std::vector<int>& marks, const std::function<int()>& worker,
                   const std::string& program, const std::string& vars, const char* differs = nullptr) {
        if (!wanted(name)) return;
        const std::string cmd =
            bench::MawkCsv(dv::test::FromProgramFolder(DRAVELTON_BENCH_DIR) + "/field-basics/" + program,
                           vars, ShellQuote(path), awkOut);
        session.Compare(
            name, marks, worker,
            {{"mawk", cmd, differs ? bench::NotCompared(differs) : session.SameAsWorking(awkOut)}}, runs);
    };
    auto all = [&] { return session.All(); };

    row(
        "copy through the protocol", {},
        [&] {
            return dv::RewriteAllRecords(
                store, nullptr, [](int, std::string_view line, std::string& out) { out.assign(line); });
        },
        "copy.awk", "");
    row(
        "join fields 2, 3 with a blank", {2, 3}, [&] { return dv::JoinTargetFields(store, nullptr, " ", 0); },
        "join.awk", "");
    std::vector<int> order;
    order.push_back(4);
    for (int k = 0; k < store.FieldCount; ++k)
        if (k != 4) order.push_back(k);
    row(
        "field 5 to the front", {}, [&] { return dv::ReorderFields(store, nullptr, all(), order); },
        "reorder.awk", "");
    std::vector<char> columns(static_cast<size_t>(store.FieldCount), 0);
    columns[2] = columns[6] = 1;
    row(
        "delete fields 3, 7", {}, [&] { return dv::DeleteTargetFields(store, nullptr, all(), columns, 1); },
        "delete.awk", "");
    row(
        "fields 4, 9 to 10 bytes", {4, 9},
        [&] { return dv::FitFieldLength(store, nullptr, all(), 10, 0, ' '); }, "fitlength.awk", "");
    dv::FieldLeftOptions left;
    row(
        "close up fields 10 .. 12", {10, 11, 12},
        [&] { return dv::CloseUpFields(store, nullptr, all(), left); }, "closeup.awk", "");
    dv::FieldConneOptions conne;
    conne.KMojiA = conne.KMojiB = "\"";
    row(
        "rejoin quoted runs (none there)", {},
        [&] { return dv::RejoinEnclosedFields(store, nullptr, all(), conne); }, "rejoin.awk", "");
    dv::FieldRepOptions rep;
    rep.MojiA = dv::Sjis(u8"一般");
    rep.MojiB = dv::Sjis(u8"通常");
    row(
        "replace field 10 equal to a rank", {10},
        [&] { return dv::ReplaceMatchingFields(store, nullptr, all(), rep); }, "replace.awk",
        "-v FROM=" + ShellQuote(rep.MojiA) + " -v TO=" + ShellQuote(rep.MojiB));
    dv::FieldBlankOptions blank;
    blank.Ritu = 10;
    dv::CrtSrand(1);
    row(
        "blank fields 7, 12 at 10 %", {7, 12},
        [&] { return dv::BlankFieldsByRate(store, nullptr, all(), blank); }, "blank.awk", "",
        "the fields blanked are drawn at random, by another generator than mawk's");
    row(
        "byte counts after fields 2, 5", {2, 5}, [&] { return dv::AppendCharacterCounts(store, nullptr, 1); },
        "charcount.awk", "");
    row(
        "character counts after fields 2, 5", {2, 5},
        [&] { return dv::AppendCharacterCounts(store, nullptr, 0); }, "charcount.awk", "",
        "mawk counts bytes, not Shift-JIS characters (the same program as the byte counts)");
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
            " -v S=" + ShellQuote(suf));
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
        "move.awk", "-v T=.jp");
    return 0;
}

bench::Registration reg("field-basics", "[FILE] [RUNS] [CASES]  field commands against mawk on the same file",
                        Run);

} // namespace
