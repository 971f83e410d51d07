// The character count of the file properties ("MaxChar" 9000, all characters) against
// a Python count of the decoded file in the same run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "app/CharCount.h"
#include "common/AppState.h"
#include "platform/Profile.h"

namespace {

using bench::Median;

// The peak resident size of this process in kB (Linux), 0 elsewhere.
long PeakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: char-count FILE [runs]\n");
        return 2;
    }
    const std::string& file = args[0];
    const int runs = args.size() > 1 ? std::max(1, std::atoi(args[1].c_str())) : 5;
    bench::HeadlessUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    const std::string python =
        "python3 -c \"import collections,sys;collections.Counter(open(sys.argv[1],'rb')."
        "read().decode('cp932'))\" '" +
        file + "'";
    std::vector<double> ours, baseline;
    size_t distinct = 0;
    for (int r = 0; r < runs; ++r) {
        double t = bench::Now();
        dv::CharCountResult result;
        if (!dv::CountCharacters(nullptr, file, 9000, dv::chartype::All, result)) return 1;
        ours.push_back(bench::Now() - t);
        distinct = result.Rows.size();
        t = bench::Now();
        if (std::system(python.c_str()) != 0) return 1;
        baseline.push_back(bench::Now() - t);
    }
    const double a = Median(ours), b = Median(baseline);
    std::printf(
        "char-count: %zu distinct characters; median %.3f s, python Counter median %.3f s, ratio %.3f; "
        "peak memory %ld kB\n",
        distinct, a, b, a / b, PeakKb());
    return 0;
}

const bench::Registration reg("char-count", "FILE [runs]: file-properties character count vs python Counter",
                              Run);

} // namespace
