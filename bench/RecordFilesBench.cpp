// Records out to files and the counts, on the data of "gen-csv", each beside a peer
// doing the same job in the same run:
//   furiwake-field DATA [RUNS]     one file per value of field 10 (rank: 4 files)
//                                  peer: LC_ALL=C awk '{print > ("out/" $10)}'
//   furiwake-part DATA [RUNS]      one file per first 3 bytes of field 4 (postal code:
//                                  about 1,000 files); peer: awk with substr($4,1,3)
//   rec-to-file DATA [RUNS]        1,000 records per file; peer: split -l 1000
//   file-sepa-tate DATA [RUNS]     cut before field 5; peer: cut -f1-4 plus cut -f5-
//   counting DATA [RUNS]           item counts, method 2, fields 10 x 12; peer: a one-pass
//                                  awk count of the pairs
//   dbl-count DATA [RUNS]          run counts on field 10; peer: a one-pass awk run count
// Prints the medians, the ratio engine / peer and the peak memory of the process.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/record/Counting.h"
#include "shori/record/DblCount.h"
#include "shori/record/FileSepaTate.h"
#include "shori/record/Furiwake.h"
#include "shori/record/RecToFile.h"

namespace {

namespace fs = std::filesystem;

using bench::Median;

// The peer's shell command runs with $D = the data and $OUT = an empty folder.
using Engine = std::function<bool(dv::WorkStore&, dv::AppState&, const std::string& out)>;

int RunJob(const std::vector<std::string>& args, const char* name, const std::string& peer,
           const Engine& engine) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: %s DATA [RUNS]\n", name);
        return 2;
    }
    const std::string path = args[0];
    const int runs = args.size() > 1 ? std::max(1, std::stoi(args[1])) : 3;
    bench::BenchApp session;
    session.App.LoadSettings();
    if (!session.Open(path)) return 1;
    dv::AppState& app = session.App;
    dv::WorkStore& store = session.Store;
    const fs::path out = fs::temp_directory_path() / "dv-record-files-bench";
    auto fresh = [&] {
        fs::remove_all(out);
        fs::create_directories(out);
    };
    const std::string cmd = "LC_ALL=C D=" + path + " OUT=" + out.string() + " bash -c '" + peer + "'";
    std::vector<double> mine, theirs;
    for (int r = 0; r < runs; ++r) {
        fresh();
        double t0 = bench::Now();
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "%s: the peer failed\n", name);
            return 1;
        }
        theirs.push_back(bench::Now() - t0);
        fresh();
        t0 = bench::Now();
        if (!engine(store, app, out.string())) {
            std::fprintf(stderr, "%s: the run failed\n", name);
            return 1;
        }
        mine.push_back(bench::Now() - t0);
    }
    fs::remove_all(out);
    const double m = Median(mine), p = Median(theirs);
    std::printf("%-16s %9s %9s %9s %10s\n", "command", "engine s", "peer s", "eng/peer", "records");
    std::printf("%-16s %9.3f %9.3f %9.2f %10d\n", name, m, p, m / p, store.RecordCount);
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak resident memory of the engine process: %.1f MiB\n", ru.ru_maxrss / 1024.0);
    return 0;
}

dv::RecordRange All(const dv::WorkStore& s) {
    return {0, s.RecordCount - 1};
}

bool Distribute(dv::WorkStore& s, dv::AppState& app, const std::string& out, bool part) {
    dv::FuriwakeParams p;
    p.Folder = 2;
    p.SelExt = 0;
    if (part) {
        p.KeyField = 3;
        p.KeyPart = 1;
        p.ByteMoji = 1;
        p.KeyPos = 0;
        p.KeyLen = 3;
    } else {
        p.KeyField = 9;
    }
    std::string folder = out;
    return dv::RunDistribution(s, nullptr, app, p, All(s), folder) == 1;
}

bench::Registration field("furiwake-field", "DATA [RUNS]  record distribution by field 10, beside awk",
                          [](const std::vector<std::string>& args) {
                              return RunJob(args, "furiwake-field",
                                            "awk -F, \"{print > (\\\"$OUT/\\\" \\$10)}\" $D",
                                            [](dv::WorkStore& s, dv::AppState& app, const std::string& out) {
                                                return Distribute(s, app, out, false);
                                            });
                          });

bench::Registration part("furiwake-part",
                         "DATA [RUNS]  record distribution by 3 bytes of field 4, beside awk",
                         [](const std::vector<std::string>& args) {
                             return RunJob(args, "furiwake-part",
                                           "awk -F, \"{print > (\\\"$OUT/\\\" substr(\\$4,1,3))}\" $D",
                                           [](dv::WorkStore& s, dv::AppState& app, const std::string& out) {
                                               return Distribute(s, app, out, true);
                                           });
                         });

bench::Registration toFile("rec-to-file", "DATA [RUNS]  1,000 records per file, beside split -l 1000",
                           [](const std::vector<std::string>& args) {
                               return RunJob(args, "rec-to-file", "split -l 1000 $D $OUT/x",
                                             [](dv::WorkStore& s, dv::AppState& app, const std::string& out) {
                                                 dv::RecToFileParams p;
                                                 p.Folder = 2;
                                                 p.RecCnt = 1000;
                                                 p.NameMae = 1;
                                                 p.MojiMae = "x";
                                                 p.NameAto = 2;
                                                 std::string folder = out;
                                                 dv::CRecToFileRun run(s, nullptr, app, p, {});
                                                 return run.RunRecordsToFiles(folder) == 1;
                                             });
                           });

bench::Registration tate("file-sepa-tate", "DATA [RUNS]  vertical split before field 5, beside two cuts",
                         [](const std::vector<std::string>& args) {
                             return RunJob(args, "file-sepa-tate",
                                           "cut -d, -f1-4 $D > $OUT/A.csv && cut -d, -f5- $D > $OUT/B.csv",
                                           [](dv::WorkStore& s, dv::AppState& app, const std::string& out) {
                                               return dv::SplitVertically(s, nullptr, app, 4, out) == 1;
                                           });
                         });

bench::Registration counting("counting", "DATA [RUNS]  item counts, method 2 on fields 10 x 12, beside awk",
                             [](const std::vector<std::string>& args) {
                                 return RunJob(
                                     args, "counting",
                                     "awk -F, \"{c[\\$10 \\\",\\\" \\$12]++} END {for (k in c) print k "
                                     "\\\",\\\" c[k]}\" $D > $OUT/c",
                                     [](dv::WorkStore& s, dv::AppState& app, const std::string&) {
                                         dv::CountingParams p;
                                         p.BunField = 9;
                                         p.CntField = 11;
                                         p.Houhou = 1;
                                         dv::CountingResult r;
                                         return dv::RunCounting(s, nullptr, app, p, All(s), r);
                                     });
                             });

bench::Registration runs("dbl-count", "DATA [RUNS]  run counts on field 10, beside awk",
                         [](const std::vector<std::string>& args) {
                             return RunJob(
                                 args, "dbl-count",
                                 "awk -F, \"{if (\\$10 == p) n++; else {if (n >= 2) r[n]++; n = 1; p = "
                                 "\\$10}} END {if (n >= 2) r[n]++; for (k in r) print k, r[k]}\" $D > $OUT/r",
                                 [](dv::WorkStore& s, dv::AppState& app, const std::string&) {
                                     dv::DblCountParams p;
                                     p.SelField = 9;
                                     std::vector<dv::RunEntry> entries;
                                     return dv::CountRuns(s, nullptr, app, p, All(s), 0, 0, entries);
                                 });
                         });

} // namespace
