// open FILE [RUNS]: opens FILE through WorkStore as the program's open command does
// (a user's open: copy, check, index, widths), headless, against Python's csv module
// reading the same file, the record counts compared, through the shared runner.
// Questions are answered Yes.
#include <cstdio>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "view/MainStore.h"

namespace {

int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: open FILE [RUNS]\n");
        return 2;
    }
    const int runs = bench::RunsArg(args, 1);
    bench::HeadlessUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    app.LoadSettings();
    const std::string out = bench::TempPath("open.python");
    const std::string python =
        "python3 -c \"import csv,sys;f=open(sys.argv[1],encoding='cp932',errors='replace',newline='');"
        "n=sum(1 for _ in csv.reader(f));open(sys.argv[2],'w').write('%d\\n'%n)\" " +
        bench::ShellQuote(args[0]) + " " + bench::ShellQuote(out);
    int records = 0;
    const bench::PairResult r = bench::RunPair(
        {"open",
         "OpenWorkingFile: the file copied to the working copy, checked and indexed (records, fields, "
         "widths)",
         [&] {
             dv::WorkStore store;
             dv::MainStore() = &store;
             const int ok = store.OpenWorkingFile(nullptr, args[0], 1, "");
             records = store.RecordCount;
             store.Modified = 0;
             store.CloseWithPrompt(nullptr, 0);
             dv::MainStore() = nullptr;
             return ok != 0;
         },
         {{"python3", python + "  (records of the csv module counted)",
           bench::CheckBy("the record count",
                          [&] { return bench::ReadFile(out) == std::to_string(records) + "\n"; }),
           [&] { return bench::Shell(python); }}}},
        runs);
    if (!r.Ok) return 1;
    std::printf("  %d records\n", records);
    return 0;
}

bench::Registration reg("open", "FILE [RUNS]  open FILE as the program does, against Python's csv module",
                        Run);

} // namespace
