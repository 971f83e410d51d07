// grid-jump FILE: opens a data file into the working-file store and measures,
// without a window, what one redraw of the grid costs after a jump: the layout
// arithmetic, the index lookup of the top record, reading the visible rows from
// the working file, placing their fields by byte column and converting the
// visible text to UTF-8 (the text the window draws). Jumps to the last record
// and to the middle (the scaled thumb at its half) are timed separately.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "view/GridGeometry.h"
#include "view/GridState.h"

namespace {

using QuietUi = bench::HeadlessUi;

// One redraw's work for the view's current top record; returns bytes converted.
size_t VisibleRowsWork(dv::WorkStore& store, dv::GridGeometry& g, const dv::AppState& app) {
    g.RecordCount = store.RecordCount;
    g.FieldCount = store.FieldCount;
    g.LongestLine = store.LongestLine;
    g.TopRecord = store.TopRecord;
    g.ComputeLayout(1280, 1024);
    store.TopRecord = g.TopRecord;
    store.TopRecordOffset = store.GetRecordOffset(store.TopRecord);
    size_t converted = 0;
    if (!store.WorkingFile->Seek(store.TopRecordOffset)) return 0;
    const char delim = app.FieldDelimiter[0];
    const int digits = dv::DecimalDigits(store.RecordCount);
    std::vector<int> firstRow;
    std::string_view line;
    int64_t length = 0;
    for (int i = 0; i < g.Grid.VisibleRows && store.WorkingFile->ReadLineView(line, length); ++i) {
        char num[24];
        std::snprintf(num, sizeof num, "%*d", digits, store.TopRecord + i + 1);
        const int n = app.FieldAlign ? store.FieldCount : store.CountFieldsInLine(line);
        const auto fields = dv::LayoutRow(line, delim, std::min(n, dv::MaxGridFields), app.FieldAlign != 0,
                                          app.AlignField, store.FieldWidths.data());
        g.NoteRow(fields, g.FirstRowTop() + i * g.CharHeight, false, i == 0 ? &firstRow : nullptr);
        for (const auto& f : fields) {
            const int start = g.OriginX() + g.Grid.CharWidth * f.Start;
            if (start > 1280) break;
            converted += dv::Cp932ToUtf8(line.substr(f.TextBegin, f.TextEnd - f.TextBegin), " ").size();
        }
    }
    return converted;
}

using bench::Median;

int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: dravelton-bench grid-jump FILE [REPEATS]\n");
        return 2;
    }
    const int repeats = args.size() > 1 ? std::max(1, std::stoi(args[1])) : 101;
    QuietUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    dv::WorkStore store;
    double t0 = bench::Now();
    if (!store.OpenWorkingFile(nullptr, args[0], 1, "")) {
        std::fprintf(stderr, "cannot open %s\n", args[0].c_str());
        return 1;
    }
    std::printf("open: %d records, %d fields, %.2f s\n", store.RecordCount, store.FieldCount,
                bench::Now() - t0);

    dv::GridState grid;
    dv::GridGeometry g(grid);
    g.HasData = true;
    g.DspRno = app.DspRno;
    g.DspKeta = app.DspKeta;
    g.FieldAlign = app.FieldAlign;
    g.Grid.CharWidth = 8;
    g.CharHeight = 16;
    g.RecordCount = store.RecordCount;
    g.FieldCount = store.FieldCount;
    g.LongestLine = store.LongestLine;
    g.ComputeLayout(1280, 1024);
    std::printf("layout: %d visible rows, vertical thumb %s (range %d)\n", g.Grid.VisibleRows,
                g.ThumbScaled ? "scaled" : "direct", g.ThumbScaled ? g.ThumbRange : g.VScrollMax);

    std::vector<double> last, middle;
    size_t bytes = 0;
    for (int i = 0; i < repeats; ++i) {
        // Jump to the end (Ctrl+End), then drag the thumb to its middle.
        double a = bench::Now();
        store.TopRecord = std::max(0, store.RecordCount - g.Grid.VisibleRows);
        bytes += VisibleRowsWork(store, g, app);
        double b = bench::Now();
        g.TopRecord = store.TopRecord;
        store.TopRecord = g.VScroll(dv::ScrollCode::ThumbTrack, dv::ThumbLimit / 2 + 1);
        bytes += VisibleRowsWork(store, g, app);
        double c = bench::Now();
        last.push_back((b - a) * 1000);
        middle.push_back((c - b) * 1000);
    }
    std::printf("jump to last record (top %d): median %.3f ms, first %.3f ms\n",
                std::max(0, store.RecordCount - g.Grid.VisibleRows), Median(last), last.front());
    std::printf("jump to the middle (top %d): median %.3f ms, first %.3f ms\n", store.TopRecord,
                Median(middle), middle.front());
    std::printf("(%zu bytes converted over %d repeats)\n", bytes, repeats);
    return 0;
}

bench::Registration reg("grid-jump",
                        "FILE [REPEATS]  redraw work after jumps to the last and the middle record", Run);

} // namespace
