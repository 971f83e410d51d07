// The file splits, joins and the column reordering against the command-line tools that
// do the same work, measured in the same run on gen-csv data in the page cache:
//   split-two        vs head -c + tail -c
//   split-parts      into 10 files vs split -l (a tenth of the lines a part), and by
//                    1,000 lines vs split -l 1000 (10,000 files at 10^7 records)
//   split-columns    vs three cut -d, -f runs
//   reorder-columns  vs mawk printing the fields in the new order
//   join-files       vs cat
//   join-side        vs paste -d, (and the peak memory of the join)
#include <sys/resource.h>
#include <unistd.h>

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
#include "platform/Profile.h"
#include "platform/TempFiles.h"
#include "tools/ColumnReorder.h"
#include "tools/FileJoin.h"
#include "tools/FileSplit.h"

namespace {

namespace fs = std::filesystem;

using bench::Median;

void Shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

std::string Q(const std::string& s) {
    return "'" + s + "'";
}

std::string GenName(long long n) {
    char name[48];
    std::snprintf(name, sizeof name, "g%lld.csv", n);
    return name;
}

struct Setup {
    bench::HeadlessUi ui;
    dv::MemoryProfile profile;
    dv::AppState app{ui, profile};
    fs::path dir = fs::temp_directory_path() / "dravelton-bench-split-join";
    Setup() { fs::create_directories(dir); }
    // A gen-csv file of n records, made once and kept for later runs.
    std::string Data(long long n, const std::string& name) {
        const std::string path = (dir / name).string();
        if (!fs::exists(path)) bench::WriteGenCsv(n, path);
        Shell("cat " + Q(path) + " > /dev/null");
        return path;
    }
    std::string Out(const std::string& name) { return (dir / "out" / name).string(); }
    // Removes the outputs and lets the system write back what is dirty, so that no run
    // is slowed by the writeback of an earlier one.
    void Clean() {
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        ::sync();
    }
};

int Records(const std::vector<std::string>& a, long long fallback) {
    return a.empty() ? static_cast<int>(fallback) : std::stoi(a[0]);
}
int Runs(const std::vector<std::string>& a) {
    return bench::RunsArg(a, 1);
}

// Ours into folder "ours", the peer into folder "peer", each emptied and the system's
// dirty pages written back before each run; the outputs compared by `check`. `bytes`:
// what each side writes, handed out and given back before each side's first run.
bench::PairResult
SplitPair(Setup& s, int runs, int64_t bytes, const std::string& name, const std::string& does,
          const std::function<bool(const std::string& ours)>& ours, const std::string& peerName,
          const std::function<std::string(const std::string& peer)>& peer,
          const std::function<bench::Check(const std::string& ours, const std::string& peer)>& check) {
    const std::string mine = (s.dir / "ours").string(), theirs = (s.dir / "peer").string();
    bench::Pair pair(name, does, [&] { return ours(mine); }, {{peerName, peer(theirs), check(mine, theirs)}});
    pair.Clean = [&](size_t side) {
        const std::string& out = side == 0 ? mine : theirs;
        fs::remove_all(out);
        fs::create_directories(out);
        ::sync();
    };
    pair.FirstRunBytes = bytes;
    return bench::RunPair(pair, runs);
}

bench::Check SameContents(const std::string& ours, const std::string& peer) {
    return bench::CheckBy("the files' contents, names aside",
                          [=] { return bench::SameFolderContents(ours, peer); });
}

int SplitTwoBench(const std::vector<std::string>& args) {
    Setup s;
    const int n = Records(args, 10'000'000), runs = Runs(args);
    const std::string data = s.Data(n, GenName(n));
    dv::NativeFile f;
    f.Open(data, dv::NativeFile::Mode::Read);
    const int64_t size = f.Size(), cut = size / 2;
    std::printf("split-two: %d records, %lld bytes\n", n, static_cast<long long>(size));
    SplitPair(
        s, runs, size, "split in two", "WriteSplitFiles: the bytes before and from the middle into two files",
        [&](const std::string& out) {
            return dv::WriteSplitFiles(nullptr, f, data, size, cut, out + "/a_1.csv", false, out + "/a_2.csv",
                                       false) != 0;
        },
        "head+tail",
        [&](const std::string& out) {
            return "head -c " + std::to_string(cut) + " " + Q(data) + " > " + Q(out + "/p_1.csv") +
                   " && tail -c +" + std::to_string(cut + 1) + " " + Q(data) + " > " + Q(out + "/p_2.csv");
        },
        SameContents);
    return 0;
}

int SplitPartsBench(const std::vector<std::string>& args) {
    Setup s;
    const int n = Records(args, 10'000'000), runs = Runs(args);
    const std::string data = s.Data(n, GenName(n));
    int64_t lines = 0;
    std::string error;
    dv::CountFileLines(data, lines, error);
    std::printf("split-parts: %d records; into 10 files (the last part takes what a division leaves) "
                "against split -l with a tenth of the lines a part, then by 1,000 lines a part against "
                "split -l 1000\n",
                n);
    // Ours cuts lines, not bytes: `split -n l/10` would cut ten equal byte ranges at
    // line ends, another job; `split -l` with the plan's lines per part is the same one.
    auto compare = [&](bool byFiles, int count, const std::string& name) {
        const dv::SepaMltPlan plan = dv::PlanSepaMlt(byFiles, count, lines, false);
        SplitPair(
            s, runs, bench::FileBytes(data), name,
            "SplitIntoParts: " + std::to_string(plan.FileCount) + " parts of " +
                std::to_string(plan.RecordsPerFile) + " lines",
            [&](const std::string& out) {
                return dv::SplitIntoParts(nullptr, dv::SepaMltJob{data, out, plan, false});
            },
            "split",
            [&](const std::string& out) {
                return "split -l " + std::to_string(plan.RecordsPerFile) + " " + Q(data) + " " +
                       Q(out + "/part");
            },
            SameContents);
    };
    // A third argument runs one of the two: "10" (into 10 files) or "1000" (by 1,000 lines).
    const std::string only = args.size() > 2 ? args[2] : "";
    if (only != "1000") compare(true, 10, "into 10 files");
    if (only != "10") compare(false, 1000, "by 1,000 lines");
    return 0;
}

int SplitColumnsBench(const std::vector<std::string>& args) {
    Setup s;
    const int n = Records(args, 100'000), runs = Runs(args);
    const int fields = 3000;
    const std::string data = (s.dir / ("wide" + GenName(n))).string();
    if (!fs::exists(data)) {
        std::FILE* f = std::fopen(data.c_str(), "wb");
        std::string line;
        uint64_t x = 88172645463325252ull;
        for (int r = 0; r < n; ++r) {
            line.clear();
            for (int c = 0; c < fields; ++c) {
                x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                if (c) line += ',';
                line += std::to_string(x % 100000);
            }
            line += "\r\n";
            std::fwrite(line.data(), 1, line.size(), f);
        }
        std::fclose(f);
    }
    Shell("cat " + Q(data) + " > /dev/null");
    std::printf("split-columns: %d lines of %d fields (%lld bytes)\n", n, fields,
                static_cast<long long>(fs::file_size(data)));
    // cut keeps each line's CR only on the part holding the last field: the files are
    // compared line by line with CR LF taken as LF.
    SplitPair(
        s, runs, bench::FileBytes(data), "into 3 files of 1,000 fields",
        "SplitByColumns: one pass, three outputs",
        [&](const std::string& out) {
            return dv::SplitByColumns(
                nullptr, dv::SepaExtJob{data, out, 0, dv::PlanColumnRanges(0, 3, fields, false, 1)});
        },
        "cut",
        [&](const std::string& out) {
            std::string cmd;
            for (int i = 0; i < 3; ++i)
                cmd += (i ? " && " : "") + std::string("cut -d, -f") + std::to_string(i * 1000 + 1) + "-" +
                       std::to_string(i * 1000 + 1000) + " " + Q(data) + " > " +
                       Q(out + "/c" + std::to_string(i + 1));
            return cmd;
        },
        [](const std::string& ours, const std::string& peer) {
            return bench::CheckBy("the files in name order, line by line, CR LF as LF",
                                  [=] { return bench::SameFolderLines(ours, peer); });
        });
    return 0;
}

// Ten gen-csv files of n records each.
std::vector<std::string> TenFiles(Setup& s, int n) {
    const std::string one = s.Data(n, GenName(n));
    std::vector<std::string> files;
    for (int i = 0; i < 10; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "t%d_%d.csv", n, i);
        const std::string p = (s.dir / name).string();
        if (!fs::exists(p)) fs::copy_file(one, p);
        Shell("cat " + Q(p) + " > /dev/null");
        files.push_back(p);
    }
    return files;
}

int ReorderColumnsBench(const std::vector<std::string>& args) {
    Setup s;
    const int n = Records(args, 1'000'000), runs = Runs(args);
    const auto files = TenFiles(s, n);
    // The twelve fields reversed.
    const std::vector<int> order = {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    std::string print;
    for (int k : order) print += (print.empty() ? "$" : ",$") + std::to_string(k);
    std::printf("reorder-columns: 10 files of %d records\n", n);
    // Ours writes each file's result beside it (name + "_"), the peer into the folder
    // "out"; mawk reads CR LF lines so that the CR does not move with the last field.
    std::string awk;
    for (size_t i = 0; i < files.size(); ++i)
        awk += (i ? " && " : "") +
               std::string("LC_ALL=C mawk -F, -v OFS=, -v 'RS=\\r\\n' -v 'ORS=\\r\\n' '{print ") + print +
               "}' " + Q(files[i]) + " > " + Q(s.Out(std::to_string(i)));
    bench::Pair pair("12 fields reversed, 10 files", "RewriteFile on each file, the result beside it",
                     [&] {
                         for (const auto& f : files)
                             if (dv::RewriteFile(nullptr, f, order, true) != 1) return false;
                         return true;
                     },
                     {{"mawk", awk, bench::CheckBy("each file byte for byte", [&] {
                           for (size_t i = 0; i < files.size(); ++i)
                               if (!bench::SameFiles(files[i] + "_", s.Out(std::to_string(i)))) return false;
                           return true;
                       })}});
    pair.Clean = [&](size_t side) {
        if (side != 0) return s.Clean();
        for (const auto& f : files) fs::remove(f + "_");
        ::sync();
    };
    pair.FirstRunBytes = 10 * bench::FileBytes(files[0]);
    bench::RunPair(pair, runs);
    for (const auto& f : files) fs::remove(f + "_");
    return 0;
}

int JoinFilesBench(const std::vector<std::string>& args) {
    Setup s;
    const int n = Records(args, 1'000'000), runs = Runs(args);
    const auto files = TenFiles(s, n);
    std::string list;
    for (const auto& f : files) list.append(" ").append(Q(f));
    std::printf("join-files: 10 files of %d records (%lld bytes in all)\n", n,
                static_cast<long long>(10 * fs::file_size(files[0])));
    SplitPair(
        s, runs, 10 * bench::FileBytes(files[0]), "one after another",
        "RunFileUnion: the files' bytes in turn, no names",
        [&](const std::string& out) { return dv::RunFileUnion(nullptr, files, 0, out + "/t.ALL", false); },
        "cat", [&](const std::string& out) { return "cat" + list + " > " + Q(out + "/cat.out"); },
        SameContents);
    return 0;
}

int JoinSideBench(const std::vector<std::string>& args) {
    Setup s;
    const int n = Records(args, 1'000'000), runs = Runs(args);
    std::vector<std::string> files = TenFiles(s, n);
    files.resize(3);
    std::vector<dv::UnionExtInput> inputs;
    for (const auto& f : files) inputs.push_back({f, 12});
    const double before = bench::PeakRssMiB();
    std::printf("join-side: 3 files of %d records (%lld bytes each)\n", n,
                static_cast<long long>(fs::file_size(files[0])));
    // paste keeps the CR of every input line before the next one's fields: the peer
    // drops the CRs and the outputs are compared line by line, CR LF as LF.
    SplitPair(
        s, runs, 3 * bench::FileBytes(files[0]), "side by side",
        "RunFileUnionExt: one line of each input a line",
        [&](const std::string& out) {
            return dv::RunFileUnionExt(nullptr, inputs, n, out + "/t(ALL).csv", false);
        },
        "paste",
        [&](const std::string& out) {
            return "paste -d, " + Q(files[0]) + " " + Q(files[1]) + " " + Q(files[2]) + " | tr -d '\\r' > " +
                   Q(out + "/p");
        },
        [](const std::string& ours, const std::string& peer) {
            return bench::CheckBy("line by line, CR LF as LF",
                                  [=] { return bench::SameFolderLines(ours, peer); });
        });
    std::printf(
        "  peak resident memory %.0f MiB before the joins, %.0f MiB after (the inputs are %lld MiB)\n",
        before, bench::PeakRssMiB(), static_cast<long long>(3 * fs::file_size(files[0]) >> 20));
    return 0;
}

bench::Registration r1("split-two", "[RECORDS] [RUNS]   split a gen-csv file in two vs head/tail",
                       SplitTwoBench);
bench::Registration r2("split-parts",
                       "[RECORDS] [RUNS] [10|1000]   split into 10 parts and by 1,000 lines vs split -l",
                       SplitPartsBench);
bench::Registration r3("split-columns", "[LINES] [RUNS]   a 3,000-field file into 3 outputs vs cut",
                       SplitColumnsBench);
bench::Registration r4("reorder-columns", "[RECORDS] [RUNS]   10 gen-csv files reordered vs mawk",
                       ReorderColumnsBench);
bench::Registration r5("join-files", "[RECORDS] [RUNS]   10 gen-csv files one after another vs cat",
                       JoinFilesBench);
bench::Registration r6("join-side", "[RECORDS] [RUNS]   3 gen-csv files side by side vs paste",
                       JoinSideBench);

} // namespace
