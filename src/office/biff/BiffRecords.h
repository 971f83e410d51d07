// What the readers of a binary workbook's stream share (BiffSheets, BiffResults,
// BiffCells): the record types read, the stream read record by record through a window of
// its bytes (each record's body through a ByteCursor that cannot pass it, a record and its
// CONTINUE records joined), the texts of BIFF 8 and 5, and the globals, read once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
    // The `n` bytes from `at` (n at most the window), or none where the stream ends first
    // or cannot be read; they hold until the next call.
    std::optional<Bytes> At(uint64_t at, size_t n) {
        if (at > size_ || n > size_ - at || n > bytes_.size()) return std::nullopt;
        if (at < at_ || at + n > at_ + held_) {
            held_ = static_cast<size_t>(std::min<uint64_t>(bytes_.size(), size_ - at));
            at_ = at;
            if (!read_(at, bytes_.data(), held_)) {
                held_ = 0;
                return std::nullopt;
            }
        }
        return Bytes(bytes_.data() + (at - at_), n);
    }
    uint64_t Size() const { return size_; }

private:
    const Read& read_;
    uint64_t size_;
    std::vector<unsigned char> bytes_ = std::vector<unsigned char>(size_t{1} << 16);
    uint64_t at_ = 0;
    size_t held_ = 0;
};

// The records of a stream read one after another from a place: each record's head and
// body within the stream, its body (at most MaxRecord bytes) read through a cursor that
// cannot pass its end.
class Records {
public:
    Records(Window& window, uint64_t at) : window_(&window), next_(at) {}
    // Reads the record at the next place; false where its head or body is not within the
    // stream (Place() then tells where).
    bool Next() {
        place_ = next_;
        const std::optional<Bytes> head = window_->At(place_, 4);
        headRead_ = head.has_value();
        if (!head) return false;
        type_ = Le16(head->data());
        length_ = Le16(head->data() + 2);
        if (length_ > MaxRecord) return false;
        const std::optional<Bytes> body = window_->At(place_ + 4, length_);
        if (!body) return false;
        body_ = *body;
        next_ = place_ + 4 + length_;
        return true;
    }
    // Whether the last record's head was within the stream (its body then was not).
    bool HeadRead() const { return headRead_; }
    unsigned Type() const { return type_; }
    unsigned Length() const { return length_; }
    uint64_t Place() const { return place_; }
    // Where the record after this one starts.
    uint64_t After() const { return next_; }
    // The record's body, held until the next record is read.
    ByteCursor Body() const { return ByteCursor(body_); }
    // The record's body and the CONTINUE records' right after it, joined into `bytes`
    // with each part's end in `ends`; the reading goes on after them. False where one
    // of those is not within the stream.
    bool Joined(std::string& bytes, std::vector<size_t>& ends) {
        bytes.assign(reinterpret_cast<const char*>(body_.data()), body_.size());
        ends.assign(1, bytes.size());
        for (;;) {
            const std::optional<Bytes> head = window_->At(next_, 4);
            if (!head || Le16(head->data()) != Continue) return true;
            const unsigned length = Le16(head->data() + 2);
            const std::optional<Bytes> body =
                length <= MaxRecord ? window_->At(next_ + 4, length) : std::nullopt;
            if (!body) return false;
            bytes.append(reinterpret_cast<const char*>(body->data()), body->size());
            ends.push_back(bytes.size());
            next_ += 4 + length;
        }
    }

private:
    Window* window_;
    uint64_t next_, place_ = 0;
    unsigned type_ = 0, length_ = 0;
    bool headRead_ = false;
    Bytes body_;
};

// Whether the start record `bof` opens a chart's substream (the one kind a sheet's own
// substream holds within it).
inline bool ChartStart(ByteCursor bof) {
    return bof.From(2).U16() == 0x0020;
}

// Why the sheet `name` does not read where a substream other than a chart's starts within
// it at `at`: its records would be passed over, and the sheet's cells after them hidden.
inline std::string InnerSubstream(const std::string& name, uint64_t at) {
    return "シート「" + name + "」の中にグラフでない部分（開始レコード）があります（" + std::to_string(at) +
           " バイト目）";
}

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
// a shared string's), as AppendChars reads them.
// The same added to `out`: why it does not read, or TextFault::None.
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

