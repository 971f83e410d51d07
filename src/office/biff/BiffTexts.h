// The texts of a binary workbook (BIFF 8's characters of one byte or UTF-16, continued
// across records; BIFF 5's bytes in the book's code page) read into UTF-8, and the errors
// its cells and formulas name.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/Cp932.h"
#include "platform/LittleEndian.h"

namespace dv::biff {

inline void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Why a text of the book does not read: it passes its record, its bytes are in a code
// page the program does not read (BIFF 5), its UTF-16 holds a surrogate unpaired (BIFF 8:
// not a text, as big-endian characters read as little-endian are not), or a part it goes
// on in starts with a flags byte other than 0 or 1 (the only ones writers set there: any
// other is another record's bytes or damage).
enum class TextFault { None, Cut, CodePage, Surrogate, Flags };

// A text of the book in UTF-8, or why it does not read.
struct BookText {
    std::string Text;
    TextFault Fault = TextFault::None;
    explicit operator bool() const { return Fault == TextFault::None; }
};

// `count` characters of BIFF 8 from `in` (one byte each, or UTF-16 where `wide`) added to
// `out`. Where `continued`, characters split between parts go on after a flags byte of
// their own at the start of the next part (which must hold it: an empty part between
// them does not read; 0 or 1, the width alone); otherwise they lie in the bytes left.
inline TextFault AppendChars(ByteCursor& in, size_t count, bool wide, bool continued, std::string& out) {
    uint32_t high = 0;
    bool unpaired = false;
    while (count > 0) {
        if (continued && in.AtPartEnd()) {
            if (!in.NextPart() || in.PartLeft() == 0) return in.Fail(), TextFault::Cut;
            const unsigned flags = in.U8();
            if (flags > 1) return in.Fail(), TextFault::Flags;
            wide = flags != 0;
            continue;
        }
        const size_t width = wide ? 2 : 1;
        const size_t take = std::min(count, (continued ? in.PartLeft() : in.Left()) / width);
        if (take == 0) return in.Fail(), TextFault::Cut; // a character split between parts
        const Bytes p = in.Take(take * width);
        count -= take;
        // A text of ASCII alone is its bytes.
        if (!wide && high == 0 && std::all_of(p.begin(), p.end(), [](unsigned char c) { return c < 0x80; })) {
            out.append(reinterpret_cast<const char*>(p.data()), p.size());
            continue;
        }
        for (size_t i = 0; i < take; ++i) {
            const uint32_t c = wide ? Le16(p.data() + 2 * i) : p[i];
            if (high != 0 && c >= 0xDC00 && c < 0xE000) {
                AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00));
                high = 0;
                continue;
            }
            if (high != 0 || (c >= 0xDC00 && c < 0xE000)) unpaired = true;
            high = 0;
            if (c >= 0xD800 && c < 0xDC00) {
                high = c;
            } else {
                AppendUtf8(out, c >= 0xDC00 && c < 0xE000 ? 0xFFFD : c);
            }
        }
    }
    return unpaired || high != 0 ? TextFault::Surrogate : TextFault::None;
}

// A text of BIFF 8 of `count` characters, its flags byte first (bit 0: UTF-16), its runs
// of fonts and phonetic data where the flags say (`extras`, read where their counts stand:
// a shared string's), as AppendChars reads them, added to `out`: why it does not read, or
// TextFault::None.
inline TextFault AppendBiff8Text(ByteCursor& in, size_t count, bool continued, bool extras,
                                 std::string& out) {
    const unsigned flags = in.U8();
    size_t after = 0;
    if (extras && (flags & 0x08)) after += 4 * size_t{in.U16()};
    if (extras && (flags & 0x04)) after += in.U32();
    if (!in.Ok()) return TextFault::Cut;
    TextFault fault = AppendChars(in, count, (flags & 1) != 0, continued, out);
    if (in.Ok() && !in.Skip(after)) fault = TextFault::Cut;
    return fault;
}
// The same as a text of its own.
inline BookText Biff8Text(ByteCursor& in, size_t count, bool continued, bool extras = false) {
    BookText text;
    text.Text.reserve(std::min(count, in.Left()));
    text.Fault = AppendBiff8Text(in, count, continued, extras, text.Text);
    if (text.Fault == TextFault::Cut) text.Text.clear();
    return text;
}

// Whether the texts of a BIFF 5 book in `codePage` read: CP932, Windows-1252, Latin-1 and
// ASCII; a text of another code page reads only where it is ASCII.
inline bool Biff5CodePageRead(unsigned codePage) {
    return codePage == 932 || codePage == 1252 || codePage == 28591 || codePage == 367 || codePage == 20127;
}

// A text of BIFF 5 in UTF-8: `count` bytes of `in` in the book's code page, CP932 (932)
// or else Windows-1252 (whose bytes 0x80 to 0x9F differ from Latin-1's); in a code page
// the program does not read, printable ASCII alone.
inline BookText Biff5Text(ByteCursor& in, size_t count, unsigned codePage) {
    const Bytes p = in.Take(count);
    if (!in.Ok()) return {{}, TextFault::Cut};
    const std::string bytes(reinterpret_cast<const char*>(p.data()), p.size());
    if (codePage == 932) return {Cp932ToUtf8(bytes)};
    if (!Biff5CodePageRead(codePage)) {
        // Printable ASCII alone reads alike in every code page; a control byte (the zero
        // bytes of UTF-16 in code page 1200) does not.
        const bool ascii = std::all_of(p.begin(), p.end(), [](unsigned char c) {
            return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r';
        });
        return ascii ? BookText{bytes} : BookText{{}, TextFault::CodePage};
    }
    if (std::all_of(p.begin(), p.end(), [](unsigned char c) { return c < 0x80; })) return {bytes};
    // clang-format off
    static constexpr uint16_t Windows1252[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
        0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    // clang-format on
    const bool windows = codePage != 28591;
    std::string text;
    for (const unsigned char c : bytes)
        AppendUtf8(text, windows && c >= 0x80 && c < 0xA0 ? Windows1252[c - 0x80] : c);
    return {std::move(text)};
}

// Why `what` (a place, a field) does not read as a text: it passes its record, its code
// page, its UTF-16.
inline std::string TextUnread(const std::string& what, TextFault fault, unsigned codePage) {
    switch (fault) {
    case TextFault::CodePage:
        return what + "はコードページ " + std::to_string(codePage) +
               " の文字で、このプログラムでは読めません";
    case TextFault::Surrogate:
        return what + "は UTF-16 の文字になっていません";
    case TextFault::Flags:
        return what + "の続き（CONTINUE）が文字の幅を示すバイト（0 か 1）で始まっていません";
    default:
        return what + "を読めません";
    }
}

// The error of its code, in a formula's tokens and a stored result alike; empty for none.
inline const char* ErrorText(unsigned code) {
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2A:
        return "#N/A";
    default:
        return "";
    }
}

} // namespace dv::biff
