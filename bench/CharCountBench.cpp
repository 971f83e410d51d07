// The character count of the file properties ("MaxChar" 9000, all characters) against
// a Python count of the decoded file in the same run; both give the number of distinct
// characters and of all characters, line ends aside.
#include <cstdio>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "app/CharCount.h"
#include "common/AppState.h"
#include "platform/Profile.h"

namespace {

// Counts the characters of one existing file with CountCharacters and times that against a Python
// one-liner doing the same count. RunPair drives both sides; a FILE argument is required, since no
// data is generated here.
int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: char-count FILE [RUNS]\n");
        return 2;
    }
    const std::string& file = args[0];
    const int runs = bench::RunsArg(args, 1);
    bench::HeadlessUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    const std::string peerOut = bench::TempPath("char-count.py.out");
    // CRLF becomes LF before counting and the LF entry is then dropped, so line ends enter neither
    // number: "aab", CRLF, "c" gives "3 4".
    const std::string python =
        "python3 -c \"import collections,sys;t=open(sys.argv[1],'rb').read().decode('cp932')"
        ".replace('\\r\\n','\\n');c=collections.Counter(t);c.pop('\\n',None);"
        "open(sys.argv[2],'w').write('%d %d\\n'%(len(c),sum(c.values())))\" " +
        bench::ShellQuote(file) + " " + bench::ShellQuote(peerOut);
    // Declared outside the pair because the worker fills it, the check reads it and the summary
    // prints it after RunPair returns.
    dv::CharCountResult result;
    const bench::PairResult r = bench::RunPair(
        {
            "character count",
            "CountCharacters: every character of the file counted, 9,000 distinct at most",
            [&] {
                // Cleared on each run so that no counts carry over from the run before.
                result = {};
                return dv::CountCharacters(nullptr, file, 9000, dv::chartype::All, result) != 0;
            },
            {{"python", python,
              bench::CheckBy("the distinct and the total characters",
                             [&] {
                                 // Must match the peer's '%d %d\n' exactly, newline included, as
                                 // the two texts are compared whole.
                                 const std::string ours =
                                     std::to_string(result.Rows.size()) + " " +
                                     std::to_string(result.HalfWidth + result.FullWidth) + "\n";
                                 return bench::ReadFile(peerOut) == ours;
                             })}},
        },
        runs);
    if (r.Ok)
        std::printf("  %zu distinct characters, %lld in all; peak resident memory %.0f MiB\n",
                    result.Rows.size(), static_cast<long long>(result.HalfWidth + result.FullWidth),
                    bench::PeakRssMiB());
    return 0;
}

// Constructing this namespace-scope object does the registering; nothing else here refers to Run.
const bench::Registration reg("char-count", "FILE [RUNS]  file-properties character count vs python Counter",
                              Run);

} // namespace
