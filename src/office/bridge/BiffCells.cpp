#include "office/bridge/BiffCells.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "office/biff/BiffGlobals.h"
#include "office/bridge/BiffSheets.h"
#include "office/bridge/WorkbookCheck.h"
#include "office/package/WorkbookCells.h"
#include "platform/CompoundFile.h"
#include "platform/FileKind.h"
#include "platform/TempFiles.h"

namespace dv {

bool ReadsBiffCellsItself(const WorkbookCheck& check) {
    return check.Sound && check.Kind == FileKind::Compound && !check.Copy.empty() &&
           !check.Book.Sheets.empty() && (!check.Stored || !check.Stored->Placeholders);
}

namespace {

using namespace biff;

std::string At(uint64_t at) {
    return "（" + std::to_string(at) + " バイト目）";
}

// A number of an RK value: an integer or the first 30 bits of a double, divided by 100
// where its lowest bit says so.
double RkNumber(uint32_t rk) {
    double value = 0;
    if (rk & 2) {
        value = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
        const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100 : value;
}

// A cell as the sheet's records give it, held until the sheet is read whole: its values
// are written in the order of rows and columns, whatever the order of its records.
struct HeldCell {
    enum Kind : uint8_t { Empty, Number, Truth, Error, Shared, Own, Formula };
    uint32_t Row = 0; // 0-based
    uint16_t Column = 0;
    Kind What = Empty;
    uint32_t Xf = 0;
    uint32_t Index = 0; // Shared: a shared string; Own: a text of its own; Formula: its result
    double Value = 0;   // Number, Truth; Error: its code
};

// A sheet's cells read from its substream, then written (see ReadBiffSheetsCsv).
class SheetCells {
public:
    SheetCells(Window& window, const Globals& globals, const std::string& name,
               const std::vector<StoredResult>* results, bool computed)
        : window_(window), g_(globals), name_(name), results_(results), computed_(computed) {}

    // Reads the substream at `at`, which ends by `end`; why it does not read, or nothing.
    // Its records are walked and every cell checked first, nothing held; where the cells
    // stand in the order of rows and columns (as writers store them) Write walks them once
    // more, writing each as it comes; otherwise they are read again and held to be sorted.
    std::optional<std::string> Read(uint64_t at, uint64_t end, const std::function<bool()>& stopped,
                                    std::atomic<int64_t>* done) {
        at_ = at;
        stopped_ = stopped;
        done_ = done;
        mode_ = Mode::Scan;
        if (auto failed = Walk()) return failed;
        read_ = true;
        if (ordered_) return std::nullopt;
        // A cell record takes 10 bytes at least: room for the most cells the sheet's
        // records (up to `end`, where the next sheet's begin) hold.
        cells_.reserve(static_cast<size_t>(std::min<uint64_t>((std::max(end, at) - at) / 10, MaxHeldCells)));
        mode_ = Mode::Hold;
        return Walk();
    }

    // Writes the cells read, in the order of rows and columns, through `out`.
    std::optional<std::string> Write(GivenSheet& out) {
        if (read_ && ordered_) {
            out_ = &out;
            mode_ = Mode::Write;
            // A cell not taken: the sheet's refusal is told as it closes.
            if (auto failed = Walk(); failed && (!failed->empty() || (stopped_ && stopped_()))) return failed;
            return out.Close();
        }
        std::stable_sort(cells_.begin(), cells_.end(), [](const HeldCell& a, const HeldCell& b) {
            return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column;
        });
        for (size_t i = 1; i < cells_.size(); ++i)
            if (cells_[i].Row == cells_[i - 1].Row && cells_[i].Column == cells_[i - 1].Column)
                return Place(cells_[i]) + " のセルが二度あります";
        for (const HeldCell& c : cells_) {
            bool taken = true;
            if (auto failed =
                    Put(out, c, c.What == HeldCell::Own ? std::string_view(texts_[c.Index]) : "", taken))
                return failed;
            if (!taken) break;
        }
        return out.Close();
    }

    // The last column of a cell that holds a value (1-based), 0 where none does.
    int32_t Columns() const { return columns_; }

private:
    // What a walk over the records does with each cell: checks it (and tells whether the
    // cells stand in order), holds it, or writes it.
    enum class Mode { Scan, Hold, Write };

    // Walks the substream's records from its start, each through Record; why it does not
    // read, or nothing (empty where stopped or a cell was not taken while writing).
    std::optional<std::string> Walk() {
        dimensionsSeen_ = false;
        top_ = bottom_ = left_ = right_ = 0;
        formulas_ = 0;
        count_ = 0;
        SheetRecords sheet(window_, at_, g_.Biff8);
        while (sheet.Next()) {
            if ((sheet.Count() & 0xFFF) == 0) {
                if (stopped_ && stopped_()) return std::string();
                // Each walk takes half of the sheet's bytes in the progress: the bar goes on
                // over the second.
                const uint64_t walked = (sheet.After() - at_) / 2;
                if (done_)
                    *done_ = static_cast<int64_t>(at_ + (mode_ == Mode::Scan ? 0 : length_ / 2) + walked);
            }
            place_ = sheet.Place();
            if (auto failed = Record(sheet.Type(), sheet.Current())) return failed;
        }
        length_ = sheet.After() - at_;
        if (sheet.Failed() == SheetRecords::Fault::Inner) return InnerSubstream(name_, sheet.Place());
        if (sheet.Failed() != SheetRecords::Fault::None) return Unread(sheet.Place());
        if (results_ && formulas_ != results_->size())
            return "シート「" + name_ + "」の数式の数が確認したときと違います";
        return std::nullopt;
    }

    // The cell `c` through `out` (`text` its text of its own); `taken` false once the
    // sheet is refused.
    std::optional<std::string> Put(GivenSheet& out, const HeldCell& c, std::string_view text, bool& taken) {
        const auto row = static_cast<int32_t>(c.Row + 1);
        const auto column = static_cast<int32_t>(c.Column + 1);
        switch (c.What) {
        case HeldCell::Empty:
            taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Empty);
            break;
        case HeldCell::Number:
            taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Number, c.Value);
            break;
        case HeldCell::Truth:
            taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Truth, c.Value);
            break;
        case HeldCell::Error:
            taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Error, 0,
                             ErrorText(static_cast<unsigned>(c.Value)));
            break;
        case HeldCell::Shared:
            taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Text, 0, g_.Strings[c.Index]);
            break;
        case HeldCell::Own:
            taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Text, 0, text);
            break;
        case HeldCell::Formula: {
            const StoredResult& r = (*results_)[c.Index];
            if (computed_) {
                taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Empty);
            } else if (r.Kind == 'n') {
                double value = 0;
                const auto [end, ec] =
                    std::from_chars(r.Value.data(), r.Value.data() + r.Value.size(), value);
                if (ec != std::errc() || end != r.Value.data() + r.Value.size())
                    return Place(c) + " の数式の結果を読めません";
                taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Number, value);
            } else if (r.Kind == 's') {
                taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Text, 0, r.Value);
            } else if (r.Kind == 'b') {
                taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Truth, r.Value == "1" ? 1 : 0);
            } else if (r.Kind == 'e') {
                taken = out.Cell(row, column, c.Xf, GivenSheet::Kind::Error, 0, r.Value);
            } else {
                return Place(c) + " の数式の結果を読めません";
            }
            break;
        }
        }
        return std::nullopt;
    }

    std::string Unread(uint64_t at) const { return "シート「" + name_ + "」のレコードを読めません" + At(at); }
    std::string RecordUnread(unsigned type) const {
        char kind[8];
        std::snprintf(kind, sizeof kind, "%04X", type);
        return "シート「" + name_ + "」のレコード（種類 0x" + kind + "）を読めません" + At(place_);
    }
    std::string Place(const HeldCell& c) const {
        return name_ + "!" + CellAddress(static_cast<int32_t>(c.Column) + 1, static_cast<int32_t>(c.Row) + 1);
    }

    // A record of the sheet: a cell's kept, the sheet's range taken.
    std::optional<std::string> Record(unsigned type, Records& records) {
        ByteCursor in = records.Body();
        const unsigned length = records.Length();
        switch (type) {
        case Dimensions: {
            if (dimensionsSeen_) return std::nullopt;
            dimensionsSeen_ = true;
            if (length != (g_.Biff8 ? 14u : 10u)) return RecordUnread(type);
            if (g_.Biff8) {
                top_ = in.U32(), bottom_ = in.U32();
            } else {
                top_ = in.U16(), bottom_ = in.U16();
            }
            left_ = in.U16(), right_ = in.U16();
            if (top_ > bottom_ || left_ > right_ || bottom_ > MaxRows() || right_ > 256)
                return RecordUnread(type);
            return std::nullopt;
        }
        case NumberCell: {
            if (length != 14) return RecordUnread(type);
            const CellHead head = Head(in);
            return Keep(head, HeldCell::Number, in.F64());
        }
        case RkCell: {
            if (length != 10) return RecordUnread(type);
            const CellHead head = Head(in);
            return Keep(head, HeldCell::Number, RkNumber(in.U32()));
        }
        case MulRk: {
            if (length < 12 || (length - 6) % 6 != 0) return RecordUnread(type);
            const unsigned row = in.U16(), first = in.U16(), count = (length - 6) / 6;
            if (in.From(length - 2).U16() != first + count - 1) return RecordUnread(type);
            for (unsigned i = 0; i < count; ++i) {
                const unsigned xf = in.U16();
                if (auto failed = KeepAt(row, first + i, xf, HeldCell::Number, RkNumber(in.U32())))
                    return failed;
            }
            return std::nullopt;
        }
        case Blank:
            if (length != 6) return RecordUnread(type);
            return Keep(Head(in), HeldCell::Empty, 0);
        case MulBlank: {
            if (length < 8 || length % 2 != 0) return RecordUnread(type);
            const unsigned row = in.U16(), first = in.U16(), count = (length - 6) / 2;
            if (in.From(length - 2).U16() != first + count - 1) return RecordUnread(type);
            for (unsigned i = 0; i < count; ++i)
                if (auto failed = KeepAt(row, first + i, in.U16(), HeldCell::Empty, 0)) return failed;
            return std::nullopt;
        }
        case BoolErr: {
            const CellHead head = Head(in);
            const unsigned value = in.U8(), error = in.U8();
            if (length != 8 || error > 1) return RecordUnread(type);
            if (error == 0) {
                if (value > 1) return RecordUnread(type);
                return Keep(head, HeldCell::Truth, value);
            }
            if (!*ErrorText(value)) return RecordUnread(type);
            return Keep(head, HeldCell::Error, value);
        }
        case LabelSst: {
            const CellHead head = Head(in);
            const uint32_t index = in.U32();
            if (length != 10 || !g_.Biff8) return RecordUnread(type);
            if (index >= g_.Strings.size())
                return Place(head) + " の共有文字列（番号 " + std::to_string(index) + "）がありません";
            if (std::binary_search(g_.UnpairedStrings.begin(), g_.UnpairedStrings.end(), index))
                return TextUnread(Place(head) + " の文字列", TextFault::Surrogate, g_.CodePage);
            return Keep(head, HeldCell::Shared, 0, index);
        }
        case Label:
        case RString: {
            const CellHead head = Head(in);
            BookText text = OwnText(type, records, in);
            if (text.Fault == TextFault::Cut) return RecordUnread(type);
            if (!text) return TextUnread(Place(head) + " の文字列", text.Fault, g_.CodePage);
            if (mode_ != Mode::Hold) {
                text_ = std::move(text.Text);
                return Keep(head, HeldCell::Own, 0);
            }
            if (texts_.size() >= 0xFFFFFFFFu) return RecordUnread(type);
            texts_.push_back(std::move(text.Text));
            return Keep(head, HeldCell::Own, 0, static_cast<uint32_t>(texts_.size() - 1));
        }
        case Formula: {
            if (length < 22) return RecordUnread(type);
            const CellHead head = Head(in);
            if (!results_ || formulas_ >= results_->size())
                return Place(head) + " の数式が確認したときにありません";
            const StoredResult& r = (*results_)[formulas_];
            if (r.Row != static_cast<int32_t>(head.Row) + 1 ||
                r.Column != static_cast<int32_t>(head.Column) + 1)
                return Place(head) + " の数式が確認したときと違います";
            return Keep(head, HeldCell::Formula, 0, static_cast<uint32_t>(formulas_++));
        }
        // The cells of older versions, which a book of BIFF 5 or 8 does not hold.
        case 0x0001:
        case 0x0002:
        case 0x0003:
        case 0x0004:
        case 0x0005:
        case 0x007E:
        case 0x0206:
        case 0x0406:
            return RecordUnread(type);
        default:
            return std::nullopt;
        }
    }

    // A LABEL's or RSTRING's text after its cell: BIFF 8's count of characters, flags and
    // characters (an RSTRING's runs of fonts after them), BIFF 5's count of bytes in the
    // code page. A LABEL holds its text alone; one whose text passes its record goes on in
    // the CONTINUE records after it (BIFF 8: each part after a flags byte of its own), to
    // the end of one.
    BookText OwnText(unsigned type, Records& records, ByteCursor in) {
        const size_t count = in.U16();
        const size_t most = g_.Biff8 ? (in.Left() > 0 ? in.Left() - 1 : 0) : in.Left();
        if (type == Label && count * (g_.Biff8 && (in.From(8).U8() & 1) ? 2 : 1) > most && in.Ok()) {
            if (!records.Joined(joined_, ends_)) return {{}, TextFault::Cut};
            ByteCursor whole(joined_, &ends_);
            whole.Skip(8);
            BookText text = g_.Biff8 ? Biff8Text(whole, count, true) : Biff5Text(whole, count, g_.CodePage);
            if (text.Fault != TextFault::Flags && (!whole.Ok() || !whole.AtPartEnd()))
                text.Fault = TextFault::Cut;
            return text;
        }
        BookText text = g_.Biff8 ? Biff8Text(in, count, false) : Biff5Text(in, count, g_.CodePage);
        if (!in.Ok() || (type == Label && in.Left() != 0)) text.Fault = TextFault::Cut;
        return text;
    }

    // A cell's row, column and cell format, the first fields of its record.
    struct CellHead {
        unsigned Row = 0, Column = 0, Xf = 0;
    };
    static CellHead Head(ByteCursor& in) {
        CellHead head;
        head.Row = in.U16();
        head.Column = in.U16();
        head.Xf = in.U16();
        return head;
    }
    std::string Place(const CellHead& head) const {
        return name_ + "!" +
               CellAddress(static_cast<int32_t>(head.Column) + 1, static_cast<int32_t>(head.Row) + 1);
    }
    std::optional<std::string> Keep(const CellHead& head, HeldCell::Kind what, double value,
                                    uint32_t index = 0) {
        return KeepAt(head.Row, head.Column, head.Xf, what, value, index);
    }

    unsigned MaxRows() const { return g_.Biff8 ? 65536 : 16384; }
    // A cell within the format's rows and columns, of a cell format the book has, and
    // where it holds a value within the sheet's declared range.
    std::optional<std::string> KeepAt(unsigned row, unsigned column, unsigned xf, HeldCell::Kind what,
                                      double value, uint32_t index = 0) {
        HeldCell c;
        c.Row = row;
        c.Column = static_cast<uint16_t>(column);
        c.What = what;
        c.Xf = xf;
        c.Index = index;
        c.Value = value;
        if (row >= MaxRows() || column >= 256) return Place(c) + " はシートの行と列の範囲を超えています";
        if (xf >= g_.NumberFormats.size())
            return Place(c) + " の書式（番号 " + std::to_string(xf) + "）がありません";
        const bool declared = dimensionsSeen_ && (bottom_ > top_ || right_ > left_);
        if (what != HeldCell::Empty && declared &&
            (row < top_ || row >= bottom_ || column < left_ || column >= right_))
            return Place(c) + " がシートの範囲（DIMENSIONS）の外にあります";
        if (count_ >= MaxHeldCells) return Place(c) + " までのセルが多すぎます";
        ++count_;
        switch (mode_) {
        case Mode::Scan: {
            const uint64_t key = uint64_t{row} << 16 | column;
            if (count_ > 1 && key <= last_) ordered_ = false;
            last_ = key;
            if (HoldsValue(c, text_)) columns_ = std::max(columns_, static_cast<int32_t>(column) + 1);
            return std::nullopt;
        }
        case Mode::Hold:
            cells_.push_back(c);
            return std::nullopt;
        case Mode::Write: {
            bool taken = true;
            if (auto failed = Put(*out_, c, text_, taken)) return failed;
            if (!taken) return std::string();
            return std::nullopt;
        }
        }
        return std::nullopt;
    }

    // Whether the cell holds a value (`text` its text of its own): a cell without one and
    // an empty text do not.
    bool HoldsValue(const HeldCell& c, std::string_view text) const {
        switch (c.What) {
        case HeldCell::Empty:
            return false;
        case HeldCell::Shared: // looked up only where one is empty
            return !g_.Strings.AnyEmpty || !g_.Strings[c.Index].empty();
        case HeldCell::Own:
            return !text.empty();
        case HeldCell::Formula: {
            if (computed_) return true;
            const StoredResult& r = (*results_)[c.Index];
            return r.Kind != 0 && !(r.Kind == 's' && r.Value.empty());
        }
        default:
            return true;
        }
    }

    // The most cells of a sheet: every cell of the largest sheet of BIFF 8.
    static constexpr size_t MaxHeldCells = size_t{65536} * 256;

    Window& window_;
    const Globals& g_;
    std::string joined_; // a record continued, joined
    std::vector<size_t> ends_;
    const std::string& name_;
    const std::vector<StoredResult>* results_;
    const bool computed_;
    uint64_t place_ = 0;
    bool dimensionsSeen_ = false;
    uint32_t top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
    size_t formulas_ = 0;
    // The walk: where the substream starts, what stops it and tells its progress, what it
    // does with the cells, the cells met (and whether in order, the last one's place),
    // the last text of its own read, the file written.
    uint64_t at_ = 0;
    std::function<bool()> stopped_;
    std::atomic<int64_t>* done_ = nullptr;
    uint64_t length_ = 0; // of the substream, once walked
    Mode mode_ = Mode::Scan;
    bool read_ = false, ordered_ = true;
    size_t count_ = 0;
    uint64_t last_ = 0;
    int32_t columns_ = 0;
    std::string text_;
    GivenSheet* out_ = nullptr;
    // Cells out of order, held to be sorted, and their texts of their own.
    std::vector<HeldCell> cells_;
    std::vector<std::string> texts_;
};

