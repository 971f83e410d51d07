#include "office/bridge/BiffSheets.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "office/biff/BiffGlobals.h"

namespace dv {

namespace {

using namespace biff;

std::string At(uint64_t at) {
    return "（" + std::to_string(at) + " バイト目）";
}

// The end of the substream that starts at `at` (its records each within the stream and
// of a sheet's types and lengths, its start and end records matched, a chart's substream
// within it, no other); 0 where it does not read, with the place of the record that does
// not in `failed` (and `inner` set where a substream other than a chart's starts within
// it). `dialog` tells whether its options record (before its cells) makes a sheet of
// cells a dialog sheet.
uint64_t SubstreamEnd(Window& window, uint64_t at, bool biff8, bool& dialog, uint64_t& failed, bool& inner,
                      const std::function<bool()>& stopped) {
    dialog = false;
    inner = false;
    failed = at;
    SheetRecords sheet(window, at, biff8);
    bool cells = false;
    while (sheet.Next()) {
        if ((sheet.Count() & 0xFFF) == 0 && stopped && stopped()) return 0;
        if (sheet.Type() == Dimensions) cells = true;
        if (sheet.Type() == WsBool && !cells && sheet.Length() >= 1) dialog = (sheet.Body().U8() & 0x10) != 0;
    }
    if (sheet.Failed() == SheetRecords::Fault::None) return sheet.After();
    failed = sheet.Place();
    inner = sheet.Failed() == SheetRecords::Fault::Inner;
    return 0;
}

} // namespace

bool ReadBiffSheets(const StreamRead& read, uint64_t size, BookSheets& book,
                    const std::function<bool()>& stopped, std::string* why, biff::Globals* table) {
    book = {};
    auto refused = [&](std::string reason) {
        book = {};
        if (why) *why = std::move(reason);
        return false;
    };
    Window window(read, size);
    Globals own;
    Globals& g = table ? *table : own;
    if (auto failed = ReadGlobals(window, g, false, stopped)) return refused(std::move(*failed));
    book.Date1904 = g.Date1904;
    if (g.Sheets.empty()) return refused("シートがありません");
    // A module sheet (of BIFF 5) the spreadsheet no longer numbers among the sheets,
    // while the suite may.
    for (const Globals::Sheet& l : g.Sheets)
        if (l.Type == 6) return refused("モジュールシート「" + l.Name + "」を含むブックです（読めません）");
    // Each sheet's records lie after the globals and apart from every other sheet's: read
    // in the order of their places, each is read once.
    std::vector<size_t> order(g.Sheets.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return g.Sheets[a].At < g.Sheets[b].At; });
    std::vector<char> dialog(g.Sheets.size(), 0);
    uint64_t last = g.End;
    for (const size_t i : order) {
        if (stopped && stopped()) return refused({});
        const Globals::Sheet& l = g.Sheets[i];
        if (l.At < last)
            return refused("シート「" + l.Name +
                           "」の位置が他のシートかブック全体のレコードと重なっています" + At(l.At));
        bool isDialog = false, inner = false;
        uint64_t failed = 0;
        const uint64_t end = SubstreamEnd(window, l.At, g.Biff8, isDialog, failed, inner, stopped);
        if (end == 0) {
            if (stopped && stopped()) return refused({});
            if (inner) return refused(InnerSubstream(l.Name, failed));
            return refused("シート「" + l.Name + "」のレコードを読めません" + At(failed));
        }
        dialog[i] = l.Type == 0 && isDialog;
        last = end;
    }
    for (size_t i = 0; i < g.Sheets.size(); ++i) {
        if (i == g.Selected) book.Active = i;
        const SheetKind kind = g.Sheets[i].Type == 2   ? SheetKind::Chart
                               : g.Sheets[i].Type == 1 ? SheetKind::Macro
                               : dialog[i]             ? SheetKind::Dialog
                                                       : SheetKind::Worksheet;
        book.Sheets.push_back({g.Sheets[i].Name, kind, g.Sheets[i].Hidden, {}, 0});
    }
    return true;
}

} // namespace dv
