// view-cmds [RECORDS] [REPEATS]: generates a CSV file of RECORDS records of ten fields,
// opens it into the working-file store and times the view commands that pass over every
// record, each as the whole processing (rewrite, commit and re-index), against a plain
// copy of every record through the same protocol. Each run is undone before the next.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "view/CellEdit.h"
#include "view/FieldRewrite.h"
#include "view/Search.h"
#include "view/ViewCommands.h"

namespace {

using QuietUi = bench::HeadlessUi;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int Run(const std::vector<std::string>& args) {
    const int records = !args.empty() ? std::max(1, std::stoi(args[0])) : 1000000;
    const int repeats = args.size() > 1 ? std::max(1, std::stoi(args[1])) : 5;
    const std::string path =
        (std::filesystem::temp_directory_path() / "dravelton-viewcmds-bench.csv").string();
    {
        std::ofstream out(path, std::ios::binary);
        std::string line;
        for (int r = 0; r < records; ++r) {
            line.clear();
            for (int f = 0; f < 10; ++f) {
                if (f) line += ',';
                line += "field" + std::to_string(f) + "-" + std::to_string(r % 9973);
            }
            line += "\r\n";
            out << line;
        }
    }
    QuietUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    dv::WorkStore store;
    app.MainView = &store;
    if (!store.OpenWorkingFile(nullptr, path, 1, "")) return 1;
    std::printf("%d records of %d fields, %.1f MB\n", store.RecordCount, store.FieldCount,
                static_cast<double>(std::filesystem::file_size(path)) / 1e6);

    auto time = [&](const char* name, const std::function<int()>& run, bool undo, double base) {
        std::vector<double> t;
        for (int i = 0; i < repeats; ++i) {
            const double a = bench::Now();
            const int r = run();
            t.push_back(bench::Now() - a);
            if (undo && r) store.UndoRedo(nullptr, 1);
        }
        const double m = Median(t);
        std::printf("%-34s median %7.3f s  %5.2f x copy\n", name, m, base > 0 ? m / base : 1.0);
        return m;
    };
    auto copy = [&] {
        return dv::RunFieldsProcessing(store, nullptr, [&] {
            return dv::RewriteAllRecords(
                store, nullptr, [](int, std::string_view line, std::string& out) { out.assign(line); });
        });
    };
    const double base = time("copy through the protocol", copy, true, 0);
    // A re-open after each run clears the selection: each run sets its own.
    auto mark = [&] {
        store.FieldMarks.fill(0);
        store.FieldMarks[1] = store.FieldMarks[4] = 1;
        store.SelFirstRecord = store.SelLastRecord = -1;
    };
    time(
        "delete two fields", [&] { return mark(), dv::RunWithoutFields(store, nullptr, 1); }, true, base);
    time(
        "move the last field to the front",
        [&] {
            store.CopiedFields.fill(-1);
            store.MovedFields.fill(-1);
            store.MovedFields[0] = 9;
            store.CurrentField = 0;
            return dv::PasteTakenFields(store, nullptr, -1);
        },
        true, base);
    time(
        "join two fields onto field 1", [&] { return mark(), dv::JoinFields(store, nullptr, 0, 0, 0); }, true,
        base);
    time(
        "edit one cell", [&] { return dv::WriteEditedField(store, nullptr, records / 2, 3, "x"); }, true,
        base);
    time(
        "search forward, no hit", [&] { return dv::FindForward(store, nullptr, "nothere", "", 0, 0, 0) + 2; },
        false, base);
    time(
        "search in marked fields, no hit",
        [&] { return mark(), dv::FindForward(store, nullptr, "nothere", "", 0, 0, 1) + 2; }, false, base);
    dv::SearchHitList hits;
    time(
        "hit list, rare term (full scan)", [&] { return dv::CollectSearchHits(store, "-9972,", hits); },
        false, base);
    time(
        "copy text of two marked fields",
        [&] { return mark(), static_cast<int>(!dv::GetSelectionText(store, nullptr, 2, 1).empty()); }, false,
        base);
    std::filesystem::remove(path);
    return 0;
}

bench::Registration reg("view-cmds", "[RECORDS] [REPEATS]  field rewrites, cell edit, search, selection text",
                        Run);

} // namespace
