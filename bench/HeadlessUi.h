// The benchmarks' Ui: no windows; every question is answered Yes, and messages that
// only inform (OK button) are printed to stderr so a failed run says why.
#pragma once

#include <cstdio>
#include <string>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "platform/SilentUi.h"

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
    BenchApp() { App.MainView = &Store; }
    // Opens `path` as the data; false, after a line on stderr, when it cannot.
    bool Open(const std::string& path) {
        if (Store.OpenWorkingFile(nullptr, path, 1, "")) return true;
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return false;
    }
};

} // namespace bench
