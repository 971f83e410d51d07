#include "office/BiffSheets.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "office/BiffRecords.h"

namespace dv {
namespace {

using namespace biff;

struct Listed {
    uint32_t At;   // the place of its substream
    unsigned Type; // 0 cells, 1 macro sheet, 2 chart, 6 module
    bool Hidden;
    std::string Name;
};

// Whether the substream at `at` is a dialog sheet: its options record (before its cells)
// says so.
bool IsDialog(Window& window, uint64_t at) {
    const unsigned char* p = window.Bytes(at, 4);
    if (!p || Le16(p) != Bof) return false;
    for (int records = 0; records < 64; ++records) {
        p = window.Bytes(at, 4);
        if (!p) return false;
        const unsigned type = Le16(p), length = Le16(p + 2);
        if (type == Eof || type == Dimensions || length > MaxRecord || (records > 0 && type == Bof))
            return false;
        if (type == WsBool) {
            p = window.Bytes(at + 4, 1);
            return p && length >= 1 && (p[0] & 0x10) != 0;
        }
        at += 4 + length;
    }
    return false;
}

} // namespace

bool ReadBiffSheets(const StreamRead& read, uint64_t size, BookSheets& book,
                    const std::function<bool()>& stopped) {
    book = {};
    Window window(read, size);
    const unsigned char* p = window.Bytes(0, 8);
    // The globals' start: BIFF 8 (0x0600) or 5 (0x0500), of a workbook (5).
    if (!p || Le16(p) != Bof || Le16(p + 2) < 4 || Le16(p + 2) > MaxRecord) return false;
    const unsigned version = Le16(p + 4);
    if ((version != 0x0600 && version != 0x0500) || Le16(p + 6) != 0x0005) return false;
    const bool biff8 = version == 0x0600;
    uint64_t at = 4 + Le16(p + 2);
    unsigned codePage = 1252;
    size_t selected = 0;
    bool windowRead = false;
    std::vector<Listed> listed;
    for (uint64_t records = 0;; ++records) {
        if ((records & 0xFFF) == 0 && stopped && stopped()) return false;
        p = window.Bytes(at, 4);
        if (!p) return false; // the globals do not end
        const unsigned type = Le16(p), length = Le16(p + 2);
        if (length > MaxRecord || !(p = window.Bytes(at + 4, length))) return false;
        if (type == Eof) break;
        // A start inside the globals, or encrypted records that follow.
        if (type == Bof || type == FilePass) return false;
        if (type == CodePage && length >= 2) codePage = Le16(p);
        if (type == Window1 && !windowRead && length >= 12) {
            selected = Le16(p + 10);
            windowRead = true;
        }
        if (type == BoundSheet) {
            if (length < 8 || listed.size() >= 0xFFFF) return false;
            const size_t count = p[6];
            std::string name;
            if (biff8) {
                const bool wide = (p[7] & 1) != 0;
                if (8 + count * (wide ? 2 : 1) > length) return false;
                name = Biff8Text(p + 8, count, wide);
            } else {
                if (7 + count > length) return false;
                name = Biff5Text(p + 7, count, codePage);
            }
            listed.push_back({Le32(p), p[5], (p[4] & 3) != 0, std::move(name)});
        }
        at += 4 + length;
    }
    // A module sheet (of BIFF 5) the spreadsheet no longer numbers among the sheets,
    // while the suite may: such a book's sheets are left untold.
    if (listed.empty() ||
        std::any_of(listed.begin(), listed.end(), [](const Listed& l) { return l.Type == 6; }))
        return false;
    // The kinds of the sheets of cells told by their options, in the order of their places.
    std::vector<size_t> order(listed.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return listed[a].At < listed[b].At; });
    std::vector<char> dialog(listed.size(), 0);
    for (const size_t i : order) {
        if (stopped && stopped()) return false;
        if (listed[i].Type == 0) dialog[i] = IsDialog(window, listed[i].At);
    }
    for (size_t i = 0; i < listed.size(); ++i) {
        if (i == selected) book.Active = i;
        const SheetKind kind = listed[i].Type == 2   ? SheetKind::Chart
                               : listed[i].Type == 1 ? SheetKind::Macro
                               : dialog[i]           ? SheetKind::Dialog
                                                     : SheetKind::Worksheet;
        book.Sheets.push_back({std::move(listed[i].Name), kind, listed[i].Hidden, {}, 0});
    }
    return true;
}

} // namespace dv
