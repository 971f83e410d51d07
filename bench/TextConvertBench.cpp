// text-conversions FILE [RUNS] [CASE]: on the data of "gen-csv", each run through the
// processing protocol (begin, the pass, commit with its re-index), against a tool
// doing the same pass over the same bytes in the same run, through the shared runner
// (alternated runs, medians, outputs compared byte for byte):
//   append in front (the file before the loaded data) vs LC_ALL=C tr '\t' ',' over both,
//   batch open of the data cut into 100 text files vs tr over the 100 files,
//   CSV => TXT deleting the commas vs tr -d ,,
//   CSV => TXT padded to the field widths vs awk printf with the same widths,
//   TXT => CSV at positions 3 and 6 (trailing blanks removed) vs cut -b and sed.
// CASE, when given, runs only the passes whose names contain it (the parts of the batch
// open are cut only when it runs; the TXT => CSV pass needs the padded one's result).
// Where ours writes its output over the spare file its store keeps (as from a user's third
// processing on), the peer writes over its own previous output as a user runs it (`>`,
// its truncation counted); the batch open and its peer write new files. Then the peak
// memory of this process.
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
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "office/bridge/XlsSub.h"
#include "office/commands/AddRead.h"
#include "office/commands/BatchOpen.h"
#include "office/commands/CsvToTxt.h"
#include "office/commands/TxtToCsv.h"
#include "platform/Profile.h"
#include "view/MainStore.h"

