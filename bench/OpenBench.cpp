// open FILE: opens FILE through WorkStore as the program's open command does
// (a user's open: copy, check, index, widths), headless, and prints
// "records=N seconds=S". Questions are answered Yes.
#include <cstdio>
#include <string>
#include <vector>

#include "Bench.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "platform/Ui.h"

namespace {

class HeadlessUi : public dv::Ui {
public:
    int MessageBox(dv::UiOwner, const std::string& text, const std::string&, unsigned flags) override {
        if ((flags & dv::mb::ButtonMask) == dv::mb::Ok) std::fprintf(stderr, "%s\n", text.c_str());
        return (flags & dv::mb::ButtonMask) == dv::mb::Ok ? dv::mb::IdOk : dv::mb::IdYes;
    }
    void SetProgressRange(int, int) override {}
    void SetProgressPos(int) override {}
    void SetStatusInfo(const std::string&) override {}
    void SetStatusPane(dv::StatusPane, const std::string&) override {}
    void SetFrameTitle(const std::string&) override {}
    std::vector<std::string> ChooseOpenFiles(dv::UiOwner, const std::string&,
                                             const std::vector<dv::FileFilter>&, const std::string&,
                                             bool) override {
        return {};
    }
    std::string ChooseSaveFile(dv::UiOwner, const std::string&, const std::vector<dv::FileFilter>&,
                               const std::string&, const std::string&) override {
        return {};
    }
    std::string ChooseFolder(dv::UiOwner, const std::string&, const std::string&) override { return {}; }
    bool GetClipboardText(std::string&) override { return false; }
    bool SetClipboardText(const std::string&) override { return false; }
    bool OpenWithDesktop(const std::string&) override { return false; }
};

int Run(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: open FILE\n");
        return 2;
    }
    HeadlessUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    app.LoadSettings();
    dv::WorkStore store;
    app.MainView = &store;
    const double start = bench::Now();
    const int ok = store.OpenWorkingFile(nullptr, args[0], 1, "");
    const double seconds = bench::Now() - start;
    if (!ok) {
        std::fprintf(stderr, "open refused\n");
        return 1;
    }
    std::printf("records=%d seconds=%.3f\n", store.RecordCount, seconds);
    return 0;
}

bench::Registration reg("open", "FILE        open FILE as the program does; prints records and seconds", Run);

} // namespace
