// field-compute [FILE] [RUNS]: field split, field arithmetic and field statistics on a
// gen-csv file (made with 10^6 records when FILE is not given), each as the whole
// processing (rewrite, commit and re-index) and undone after each run, against mawk
// doing the same into a file in the same run (programs in bench/field-compute).
// Medians of RUNS runs.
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
#include "support/ProgramFolder.h"
#include "view/FieldRewrite.h"

namespace {

using bench::ShellQuote;

int Run(const std::vector<std::string>& args) {
    const std::string path = bench::DataArg(args, 0, 1000000);
    const int runs = bench::RunsArg(args, 1);
    if (!bench::HaveMawk()) return 1;
    bench::BenchApp session;
    if (!session.OpenCsv(path, runs)) return 1;
    dv::WorkStore& store = session.Store;

    const std::string awkOut = bench::TempPath("field-compute.awk.out");
    // Ours on all records with the given fields (1-based) marked, undone after each run,
    // against mawk doing the same into a file.
    auto row = [&](const char* name, const std::vector<int>& marks, const std::function<int()>& worker,
                   const std::string& program) {
        std::string input = ShellQuote(path);
        if (program == "stats.awk") input.append(" ").append(ShellQuote(path)); // two passes
        const std::string cmd =
            bench::MawkCsv(dv::test::FromProgramFolder(DRAVELTON_BENCH_DIR) + "/field-compute/" + program, "",
                           input, awkOut);
        session.Compare(name, marks, worker, {{"mawk", cmd, session.SameAsWorking(awkOut)}}, runs);
    };
    auto all = [&] { return session.All(); };

    dv::BunkatuOptions slash;
    slash.BunkatuMoji = "/";
    row(
        "split field 8 at \"/\"", {8}, [&] { return dv::SplitSelectedFields(store, nullptr, all(), slash); },
        "split-slash.awk");
    dv::BunkatuOptions digits;
    digits.Houhou = 3;
    row(
        "split field 4 after its digits", {4},
        [&] { return dv::SplitSelectedFields(store, nullptr, all(), digits); }, "split-digits.awk");
    dv::FieldEnzanOptions arith;
    arith.MaeField = 9;
    arith.Formula.Shosu = 2;
    const std::vector<dv::FormulaTerm> terms{{0, dv::MarkFirst}, {8, dv::MarkAdd}, {0, dv::MarkDiv}};
    row(
        "1 + 9 / 1, 2 decimals, after 9", {},
        [&] { return dv::ComputeFormulaFields(store, nullptr, all(), terms, arith); }, "arith.awk");
    dv::FieldToukeiOptions stats;
    stats.SelField = 8;
    stats.Shosu = 2;
    stats.Job = 1;
    dv::FieldStatistics computed;
    row(
        "statistics and scores of field 9", {},
        [&] { return dv::InsertStatisticField(store, nullptr, all(), stats, computed); }, "stats.awk");
    return 0;
}

bench::Registration reg("field-compute", "[FILE] [RUNS]  field split, arithmetic and statistics against mawk",
                        Run);

} // namespace
