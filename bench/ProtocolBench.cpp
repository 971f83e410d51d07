// output-protocol FILE [RUNS]: a copy of every record through the processing output
// protocol (begin, the records written, the commit with its re-open), the commit timed
// apart. Two ways: undone after each run, as the other benchmarks run (the commit drops
// the redo level), and one run after another (it drops the undo level). Medians of RUNS
// runs of each, and each run's commit.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "document/WorkStore.h"

namespace {

int Run(const std::vector<std::string>& args) {
    bench::BenchApp session;
    if (const int rc = session.OpenArgs(args, "output-protocol FILE [RUNS]")) return rc;
    const int runs = bench::RunsArg(args, 1);
    dv::WorkStore& store = session.Store;
    std::printf("%d records, %d runs each\n", store.RecordCount, runs);

    // One copy through the protocol; false when it failed. `commit` gets the commit's time.
    auto copy = [&](double& commit) {
        if (!store.BeginOutput(nullptr) || !store.WorkingFile->Seek(0)) return false;
        std::string_view line;
        int64_t length = 0;
        while (store.WorkingFile->ReadLineView(line, length)) store.OutputFile->WriteLine(line);
        const double start = bench::Now();
        const int committed = store.CommitOutput(nullptr, 0);
        commit = bench::Now() - start;
        return committed == 1;
    };
    for (const bool undone : {true, false}) {
        std::vector<double> whole, commits;
        for (int r = 0; r < runs; ++r) {
            double commit = 0;
            const double start = bench::Now();
            if (!copy(commit)) {
                std::fprintf(stderr, "the copy was not committed\n");
                return 1;
            }
            whole.push_back(bench::Now() - start);
            commits.push_back(commit);
            if (undone) session.Undo();
        }
        std::printf("copy through the protocol, %s: %.3f s, its commit %.3f s (each:",
                    undone ? "undone after each run" : "one run after another", bench::Median(whole),
                    bench::Median(commits));
        for (double c : commits) std::printf(" %.3f", c);
        std::printf(")\n");
    }
    return 0;
}

bench::Registration reg("output-protocol",
                        "FILE [RUNS]  a copy through the output protocol, its commit timed apart", Run);

} // namespace
