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
// Prints every run, the medians, the ratio engine / peer, whether both wrote the same,
// and the peak memory of the process. Each subcommand measures one pair, so ours' first
// run is the first of a fresh process, as a user's run is: it is printed apart from the
// later ones.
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

// The peer's shell command runs with $D = the data and $OUT = an empty folder.
using Engine = std::function<bool(dv::WorkStore&, dv::AppState&, const std::string& out)>;

// `check` compares the output folders of ours and of the peer.
int RunJob(const std::vector<std::string>& args, const char* name, const std::string& does,
           const std::string& peer, const Engine& engine,
           const std::function<bench::Check(const std::string& ours, const std::string& peer)>& check) {
    bench::BenchApp session;
    if (const int rc = session.OpenArgs(args, std::string(name) + " DATA [RUNS]")) return rc;
    const std::string& path = args[0];
    const int runs = bench::RunsArg(args, 1);
    const std::string ours = bench::TempPath("record-files-ours"),
                      theirs = bench::TempPath("record-files-peer");
    bench::Pair pair(
        name, does, [&] { return engine(session.Store, session.App, ours); },
        {{"peer", "LC_ALL=C D=" + path + " OUT=" + theirs + " bash -c '" + peer + "'", check(ours, theirs)}});
    pair.Clean = [&](size_t side) {
        const std::string& out = side == 0 ? ours : theirs;
        fs::remove_all(out);
        fs::create_directories(out);
    };
    pair.OutputState = "both write into a folder emptied before each run";
    pair.FirstRunBytes = bench::FileBytes(path);
    if (!bench::RunPair(pair, runs).Ok) return 1;
    std::printf("%d records; peak resident memory of the engine process: %.1f MiB\n",
                session.Store.RecordCount, bench::PeakRssMiB());
    return 0;
}

bench::Check SameFiles(const std::string& ours, const std::string& peer) {
    return bench::CheckBy("the files' contents, names aside",
                          [=] { return bench::SameFolderContents(ours, peer); });
}

// The one output file of each side compared line by line in any order.
bench::Check SameCounts(const std::string& ours, const std::string& peer) {
    return bench::CheckBy("the counts, in any order",
                          [=] { return bench::SameLinesAnyOrder(ours + "/c", peer + "/c"); });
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

// Writes lines to `path`.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return bench::WriteFile(path, text);
}

bench::Registration field("furiwake-field", "DATA [RUNS]  record distribution by field 10, beside awk",
                          [](const std::vector<std::string>& args) {
                              return RunJob(
                                  args, "furiwake-field", "RunDistribution: one file per value of field 10",
                                  "awk -F, \"{print > (\\\"$OUT/\\\" \\$10)}\" $D",
                                  [](dv::WorkStore& s, dv::AppState& app, const std::string& out) {
                                      return Distribute(s, app, out, false);
                                  },
                                  SameFiles);
                          });

bench::Registration part("furiwake-part",
                         "DATA [RUNS]  record distribution by 3 bytes of field 4, beside awk",
                         [](const std::vector<std::string>& args) {
                             return RunJob(
                                 args, "furiwake-part",
                                 "RunDistribution: one file per first 3 bytes of field 4",
                                 "awk -F, \"{print > (\\\"$OUT/\\\" substr(\\$4,1,3))}\" $D",
                                 [](dv::WorkStore& s, dv::AppState& app, const std::string& out) {
                                     return Distribute(s, app, out, true);
                                 },
                                 SameFiles);
                         });

bench::Registration toFile("rec-to-file", "DATA [RUNS]  1,000 records per file, beside split -l 1000",
                           [](const std::vector<std::string>& args) {
                               return RunJob(
                                   args, "rec-to-file", "CRecToFileRun: 1,000 records per file",
                                   "split -l 1000 $D $OUT/x",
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
                                   },
                                   SameFiles);
                           });

bench::Registration
    tate("file-sepa-tate", "DATA [RUNS]  vertical split before field 5, beside two cuts",
         [](const std::vector<std::string>& args) {
             return RunJob(
                 args, "file-sepa-tate", "SplitVertically: fields 1-4 and 5- into two files",
                 "cut -d, -f1-4 $D | sed \"s/\\$/\\r/\" > $OUT/A.csv && cut -d, -f5- $D > $OUT/B.csv",
                 [](dv::WorkStore& s, dv::AppState& app, const std::string& out) {
                     return dv::SplitVertically(s, nullptr, app, 4, out) == 1;
                 },
                 SameFiles);
         });

bench::Registration counting("counting", "DATA [RUNS]  item counts, method 2 on fields 10 x 12, beside awk",
                             [](const std::vector<std::string>& args) {
                                 static dv::CountingResult r;
                                 return RunJob(
                                     args, "counting",
                                     "RunCounting: method 2, classes of field 10 by the values of field 12",
                                     "awk -F, -v \"RS=\\r\\n\" \"\\$12 != \\\"\\\" {c[\\$10 \\\",\\\" "
                                     "\\$12]++} END {for (k in c) print k \\\",\\\" c[k]}\" $D > $OUT/c",
                                     [](dv::WorkStore& s, dv::AppState& app, const std::string& out) {
                                         dv::CountingParams p;
                                         p.BunField = 9;
                                         p.CntField = 11;
                                         p.Houhou = 1;
                                         if (!dv::RunCounting(s, nullptr, app, p, All(s), r)) return false;
                                         // The non-zero cells as the peer prints them.
                                         std::vector<std::string> lines;
                                         for (size_t c = 0; c < r.Classes.size(); ++c)
                                             for (size_t v = 0; v < r.Columns.size(); ++v)
                                                 if (const int32_t n = r.Counts[c * r.Columns.size() + v])
                                                     lines.push_back(r.Classes[c] + "," + r.Columns[v] + "," +
                                                                     std::to_string(n));
                                         return WriteLines(out + "/c", lines);
                                     },
                                     SameCounts);
                             });

bench::Registration runs("dbl-count", "DATA [RUNS]  run counts on field 10, beside awk",
                         [](const std::vector<std::string>& args) {
                             return RunJob(
                                 args, "dbl-count", "CountRuns on field 10: how many runs of each length",
                                 "awk -F, \"{if (\\$10 == p) n++; else {if (n >= 2) r[n]++; n = 1; p = "
                                 "\\$10}} END {if (n >= 2) r[n]++; for (k in r) print k, r[k]}\" $D > $OUT/c",
                                 [](dv::WorkStore& s, dv::AppState& app, const std::string& out) {
                                     dv::DblCountParams p;
                                     p.SelField = 9;
                                     std::vector<dv::RunEntry> entries;
                                     if (!dv::CountRuns(s, nullptr, app, p, All(s), 0, 0, entries))
                                         return false;
                                     std::vector<std::string> lines;
                                     for (const auto& e : entries)
                                         lines.push_back(std::to_string(e.Length) + " " +
                                                         std::to_string(e.Occurrences));
                                     return WriteLines(out + "/c", lines);
                                 },
                                 SameCounts);
                         });

} // namespace
