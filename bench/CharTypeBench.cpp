// char-delete, char-type-delete, zengo-replace [FILE] [RUNS]: the deletions and the
// conditioned replacement over all fields of a gen-csv file (10^7 records when FILE is
// not given), each as the whole processing (rewrite, commit, re-index, then undone),
// against LC_ALL=C mawk or sed doing the nearest edit into a file in the same run.
// char-type-extract [FILE] [RUNS]: digit runs of 1-4 bytes with their counts over a
// 10^6-record file, against python3 re.findall + collections.Counter. survey-count
// [FILE] [RUNS]: 1 and 1,000 survey strings over 10^6 records against python3
// bytes.count per string over the file's bytes as they are. Medians of RUNS runs;
// outputs compared with the peers'.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "shori/char/MojiCnt.h"
#include "shori/char/MojiDel.h"
#include "shori/char/MojiType.h"
#include "shori/char/MojiTypeDel.h"
#include "shori/char/ZengoRep.h"
#include "view/FieldRewrite.h"

namespace {

using bench::ShellQuote;

enum class Which { Delete, TypeDelete, Zengo, Extract, Survey };

int Run(Which which, const std::vector<std::string>& args) {
    const std::string path =
        bench::DataArg(args, 0, which == Which::Extract || which == Which::Survey ? 1000000 : 10000000);
    const int runs = bench::RunsArg(args, 1);
    bench::BenchApp session;
    if (!session.OpenCsv(path, runs)) return 1;
    dv::AppState& app = session.App;
    dv::WorkStore& store = session.Store;
    const std::string peerOut = bench::TempPath("char-type.peer.out");
    auto peer = [&](const char* name, const std::string& command, bench::Check check) {
        return bench::Peer(name, "LC_ALL=C " + command + " " + ShellQuote(path) + " > " + ShellQuote(peerOut),
                           std::move(check));
    };
    // The whole processing on every field of every record, undone after each run.
    auto rewrite = [&](const char* name, const std::function<int()>& worker, const char* peerName,
                       const std::string& command) {
        session.Compare(name, session.AllFields(), worker,
                        {peer(peerName, command, session.SameAsWorking(peerOut))}, runs);
    };
    const dv::RecordRange all = session.All();

    switch (which) {
    case Which::Delete: {
        dv::MojiDelOptions o; // the first two bytes of every field
        o.ByteMoji = 1;
        o.Houhou = dv::MojiDelOptions::DeleteRange;
        o.StartPos = 0;
        o.DelLen = 2;
        rewrite(
            "character deletion: first 2 bytes of all fields",
            [&] { return dv::RunCharacterDeletion(store, nullptr, all, o); }, "mawk",
            "mawk -F, -v OFS=, -v 'RS=\\r\\n' -v 'ORS=\\r\\n' '{for(i=1;i<=NF;i++)$i=substr($i,3);print}'");
        break;
    }
    case Which::TypeDelete: {
        dv::MojiTypeDelOptions o;
        o.Check[dv::HalfDigit] = 1;
        rewrite(
            "character-type deletion: half-width digits",
            [&] { return dv::RunCharacterTypeDeletion(store, nullptr, all, o); }, "sed", "sed 's/[0-9]//g'");
        break;
    }
    case Which::Zengo: {
        dv::ZengoRepOptions o;
        o.Goku1 = dv::Sjis(u8"東京都");
        o.Goku2 = dv::Sjis(u8"東京");
        int64_t hits = 0;
        rewrite(
            "conditioned replacement, no condition",
            [&] { return dv::ReplaceInTargetRange(store, nullptr, all, o, hits); }, "sed",
            "sed " + ShellQuote("s/" + o.Goku1 + "/" + o.Goku2 + "/g"));
        break;
    }
    case Which::Extract: {
        // Maximal digit runs of 1 to 4 digits with their counts, sorted, as "run,count" lines.
        dv::MojiTypeOptions o;
        o.Num = 1;
        o.MinLen = 1;
        o.MaxLen = 4;
        std::vector<dv::CountedString> found;
        bool overflow = false;
        bench::Pair p(
            "character-type extraction: digit runs 1-4",
            "ExtractCharacterTypes over the working file, the runs and their counts",
            [&] { return dv::ExtractCharacterTypes(*store.WorkingFile, o, found, overflow) == 1; },
            {peer("python3",
                  "python3 -c 'import re,sys,collections; c=collections.Counter(re.findall("
                  "rb\"(?<![0-9])[0-9]{1,4}(?![0-9])\", open(sys.argv[1],\"rb\").read())); "
                  "sys.stdout.buffer.write(b\"\".join(k+b\",%d\\n\" % n for k, n in sorted(c.items())))'",
                  bench::CheckBy("the count of each run ours keeps (the first MaxChar distinct ones)", [&] {
                      std::map<std::string, int64_t> peer;
                      std::istringstream lines(bench::ReadFile(peerOut));
                      for (std::string l; std::getline(lines, l);) {
                          const size_t comma = l.rfind(',');
                          peer[l.substr(0, comma)] = std::stoll(l.substr(comma + 1));
                      }
                      return !found.empty() && std::all_of(found.begin(), found.end(), [&](const auto& f) {
                          const auto it = peer.find(f.Text);
                          return it != peer.end() && it->second == f.Count;
                      });
                  }))});
        bench::RunPair(p, runs);
        break;
    }
    case Which::Survey: {
        // One string, then 1,000 (the one and 999 that do not occur), against python3
        // bytes.count per string over the file's bytes: a plain search, none of the
        // strings holding a line end or a TAB, so a count across them is none.
        std::vector<std::string> strings{dv::Sjis(u8"東京都")};
        const std::string town = dv::Sjis(u8"大字"), street = dv::Sjis(u8"番地");
        for (int k = 0; strings.size() < 1000; ++k)
            strings.push_back(town + std::to_string(10000 + k) + street);
        const std::string listPath = bench::TempPath("survey.txt");
        for (size_t n : {size_t(1), size_t(1000)}) {
            std::string list;
            for (size_t k = 0; k < n; ++k) list += strings[k] + "\n";
            bench::WriteFile(listPath, list);
            const std::vector<std::string> some(strings.begin(),
                                                strings.begin() + static_cast<std::ptrdiff_t>(n));
            std::vector<int64_t> counts;
            const dv::MatchOptions none{};
            bench::Pair p(
                "string count: " + std::to_string(n) + (n == 1 ? " string" : " strings"),
                "CountSurveyStrings over the working file",
                [&] { return dv::CountSurveyStrings(app, *store.WorkingFile, none, some, counts) == 1; },
                {peer("python3",
                      "python3 -c 'import sys; "
                      "d=open(sys.argv[1],\"rb\").read(); "
                      "print(\"\\n\".join(str(d.count(s)) for s in open(\"" +
                          listPath + "\",\"rb\").read().split(b\"\\n\")[:-1]))'",
                      bench::CheckBy("the counts", [&] {
                          std::string lines;
                          for (int64_t c : counts) lines += std::to_string(c) + "\n";
                          return lines == bench::ReadFile(peerOut);
                      }))});
            bench::RunPair(p, runs);
        }
        break;
    }
    }
    return 0;
}

bench::Registration regDelete("char-delete", "[FILE] [RUNS]  character deletion against mawk",
                              [](const auto& a) { return Run(Which::Delete, a); });
bench::Registration regTypeDelete("char-type-delete", "[FILE] [RUNS]  character-type deletion against sed",
                                  [](const auto& a) { return Run(Which::TypeDelete, a); });
bench::Registration regZengo("zengo-replace", "[FILE] [RUNS]  conditioned replacement against sed",
                             [](const auto& a) { return Run(Which::Zengo, a); });
bench::Registration regSurvey("survey-count",
                              "[FILE] [RUNS]  string counts of 1 and 1,000 strings against python3",
                              [](const auto& a) { return Run(Which::Survey, a); });
bench::Registration regExtract("char-type-extract",
                               "[FILE] [RUNS]  character-type extraction against python3",
                               [](const auto& a) { return Run(Which::Extract, a); });

} // namespace
