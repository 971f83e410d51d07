// pair-check [MB] [RUNS]: the check of the replacement pair lists (the start and save
// buttons of the multi-string replacement) on 5,000 pairs whose before strings hold MB
// megabytes (8 when not given), the first of them inside the last one, so the order
// check has a question to ask (answered Yes). Median of RUNS runs (3).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "shori/char/CharCng.h"

namespace {

int Run(const std::vector<std::string>& args) {
    const double mb = args.size() > 0 ? std::atof(args[0].c_str()) : 8;
    const int runs = args.size() > 1 ? std::max(1, std::atoi(args[1].c_str())) : 3;
    constexpr int pairs = 5000;
    const size_t length = std::max<size_t>(16, static_cast<size_t>(mb * 1e6 / pairs));
    std::vector<std::string> lines(pairs);
    unsigned state = 12345;
    for (std::string& l : lines) {
        l.resize(length);
        for (char& c : l) {
            state = state * 214013u + 2531011u;
            c = static_cast<char>('a' + (state >> 16) % 26);
        }
    }
    lines[0] = lines[pairs - 1].substr(length / 2, 12);
    std::string before, after;
    for (const std::string& l : lines) before.append(l).append("\r\n");
    for (int k = 0; k < pairs; ++k) after.append("x\r\n");

    bench::BenchApp app;
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        dv::ReplacementPairs p;
        const double t0 = bench::Now();
        const int ok = dv::CheckReplacementPairs(nullptr, before, after, ",", p, nullptr);
        times.push_back(bench::Now() - t0);
        if (ok != 1 || p.PairCount() != pairs) {
            std::fprintf(stderr, "check refused\n");
            return 1;
        }
    }
    std::printf("pair check, %d pairs, %.1f MB of before strings: %.3f s (median of %d)\n", pairs,
                static_cast<double>(before.size()) / 1e6, bench::Median(times), runs);
    return 0;
}

bench::Registration reg("pair-check", "[MB] [RUNS]  the replacement pair check on large pair lists", Run);

} // namespace
