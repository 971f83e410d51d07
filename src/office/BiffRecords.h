// What the readers of a binary workbook's stream share (BiffSheets, BiffResults): the
// record types read, the stream read through a window of its bytes, and the texts of
// BIFF 8 and 5.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Cp932.h"
#include "platform/LittleEndian.h"

namespace dv::biff {

// The records read: start of a substream (BOF), its end (EOF), the globals' sheets
// (BOUNDSHEET), window (WINDOW1), code page and encryption (FILEPASS), number formats
// (FORMAT) and cell formats (XF), the books and names formulas refer to (SUPBOOK,
// EXTERNSHEET, EXTERNNAME, NAME); a sheet's options (WSBOOL), the first record of its cells
// (DIMENSIONS), a formula (FORMULA), its text result (STRING), a shared formula (SHRFMLA),
// an array formula (ARRAY), a data table (TABLE), the rest of a record (CONTINUE), and that
// a sheet's formulas were not calculated when it was saved (UNCALCED).
enum : unsigned {
    Bof = 0x0809,
    Eof = 0x000A,
    BoundSheet = 0x0085,
    Window1 = 0x003D,
    CodePage = 0x0042,
    FilePass = 0x002F,
    Format = 0x041E,
    Xf = 0x00E0,
    SupBook = 0x01AE,
    ExternSheet = 0x0017,
    ExternName = 0x0023,
    Name = 0x0018,
    WsBool = 0x0081,
    Dimensions = 0x0200,
    Formula = 0x0006,
    String = 0x0207,
    ShrFmla = 0x04BC,
    Array = 0x0221,
    Table = 0x0236,
    Continue = 0x003C,
    Uncalced = 0x005E,
};

// The most data a record holds in BIFF 8 (and less in BIFF 5).
constexpr unsigned MaxRecord = 8224;

// The stream read through a window of its bytes, so that records are not each a read.
class Window {
public:
    using Read = std::function<bool(uint64_t at, void* out, size_t n)>;
    Window(const Read& read, uint64_t size) : read_(read), size_(size) {}
    // The `n` bytes from `at` (n at most the window), or null where the stream ends first
    // or cannot be read.
    const unsigned char* Bytes(uint64_t at, size_t n) {
        if (at > size_ || n > size_ - at || n > bytes_.size()) return nullptr;
        if (at < at_ || at + n > at_ + held_) {
            held_ = static_cast<size_t>(std::min<uint64_t>(bytes_.size(), size_ - at));
            at_ = at;
            if (!read_(at, bytes_.data(), held_)) {
                held_ = 0;
                return nullptr;
            }
        }
        return bytes_.data() + (at - at_);
    }
    uint64_t Size() const { return size_; }

private:
    const Read& read_;
    uint64_t size_;
    std::vector<unsigned char> bytes_ = std::vector<unsigned char>(size_t{1} << 16);
    uint64_t at_ = 0;
    size_t held_ = 0;
};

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

// A text of BIFF 8 in UTF-8: `count` characters of UTF-16 (`wide`) or their low bytes
// alone; a lone surrogate becomes U+FFFD. `pending` carries a high surrogate that ends one
// part of a text continued in the next (it is given back where the part ends with one).
inline std::string Biff8Text(const unsigned char* p, size_t count, bool wide, uint32_t* pending = nullptr) {
    std::string text;
    uint32_t high = pending ? *pending : 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = wide ? Le16(p + 2 * i) : p[i];
        if (high != 0) {
            if (c >= 0xDC00 && c < 0xE000) {
                AppendUtf8(text, 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00));
                high = 0;
                continue;
            }
            AppendUtf8(text, 0xFFFD);
            high = 0;
        }
        if (c >= 0xD800 && c < 0xDC00) {
            high = c;
        } else {
            AppendUtf8(text, c >= 0xDC00 && c < 0xE000 ? 0xFFFD : c);
        }
    }
    if (pending) {
        *pending = high;
    } else if (high != 0) {
        AppendUtf8(text, 0xFFFD);
    }
    return text;
}

// A text of BIFF 5 in UTF-8: `count` bytes in the book's code page, CP932 (932) or else
// Latin-1.
inline std::string Biff5Text(const unsigned char* p, size_t count, unsigned codePage) {
    const std::string bytes(reinterpret_cast<const char*>(p), count);
    if (codePage == 932) return Cp932ToUtf8(bytes);
    std::string text;
    for (const unsigned char c : bytes) AppendUtf8(text, c);
    return text;
}

} // namespace dv::biff
