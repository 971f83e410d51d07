// char-delete, char-type-delete, zengo-replace [FILE] [RUNS]: the deletions and the
// conditioned replacement over all fields of a gen-csv file (10^7 records when FILE is
// not given), each as the whole processing (rewrite, commit, re-index, then undone),
// against LC_ALL=C mawk or sed doing the nearest edit into a file in the same run.
// char-type-extract [FILE] [RUNS]: digit runs of 1-4 bytes with their counts over a
// 10^6-record file, against python3 re.findall + collections.Counter. survey-count
// [FILE] [RUNS]: 1 and 1,000 survey strings over 10^6 records against python3
// bytes.count per string. Medians of RUNS runs.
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
#include "platform/Cp932.h"
#include "shori/char/MojiCnt.h"
#include "shori/char/MojiDel.h"
#include "shori/char/MojiType.h"
#include "shori/char/MojiTypeDel.h"
#include "shori/char/ZengoRep.h"
#include "view/FieldRewrite.h"

namespace {

namespace fs = std::filesystem;

using bench::Median;

enum class Which { Delete, TypeDelete, Zengo, Extract, Survey };

int Run(Which which, const std::vector<std::string>& args) {
    const fs::path tmp = fs::temp_directory_path();
    std::string path = !args.empty() ? args[0] : "";
    const int runs = args.size() > 1 ? std::max(1, std::stoi(args[1])) : 3;
    bool made = false;
    if (path.empty()) {
        path = (tmp / "dravelton-char-type.csv").string();
        const long long records = which == Which::Extract || which == Which::Survey ? 1000000 : 10000000;
        if (bench::WriteGenCsv(records, path) != 0) return 1;
        made = true;
    }
    bench::BenchApp session;
    if (!session.Open(path)) return 1;
    dv::AppState& app = session.App;
    dv::WorkStore& store = session.Store;
    app.FieldDelimiter = std::string(1, ',');
    std::printf("%d records of %d fields, %.1f MB, %d runs each\n", store.RecordCount, store.FieldCount,
                static_cast<double>(fs::file_size(path)) / 1e6, runs);

    const std::string peerOut = (tmp / "dravelton-char-type.peer.out").string();
    auto peer = [&](const std::string& command) {
        const std::string cmd =
            "LC_ALL=C " + command + " " + bench::ShellQuote(path) + " > " + bench::ShellQuote(peerOut);
        std::vector<double> t;
        for (int i = 0; i < runs; ++i) {
            const double a = bench::Now();
            if (std::system(cmd.c_str()) != 0) return -1.0;
            t.push_back(bench::Now() - a);
        }
        return Median(t);
    };
    auto timed = [&](const std::function<bool()>& once) {
        std::vector<double> t;
        for (int i = 0; i < runs; ++i) {
            const double a = bench::Now();
            if (!once()) return -1.0;
            t.push_back(bench::Now() - a);
        }
        return Median(t);
    };
    // The whole processing on every field of every record, undone after each run.
    auto ours = [&](const std::function<int()>& worker) {
        return timed([&] {
            std::fill(store.FieldMarks.begin(), store.FieldMarks.begin() + store.FieldCount, 1);
            store.SelFirstRecord = 0;
            store.SelLastRecord = store.RecordCount - 1;
            const int done = dv::RunFieldsProcessing(store, nullptr, worker);
            if (done) store.UndoRedo(nullptr, 1);
            return done != 0;
        });
    };
    auto row = [&](const char* name, double mine, const char* peerName, double theirs) {
        std::printf("%-44s %8.3f s   %-7s %8.3f s   %5.2f x %s\n", name, mine, peerName, theirs,
                    theirs > 0 ? mine / theirs : 0.0, peerName);
        std::fflush(stdout);
    };
    const dv::RecordRange all{0, store.RecordCount - 1};

    switch (which) {
    case Which::Delete: {
        dv::MojiDelOptions o; // the first two bytes of every field
        o.ByteMoji = 1;
        o.Houhou = dv::MojiDelOptions::DeleteRange;
        o.StartPos = 0;
        o.DelLen = 2;
        row("character deletion: first 2 bytes of all fields",
            ours([&] { return dv::RunCharacterDeletion(store, nullptr, all, o); }), "mawk",
            peer("mawk -F, -v OFS=, '{for(i=1;i<=NF;i++)$i=substr($i,3);print}'"));
        break;
    }
    case Which::TypeDelete: {
        dv::MojiTypeDelOptions o;
        o.Check[dv::HalfDigit] = 1;
        row("character-type deletion: half-width digits",
            ours([&] { return dv::RunCharacterTypeDeletion(store, nullptr, all, o); }), "sed",
            peer("sed 's/[0-9]//g'"));
        break;
    }
    case Which::Zengo: {
        dv::ZengoRepOptions o;
        o.Goku1 = dv::Sjis(u8"東京都");
        o.Goku2 = dv::Sjis(u8"東京");
        int64_t hits = 0;
        row("conditioned replacement, no condition",
            ours([&] { return dv::ReplaceInTargetRange(store, nullptr, all, o, hits); }), "sed",
            peer("sed " + bench::ShellQuote("s/" + o.Goku1 + "/" + o.Goku2 + "/g")));
        break;
    }
    case Which::Extract: {
        dv::MojiTypeOptions o;
        o.Num = 1;
        o.MinLen = 1;
        o.MaxLen = 4;
        std::vector<dv::CountedString> found;
        bool overflow = false;
        row("character-type extraction: digit runs 1-4",
            timed([&] { return dv::ExtractCharacterTypes(*store.WorkingFile, o, found, overflow) == 1; }),
            "python3",
            peer("python3 -c 'import re,sys,collections; "
                 "collections.Counter(re.findall(rb\"[0-9]{1,4}\", open(sys.argv[1],\"rb\").read()))'"));
        break;
    }
    case Which::Survey: {
        // One string, then 1,000 (the one and 999 that do not occur), against python3
        // bytes.count per string over the same bytes without line ends and TABs.
        std::vector<std::string> strings{dv::Sjis(u8"東京都")};
        const std::string town = dv::Sjis(u8"大字"), street = dv::Sjis(u8"番地");
        for (int k = 0; strings.size() < 1000; ++k)
            strings.push_back(town + std::to_string(10000 + k) + street);
        const std::string listPath = (tmp / "dravelton-survey.txt").string();
        for (size_t n : {size_t(1), size_t(1000)}) {
            {
                std::FILE* f = std::fopen(listPath.c_str(), "wb");
                if (!f) return 1;
                for (size_t k = 0; k < n; ++k) std::fprintf(f, "%s\n", strings[k].c_str());
                std::fclose(f);
            }
            const std::vector<std::string> some(strings.begin(),
                                                strings.begin() + static_cast<std::ptrdiff_t>(n));
            std::vector<int64_t> counts;
            const dv::MatchOptions none{};
            const std::string name = "string count: " + std::to_string(n) + (n == 1 ? " string" : " strings");
            row(name.c_str(), timed([&] {
                    return dv::CountSurveyStrings(app, *store.WorkingFile, none, some, counts) == 1;
                }),
                "python3",
                peer("python3 -c 'import sys; "
                     "d=open(sys.argv[1],\"rb\").read().translate(None,b\"\\r\\n\\t\"); "
                     "[d.count(s) for s in open(\"" +
                     listPath + "\",\"rb\").read().split(b\"\\n\")[:-1]]'"));
        }
        std::error_code ec;
        fs::remove(listPath, ec);
        break;
    }
    }
    std::error_code ec;
    fs::remove(peerOut, ec);
    if (made) fs::remove(path, ec);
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