// Where the records of the sheet `k` end at the latest: where the next sheet's begin, else
// at the stream's end (the check read every sheet's records apart from the others').
uint64_t SheetEnd(const Globals& globals, size_t k, uint64_t size) {
    uint64_t end = size;
    for (const Globals::Sheet& sheet : globals.Sheets)
        if (sheet.At > globals.Sheets[k].At && sheet.At < end) end = sheet.At;
    return end;
}

} // namespace

OwnSheets ReadBiffSheetsCsv(const WorkbookCheck& check, const std::vector<size_t>& which,
                            const std::string& folder, const std::string& stem,
                            const std::function<bool()>& stopped, std::atomic<int64_t>* done,
                            const ComputedBook* computed) {
    OwnSheets result;
    const BookSheets& book = check.Book;
    auto unread = [&](std::string reason) {
        result.Files.clear();
        result.Reason = stopped && stopped() ? std::string() : std::move(reason);
        return result;
    };
    NativeFile copy;
    if (!copy.Open(check.Copy, NativeFile::Mode::Read)) return unread("確認したブックの写しを読み込めません");
    CompoundStream stream;
    if (const std::string fault = CompoundFault(copy, stopped, &stream); !fault.empty()) return unread(fault);
    const StreamRead read = [&](uint64_t at, void* out, size_t n) { return stream.Read(at, out, n); };
    Window window(read, stream.Size());
    // The globals the check read, the shared strings taken from their place; read whole
    // where the check kept none.
    Globals globals;
    if (check.BiffGlobals) {
        globals = *check.BiffGlobals;
        if (auto failed = ReadSharedStrings(window, globals)) return unread(*failed);
    } else if (auto failed = ReadGlobals(window, globals, true, stopped)) {
        return unread(*failed);
    }
    if (!globals.CellsUnread.empty()) return unread(globals.CellsUnread);
    if (globals.Sheets.size() != book.Sheets.size()) return unread("確認したブックとシートの数が違います");
    for (const size_t k : which) {
        if (k >= book.Sheets.size()) continue;
        const SheetInfo& sheet = book.Sheets[k];
        const std::string path = OwnSheetFile(folder, stem, k);
        result.Files.push_back(path);
        const std::vector<ComputedCell>* values =
            computed && computed->Read && k < computed->Sheets.size() ? &computed->Sheets[k] : nullptr;
        const std::vector<StoredResult>* results =
            check.Stored && k < check.Stored->Sheets.size() ? &check.Stored->Sheets[k] : nullptr;
        SheetCells cells(window, globals, sheet.Name, results, computed && computed->Read);
        // A chart or dialog sheet holds no cells: its file is empty.
        if (sheet.Kind == SheetKind::Worksheet || sheet.Kind == SheetKind::Macro)
            if (auto failed =
                    cells.Read(globals.Sheets[k].At, SheetEnd(globals, k, stream.Size()), stopped, done))
                return unread(*failed);
        GivenSheet out(globals.NumberFormats, globals.FormatCodes, book.Date1904, sheet.Name, cells.Columns(),
                       values);
        if (!out.Open(path)) return unread("シート「" + sheet.Name + "」の読込み結果を書き込めません");
        if (auto failed = cells.Write(out))
            return unread(failed->empty() ? "シート「" + sheet.Name + "」の読込み結果を書き込めません"
                                          : *failed);
    }
    result.Read = true;
    return result;
}

} // namespace dv