namespace {

namespace fs = std::filesystem;

// One processing: begin, the worker, commit (re-detecting when asked).
bool Process(dv::WorkStore& store, int redetect, const std::function<int()>& worker) {
    if (!store.BeginOutput(nullptr)) return false;
    if (!worker()) {
        store.DropOutput();
        return false;
    }
    return store.CommitOutput(nullptr, redetect) == 1;
}

struct Pass {
    std::string Name;
    std::string Does;                 // what ours does
    std::string Peer;                 // the tool's name
    std::string Tool;                 // shell command of the peer, writing `out`
    std::function<bool()> Engine;     // one run, including its commit
    std::function<void()> After = {}; // back to the state of the next run
    dv::WorkStore* Result = nullptr;  // whose working file is compared with `out`
    // Ours writes over the spare its store keeps, and the peer's command over its own
    // previous output (`>`); else both write new files.
    bool OverPrevious = true;
};

int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: text-conversions FILE [RUNS] [CASE]\n");
        return 2;
    }
    // Absolute: the appends and batch opens name the data from other folders.
    const std::string path = fs::absolute(args[0]).string();
    const int runs = bench::RunsArg(args, 1);
    const std::string only = args.size() > 2 ? args[2] : std::string();
    auto wanted = [&](const std::string& name) { return name.find(only) != std::string::npos; };
    bench::BenchApp session;
    session.App.LoadSettings();
    if (!session.Open(path)) return 1;
    dv::WorkStore& store = session.Store;
    const fs::path dir = fs::temp_directory_path() / "dv-text-conversions";
    fs::remove_all(dir);
    fs::create_directories(dir / "parts");
    const std::string out = (dir / "tool.out").string();
    const std::string folder = fs::path(path).parent_path().string() + "/";
    const std::string name = fs::path(path).filename().string();

    // The data cut into 100 text files for the batch open.
    std::vector<std::string> parts;
    if (wanted("batch open, 100 text files")) {
        std::ifstream in(path, std::ios::binary);
        const int64_t per = (store.RecordCount + 99) / 100;
        std::string line;
        for (int p = 0; p < 100; ++p) {
            char partName[32];
            std::snprintf(partName, sizeof partName, "part%03d.csv", p);
            parts.push_back(partName);
            std::ofstream part(dir / "parts" / partName, std::ios::binary);
            for (int64_t i = 0; i < per && std::getline(in, line); ++i) part << line << '\n';
        }
    }

    // The padded widths of the awk peer.
    std::string format;
    std::string fields;
    for (int i = 0; i < store.FieldCount; ++i) {
        format += "%-";
        format += std::to_string(store.FieldWidths[static_cast<size_t>(i)]);
        format += 's';
        fields += ",$";
        fields += std::to_string(i + 1);
    }
    // The fixed-width text of the TXT => CSV pass: the padded CSV => TXT result.
    const std::string fixed = (dir / "fixed.txt").string();

    std::vector<Pass> passes;
    dv::AddReadOptions add;
    add.FirstRec = 1;
    add.AddPos = 0;
    passes.push_back(
        {"append in front (position 0)",
         "PrependFilesToData: the file read in front of the loaded data (TABs to commas)", "tr",
         "{ LC_ALL=C tr '\\t' ',' < " + path + " && LC_ALL=C tr '\\t' ',' < " + path + "; } > " + out,
         [&] {
             return Process(store, 0,
                            [&] { return dv::PrependFilesToData(store, nullptr, add, folder, {name}); });
         },
         [&] { store.UndoRedo(nullptr, 1); }, &store});

    dv::WorkStore batch;
    dv::BatchOptions batchOptions;
    batchOptions.OpenJun = 1;
    passes.push_back(
        {"batch open, 100 text files",
         "OpenFilesAsOne: 100 text files read one after another into a new working file", "cat | tr",
         "cd " + bench::ShellQuote((dir / "parts").string()) +
             " && cat part0*.csv | LC_ALL=C tr '\\t' ',' > " + out,
         [&] {
             dv::MainStore() = &batch;
             dv::CXlsSub xls;
             const bool ok =
                 dv::OpenFilesAsOne(batch, nullptr, batchOptions, (dir / "parts").string(), parts, xls);
             dv::MainStore() = &store;
             return ok;
         },
         [&] {
             batch.Modified = 0;
             batch.DocumentPath.clear();
             batch.CloseWithPrompt(nullptr, 0);
         },
         &batch, false});

    dv::CsvToTxtOptions remove;
    remove.Comma = 1;
    remove.RecMent = 0;
    passes.push_back({"CSV => TXT, commas deleted", "ConvertDelimitedToText: every field delimiter deleted",
                      "tr", "LC_ALL=C tr -d , < " + path + " > " + out,
                      [&] {
                          return Process(store, 1,
                                         [&] { return dv::ConvertDelimitedToText(store, nullptr, remove); });
                      },
                      [&] { store.UndoRedo(nullptr, 1); }, &store});

    dv::CsvToTxtOptions pad;
    pad.Comma = 1;
    pad.RecMent = 1;
    const std::string awkProgram = (dir / "pad.awk").string();
    std::ofstream(awkProgram) << "{ printf \"" << format << "\\r\\n\"" << fields << " }\n";
    passes.push_back(
        {"CSV => TXT, padded", "ConvertDelimitedToText: each field padded with blanks to its column's width",
         "mawk", "LC_ALL=C mawk -F, -v 'RS=\\r\\n' -f " + awkProgram + " " + path + " > " + out,
         [&] { return Process(store, 1, [&] { return dv::ConvertDelimitedToText(store, nullptr, pad); }); },
         [&] {
             fs::copy_file(store.WorkingPath, fixed, fs::copy_options::overwrite_existing);
             store.UndoRedo(nullptr, 1);
         },
         &store});

    auto measure = [&](const Pass& p) {
        bench::Pair pair(p.Name, p.Does, p.Engine, {{p.Peer, p.Tool, bench::CheckBy("byte for byte", [&] {
                                                         if (p.Result->WorkingFile)
                                                             p.Result->WorkingFile->Flush();
                                                         return bench::SameFiles(p.Result->WorkingPath, out);
                                                     })}});
        pair.AfterOurs = p.After;
        pair.OursWrites = [&] { return p.Result->WorkingPath; };
        pair.Peers[0].Writes = out;
        // The peer's output of another pass goes before this one's runs; a batch open's
        // before each run.
        fs::remove(out);
        if (!p.OverPrevious)
            pair.Clean = [&](size_t side) {
                if (side != 0) fs::remove(out);
            };
        pair.AsRepeated = p.OverPrevious;
        pair.FirstRunBytes = bench::FileBytes(path);
        pair.OutputState =
            p.OverPrevious ? "ours writes over the spare its store keeps, the peer over its previous output "
                             "(> truncates it)"
                           : "both write a new file (ours a new working copy, the peer's output removed "
                             "before each run)";
        return bench::RunPair(pair, runs).Ok;
    };
    for (const Pass& p : passes)
        if (wanted(p.Name) && !measure(p)) return 1;

    // Fixed-width text to CSV on the padded text.
    if (!fs::exists(fixed) || !wanted("TXT => CSV, positions 3 and 6")) {
        dv::MainStore() = &store;
        fs::remove_all(dir);
        std::printf("peak resident memory of the engine process: %.1f MiB\n", bench::PeakRssMiB());
        return 0;
    }
    dv::WorkStore text;
    dv::MainStore() = &text;
    if (!text.OpenWorkingFile(nullptr, fixed, 1, "")) return 1;
    std::vector<int> positions = {3, 6};
    const Pass split{
        "TXT => CSV, positions 3 and 6",
        "SplitFixedWidthRecords: a comma put after bytes 3 and 6 of each record, trailing blanks of each "
        "field removed",
        "cut | sed",
        "LC_ALL=C cut -b 1-3,4-6,7- --output-delimiter=, < " + fixed + " | LC_ALL=C sed 's/ *\\r$/\\r/' > " +
            out,
        [&] {
            return Process(text, 1, [&] { return dv::SplitFixedWidthRecords(text, nullptr, positions, 1); });
        },
        [&] { text.UndoRedo(nullptr, 1); },
        &text};
    if (!measure(split)) return 1;
    dv::MainStore() = &store;
    fs::remove_all(dir);
    std::printf("peak resident memory of the engine process: %.1f MiB\n", bench::PeakRssMiB());
    return 0;
}

bench::Registration reg("text-conversions",
                        "FILE [RUNS]  append, batch open, CSV => TXT and TXT => CSV against tr, awk, cut",
                        Run);

} // namespace
