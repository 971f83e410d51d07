// The benchmarks' Ui: no windows; every question is answered Yes, and messages that
// only inform (OK button) are printed to stderr so a failed run says why. And the
// application with loaded data, as the benchmarks of processings use it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Bench.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "platform/SilentUi.h"
#include "shori/common/FieldLoop.h"
#include "view/FieldRewrite.h"
#include "view/MainStore.h"

namespace bench {

class HeadlessUi : public dv::SilentUi {
public:
    int MessageBox(dv::UiOwner owner, const std::string& text, const std::string& caption,
                   unsigned flags) override {
        if ((flags & dv::mb::ButtonMask) == dv::mb::Ok) std::fprintf(stderr, "%s\n", text.c_str());
        return SilentUi::MessageBox(owner, text, caption, flags);
    }
};

// The application as a benchmark runs it: the headless Ui, a profile in memory and the
// store as the main view. Settings are loaded only where the caller asks for them.
struct BenchApp {
    HeadlessUi Ui;
    dv::MemoryProfile Profile;
    dv::AppState App{Ui, Profile};
    dv::WorkStore Store;
    BenchApp() { dv::MainStore() = &Store; }
    ~BenchApp() {
        if (dv::MainStore() == &Store) dv::MainStore() = nullptr;
    }
    // Opens `path` as the data; false, after a line on stderr, when it cannot.
    bool Open(const std::string& path) {
        if (Store.OpenWorkingFile(nullptr, path, 1, "")) return true;
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return false;
    }
    // The data named by args[0] opened with the settings loaded; without it the usage line
    // is printed. 0 when open, else the subcommand's exit code (2 usage, 1 not opened).
    int OpenArgs(const std::vector<std::string>& args, const std::string& usage) {
        if (args.empty()) {
            std::fprintf(stderr, "usage: %s\n", usage.c_str());
            return 2;
        }
        App.LoadSettings();
        return Open(args[0]) ? 0 : 1;
    }
    // Opens comma data and says what they are.
    bool OpenCsv(const std::string& path, int runs) {
        if (path.empty() || !Open(path)) return false;
        App.FieldDelimiter.assign(1, ',');
        std::printf("%d records of %d fields, %.1f MB, %d runs each\n", Store.RecordCount, Store.FieldCount,
                    static_cast<double>(std::filesystem::file_size(path)) / 1e6, runs);
        return true;
    }
    // One whole processing (begin, worker, commit, re-index) on every record with the
    // given fields (1-based) marked, the first of them current; true when committed.
    bool Process(const std::vector<int>& marks, const std::function<int()>& worker) {
        Store.FieldMarks.fill(0);
        for (int m : marks) Store.FieldMarks[static_cast<size_t>(m - 1)] = 1;
        Store.CurrentField = marks.empty() ? -1 : marks[0] - 1;
        Store.SelFirstRecord = 0;
        Store.SelLastRecord = Store.RecordCount - 1;
        return dv::RunFieldsProcessing(Store, nullptr, worker) != 0;
    }
    // Back to the data before the last processing.
    void Undo() { Store.UndoRedo(nullptr, 1); }
    // The fields 1 … FieldCount.
    std::vector<int> AllFields() const {
        std::vector<int> all;
        for (int f = 1; f <= Store.FieldCount; ++f) all.push_back(f);
        return all;
    }
    // The working file's path, everything written out (to compare with a peer's output).
    std::string Working() {
        if (Store.WorkingFile) Store.WorkingFile->Flush();
        return Store.WorkingPath;
    }
    // The working file after a run compared with a peer's output, byte for byte.
    Check SameAsWorking(std::string peerOut) {
        return CheckBy("byte for byte", [this, peerOut] { return SameFiles(Working(), peerOut); });
    }
    // Ours, the whole processing on every record with `marks` marked and undone after
    // each run, against the peers.
    PairResult Compare(const std::string& name, const std::vector<int>& marks,
                       const std::function<int()>& worker, std::vector<Peer> peers, int runs) {
        Pair p{name, name + ": the whole processing (rewrite, commit, re-index)",
               [&] { return Process(marks, worker); }, std::move(peers)};
        p.AfterOurs = [this] { Undo(); };
        p.OursWrites = [this] { return Store.WorkingPath; };
        return RunPair(p, runs);
    }
    dv::RecordRange All() const { return {0, Store.RecordCount - 1}; }
};

// The mawk command over comma data with CR LF line ends: program file, -v settings,
// inputs (quoted), output.
inline std::string MawkCsv(const std::string& program, const std::string& vars, const std::string& inputs,
                           const std::string& out) {
    return "LC_ALL=C mawk -F, -v OFS=, -v 'RS=\\r\\n' -v 'ORS=\\r\\n' " + vars + (vars.empty() ? "" : " ") +
           "-f " + ShellQuote(program) + " " + inputs + " > " + ShellQuote(out);
}

} // namespace bench
