// open FILE: opens FILE through WorkStore as the program's open command does
// (a user's open: copy, check, index, widths), headless, and prints
// "records=N seconds=S". Questions are answered Yes.
#include <cstdio>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "platform/Ui.h"

namespace {

using bench::HeadlessUi;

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
