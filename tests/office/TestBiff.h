// Binary workbooks built by the tests, record by record: a compound file holding one
// stream, a BIFF 8 (or 5) workbook stream of sheets with the globals and cells a test
// gives, and the records and formula tokens of its cells.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace dv::test {

inline void SetLe(std::string& bytes, size_t at, uint64_t v, int count) {
    for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// `v` in `count` bytes, little-endian.
inline std::string Le(uint64_t v, int count) {
    std::string bytes(static_cast<size_t>(count), '\0');
    SetLe(bytes, 0, v, count);
    return bytes;
}

// A compound file (version 3, sectors of 512 bytes) holding the streams `streams` (each
// named, of 4096 bytes or more, at most 63 KiB together, at most three): a FAT sector, a
// directory sector, each stream's sectors in turn; the streams are siblings in the
// directory's order.
inline std::string CompoundFile(const std::vector<std::pair<std::string, std::string>>& streams) {
    const uint32_t free = 0xFFFFFFFF, end = 0xFFFFFFFE;
    std::string h(512, '\0');
    h.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    SetLe(h, 24, 0x3E, 2), SetLe(h, 26, 3, 2), SetLe(h, 28, 0xFFFE, 2), SetLe(h, 30, 9, 2),
        SetLe(h, 32, 6, 2);
    SetLe(h, 44, 1, 4), SetLe(h, 48, 1, 4), SetLe(h, 56, 4096, 4), SetLe(h, 60, end, 4), SetLe(h, 68, end, 4);
    for (int i = 0; i < 109; ++i) SetLe(h, 76 + 4 * i, i == 0 ? 0 : free, 4);
    std::string fat(512, '\xFF');
    SetLe(fat, 0, 0xFFFFFFFD, 4), SetLe(fat, 4, end, 4);
    std::string dir(512, '\0');
    auto entry = [&](size_t i, const std::string& name, int type, uint32_t right, uint32_t child,
                     uint32_t start, uint32_t size) {
        std::string& d = dir;
        const size_t at = 128 * i;
        for (size_t k = 0; k < name.size(); ++k) d[at + 2 * k] = name[k];
        SetLe(d, at + 64, name.empty() ? 0 : 2 * (name.size() + 1), 2);
        d[at + 66] = static_cast<char>(type);
        d[at + 67] = 1;
        SetLe(d, at + 68, free, 4), SetLe(d, at + 72, right, 4), SetLe(d, at + 76, child, 4);
        SetLe(d, at + 116, start, 4), SetLe(d, at + 120, size, 4);
    };
    entry(0, "Root Entry", 5, free, 1, end, 0);
    std::string body;
    uint32_t sector = 2;
    for (size_t s = 0; s < 3; ++s) {
        if (s >= streams.size()) {
            entry(1 + s, "", 0, free, free, 0, 0);
            continue;
        }
        const std::string& stream = streams[s].second;
        const size_t sectors = (stream.size() + 511) / 512;
        entry(1 + s, streams[s].first, 2, s + 1 < streams.size() ? static_cast<uint32_t>(s + 2) : free, free,
              sector, static_cast<uint32_t>(stream.size()));
        for (size_t i = 0; i < sectors; ++i)
            SetLe(fat, 4 * (sector + i), i + 1 == sectors ? end : sector + i + 1, 4);
        sector += static_cast<uint32_t>(sectors);
        body += stream;
        body.resize(body.size() + sectors * 512 - stream.size(), '\0');
    }
    return h + fat + dir + body;
}
// The same holding one stream `name` of `stream`.
inline std::string CompoundFile(const std::string& stream, const std::string& name = "Workbook") {
    return CompoundFile({{name, stream}});
}

// A BIFF record of `type` holding `body`.
inline std::string Record(unsigned type, const std::string& body) {
    return Le(type, 2) + Le(body.size(), 2) + body;
}

// A sheet of BiffBook: its name (BIFF 8: Latin-1, or UTF-16LE when wide; BIFF 5: bytes of
// the code page), its type in the sheet list (0 cells, 1 macro, 2 chart), whether it is
// hidden and, for a sheet of cells, whether its options make it a dialog sheet; and the
// records of its cells.
struct BiffSheet {
    std::string Name;
    int Type = 0;
    bool Hidden = false, Dialog = false, Wide = false;
    std::string Cells = "";
};

// A workbook stream of BIFF 8 (or 5) of `sheets`, its first window record selecting the
// sheet `selected`, the list's names in the code page `codePage`, the records `globals`
// before the list, the history `history` in its start record (BIFF 8: the spreadsheet's
// of a book last saved on Windows; BIFF 5: where not 0, the build and year of the
// spreadsheet's version; another writer leaves it 0); filled past 4096 bytes.
inline std::string BiffBook(const std::vector<BiffSheet>& sheets, unsigned selected, bool biff8 = true,
                            unsigned codePage = 1200, const std::string& globals = "",
                            unsigned history = 0xC1) {
    const unsigned version = biff8 ? 0x0600 : 0x0500;
    auto bof = [&](unsigned type) {
        std::string b(biff8 ? 16 : 8, '\0');
        SetLe(b, 0, version, 2), SetLe(b, 2, type, 2);
        if (biff8) SetLe(b, 8, history, 4);
        if (!biff8 && history != 0) SetLe(b, 4, 0x0DBB, 2), SetLe(b, 6, 0x07CC, 2);
        return Record(0x0809, b);
    };
    std::string window(18, '\0');
    SetLe(window, 10, selected, 2);
    std::string head = bof(0x0005) + Record(0x0042, Le(codePage, 2)) + Record(0x003D, window) + globals;
    std::vector<std::string> listed;
    for (const BiffSheet& sheet : sheets) {
        std::string body(6, '\0');
        body[4] = sheet.Hidden ? 1 : 0;
        body[5] = static_cast<char>(sheet.Type);
        const size_t count = sheet.Wide ? sheet.Name.size() / 2 : sheet.Name.size();
        body += static_cast<char>(count);
        if (biff8) body += sheet.Wide ? '\1' : '\0';
        listed.push_back(body + sheet.Name);
    }
    size_t at = head.size() + 4; // the end record's
    for (const std::string& body : listed) at += 4 + body.size();
    std::string tail = Record(0x000A, "");
    for (size_t i = 0; i < sheets.size(); ++i) {
        SetLe(listed[i], 0, at + tail.size() - 4, 4);
        const std::string options =
            sheets[i].Dialog ? std::string("\x11\x04", 2) : std::string("\x01\x04", 2);
        tail += bof(sheets[i].Type == 2 ? 0x0020 : 0x0010) + Record(0x000D, std::string(2, '\0')) +
                Record(0x0081, options) + Record(0x0200, std::string(biff8 ? 14 : 10, '\0')) +
                sheets[i].Cells + Record(0x000A, "");
    }
    for (const std::string& body : listed) head += Record(0x0085, body);
    std::string stream = head + tail;
    stream.resize(std::max<size_t>(stream.size(), 5000), '\0');
    return stream;
}

// Texts of BIFF 8: Latin-1 bytes (`wide` false) or UTF-16LE of UTF-8, each with the
// count of its characters in `countBytes` bytes and its flags byte.
inline std::string Utf16Le(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        uint32_t u = c;
        size_t n = 1;
        if (c >= 0xF0)
            u = c & 0x07, n = 4;
        else if (c >= 0xE0)
            u = c & 0x0F, n = 3;
        else if (c >= 0xC0)
            u = c & 0x1F, n = 2;
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k) u = u << 6 | (utf8[i + k] & 0x3F);
        i += n;
        if (u >= 0x10000) {
            u -= 0x10000;
            out += Le(0xD800 + (u >> 10), 2) + Le(0xDC00 + (u & 0x3FF), 2);
        } else {
            out += Le(u, 2);
        }
    }
    return out;
}
inline std::string BiffText(const std::string& utf8, int countBytes, bool wide) {
    const std::string chars = wide ? Utf16Le(utf8) : utf8;
    return Le(wide ? chars.size() / 2 : chars.size(), countBytes) + std::string(1, wide ? '\1' : '\0') +
           chars;
}

