// matching DATA [RUNS], pick-rec DATA [RUNS], rec-join DATA [RUNS]: the commands that
// write other files or join other files, on the data of "gen-csv", against peers in the
// same run.
//  * matching: the source is as many lines as the data has records, "%08d,..." with odd
//    keys (about half meet a record's id); the peer is mawk splitting the source into
//    two files by a hash set of the data's ids.
//  * pick-rec: the data cut into 10 files; conditions "field 5 contains 東京都" AND
//    "1000 <= field 9 <= 100000" (by value); output fields 1, 2, 9 and the file name;
//    the peer is a mawk filter doing the same over the 10 files.
//  * rec-join: three other files of as many lines as the data, joined after each record
//    as read and padded to their most fields; the peer is paste -d, over the four files.
// Prints the medians, the ratios engine / peer and the peak memory of this process.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "shori/otherfile/Matching.h"
#include "shori/otherfile/PickRec.h"
#include "shori/otherfile/RecJoin.h"
#include "view/FieldRewrite.h"

namespace {

namespace fs = std::filesystem;

using bench::Median;

bool Timed(const std::string& cmd, std::vector<double>& times) {
    const double t0 = bench::Now();
    if (std::system(cmd.c_str()) != 0) return false;
    times.push_back(bench::Now() - t0);
    return true;
}

double PeakMiB() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024.0;
}

void Report(const char* name, const char* peer, const std::vector<double>& mine,
            const std::vector<double>& theirs, long long lines) {
    const double m = Median(mine), t = Median(theirs);
    std::printf("%-10s engine %8.3f s   %-8s %8.3f s   engine/peer %5.2f   %lld lines   peak %.1f MiB\n",
                name, m, peer, t, m / t, lines, PeakMiB());
}

// The app and the loaded data of a run.
struct Loaded {
    bench::HeadlessUi ui;
    dv::MemoryProfile profile;
    dv::AppState app{ui, profile};
    dv::WorkStore store;
    bool Open(const std::string& path) {
        app.LoadSettings();
        app.MainView = &store;
        if (store.OpenWorkingFile(nullptr, path, 1, "")) return true;
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return false;
    }
};

int Runs(const std::vector<std::string>& args) {
    return args.size() > 1 ? std::max(1, std::stoi(args[1])) : 3;
}

