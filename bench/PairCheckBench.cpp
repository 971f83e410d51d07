// pair-check [MB] [RUNS] [nested]: the check of the replacement pair lists (the start and save
// buttons of the multi-string replacement) on 5,000 pairs whose before strings hold MB
// megabytes (8 when not given), the first of them inside the last one, so the order
// check has a question to ask (answered Yes). Median of RUNS runs (5) beside the nearest
// pass over the same bytes (their line ends counted), the time per MB and the peak memory
// of the process.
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
    const int runs = bench::RunsArg(args, 1);
    constexpr int pairs = 5000;
    const size_t length = std::max<size_t>(16, static_cast<size_t>(mb * 1e6 / pairs));
    // "nested": every string a prefix of one random text, the longest first, so each
    // holds all that follow (12.5 million held pairs, no question), lengths spread so
    // that they add up to MB.
    const bool nested = args.size() > 2 && args[2] == "nested";
    std::vector<std::string> lines(pairs);
    unsigned state = 12345;
    auto random = [&](std::string& l) {
        for (char& c : l) {
            state = state * 214013u + 2531011u;
            c = static_cast<char>('a' + (state >> 16) % 26);
        }
    };
    if (nested) {
        std::string text(2 * length + pairs, ' ');
        random(text);
        for (int k = 0; k < pairs; ++k)
            lines[static_cast<size_t>(k)] = text.substr(0, (pairs - k) * (2 * length) / pairs + (pairs - k));
    } else {
        for (std::string& l : lines) {
            l.resize(length);
            random(l);
        }
        lines[0] = lines[pairs - 1].substr(length / 2, 12);
    }
    std::string before, after;
    for (const std::string& l : lines) before.append(l).append("\r\n");
    for (int k = 0; k < pairs; ++k) after.append("x\r\n");

    bench::BenchApp app;
    const double mbBefore = static_cast<double>(before.size()) / 1e6;
    std::printf("pair check, %d pairs, %.1f MB of before strings\n", pairs, mbBefore);
    // No tool checks replacement pairs: the floor is a count of the lists' line ends.
    size_t lineEnds = 0;
    const bench::PairResult r = bench::RunPair(
        {"pair check",
         "CheckReplacementPairs: the pair lists read, checked and the order question asked",
         [&] {
             dv::ReplacementPairs p;
             const int ok = dv::CheckReplacementPairs(nullptr, before, after, ",", p, nullptr);
             if (ok == 1 && p.PairCount() == pairs) return true;
             std::fprintf(stderr, "check refused\n");
             return false;
         },
         {bench::FloorPeer("wc -l", "the line ends of both lists counted in memory (std::count)",
                           "a count of the lines",
                           [&] {
                               lineEnds = static_cast<size_t>(std::count(before.begin(), before.end(), '\n') +
                                                              std::count(after.begin(), after.end(), '\n'));
                               return lineEnds == 2 * pairs;
                           })}},
        runs);
    if (!r.Ok) return 1;
    const double median = r.Ours;
    std::printf("  %.3f s per MB, peak memory %.0f MiB\n", median / mbBefore, bench::PeakRssMiB());
    return 0;
}

bench::Registration reg("pair-check", "[MB] [RUNS] [nested]  the replacement pair check on large pair lists",
                        Run);

} // namespace
