// The record stream of a binary workbook (BIFF 8 and 5), the layer above its container:
// the record types read, the stream read record by record through a window of its bytes
// (each record's body through a ByteCursor that cannot pass it, a record and its CONTINUE
// records joined), and a sheet's substream walked from its start to its end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// The records of one sheet's substream, from its start record to its end record, read
// one after another: those of the sheet itself, each within the stream and (but a chart
// sheet's own) of a sheet's types and lengths; a chart's substream within the sheet
// passed over; any other substream within it refused (its records would hide the
// sheet's cells after them).
class SheetRecords {
public:
    // Why the walk stopped short: a record not within the stream or not of its type's
    // length (or a start record where none may be), or a substream other than a chart's
    // within the sheet.
    enum class Fault { None, Unread, Inner };

    SheetRecords(Window& window, uint64_t at, bool biff8) : records_(window, at), biff8_(biff8) {}
    // Reads the sheet's next record of its own; false at its end record, or where it does
    // not read (Failed() then tells why, Place() where).
    bool Next() {
        for (;;) {
            if (!records_.Next()) return Stop(Fault::Unread);
            ++count_;
            const unsigned type = records_.Type(), length = records_.Length();
            if (depth_ == 0) {
                if (type != Bof || length != (biff8_ ? 16u : 8u)) return Stop(Fault::Unread);
                chart_ = ChartStart(records_.Body());
            }
            if (type == Bof) {
                if (++depth_ > 2) return Stop(Fault::Unread);
                if (depth_ == 2 && !ChartStart(records_.Body())) return Stop(Fault::Inner);
                continue;
            }
            if (type == Eof && --depth_ == 0) return false;
            if (depth_ != 1) continue; // a chart's substream within the sheet
            if (!chart_ && !RecordFits(type, length, biff8_)) return Stop(Fault::Unread);
            return true;
        }
    }
    Fault Failed() const { return fault_; }
    // The place of the last record read.
    uint64_t Place() const { return records_.Place(); }
    // Where the record after the last one starts (after the end record, at the end).
    uint64_t After() const { return records_.After(); }
    // Whether the sheet is a chart sheet (its start record says so).
    bool Chart() const { return chart_; }
    // The records read, the substreams passed over counted: for checks of a stop.
    uint64_t Count() const { return count_; }
    unsigned Type() const { return records_.Type(); }
    unsigned Length() const { return records_.Length(); }
    ByteCursor Body() const { return records_.Body(); }
    // The record, to join its CONTINUE records to it (Records::Joined).
    Records& Current() { return records_; }

private:
    bool Stop(Fault fault) {
        fault_ = fault;
        return false;
    }
    Records records_;
    bool biff8_;
    int depth_ = 0;
    bool chart_ = false;
    uint64_t count_ = 0;
    Fault fault_ = Fault::None;
};

} // namespace dv::biff
