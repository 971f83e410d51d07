// The benchmark sources of the fixture of bench_registrations (never compiled): "sort"
// measures ours alone and compares nothing, "dedupe" runs a pair whose outputs are
// compared, "reshape" one that does not say why it leaves them uncompared.
#include "Bench.h"

namespace {

int SortAlone(const std::vector<std::string>& args) {
    const double start = bench::Now();
    std::printf("sort: %zu arguments, %.3f s\n", args.size(), bench::Now() - start);
    return 0;
}

int Dedupe(const std::vector<std::string>& args) {
    bench::Pair pair("dedupe", "ours", [] { return true; },
                     {{"sort", "sort -u data > peer", bench::BytesOf("ours", "peer")}});
    return bench::RunPair(pair, bench::RunsArg(args, 1)).Ok ? 0 : 1;
}

int Blind(const std::vector<std::string>& args) {
    bench::Pair pair("reshape", "ours", [] { return true; },
                     {{"sort", "sort data > peer", bench::NotCompared("")}});
    return bench::RunPair(pair, bench::RunsArg(args, 1)).Ok ? 0 : 1;
}

bench::Registration sortReg("sort", "FILE  ours alone", SortAlone);
bench::Registration dedupeReg("dedupe", "FILE  against sort -u", Dedupe);
bench::Registration blindReg("reshape", "FILE  against sort", Blind);

} // namespace