// The globals of cell formats: a FORMAT record of `id` and `code`, an XF record of the
// number format `format`.
inline std::string FormatRecord(unsigned id, const std::string& code) {
    return Record(0x041E, Le(id, 2) + BiffText(code, 2, true));
}
inline std::string XfRecord(unsigned format) {
    return Record(0x00E0, Le(0, 2) + Le(format, 2) + std::string(16, '\0'));
}

// The 8 bytes of a formula's stored result: a number, or a text (its STRING record
// follows), a truth value, an error's code, an empty text.
inline std::string NumberResult(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return Le(bits, 8);
}
inline std::string SpecialResult(int kind, int value = 0) {
    return std::string(1, static_cast<char>(kind)) + '\0' + static_cast<char>(value) + std::string(3, '\0') +
           "\xFF\xFF";
}
inline std::string TextResult() {
    return SpecialResult(0);
}

// A FORMULA record of the cell at `row`, `column` (0-based) of the cell format `xf`, its
// stored `result` and its `tokens`; a STRING record of its text result.
inline std::string FormulaRecord(unsigned row, unsigned column, unsigned xf, const std::string& result,
                                 const std::string& tokens) {
    return Record(0x0006, Le(row, 2) + Le(column, 2) + Le(xf, 2) + result + Le(0, 2) + Le(0, 4) +
                              Le(tokens.size(), 2) + tokens);
}
inline std::string StringRecord(const std::string& utf8, bool wide = true) {
    return Record(0x0207, BiffText(utf8, 2, wide));
}
// A NUMBER record of a cell's value.
inline std::string NumberRecord(unsigned row, unsigned column, double v, unsigned xf = 15) {
    return Record(0x0203, Le(row, 2) + Le(column, 2) + Le(xf, 2) + NumberResult(v));
}