// A FORMAT record's number format: its id and code (BIFF 8: the count of its characters
// in two bytes, their flags and the characters; BIFF 5: the count of its bytes in one, in
// the code page); a text fault Cut where it does not fill the record exactly.
inline BookText ReadFormatRecord(ByteCursor in, bool biff8, unsigned codePage, uint32_t& id) {
    id = in.U16();
    BookText code = biff8 ? Biff8Text(in, in.U16(), false) : Biff5Text(in, in.U8(), codePage);
    if (code && in.Left() != 0) code.Fault = TextFault::Cut;
    return code;
}

// The globals of a workbook stream, read once for the check of its sheets, the stored
// results of its formulas and the reading of its cells (ReadGlobals).
struct Globals {
    bool Biff8 = true;        // else BIFF 5: its records and tokens laid out as such
    unsigned CodePage = 1252; // BIFF 5's texts' (CODEPAGE)
    bool Date1904 = false;    // DATEMODE
    size_t Selected = 0;      // the sheet the first WINDOW1 selects
    // The start record's history names the platform a version of the spreadsheet saved
    // the book on (BIFF 5's, the build and year of the version); other writers may leave
    // it empty, and may store placeholders as results (a text result as the number 0).
    bool Spreadsheets = false;
    // The sheets listed (BOUNDSHEET): the place of each one's substream, its type (0
    // cells, 1 macro sheet, 2 chart, 6 module), whether hidden, its name.
    struct Sheet {
        uint32_t At = 0;
        unsigned Type = 0;
        bool Hidden = false;
        std::string Name;
    };
    std::vector<Sheet> Sheets;
    uint64_t End = 0; // where the records after the globals' end record start

    // Each cell format's number format (XF, those of 4 bytes at least), the formats'
    // codes (FORMAT, those that read), the shared strings (SST, read where asked) and
    // which of those hold UTF-16 that does not read (their numbers in order); why these
    // do not all read as the cells need them (the first XF not of its version's length,
    // FORMAT that does not read, shared strings that do not), or empty.
    std::vector<uint32_t> NumberFormats;
    std::unordered_map<uint32_t, std::string> FormatCodes;
    // The shared strings one after another in one text, each's end after it: no string
    // of its own for each of a large table's million.
    struct StringTable {
        std::string Bytes;
        std::vector<size_t> Ends;
        bool AnyEmpty = false; // whether one of them is empty
        size_t size() const { return Ends.size(); }
        std::string_view operator[](size_t i) const {
            const size_t from = i == 0 ? 0 : Ends[i - 1];
            return std::string_view(Bytes).substr(from, Ends[i] - from);
        }
    };
    StringTable Strings;
    std::vector<uint32_t> UnpairedStrings;
    std::string CellsUnread;

    // What the formulas refer to: the books (SUPBOOK: this one, an add-in's functions,
    // another workbook), the sheets of those references (EXTERNSHEET), the names of the
    // books (EXTERNNAME) and of this one (NAME). In BIFF 5 each EXTERNSHEET names its book
    // and sheet itself: it is a book and a reference to it. LinksUnread: the books or
    // references do not read.
    enum class Book : char { Own, AddIn, Other };
    struct Supporting {
        Book Kind = Book::Other;
        std::vector<std::string> Names;
    };
    struct Reference {
        unsigned Book = 0;
        int First = 0, Last = 0;
    };
    std::vector<Supporting> Books;
    std::vector<Reference> References;
    std::vector<std::string> Names;
    bool LinksUnread = false;
};

// Reads the globals of the workbook stream `window` into `g` (its shared strings where
// `strings`); why the stream is no BIFF 5 or 8 workbook whose globals read (a record past
// the stream or not of its type's length, globals that do not end, a start within them,
// encrypted records, a sheet's entry or name that does not read), or nothing. Stops, an
// empty reason, once `stopped` says so.
std::optional<std::string> ReadGlobals(Window& window, Globals& g, bool strings,
                                       const std::function<bool()>& stopped);

// A record of BIFF 5's books and names into `links`: an EXTERNSHEET names one book and
// sheet, its name's bytes counted in one byte and marked by the first: 0x02 to 0x04 this
// book's (the formula's sheet, a sheet named, itself), 0x3A alone an add-in's functions,
// another workbook's otherwise (0x01 its path); an EXTERNNAME a name of the last.
void ReadLink5(unsigned type, ByteCursor in, Globals& links);

} // namespace dv::biff
