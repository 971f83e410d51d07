// csv-to-tsv FILE [REPEATS]: the in-place conversion of the loaded comma data to TAB
//   data (candidate search and rewrite) against `LC_ALL=C tr , '|'` on the same file.
// copy-fields FILE F1,F2 [REPEATS]: the copy command's text of two marked fields of every
//   record against `cut -d, -fF1,F2`.
// Each prints medians and the ratio to the tool measured in the same run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/DelimiterConvert.h"
#include "document/WorkStore.h"
#include "view/ViewCommands.h"

namespace {

using bench::Median;

double ShellSeconds(const std::string& command) {
    const double a = bench::Now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return bench::Now() - a;
}

std::string Out(const std::string& file) {
    return (std::filesystem::temp_directory_path() /
            (std::filesystem::path(file).filename().string() + ".out"))
        .string();
}

// The store with the file loaded, over a headless application.
struct Loaded {
    bench::HeadlessUi ui;
    dv::MemoryProfile profile;
    dv::AppState app{ui, profile};
    dv::WorkStore store;
    bool Open(const std::string& path) {
        app.MainView = &store;
        profile.WriteInt("Sys", "DspSepa", 0);
        if (!store.OpenWorkingFile(nullptr, path, 1, "")) return false;
        std::printf("%d records of %d fields\n", store.RecordCount, store.FieldCount);
        return true;
    }
};

int CsvToTsv(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: csv-to-tsv FILE [REPEATS]\n");
        return 2;
    }
    const int repeats = args.size() > 1 ? std::max(1, std::atoi(args[1].c_str())) : 5;
    Loaded l;
    if (!l.Open(args[0])) return 1;
    const std::string tr = "LC_ALL=C tr , '|' < '" + args[0] + "' > '" + Out(args[0]) + "'";
    std::vector<double> ours, base;
    for (int i = 0; i < repeats; ++i) {
        base.push_back(ShellSeconds(tr));
        const double a = bench::Now();
        if (!dv::ConvertCsvToTsv(l.store, nullptr, {})) return 1;
        ours.push_back(bench::Now() - a);
        if (!dv::ConvertTsvToCsv(l.store, nullptr, {})) return 1; // back, untimed
    }
    std::filesystem::remove(Out(args[0]));
    const double m = Median(ours), b = Median(base);
    std::printf("csv-to-tsv median %.3f s, tr median %.3f s, ratio %.2f x\n", m, b, m / b);
    return 0;
}

int CopyFields(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: copy-fields FILE F1,F2 [REPEATS]\n");
        return 2;
    }
    const int repeats = args.size() > 2 ? std::max(1, std::atoi(args[2].c_str())) : 5;
    const int f1 = std::atoi(args[1].c_str());
    const size_t comma = args[1].find(',');
    const int f2 = comma == std::string::npos ? f1 : std::atoi(args[1].c_str() + comma + 1);
    Loaded l;
    if (!l.Open(args[0]) || f1 < 1 || f2 < 1 || f1 > dv::MaxFields || f2 > dv::MaxFields) return 1;
    l.store.FieldMarks[static_cast<size_t>(f1 - 1)] = l.store.FieldMarks[static_cast<size_t>(f2 - 1)] = 1;
    l.store.CurrentField = f1 - 1;
    const std::string cut = "LC_ALL=C cut -d, -f" + args[1] + " '" + args[0] + "' > '" + Out(args[0]) + "'";
    std::vector<double> ours, base;
    size_t bytes = 0;
    for (int i = 0; i < repeats; ++i) {
        base.push_back(ShellSeconds(cut));
        const double a = bench::Now();
        bytes = dv::GetSelectionText(l.store, nullptr, 2, 0).size();
        ours.push_back(bench::Now() - a);
    }
    std::filesystem::remove(Out(args[0]));
    const double m = Median(ours), b = Median(base);
    std::printf("copy-fields %zu bytes, median %.3f s, cut median %.3f s, ratio %.2f x\n", bytes, m, b,
                m / b);
    return 0;
}

bench::Registration csvToTsv("csv-to-tsv", "FILE [REPEATS]  in-place CSV to TSV against tr", CsvToTsv);
bench::Registration copyFields("copy-fields", "FILE F1,F2 [REPEATS]  copied text of two fields against cut",
                               CopyFields);

} // namespace
