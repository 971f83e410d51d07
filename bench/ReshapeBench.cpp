// reshape FILE [RUNS] [CASE]: the record-reshaping engines on the data of "gen-csv", each
// run through the processing protocol (begin, the pass, commit with its re-index),
// against a standard tool doing the same in the same run. Prints the medians and the
// ratio engine / peer per case, and the peak memory. CASE, when given, runs only the
// cases whose names contain it.
//
//   union of 2 with the delimiter against paste; split at field 5 against awk; split
//   by length 100 against fold (which cuts inside characters); padding to the longest
//   record against awk printf; line-break insertion of the file without its line ends
//   against fold; footnotes on records with "((...))" notes against sed (no numbering).
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "app/Dispatcher.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/FieldLoop.h"
#include "shori/record/FootNote.h"
#include "shori/record/LineLength.h"
#include "shori/record/RecSep.h"
#include "shori/record/RecSepExt.h"
#include "view/FieldRewrite.h"

namespace {

struct Case {
    std::string Name;
    std::string PeerCommand;                   // shell command writing the peer's output
    dv::WorkStore* Store;                      // nullptr: the engine writes a file
    std::function<int(dv::WorkStore*)> Engine; // 1 when done
};

int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: reshape FILE [RUNS] [CASE]\n");
        return 2;
    }
    const std::string path = args[0];
    const int runs = args.size() > 1 ? std::max(1, std::stoi(args[1])) : 3;
    const std::string only = args.size() > 2 ? args[2] : std::string();
    bench::HeadlessUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    app.LoadSettings();
    const auto dir = std::filesystem::temp_directory_path();
    const std::string peerOut = (dir / "dv-reshape-peer.out").string();
    const std::string noBreaks = (dir / "dv-reshape-nobreaks.txt").string();
    const std::string notesPath = (dir / "dv-reshape-notes.csv").string();
    const std::string prog = (dir / "dv-reshape.awk").string();

    // The longest record (without its line end) for the padding peer.
    size_t longest = 0;
    {
        std::ifstream in(path, std::ios::binary);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            longest = std::max(longest, l.size());
        }
    }
    // The file without line ends, and the records with one "((...))" note each.
    if (!dv::RemoveLineBreaksToFile(nullptr, path, noBreaks)) return 1;
    const std::string notesCmd =
        "LC_ALL=C sed 's/,/((note text)),/' " + bench::ShellQuote(path) + " > " + notesPath;
    if (std::system(notesCmd.c_str()) != 0) return 1;

    dv::WorkStore store, notes;
    app.MainView = &store;
    if (!store.OpenWorkingFile(nullptr, path, 1, "") || !notes.OpenWorkingFile(nullptr, notesPath, 1, "")) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    const std::string in = bench::ShellQuote(path);
    const std::string awk = "LC_ALL=C awk -F, -v OFS=, -v 'RS=\\r\\n' -v 'ORS=\\r\\n' -f " + prog + " ";
    std::vector<Case> cases;

    dv::RecUnionParams unionParams;
    unionParams.RecCnt = 2;
    unionParams.RecTail = 2;
    cases.push_back({"union of 2, delimited", "paste -d, - - < " + in, &store, [&](dv::WorkStore* s) {
                         return dv::RecUnionWorker(*s, nullptr, unionParams, dv::AllRecordsRange());
                     }});

    dv::RecSepParams sepParams;
    sepParams.SplitField = 4;
    sepParams.InsPos = 1;
    cases.push_back({"split at field 5", awk + in, &store, [&](dv::WorkStore* s) {
                         return dv::RecSepWorker(*s, nullptr, sepParams, dv::AllRecordsRange());
                     }});

    dv::RecSepExtParams lenParams;
    lenParams.RecLen = 100;
    lenParams.Kuten = 0;
    lenParams.Period = 0;
    cases.push_back({"split by length 100", "fold -b -w 100 " + in, &store,
                     [&](dv::WorkStore* s) { return dv::RecSepExtWorker(*s, nullptr, lenParams); }});

    dv::LineLengthParams padParams;
    padParams.SetMax = 0;
    cases.push_back({"padding to the longest", awk + in, &store,
                     [&](dv::WorkStore* s) { return dv::LineLengthWorker(*s, nullptr, padParams); }});

    dv::MakeLineParams makeParams;
    makeParams.RecordL = 100;
    makeParams.CRLF = 0;
    std::string madeFile;
    cases.push_back(
        {"line breaks every 100 bytes", "fold -b -w 100 " + bench::ShellQuote(noBreaks), nullptr,
         [&](dv::WorkStore*) { return dv::MakeLineFile(nullptr, noBreaks, makeParams, madeFile); }});

    dv::FootNoteParams noteParams;
    noteParams.BeforeBox = 4;
    noteParams.BoxA1 = "((";
    noteParams.BoxA2 = "))";
    cases.push_back({"footnotes", "sed -E 's/\\(\\(([^)]*)\\)\\)/((n))/g' " + bench::ShellQuote(notesPath),
                     &notes, [&](dv::WorkStore* s) {
                         return dv::FootNoteWorker(*s, nullptr, noteParams, dv::AllRecordsRange());
                     }});

    const std::string awkPrograms[] = {
        "",
        "{ a = $1; for (i = 2; i < 5; ++i) a = a OFS $i; print a; b = $5;"
        " for (i = 6; i <= NF; ++i) b = b OFS $i; print b }",
        "",
        "{ printf \"%-" + std::to_string(longest) + "s\\r\\n\", $0 }",
        "",
        "",
    };
    std::printf("%-30s %10s %10s %7s %12s\n", "case", "engine s", "peer s", "ratio", "records");
    for (size_t c = 0; c < cases.size(); ++c) {
        const Case& k = cases[c];
        if (k.Name.find(only) == std::string::npos) continue;
        std::ofstream(prog, std::ios::binary) << awkPrograms[c] << "\n";
        const std::string cmd = k.PeerCommand + " > " + peerOut;
        std::vector<double> mine, theirs;
        long long records = 0;
        for (int r = 0; r < runs; ++r) {
            double t0 = bench::Now();
            if (std::system(cmd.c_str()) != 0) return 1;
            theirs.push_back(bench::Now() - t0);
            if (k.Store) app.MainView = k.Store;
            t0 = bench::Now();
            const int done =
                k.Store ? dv::RunFieldsProcessing(*k.Store, nullptr, [&] { return k.Engine(k.Store); })
                        : k.Engine(nullptr);
            if (!done) {
                std::fprintf(stderr, "%s: the run failed\n", k.Name.c_str());
                return 1;
            }
            mine.push_back(bench::Now() - t0);
            if (k.Store) {
                records = k.Store->RecordCount;
                k.Store->UndoRedo(nullptr, 1); // back to the loaded data for the next run
            } else {
                records =
                    static_cast<long long>(std::filesystem::file_size(madeFile) / (makeParams.RecordL + 2));
                std::filesystem::remove(madeFile);
            }
        }
        const double m = bench::Median(mine), p = bench::Median(theirs);
        std::printf("%-30s %10.3f %10.3f %7.2f %12lld\n", k.Name.c_str(), m, p, m / p, records);
        std::fflush(stdout);
    }
    for (const auto& f : {peerOut, noBreaks, notesPath, prog}) std::filesystem::remove(f);
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak resident memory of the engine process: %.1f MiB\n", ru.ru_maxrss / 1024.0);
    return 0;
}

bench::Registration
    reg("reshape", "FILE [RUNS] [CASE]  the record-reshaping engines against paste, awk, fold, sed", Run);

} // namespace
