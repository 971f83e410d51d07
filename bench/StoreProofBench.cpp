// undo FILE [RUNS]: an undo and a redo of one processing (a copy of every record through
// the output protocol, committed once), each timed apart: the level's files proven, its
// data taken with their index, the data shown kept as the other level. Medians of RUNS
// runs of each; the records after each are counted against the data's.
//
// save FILE [RUNS]: FILE opened as the program does, then saved to a new file in the
// temporary folder, each save timed (the proof of the working copy, the copy written and
// put in place); the saved bytes are counted against the working copy's.
//
// open-cut FILE [RUNS]: FILE behind a first line holding a TAB, opened as the program's
// open command does (a user's open); while the open asks whether the TAB is a delimiter,
// after the copy was made, the working copy is cut in half (the answers Yes and No in
// turn). Every open must refuse naming the records lost: the refusals are counted, and
// their time (median) is set beside the same open uncut.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "Bench.h"
#include "HeadlessUi.h"
#include "document/WorkStore.h"

namespace {

void PrintTimes(const char* what, const std::vector<double>& times) {
    std::printf("%s: %.3f s (each:", what, bench::Median(times));
    for (double t : times) std::printf(" %.3f", t);
    std::printf(")\n");
}

int RunUndo(const std::vector<std::string>& args) {
    bench::BenchApp session;
    if (const int rc = session.OpenArgs(args, "undo FILE [RUNS]")) return rc;
    const int runs = bench::RunsArg(args, 1);
    dv::WorkStore& store = session.Store;
    const int records = store.RecordCount;
    std::printf("%d records, %.1f MB, %d runs each\n", records,
                static_cast<double>(bench::FileBytes(args[0])) / 1e6, runs);
    if (!store.BeginOutput(nullptr) || !store.WorkingFile->Seek(0)) return 1;
    std::string_view line;
    int64_t length = 0;
    while (store.WorkingFile->ReadLineView(line, length)) store.OutputFile->WriteLine(line);
    if (store.CommitOutput(nullptr, 0) != 1) {
        std::fprintf(stderr, "the copy was not committed\n");
        return 1;
    }
    std::vector<double> undos, redos;
    for (int r = 0; r < runs; ++r)
        for (const bool undo : {true, false}) {
            bench::Settle();
            const double start = bench::Now();
            store.UndoRedo(nullptr, undo ? 1 : 0);
            (undo ? undos : redos).push_back(bench::Now() - start);
            if (store.RecordCount != records || store.UndoAvailable != (undo ? 0 : 1) ||
                store.RedoAvailable != (undo ? 1 : 0)) {
                std::fprintf(stderr, "the %s gave %d records, not %d\n", undo ? "undo" : "redo",
                             store.RecordCount, records);
                return 1;
            }
        }
    PrintTimes("undo", undos);
    PrintTimes("redo", redos);
    return 0;
}

const bench::Registration undoReg("undo", "FILE [RUNS]  an undo and a redo of one processing, each timed",
                                  RunUndo);

int RunSave(const std::vector<std::string>& args) {
    bench::BenchApp session;
    if (const int rc = session.OpenArgs(args, "save FILE [RUNS]")) return rc;
    const int runs = bench::RunsArg(args, 1);
    dv::WorkStore& store = session.Store;
    const std::string target = (std::filesystem::temp_directory_path() /
                                ("dravelton-bench-save-" + std::to_string(::getpid()) + ".csv"))
                                   .string();
    store.WorkingFile->Flush();
    const auto bytes = std::filesystem::file_size(store.WorkingPath);
    std::printf("%d records, %.1f MB, %d runs\n", store.RecordCount, static_cast<double>(bytes) / 1e6, runs);
    std::vector<double> saves;
    int rc = 0;
    for (int r = 0; r < runs && rc == 0; ++r) {
        std::filesystem::remove(target);
        bench::Settle();
        const double start = bench::Now();
        const int saved = store.SaveDataTo(nullptr, target, 0);
        saves.push_back(bench::Now() - start);
        std::error_code ec;
        if (saved != 1 || std::filesystem::file_size(target, ec) != bytes) {
            std::fprintf(stderr, "run %d: the save did not write the data\n", r + 1);
            rc = 1;
        }
    }
    std::filesystem::remove(target);
    PrintTimes("save", saves);
    return rc;
}

const bench::Registration saveReg("save", "FILE [RUNS]  the data saved to a new file, each save timed",
                                  RunSave);

// Cuts the store's working copy in half at the open's first question.
class CuttingUi : public bench::HeadlessUi {
public:
    dv::WorkStore* Store = nullptr;
    int Answer = dv::mb::IdYes;
    int MessageBox(dv::UiOwner owner, const std::string& text, const std::string& caption,
                   unsigned flags) override {
        if ((flags & dv::mb::ButtonMask) == dv::mb::Ok) {
            Last = text;
            return dv::mb::IdOk;
        }
        if (Store && Store->WorkingFile) {
            Store->WorkingFile->Flush();
            std::filesystem::resize_file(Store->WorkingPath,
                                         std::filesystem::file_size(Store->WorkingPath) / 2);
            Store = nullptr;
        }
        (void)owner;
        (void)caption;
        return Answer;
    }
    std::string Last;
};

int RunOpenCut(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: open-cut FILE [RUNS]\n");
        return 2;
    }
    const int runs = bench::RunsArg(args, 1);
    const std::string file = bench::TempPath("open-cut.csv");
    {
        std::ofstream out(file, std::ios::binary);
        std::ifstream in(args[0], std::ios::binary);
        out << "a\tb\r\n" << in.rdbuf();
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    CuttingUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    app.LoadSettings();
    std::printf("%.1f MB, %d runs each\n", static_cast<double>(bench::FileBytes(file)) / 1e6, runs);
    std::vector<double> cut, whole;
    int refused = 0;
    for (int r = 0; r < runs; ++r)
        for (const bool cutting : {true, false}) {
            dv::WorkStore store;
            dv::MainStore() = &store;
            ui.Store = cutting ? &store : nullptr;
            ui.Answer = r % 2 == 0 ? dv::mb::IdYes : dv::mb::IdNo;
            ui.Last.clear();
            bench::Settle();
            const double start = bench::Now();
            const int opened = store.OpenWorkingFile(nullptr, file, 1, "");
            (cutting ? cut : whole).push_back(bench::Now() - start);
            if (cutting && opened == 0 && ui.Last.find("失われました") != std::string::npos) ++refused;
            if (cutting && opened != 0)
                std::fprintf(stderr, "run %d: the cut copy was opened (%d records)\n", r + 1,
                             store.RecordCount);
            if (!cutting && opened != 1) std::fprintf(stderr, "run %d: the whole file was refused\n", r + 1);
            store.Modified = 0;
            store.CloseWithPrompt(nullptr, 0);
            dv::MainStore() = nullptr;
        }
    PrintTimes("open, the copy cut", cut);
    PrintTimes("open, whole", whole);
    std::printf("refused naming the records lost: %d of %d\n", refused, runs);
    return refused == runs ? 0 : 1;
}

bench::Registration
    openCutReg("open-cut", "FILE [RUNS]  an open whose working copy is cut at its question: all must refuse",
               RunOpenCut);

} // namespace
