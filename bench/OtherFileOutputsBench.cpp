// matching DATA [RUNS], pick-rec DATA [RUNS], rec-join DATA [RUNS]: the commands that
// write other files or join other files, on the data of "gen-csv", against mawk doing
// the same job in the same run, the outputs compared, through the shared runner.
//  * matching: the source is as many lines as the data has records, "%08d,..." with odd
//    keys (about half meet a record's id); the peer splits the source into the same two
//    files by a hash set of the data's ids.
//  * pick-rec: the data cut into 10 files; conditions "field 5 contains 東京都" AND
//    "1000 <= field 9 <= 100000" (by value); output fields 1, 2, 9 and the file name;
//    the peer filters the 10 files the same way.
//  * rec-join: three other files of as many lines as the data, joined after each record
//    as read, bare and padded to their most fields; the peer reads the four files in
//    step. The pass alone (no commit) is measured first.
#include <algorithm>
#include <cstdio>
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

using bench::ShellQuote;

const char* const Mawk = "LC_ALL=C mawk -F, -v 'RS=\\r\\n' -v 'ORS=\\r\\n' ";

fs::path Scratch(const char* name) {
    const fs::path dir = bench::TempPath(name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

int Matching(const std::vector<std::string>& args) {
    bench::BenchApp session;
    if (const int rc = session.OpenArgs(args, "matching DATA [RUNS]")) return rc;
    const fs::path dir = Scratch("matching"), ours = dir / "ours", peer = dir / "peer";
    fs::create_directories(ours);
    fs::create_directories(peer);
    const std::string source = (dir / "source.csv").string();
    {
        const std::string word = dv::Sjis(u8"会員");
        std::string buf;
        char num[32];
        for (long long j = 0; j < session.Store.RecordCount; ++j) {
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
    const std::string peerNew = (peer / "new.csv").string(), peerDup = (peer / "dup.csv").string();
    const std::string command = std::string(Mawk) + "'NR==FNR{k[$1];next} {if($1 in k) print > \"" + peerDup +
                                "\"; else print > \"" + peerNew + "\"}' " + ShellQuote(args[0]) + " " +
                                ShellQuote(source);
    dv::MatchingResult r;
    bench::RunPair(
        {"matching",
         "WriteMatchingFiles: a key table of the data's field 1, then each source line to "
         "\"(新規)\" or \"(重複)\" by its field 1",
         [&] { return dv::WriteMatchingFiles(session.Store, nullptr, p, ours.string(), &r) != 0; },
         {{"mawk", command + "  (a hash set of the data's ids, each source line to one of two files)",
           bench::CheckBy(
               "both files byte for byte",
               [&] { return bench::SameFiles(r.NewPath, peerNew) && bench::SameFiles(r.DupPath, peerDup); }),
           [&] { return bench::Shell(command); }}}},
        bench::RunsArg(args, 1));
    std::printf("  %lld new and %lld matched lines\n", r.NewLines, r.DupLines);
    fs::remove_all(dir);
    return 0;
}

int PickRec(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: pick-rec DATA [RUNS]\n");
        return 2;
    }
    const fs::path dir = Scratch("pick-rec");
    // The data cut into 10 files.
    std::vector<dv::PickSource> sources;
    {
        const long long lines = bench::CountLines(args[0]);
        std::ifstream in(args[0], std::ios::binary);
        std::string line;
        for (int f = 0; f < 10; ++f) {
            const std::string name = "part" + std::to_string(f) + ".csv";
            std::ofstream out((dir / name).string(), std::ios::binary);
            for (long long n = 0; n < lines / 10 + (f == 9 ? lines % 10 : 0) && std::getline(in, line); ++n)
                out << line << '\n';
            sources.push_back({(dir / name).string(), name});
        }
    }
    bench::BenchApp session; // nothing loaded: the command works without data
    session.App.LoadSettings();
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
    const std::string result = (dir / "result.csv").string(), peerOut = (dir / "peer.csv").string();
    std::string files;
    for (const auto& s : sources) files += " " + s.Name;
    const std::string command =
        "cd " + ShellQuote(dir.string()) + " && " + Mawk + "-v 't=" + dv::Sjis(u8"東京都") +
        "' 'index($5,t) && $9+0>=1000 && $9+0<=100000 {print $1\",\"$2\",\"$9\",\"FILENAME}'" + files +
        " > peer.csv";
    bench::RunPair({"pick-rec",
                    "RunExtraction: the 10 files read in turn, records meeting both conditions written "
                    "with fields 1, 2, 9 and the file name",
                    [&] { return dv::RunExtraction(nullptr, p, sources, result) != 0; },
                    {{"mawk", command, bench::BytesOf(result, peerOut)}}},
                   bench::RunsArg(args, 1));
    std::printf("  %lld records picked\n", static_cast<long long>(bench::CountLines(result)));
    fs::remove_all(dir);
    return 0;
}

int RecJoin(const std::vector<std::string>& args) {
    bench::BenchApp session;
    if (const int rc = session.OpenArgs(args, "rec-join DATA [RUNS]")) return rc;
    dv::WorkStore& store = session.Store;
    const int runs = bench::RunsArg(args, 1);
    const fs::path dir = Scratch("rec-join");
    std::vector<dv::JoinFile> files;
    std::string others;
    int most = 0;
    for (int f = 0; f < 3; ++f) {
        const std::string path = (dir / ("other" + std::to_string(f) + ".csv")).string();
        std::string buf;
        char line[64];
        for (long long j = 0; j < store.RecordCount; ++j) {
            std::snprintf(line, sizeof line, "%lld,%d,v%lld%s\r\n", j, f, j % 1000, j % 7 ? ",x" : "");
            buf.append(line);
        }
        std::ofstream(path, std::ios::binary) << buf;
        dv::JoinFileStats st;
        if (!dv::ScanFileStatistics(store, nullptr, path, ',', st)) return 1;
        files.push_back({path, st.Records, st.Longest, st.Most});
        others += (f ? ";f[" : "f[") + std::to_string(f + 1) + "]=\"" + path + "\"";
        most = std::max(most, st.Most);
    }
    const std::string peerOut = (dir / "peer.csv").string();
    // Each data record, then the line of the same number of each other file; with pad
    // set, each other line padded with empty fields to the most fields of the files.
    auto peer = [&](int pad) {
        return std::string(Mawk) + "-v pad=" + std::to_string(pad) + " -v most=" + std::to_string(most) +
               " 'BEGIN{" + others +
               "} {s=$0; for(i=1;i<=3;i++){if((getline x < f[i])<=0) x=\"\";"
               " if(pad){n=split(x,a,\",\"); while(n++<most) x=x\",\"} s=s\",\"x} print s}' " +
               ShellQuote(args[0]) + " > " + ShellQuote(peerOut);
    };
    // The pass alone, without the protocol's commit and re-index; its output is
    // compared before it is dropped.
    {
        dv::RecJoinParams p;
        p.MentField = 0;
        bench::Pair pass(
            "rec-join, the pass alone", "RunRecordJoin into a begun output, flushed; no commit, no re-index",
            [&] {
                return store.BeginOutput(nullptr) && dv::RunRecordJoin(store, nullptr, p, files) &&
                       store.OutputFile->Flush();
            },
            {{"mawk", peer(0),
              bench::CheckBy("byte for byte", [&] { return bench::SameFiles(store.OutputPath, peerOut); })}});
        pass.AfterOurs = [&] { store.DropOutput(); };
        if (!bench::RunPair(pass, runs).Ok) return 1;
    }
    for (int ment : {0, 1}) {
        dv::RecJoinParams p;
        p.MentField = ment;
        bench::Pair whole(ment ? "rec-join, padded to the most fields" : "rec-join",
                          "RunRecordJoin: the whole processing (pass, commit, re-index)",
                          [&] {
                              return dv::RunFieldsProcessing(store, nullptr, [&] {
                                         return dv::RunRecordJoin(store, nullptr, p, files);
                                     }) != 0;
                          },
                          {{"mawk", peer(ment), session.SameAsWorking(peerOut)}});
        whole.AfterOurs = [&] { session.Undo(); };
        if (!bench::RunPair(whole, runs).Ok) return 1;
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