// Formula tokens: an integer, a number, a text, a cell (relative where not fixed; an
// offset from the cell in a shared formula's `Shared`), a function of a fixed count of
// arguments or with the count, a cell of a sheet through an EXTERNSHEET entry, a name of
// another book or an add-in's, the first cell of a shared or array formula.
inline std::string Token(char ptg, const std::string& body) {
    std::string token(1, ptg);
    return token += body;
}
inline std::string PtgInt(unsigned v) {
    return Token('\x1E', Le(v, 2));
}
inline std::string PtgNum(double v) {
    return Token('\x1F', NumberResult(v));
}
inline std::string PtgStr(const std::string& utf8) {
    return Token('\x17', BiffText(utf8, 1, true));
}
inline std::string PtgRef(unsigned row, unsigned column, bool rowFixed = false, bool columnFixed = false,
                          bool shared = false) {
    return Token(shared ? '\x4C' : '\x44',
                 Le(row, 2) + Le(column | (columnFixed ? 0 : 0x4000) | (rowFixed ? 0 : 0x8000), 2));
}
inline std::string PtgFunc(unsigned number) {
    return Token('\x41', Le(number, 2));
}
inline std::string PtgFuncVar(unsigned count, unsigned number) {
    return Token('\x42', std::string(1, static_cast<char>(count)) + Le(number, 2));
}
inline std::string PtgRef3d(unsigned reference, unsigned row, unsigned column) {
    return Token('\x5A', Le(reference, 2) + Le(row, 2) + Le(column | 0xC000, 2));
}
inline std::string PtgNameX(unsigned reference, unsigned index) {
    return Token('\x39', Le(reference, 2) + Le(index, 2) + Le(0, 2));
}
inline std::string PtgExp(unsigned row, unsigned column) {
    return Token('\x01', Le(row, 2) + Le(column, 2));
}

