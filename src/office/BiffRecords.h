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
    DateMode = 0x0022,
    // The cells: a number (NUMBER, RK, several RK in a row, MULRK), a text of the shared
    // strings (LABELSST, the strings in SST) or of its own (LABEL, RSTRING), a truth value
    // or an error (BOOLERR), cells without a value (BLANK, MULBLANK).
    NumberCell = 0x0203,
    RkCell = 0x027E,
    MulRk = 0x00BD,
    LabelSst = 0x00FD,
    Sst = 0x00FC,
    Label = 0x0204,
    RString = 0x00D6,
    BoolErr = 0x0205,
    Blank = 0x0201,
    MulBlank = 0x00BE,
};

// The most data a record holds in BIFF 8 (and less in BIFF 5).
constexpr unsigned MaxRecord = 8224;

// Whether `type` can be a record of a book's globals or of a sheet of cells (a chart's
// records aside): versions 5 and 8 number those from 0x0001 to 0x08FF. A record read where
// none starts (after a length that was damaged) is most often of another type.
inline bool IsBookRecordType(unsigned type) {
    return type != 0 && type < 0x0900;
}

// The length of a record of `type` that always holds the same (BIFF 8, or 5 where
// `biff8` is false), or -1 where its length varies or is not known here.
inline int FixedRecordLength(unsigned type, bool biff8) {
    switch (type) {
    case 0x000A: // EOF
        return 0;
    case 0x000C: // CALCCOUNT
    case 0x000D: // CALCMODE
    case 0x000E: // PRECISION
    case 0x000F: // REFMODE
    case 0x0011: // ITERATION
    case 0x0012: // PROTECT
    case 0x0013: // PASSWORD
    case 0x0019: // WINDOWPROTECT
    case 0x0022: // DATEMODE
    case 0x002A: // PRINTHEADERS
    case 0x002B: // PRINTGRIDLINES
    case 0x0040: // BACKUP
    case 0x0042: // CODEPAGE
    case 0x0055: // DEFCOLWIDTH
    case 0x005F: // SAVERECALC
    case 0x0081: // WSBOOL
    case 0x0082: // GRIDSET
    case 0x0083: // HCENTER
    case 0x0084: // VCENTER
    case 0x008D: // HIDEOBJ
    case 0x00DA: // BOOKBOOL
    case 0x0160: // USESELFS
    case 0x0161: // DSF
    case 0x01AF: // PROT4REV
    case 0x01BC: // PROT4REVPASS
        return 2;
    case 0x008C: // COUNTRY
    case 0x00A0: // SCL
    case 0x0225: // DEFAULTROWHEIGHT
        return 4;
    case 0x0010: // DELTA
    case 0x0026: // LEFTMARGIN
    case 0x0027: // RIGHTMARGIN
    case 0x0028: // TOPMARGIN
    case 0x0029: // BOTTOMMARGIN
    case 0x0080: // GUTS
        return 8;
    case 0x0201: // BLANK
        return 6;
    case 0x0203: // NUMBER
        return 14;
    case 0x0205: // BOOLERR
        return 8;
    case 0x0208: // ROW
        return 16;
    case 0x027E: // RK
    case 0x00FD: // LABELSST
        return 10;
    case 0x003D: // WINDOW1
        return 18;
    case 0x00A1: // SETUP
        return 34;
    case 0x0200: // DIMENSIONS
        return biff8 ? 14 : 10;
    case 0x0809: // BOF
        return biff8 ? 16 : 8;
    default:
        return -1;
    }
}

// Whether a record of `type` and `length`, read where a record of a book's globals or of
// a sheet of cells starts, can be one: a type of those, of the length its type holds.
inline bool RecordFits(unsigned type, unsigned length, bool biff8) {
    const int fixed = FixedRecordLength(type, biff8);
    return IsBookRecordType(type) && (fixed < 0 || static_cast<unsigned>(fixed) == length);
}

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
    // A text of ASCII alone is its bytes.
    if (high == 0 && !wide && std::all_of(p, p + count, [](unsigned char c) { return c < 0x80; }))
        return std::string(reinterpret_cast<const char*>(p), count);
    text.reserve(wide ? count * 3 : count * 2);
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

// Whether the texts of a BIFF 5 book in `codePage` read: CP932, Windows-1252, Latin-1 and
// ASCII; a text of another code page reads only where it is ASCII.
inline bool Biff5CodePageRead(unsigned codePage) {
    return codePage == 932 || codePage == 1252 || codePage == 28591 || codePage == 367 || codePage == 20127;
}

// A text of BIFF 5 in UTF-8: `count` bytes in the book's code page, CP932 (932) or else
// Windows-1252 (whose bytes 0x80 to 0x9F differ from Latin-1's).
inline std::string Biff5Text(const unsigned char* p, size_t count, unsigned codePage) {
    const std::string bytes(reinterpret_cast<const char*>(p), count);
    if (codePage == 932) return Cp932ToUtf8(bytes);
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
    return text;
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

// A FORMAT record's number format: its id and code (BIFF 8: the count of its characters
// in two bytes, their flags and the characters; BIFF 5: the count of its bytes in one, in
// the code page); false where it does not fill the record exactly.
inline bool ReadFormatRecord(const unsigned char* p, unsigned length, bool biff8, unsigned codePage,
                             uint32_t& id, std::string& code) {
    if (!biff8) {
        if (length < 3 || 3 + size_t{p[2]} != length) return false;
        id = Le16(p);
        code = Biff5Text(p + 3, p[2], codePage);
        return true;
    }
    if (length < 5) return false;
    const size_t count = Le16(p + 2);
    const bool wide = (p[4] & 1) != 0;
    if (5 + count * (wide ? 2 : 1) != length) return false;
    id = Le16(p);
    code = Biff8Text(p + 5, count, wide);
    return true;
}

} // namespace dv::biff