fs::path Scratch(const char* name) {
    const fs::path dir = fs::temp_directory_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

int Matching(const std::vector<std::string>& args) {
    if (args.empty()) return 2;
    Loaded l;
    if (!l.Open(args[0])) return 1;
    const fs::path dir = Scratch("dv-matching-bench");
    const std::string source = (dir / "source.csv").string();
    {
        const std::string word = dv::Sjis(u8"会員");
        std::string buf;
        char num[32];
        for (long long j = 0; j < l.store.RecordCount; ++j) {
            std::snprintf(num, sizeof num, "%08lld", 2 * j + 1);
            buf.append(num).append(",").append(word).append(num + 4).append(",x\r\n");
        }
        std::ofstream(source, std::ios::binary) << buf;
    }
    dv::MatchingParams p;
    p.SourcePath = source;
    p.SourceExt = "csv";
    p.SourceFieldCount = 3;
    p.DataPos = {1, 0, 0};
    p.SourcePos = {1, 0, 0};
    const std::string peer = "LC_ALL=C mawk -F, -v 'RS=\\r\\n' -v 'ORS=\\r\\n' "
                             "'NR==FNR{k[$1];next} {if($1 in k) print > \"" +
                             (dir / "dup.csv").string() + "\"; else print > \"" + (dir / "new.csv").string() +
                             "\"}' " + args[0] + " " + source;
    std::vector<double> mine, theirs;
    dv::MatchingResult r;
    for (int i = 0; i < Runs(args); ++i) {
        if (!Timed(peer, theirs)) return 1;
        const double t0 = bench::Now();
        if (!dv::WriteMatchingFiles(l.store, nullptr, p, dir.string(), &r)) return 1;
        mine.push_back(bench::Now() - t0);
    }
    Report("matching", "mawk", mine, theirs, r.NewLines + r.DupLines);
    fs::remove_all(dir);
    return 0;
}

int PickRec(const std::vector<std::string>& args) {
    if (args.empty()) return 2;
    const fs::path dir = Scratch("dv-pickrec-bench");
    // The data cut into 10 files.
    std::vector<dv::PickSource> sources;
    {
        long long lines = 0;
        std::string line;
        for (std::ifstream in(args[0], std::ios::binary); std::getline(in, line);) ++lines;
        std::ifstream in(args[0], std::ios::binary);
        for (int f = 0; f < 10; ++f) {
            const std::string name = "part" + std::to_string(f) + ".csv";
            std::ofstream out((dir / name).string(), std::ios::binary);
            for (long long n = 0; n < lines / 10 + (f == 9 ? lines % 10 : 0) && std::getline(in, line); ++n)
                out << line << '\n';
            sources.push_back({(dir / name).string(), name});
        }
    }
    Loaded l; // nothing loaded: the command works without data
    l.app.LoadSettings();
    dv::PickRecParams p;
    p.OutputFieldCount = 12;
    p.OutputFlags.assign(12, 0);
    p.OutputFlags[0] = p.OutputFlags[1] = p.OutputFlags[8] = 1;
    p.Titles.assign(12, "");
    p.AddMidashi = 0;
    p.AddFileName = 1;
    p.Cond[0].Field = 5;
    p.Cond[0].Kijun = 2;
    p.Cond[0].Moji = dv::Sjis(u8"東京都");
    p.Cond[1].Field = 9;
    p.Cond[1].Kijun = 1;
    p.Cond[1].NumRange1 = "1000";
    p.Cond[1].NumRange2 = "100000";
    p.Cond[1].ParseBounds();
    const std::string result = (dir / "result.csv").string();
    std::string files;
    for (const auto& s : sources) files += " " + s.Name;
    const std::string peer =
        "cd " + dir.string() +
        " && LC_ALL=C mawk -F, -v 'RS=\\r\\n' -v 'ORS=\\r\\n' -v 't=" + dv::Sjis(u8"東京都") +
        "' 'index($5,t) && $9+0>=1000 && $9+0<=100000 {print $1\",\"$2\",\"$9\",\"FILENAME}'" + files +
        " > peer.csv";
    std::vector<double> mine, theirs;
    for (int i = 0; i < Runs(args); ++i) {
        if (!Timed(peer, theirs)) return 1;
        const double t0 = bench::Now();
        if (!dv::RunExtraction(nullptr, p, sources, result)) return 1;
        mine.push_back(bench::Now() - t0);
    }
    const bool same = std::system(("cmp -s " + result + " " + (dir / "peer.csv").string()).c_str()) == 0;
    long long lines = 0;
    {
        std::ifstream in(result, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) ++lines;
    }
    Report("pick-rec", "mawk", mine, theirs, lines);
    std::printf("result %s the peer's\n", same ? "equals" : "differs from");
    fs::remove_all(dir);
    return 0;
}

int RecJoin(const std::vector<std::string>& args) {
    if (args.empty()) return 2;
    Loaded l;
    if (!l.Open(args[0])) return 1;
    const fs::path dir = Scratch("dv-recjoin-bench");
    std::vector<dv::JoinFile> files;
    std::string paths;
    for (int f = 0; f < 3; ++f) {
        const std::string path = (dir / ("other" + std::to_string(f) + ".csv")).string();
        std::string buf;
        char line[64];
        for (long long j = 0; j < l.store.RecordCount; ++j) {
            std::snprintf(line, sizeof line, "%lld,%d,v%lld%s\r\n", j, f, j % 1000, j % 7 ? ",x" : "");
            buf.append(line);
        }
        std::ofstream(path, std::ios::binary) << buf;
        dv::JoinFileStats st;
        if (!dv::ScanFileStatistics(l.store, nullptr, path, ',', st)) return 1;
        files.push_back({path, st.Records, st.Longest, st.Most});
        paths += " " + path;
    }
    const std::string peer = "paste -d, " + args[0] + paths + " > " + (dir / "peer.csv").string();
    // The pass alone, without the protocol's commit and re-index.
    {
        dv::RecJoinParams p;
        p.MentField = 0;
        std::vector<double> pass, theirs;
        for (int i = 0; i < Runs(args); ++i) {
            if (!Timed(peer, theirs)) return 1;
            if (!l.store.BeginOutput(nullptr)) return 1;
            const double t0 = bench::Now();
            if (!dv::RunRecordJoin(l.store, nullptr, p, files) || !l.store.OutputFile->Flush()) return 1;
            pass.push_back(bench::Now() - t0);
            l.store.DropOutput();
        }
        Report("join-pass", "paste", pass, theirs, l.store.RecordCount);
    }
    for (int ment : {0, 1}) {
        dv::RecJoinParams p;
        p.MentField = ment;
        std::vector<double> mine, theirs;
        for (int i = 0; i < Runs(args); ++i) {
            if (!Timed(peer, theirs)) return 1;
            const double t0 = bench::Now();
            if (!dv::RunFieldsProcessing(l.store, nullptr,
                                         [&] { return dv::RunRecordJoin(l.store, nullptr, p, files); }))
                return 1;
            mine.push_back(bench::Now() - t0);
            l.store.UndoRedo(nullptr, 1);
        }
        Report(ment ? "rec-join+pad" : "rec-join", "paste", mine, theirs, l.store.RecordCount);
    }
    fs::remove_all(dir);
    return 0;
}

bench::Registration matching("matching", "DATA [RUNS]  matching files against a source of as many lines",
                             Matching);
bench::Registration pickRec("pick-rec", "DATA [RUNS]  record extraction from the data cut into 10 files",
                            PickRec);
bench::Registration recJoin("rec-join", "DATA [RUNS]  the data joined with three other files", RecJoin);

} // namespace