// A shared formula's record over rows `top` to `bottom` of the column `column`, and an
// array formula's over the range given.
inline std::string SharedRecord(unsigned top, unsigned bottom, unsigned column, const std::string& tokens) {
    return Record(0x04BC, Le(top, 2) + Le(bottom, 2) + std::string(1, static_cast<char>(column)) +
                              std::string(1, static_cast<char>(column)) + '\0' +
                              std::string(1, static_cast<char>(bottom - top + 1)) + Le(tokens.size(), 2) +
                              tokens);
}
inline std::string ArrayRecord(unsigned top, unsigned bottom, unsigned left, unsigned right,
                               const std::string& tokens) {
    return Record(0x0221, Le(top, 2) + Le(bottom, 2) + std::string(1, static_cast<char>(left)) +
                              std::string(1, static_cast<char>(right)) + Le(0, 2) + Le(0, 4) +
                              Le(tokens.size(), 2) + tokens);
}

// The globals of references: this book's SUPBOOK, another workbook's (its path and one
// sheet), an add-in's; an EXTERNSHEET of (book, first sheet, last sheet) entries; an
// EXTERNNAME of the last book.
inline std::string OwnBookRecord(unsigned sheets) {
    return Record(0x01AE, Le(sheets, 2) + "\x01\x04");
}
inline std::string OtherBookRecord(const std::string& path) {
    return Record(0x01AE, Le(1, 2) + BiffText(path, 2, false) + BiffText("Sheet1", 2, false));
}
inline std::string AddInRecord() {
    return Record(0x01AE, Le(1, 2) + "\x01\x3A");
}
inline std::string ExternSheetRecord(const std::vector<std::array<unsigned, 3>>& entries) {
    std::string body = Le(entries.size(), 2);
    for (const auto& e : entries) body += Le(e[0], 2) + Le(e[1], 2) + Le(e[2], 2);
    return Record(0x0017, body);
}
inline std::string ExternNameRecord(const std::string& name) {
    return Record(0x0023, Le(0, 2) + Le(0, 4) + BiffText(name, 1, false) + Le(2, 2) + "\x1C\x17");
}

// BIFF 5's records and tokens where they differ: texts of bytes in the book's code page
// (FORMAT, STRING, a formula's text), a cell format of 16 bytes, a cell's row with its
// flags and its column in a byte, a sheet or a name of another book through a one-based
// EXTERNSHEET (below 0 of this book), each EXTERNSHEET naming a book and sheet itself.
namespace biff5 {
inline std::string Counted(const std::string& bytes, int countBytes) {
    return Le(bytes.size(), countBytes) + bytes;
}
inline std::string FormatRecord(unsigned id, const std::string& code) {
    return Record(0x041E, Le(id, 2) + Counted(code, 1));
}
inline std::string XfRecord(unsigned format) {
    return Record(0x00E0, Le(0, 2) + Le(format, 2) + std::string(12, '\0'));
}
inline std::string StringRecord(const std::string& bytes) {
    return Record(0x0207, Counted(bytes, 2));
}
inline std::string PtgStr(const std::string& bytes) {
    return Token('\x17', Counted(bytes, 1));
}
inline std::string Cell(unsigned row, unsigned column) {
    return Le((row & 0x3FFF) | 0xC000, 2) + std::string(1, static_cast<char>(column));
}
inline std::string PtgRef(unsigned row, unsigned column, bool shared = false) {
    return Token(shared ? '\x4C' : '\x44', Cell(row, column));
}
inline std::string PtgRef3d(int reference, int first, int last, unsigned row, unsigned column) {
    return Token('\x5A', Le(static_cast<uint16_t>(reference), 2) + std::string(8, '\0') +
                             Le(static_cast<uint16_t>(first), 2) + Le(static_cast<uint16_t>(last), 2) +
                             Cell(row, column));
}
inline std::string PtgNameX(int reference, unsigned index) {
    return Token('\x39', Le(static_cast<uint16_t>(reference), 2) + std::string(8, '\0') + Le(index, 2) +
                             std::string(12, '\0'));
}
inline std::string ExternSheetRecord(const std::string& name) {
    return Record(0x0017, Counted(name, 1));
}
inline std::string ExternNameRecord(const std::string& name) {
    return Record(0x0023, Le(0, 2) + Le(0, 4) + Counted(name, 1) + Le(2, 2) + "\x1C\x17");
}
} // namespace biff5

} // namespace dv::test
