// reshape FILE [RUNS] [CASE]: the record-reshaping engines on the data of "gen-csv", each
// run through the processing protocol (begin, the pass, commit with its re-index),
// against a tool doing the same in the same run, through the shared runner (alternated
// runs, medians, outputs compared). CASE, when given, runs only the cases whose names
// contain it.
//
//   union of 2 with the delimiter and split at field 5 against mawk; split by length
//   100 against a Python cut at character starts; padding to the longest record against
//   mawk printf; line-break insertion of the file without its line ends against fold;
//   footnotes on records with "((...))" notes against sed (no numbering: not compared).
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
#include "support/ProgramFolder.h"
#include "view/FieldRewrite.h"
#include "view/MainStore.h"

namespace {

struct Case {
    std::string Name;
    std::string Does;                          // what ours does
    std::string PeerName, PeerCommand;         // shell command writing the peer's output
    dv::WorkStore* Store;                      // nullptr: the engine writes a file
    std::function<int(dv::WorkStore*)> Engine; // 1 when done
    std::string NotCompared = {};              // why the outputs are not compared, when they are not
    std::string Floor = {};                    // a faster tool doing nearly the same, not compared
};

int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: reshape FILE [RUNS] [CASE]\n");
        return 2;
    }
    const std::string path = args[0];
    const int runs = bench::RunsArg(args, 1);
    const std::string only = args.size() > 2 ? args[2] : std::string();
    bench::BenchApp session;
    session.App.LoadSettings();
    const std::string peerOut = bench::TempPath("reshape-peer.out");
    const std::string noBreaks = bench::TempPath("reshape-nobreaks.txt");
    const std::string notesPath = bench::TempPath("reshape-notes.csv");
    const std::string prog = bench::TempPath("reshape.awk"), floorOut = bench::TempPath("reshape-floor.out");
    const std::string cutAtChars =
        "python3 " + dv::test::FromProgramFolder(DRAVELTON_BENCH_DIR) + "/reshape/cut-at-chars.py 100 ";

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
    if (!bench::Shell("LC_ALL=C sed 's/,/((note text)),/' " + bench::ShellQuote(path) + " > " + notesPath))
        return 1;

    dv::WorkStore& store = session.Store;
    dv::WorkStore notes;
    if (!session.Open(path) || !notes.OpenWorkingFile(nullptr, notesPath, 1, "")) return 1;
    const std::string in = bench::ShellQuote(path);
    const std::string awk = "LC_ALL=C mawk -F, -v OFS=, -v 'RS=\\r\\n' -v 'ORS=\\r\\n' -f " + prog + " ";
    std::vector<Case> cases;

    dv::RecUnionParams unionParams;
    unionParams.RecCnt = 2;
    unionParams.RecTail = 2;
    cases.push_back({"union of 2, delimited", "RecUnionWorker: every 2 records joined with a comma", "mawk",
                     awk + in, &store, [&](dv::WorkStore* s) {
                         return dv::RecUnionWorker(*s, nullptr, unionParams, dv::AllRecordsRange());
                     }});

    dv::RecSepParams sepParams;
    sepParams.SplitField = 4;
    sepParams.InsPos = 1;
    cases.push_back({"split at field 5", "RecSepWorker: each record split into two before field 5", "mawk",
                     awk + in, &store, [&](dv::WorkStore* s) {
                         return dv::RecSepWorker(*s, nullptr, sepParams, dv::AllRecordsRange());
                     }});

    dv::RecSepExtParams lenParams;
    lenParams.RecLen = 100;
    lenParams.Kuten = 0;
    lenParams.Period = 0;
    cases.push_back({"split by length 100",
                     "RecSepExtWorker: each record cut into records of at most 100 bytes, never inside a "
                     "character",
                     "python",
                     cutAtChars + in,
                     &store,
                     [&](dv::WorkStore* s) { return dv::RecSepExtWorker(*s, nullptr, lenParams); },
                     {},
                     "fold -b -w 100 " + in});

    dv::LineLengthParams padParams;
    padParams.SetMax = 0;
    cases.push_back({"padding to the longest",
                     "LineLengthWorker: each record padded with blanks to the longest", "mawk", awk + in,
                     &store, [&](dv::WorkStore* s) { return dv::LineLengthWorker(*s, nullptr, padParams); }});

    dv::MakeLineParams makeParams;
    makeParams.RecordL = 100;
    makeParams.CRLF = 0;
    std::string madeFile;
    cases.push_back({"line breaks every 100 bytes",
                     "MakeLineFile: the file without line ends written in 100-byte lines into a new file",
                     "fold", "fold -b -w 100 " + bench::ShellQuote(noBreaks), nullptr, [&](dv::WorkStore*) {
                         return dv::MakeLineFile(nullptr, noBreaks, makeParams, madeFile);
                     }});

    dv::FootNoteParams noteParams;
    noteParams.BeforeBox = 4;
    noteParams.BoxA1 = "((";
    noteParams.BoxA2 = "))";
    cases.push_back(
        {"footnotes", "FootNoteWorker: each \"((...))\" note replaced by its number, the notes listed", "sed",
         "sed -E 's/\\(\\(([^)]*)\\)\\)/((n))/g' " + bench::ShellQuote(notesPath), &notes,
         [&](dv::WorkStore* s) { return dv::FootNoteWorker(*s, nullptr, noteParams, dv::AllRecordsRange()); },
         "sed only replaces each note by a fixed text: no numbering, no list of the notes"});

    const std::string awkPrograms[] = {
        "{ if (NR % 2) a = $0; else print a OFS $0 } END { if (NR % 2) print a }",
        "{ a = $1; for (i = 2; i < 5; ++i) a = a OFS $i; print a; b = $5;"
        " for (i = 6; i <= NF; ++i) b = b OFS $i; print b }",
        "",
        "{ printf \"%-" + std::to_string(longest) + "s\\r\\n\", $0 }",
        "",
        "",
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        const Case& k = cases[c];
        if (k.Name.find(only) == std::string::npos) continue;
        std::ofstream(prog, std::ios::binary) << awkPrograms[c] << "\n";
        const bench::Check check =
            !k.NotCompared.empty() ? bench::NotCompared(k.NotCompared)
            : k.Store              ? bench::CheckBy("byte for byte",
                                                    [&] {
                                           k.Store->WorkingFile->Flush();
                                           return bench::SameFiles(k.Store->WorkingPath, peerOut);
                                       })
                                   : bench::CheckBy("line by line, CR LF as LF",
                                                    [&] { return bench::SameLines(madeFile, peerOut); });
        bench::Pair pair(k.Name, k.Does,
                         [&] {
                             if (k.Store) dv::MainStore() = k.Store;
                             return (k.Store ? dv::RunFieldsProcessing(*k.Store, nullptr,
                                                                       [&] { return k.Engine(k.Store); })
                                             : k.Engine(nullptr)) != 0;
                         },
                         {{k.PeerName, k.PeerCommand + " > " + peerOut, check}});
        pair.Peers[0].Writes = peerOut;
        // Ours writes a store's output over the spare the store keeps, and the peer over
        // its own previous output (`>`); a new file, and the peer too.
        std::filesystem::remove(peerOut);
        if (k.Store) {
            pair.AsRepeated = true;
            pair.OursWrites = [&] { return k.Store->WorkingPath; };
            pair.OutputState =
                "ours writes over the spare its store keeps, the peer over its previous output "
                "(> truncates it)";
        } else {
            pair.OursWrites = [&] { return madeFile; };
            pair.Clean = [&](size_t side) {
                if (side == 1) std::filesystem::remove(peerOut);
            };
            pair.OutputState = "both write a new file (ours' removed after each run, the peer's before it)";
        }
        if (!k.Floor.empty())
            pair.Peers.push_back(bench::FloorPeer("fold", k.Floor + " > " + floorOut,
                                                  "fold -b cuts inside double-byte characters"));
        long long records = 0;
        pair.AfterOurs = [&] {
            if (k.Store) {
                records = k.Store->RecordCount;
                k.Store->UndoRedo(nullptr, 1); // back to the loaded data for the next run
            } else {
                records = bench::CountLines(madeFile);
                std::filesystem::remove(madeFile);
            }
        };
        if (!bench::RunPair(pair, runs).Ok) return 1;
        std::printf("  %lld records written\n", records);
    }
    for (const auto& f : {peerOut, floorOut, noBreaks, notesPath, prog}) std::filesystem::remove(f);
    std::printf("peak resident memory of the engine process: %.1f MiB\n", bench::PeakRssMiB());
    return 0;
}

bench::Registration
    reg("reshape", "FILE [RUNS] [CASE]  the record-reshaping engines against paste, awk, fold, sed", Run);

} // namespace
