// field-totals [FILE] [RUNS]: the summaries on a gen-csv file (made with 10^6 records
// when FILE is not given), each against `LC_ALL=C sort --parallel=1` piped into a mawk
// grouping pass doing the same, in the same run, alternating: field totals keyed by
// fields 10 and 12 summing field 9 (the peer sorts by -k10,10 -k12,12), and key totals
// with key field 10, sub-key field 2 and count field 9 into "Total.csv" (the peer
// sorts by -k10,10 -k2,2). Each run's result is compared with the peer's lines.
// Medians of RUNS runs and the key table's peak memory. Then field distribution and
// field move against mawk, through field-basics on the same file.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "common/Numbers.h"
#include "document/WorkStore.h"
#include "shori/common/KeySort.h"
#include "shori/field/FieldTotal.h"
#include "shori/field/KeyTotal.h"

namespace {

using bench::ShellQuote;

// Whether two files of lines are equal but for the rounding of the last number of a
// line: ours rounds an exact half away from zero, printf to even.
bool SameButRounding(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const size_t ea = a.find('\n', i), eb = b.find('\n', j);
        const std::string_view la(a.data() + i, (ea == std::string::npos ? a.size() : ea) - i);
        const std::string_view lb(b.data() + j, (eb == std::string::npos ? b.size() : eb) - j);
        const size_t ca = la.rfind(','), cb = lb.rfind(',');
        if (la != lb && (ca == std::string_view::npos || cb == std::string_view::npos ||
                         la.substr(0, ca) != lb.substr(0, cb) ||
                         std::abs(dv::DecimalValue(la.substr(ca + 1)) - dv::DecimalValue(lb.substr(cb + 1))) >
                             0.0100001)) {
            std::fprintf(stderr, "ours: %.*s\npeer: %.*s\n", static_cast<int>(la.size()), la.data(),
                         static_cast<int>(lb.size()), lb.data());
            return false;
        }
        i = la.size() + i + 1;
        j = lb.size() + j + 1;
    }
    if (i < a.size() || j < b.size()) std::fprintf(stderr, "line counts differ\n");
    return i >= a.size() && j >= b.size();
}

int Run(const std::vector<std::string>& args) {
    const std::string path = bench::DataArg(args, 0, 1000000);
    const int runs = bench::RunsArg(args, 1);
    if (!bench::HaveMawk()) return 1;
    bench::BenchApp session;
    if (!session.OpenCsv(path, runs)) return 1;
    dv::WorkStore& store = session.Store;
    const std::string peerOut = bench::TempPath("field-totals.peer");
    const dv::RecordRange all = session.All();
    auto compare = [&](const char* name, const std::string& does, const std::string& peer,
                       const std::function<bool()>& ours, bench::Check check) {
        bench::Pair p(name, does, ours, {{"sort", peer + " > " + ShellQuote(peerOut), std::move(check)}});
        if (bench::RunPair(p, runs).Ok)
            std::printf("  key table peak %.0f MB\n",
                        static_cast<double>(dv::KeySort::LastPeakMemory()) / 1e6);
    };

    // Field totals: keys 10 and 12, the sum of field 9.
    dv::FieldTotalParams totals;
    totals.KeyPos = {10, 12, 0, 0, 0};
    totals.SumPos = {9, 0, 0, 0, 0};
    std::vector<dv::TotalRow> rows;
    compare(
        "field totals", "RunFieldTotals: keys fields 10, 12, the count and the sum of field 9 per group",
        "LC_ALL=C sort --parallel=1 -t, -k10,10 -k12,12 " + ShellQuote(path) +
            " | mawk -F, -v 'RS=\\r\\n' '{ k = $10 \",\" $12; if (NR > 1 && k != p) { printf "
            "\"%s,%d,%.0f\\n\", p, n, s; n = 0; s "
            "= 0 } p = k; n++; s += $9 } END { if (NR > 0) printf \"%s,%d,%.0f\\n\", p, n, s }'",
        [&] { return dv::RunFieldTotals(store, nullptr, all, totals, rows) != 0; },
        bench::CheckBy("the groups, line by line", [&] {
            std::string lines;
            for (const dv::TotalRow& r : rows) {
                lines.append(r.Keys[0]).append(",").append(r.Keys[1]).append(",");
                lines.append(std::to_string(r.Count))
                    .append(",")
                    .append(dv::FormatFixed(r.Sums[0], 0, false));
                lines += '\n';
            }
            return lines == bench::ReadFile(peerOut);
        }));

    // Key totals: key 10, sub-key 2, count 9, two decimals.
    dv::KeyTotalParams keys;
    keys.KeyField1 = 10;
    keys.SubKeyField = 2;
    keys.CntField = 9;
    keys.Titles = {"k", "-", "s", "r", "t", "a"};
    const std::string total = bench::TempPath("Total.csv");
    compare(
        "key totals", "RunKeyTotals: key field 10, sub-key field 2, count field 9 into Total.csv",
        "LC_ALL=C sort --parallel=1 -t, -k10,10 -k2,2 " + ShellQuote(path) +
            " | mawk -F, -v 'RS=\\r\\n' 'function out() { printf \"%d,%s,%d,%d,%.0f,%.2f\\r\\n\", ++l, p, u, "
            "n, s, "
            "s / u } { if (NR > 1 && $10 != p) { out(); u = n = s = 0; q = \"\" } p = $10; n++; s += "
            "int($9); if ($2 "
            "!= \"\" && $2 != q) { u++; q = $2 } } END { if (NR > 0) out() }'",
        [&] { return dv::RunKeyTotals(store, nullptr, all, keys, total) == 1; },
        bench::CheckBy("line by line after the title line, the rounding of an exact half aside", [&] {
            const std::string ours = bench::ReadFile(total);
            return SameButRounding(ours.substr(ours.find('\n') + 1), bench::ReadFile(peerOut));
        }));

    // Field distribution and field move, measured as field-basics measures every field
    // rewrite (whole processing against mawk, undone after each run).
    std::fflush(stdout);
    const std::string basics = bench::ShellQuote(bench::SelfPath()) + " field-basics " + ShellQuote(path) +
                               " " + std::to_string(runs) + " 'distribute|move'";
    // Its failure (a side that failed, outputs that differ) is this run's.
    const int status = std::system(basics.c_str());
    if (status == 0) return 0;
    std::printf("distribution and move (field-basics): failed\n");
    return WIFEXITED(status) && WEXITSTATUS(status) != 0 ? WEXITSTATUS(status) : 1;
}

bench::Registration
    reg("field-totals",
        "[FILE] [RUNS]  field and key totals vs sort(1) | mawk, distribution and move vs mawk", Run);

} // namespace
