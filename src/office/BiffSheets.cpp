#include "office/BiffSheets.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "office/BiffRecords.h"
#include "platform/CompoundFile.h"

namespace dv {
namespace {

using namespace biff;

struct Listed {
    uint32_t At;   // the place of its substream
    unsigned Type; // 0 cells, 1 macro sheet, 2 chart, 6 module
    bool Hidden;
    std::string Name;
};

// The end of the substream that starts at `at` (its records each within the stream and
// of a sheet's types and lengths, its start and end records matched, a chart's substream
// within it); 0 where it does not read, with the place of the record that does not in
// `failed`. `dialog` tells whether its options record (before its cells) makes a sheet of
// cells a dialog sheet.
uint64_t SubstreamEnd(Window& window, uint64_t at, bool biff8, bool& dialog, uint64_t& failed,
                      const std::function<bool()>& stopped) {
    dialog = false;
    failed = at;
    const unsigned char* p = window.Bytes(at, 8);
    if (!p || Le16(p) != Bof) return 0;
    // A chart sheet's own records are numbered apart.
    const bool chart = Le16(p + 6) == 0x0020;
    int depth = 0;
    bool cells = false;
    for (uint64_t records = 0;; ++records) {
        if ((records & 0xFFF) == 0 && stopped && stopped()) return 0;
        failed = at;
        p = window.Bytes(at, 4);
        if (!p) return 0;
        const unsigned type = Le16(p), length = Le16(p + 2);
        if (length > MaxRecord || !(p = window.Bytes(at + 4, length))) return 0;
        at += 4 + length;
        if (type == Bof && (++depth > 2 || (depth == 1 && length != (biff8 ? 16u : 8u)))) return 0;
        if (type == Eof && --depth == 0) return at;
        if (depth != 1) continue;
        if (!chart && !RecordFits(type, length, biff8)) return 0;
        if (type == Dimensions) cells = true;
        if (type == WsBool && !cells && length >= 1) dialog = (p[0] & 0x10) != 0;
    }
}

} // namespace

bool ReadBiffSheets(const StreamRead& read, uint64_t size, BookSheets& book,
                    const std::function<bool()>& stopped, std::string* why) {
    book = {};
    auto refused = [&](std::string reason) {
        book = {};
        if (why) *why = std::move(reason);
        return false;
    };
    auto place = [](uint64_t at) { return "（" + std::to_string(at) + " バイト目）"; };
    Window window(read, size);
    const unsigned char* p = window.Bytes(0, 8);
    if (!p || Le16(p) != Bof || Le16(p + 2) < 4 || Le16(p + 2) > MaxRecord)
        return refused("ブックのストリームが開始レコードで始まっていません");
    // The globals' start: BIFF 8 (0x0600) or 5 (0x0500), of a workbook (5).
    const unsigned version = Le16(p + 4);
    if (version != 0x0600 && version != 0x0500)
        return refused("BIFF 5 より前の形式のブックです（このプログラムでは読めません）");
    if (Le16(p + 6) != 0x0005) return refused("ブックの開始レコードがブック全体のものではありません");
    const bool biff8 = version == 0x0600;
    if (Le16(p + 2) != (biff8 ? 16u : 8u)) return refused("ブックの開始レコードが正しくありません");
    uint64_t at = 4 + Le16(p + 2);
    unsigned codePage = 1252;
    size_t selected = 0;
    bool windowRead = false;
    std::vector<Listed> listed;
    for (uint64_t records = 0;; ++records) {
        if ((records & 0xFFF) == 0 && stopped && stopped()) return refused({});
        p = window.Bytes(at, 4);
        if (!p) return refused("ブック全体のレコードが終わりません" + place(at));
        const unsigned type = Le16(p), length = Le16(p + 2);
        if (length > MaxRecord || !(p = window.Bytes(at + 4, length)))
            return refused("ブック全体のレコードがストリームを超えています" + place(at));
        if (!RecordFits(type, length, biff8))
            return refused("ブック全体のレコードが正しくありません" + place(at));
        if (type == Eof) break;
        // A start inside the globals, or encrypted records that follow.
        if (type == Bof) return refused("ブック全体のレコードの中に開始レコードがあります" + place(at));
        if (type == FilePass) return refused(ProtectedBook);
        if (type == CodePage && length >= 2) codePage = Le16(p);
        if (type == DateMode && length >= 2) book.Date1904 = Le16(p) == 1;
        if (type == Window1 && !windowRead && length >= 12) {
            selected = Le16(p + 10);
            windowRead = true;
        }
        if (type == BoundSheet) {
            if (length < 8 || listed.size() >= 0xFFFF)
                return refused("シートの一覧のレコードを読めません" + place(at));
            const size_t count = p[6];
            std::string name;
            if (biff8) {
                const bool wide = (p[7] & 1) != 0;
                if (8 + count * (wide ? 2 : 1) != length)
                    return refused("シートの一覧のレコードを読めません" + place(at));
                name = Biff8Text(p + 8, count, wide);
            } else {
                if (7 + count != length) return refused("シートの一覧のレコードを読めません" + place(at));
                name = Biff5Text(p + 7, count, codePage);
            }
            listed.push_back({Le32(p), p[5], (p[4] & 3) != 0, std::move(name)});
        }
        at += 4 + length;
    }
    const uint64_t globalsEnd = at + 4;
    if (listed.empty()) return refused("シートがありません");
    // A module sheet (of BIFF 5) the spreadsheet no longer numbers among the sheets,
    // while the suite may.
    for (const Listed& l : listed)
        if (l.Type == 6) return refused("モジュールシート「" + l.Name + "」を含むブックです（読めません）");
    // Each sheet's records lie after the globals and apart from every other sheet's: read
    // in the order of their places, each is read once.
    std::vector<size_t> order(listed.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return listed[a].At < listed[b].At; });
    std::vector<char> dialog(listed.size(), 0);
    uint64_t last = globalsEnd;
    for (const size_t i : order) {
        if (stopped && stopped()) return refused({});
        const Listed& l = listed[i];
        if (l.At < last)
            return refused("シート「" + l.Name +
                           "」の位置が他のシートかブック全体のレコードと重なっています" + place(l.At));
        bool isDialog = false;
        uint64_t failed = 0;
        const uint64_t end = SubstreamEnd(window, l.At, biff8, isDialog, failed, stopped);
        if (end == 0) {
            if (stopped && stopped()) return refused({});
            return refused("シート「" + l.Name + "」のレコードを読めません" + place(failed));
        }
        dialog[i] = l.Type == 0 && isDialog;
        last = end;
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
