#include "office/package/PackageCells.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "office/bridge/WorkbookCheck.h"
#include "office/formats/NumberFormat.h"
#include "office/package/SheetSplit.h"
#include "office/package/WorkbookCells.h"
#include "office/package/WorkbookParts.h"
#include "platform/Ascii.h"
#include "platform/AtomicOutputFile.h"
#include "platform/FileKind.h"
#include "platform/ZipPackage.h"

namespace dv {

bool ReadsCellsItself(const WorkbookCheck& check) {
    // A book without a formula has nothing to compute, whatever it asks for.
    return check.Sound && check.Kind == FileKind::Zip && (!check.Recalculate || !check.Stored) &&
           !check.Copy.empty() && !check.Book.Sheets.empty();
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The UTF-16 unit of the escape "_xHHHH_" at `at`, or -1.
int EscapeAt(std::string_view text, size_t at) {
    if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') return -1;
    int unit = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0) return -1;
        unit = unit * 16 + d;
    }
    return unit;
}

void AppendCodePoint(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string DecodeXmlEscapes(std::string_view text) {
    std::string out;
    size_t from = 0;
    for (size_t at = text.find("_x"); at != std::string_view::npos; at = text.find("_x", at)) {
        const int unit = EscapeAt(text, at);
        if (unit < 0) {
            ++at;
            continue;
        }
        out.append(text.substr(from, at - from));
        at += 7;
        uint32_t cp = static_cast<uint32_t>(unit);
        if (cp >= 0xD800 && cp < 0xDC00) {
            const int low = EscapeAt(text, at);
            if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + static_cast<uint32_t>(low - 0xDC00);
                at += 7;
            }
        }
        // A unit that is half of a pair alone is no character.
        AppendCodePoint(out, cp >= 0xD800 && cp < 0xE000 ? 0xFFFD : cp);
        from = at;
    }
    if (from == 0) return std::string(text);
    out.append(text.substr(from));
    return out;
}

namespace {

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool Digits(std::string_view text, size_t at, size_t n, int& value) {
    if (at + n > text.size()) return false;
    value = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

bool IsoDateSerial(std::string_view text, bool date1904, double& serial) {
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    size_t at = 0;
    double days = 0;
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        if (!Digits(text, 0, 4, y) || !Digits(text, 5, 2, m) || !Digits(text, 8, 2, d) || m < 1 || m > 12 ||
            d < 1 || d > 31)
            return false;
        const int64_t day = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
        if (date1904) {
            days = static_cast<double>(day - DaysFromCivil(1904, 1, 1));
        } else {
            // The spreadsheet counts 1900-02-29, which was no day: the days before March
            // 1900 are one fewer.
            const bool early = day < DaysFromCivil(1900, 3, 1);
            days = static_cast<double>(day - DaysFromCivil(1899, 12, early ? 31 : 30));
        }
        at = 10;
    }
    if (at < text.size()) {
        if (text[at] == 'T') ++at;
        if (!Digits(text, at, 2, hh) || at + 5 > text.size() || text[at + 2] != ':' ||
            !Digits(text, at + 3, 2, mm))
            return false;
        at += 5;
        double fraction = 0;
        if (at < text.size() && text[at] == ':') {
            if (!Digits(text, at + 1, 2, ss)) return false;
            at += 3;
            if (at < text.size() && text[at] == '.') {
                double scale = 0.1;
                for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
                    fraction += (text[at] - '0') * scale;
            }
        }
        if (at < text.size() && text[at] == 'Z') ++at;
        if (at != text.size() || hh > 24 || mm > 59 || ss > 60) return false;
        days += (hh * 3600.0 + mm * 60.0 + ss + fraction) / 86400.0;
    } else if (at == 0) {
        return false;
    }
    serial = days;
    return true;
}

namespace {

// The shared strings' texts: each string's runs joined, its phonetic readings left out,
// its escapes decoded.
class StringsText : public XmlHandler {
public:
    void Start(int depth, std::string_view name, std::string_view uri, const XmlAttributes&) override {
        if (depth == 1) ns_.SetRoot(name, uri, StringsRoots, "共有文字列の部品", Refusal);
        if (!ns_.Is(uri)) return;
        if (depth == 2 && name == "si") {
            if (starts_.size() >= StringsHandler::MaxStrings) {
                Refusal = "文字列が多すぎます";
                return;
            }
            starts_.push_back(text_.size());
            inString_ = true;
        } else if (depth > 2 && inString_) {
            if (name == "rPh" && phonetic_ == 0) phonetic_ = depth;
            if (name == "t" && phonetic_ == 0) inText_ = depth;
        }
    }
    void End(int depth) override {
        if (depth == phonetic_) phonetic_ = 0;
        if (depth == inText_) inText_ = 0;
        if (depth == 2 && inString_) {
            inString_ = false;
            const size_t start = starts_.back();
            if (text_.find("_x", start) != std::string::npos) {
                const std::string decoded = DecodeXmlEscapes(std::string_view(text_).substr(start));
                text_.replace(start, std::string::npos, decoded);
            }
        }
    }
    void Text(std::string_view text) override {
        if (inText_ != 0) text_.append(text);
    }
    size_t Count() const { return starts_.size(); }
    std::string_view At(size_t i) const {
        const size_t end = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
        return std::string_view(text_).substr(starts_[i], end - starts_[i]);
    }

private:
    RootNamespace ns_;
    std::string text_;
    std::vector<size_t> starts_;
    bool inString_ = false;
    int phonetic_ = 0, inText_ = 0;
};

// The number format of each cell format, compiled once at its first cell.
class CellFormats {
public:
    explicit CellFormats(const StylesHandler& styles) : styles_(styles) {}
    // The format of the cell format `xf`, or null with why not in `why`. `code` gets the
    // format's code.
    const NumberFormat* Of(uint32_t xf, std::string& why) {
        if (xf >= formats_.size()) {
            if (xf >= styles_.NumberFormats.size() && xf != 0) xf = 0; // no such cell format: General
            formats_.resize(std::max<size_t>(xf + 1, formats_.size()));
        }
        Entry& e = formats_[xf];
        if (!e.Tried) {
            e.Tried = true;
            const uint32_t id = xf < styles_.NumberFormats.size() ? styles_.NumberFormats[xf] : 0;
            if (const auto own = styles_.FormatCodes.find(id); own != styles_.FormatCodes.end())
                e.Code = own->second;
            else
                e.Code = std::string(BuiltInNumberFormat(id));
            if (e.Code.empty()) {
                e.Why = "の表示形式（番号 " + std::to_string(id) + "）がありません";
            } else {
                std::string reason;
                e.Format = NumberFormat::Parse(e.Code, &reason);
                if (!e.Format)
                    e.Why = "の表示形式「" + e.Code + "」を表示できません" +
                            (reason.empty() ? std::string() : "（" + reason + "）");
            }
        }
        why = e.Why;
        return e.Format ? &*e.Format : nullptr;
    }
    const std::string& CodeOf(uint32_t xf) const {
        static const std::string none;
        return xf < formats_.size() ? formats_[xf].Code : none;
    }

private:
    struct Entry {
        bool Tried = false;
        std::string Code, Why;
        std::optional<NumberFormat> Format;
    };
    const StylesHandler& styles_;
    std::vector<Entry> formats_;
};

// A sheet's file in the run's folder, written through a buffer of its own and put in
// place whole (AtomicOutputFile): a reading stopped or refused leaves no part of it.
class CsvFile {
public:
    bool Open(const std::string& path) {
        // A new file in a private folder: nothing to sync for a name it replaces.
        file_.SetSyncOnlyWhenReplacing(true);
        buf_.reserve(Block + (Block >> 2));
        return file_.Create(path);
    }
    std::string& Buffer() { return buf_; }
    // Writes what the buffer holds once it is full enough.
    bool Spill() {
        if (buf_.size() < Block) return true;
        return Flush();
    }
    bool Close() { return Flush() && file_.Commit(true); }

private:
    static constexpr size_t Block = size_t{1} << 20;
    bool Flush() {
        const bool written = buf_.empty() || file_.Write(buf_);
        buf_.clear();
        return written;
    }
    AtomicOutputFile file_;
    std::string buf_;
};

// Where a cell's value is read, by the depths of the elements open (0: not open): its
// <v>, or the text runs of its inline string (<is>), their phonetic readings left out.
struct CellValuePlace {
    int Value = 0, Inline = 0, Phonetic = 0, Text = 0;
    // A start tag inside the cell (depth 5 and deeper).
    void Start(int depth, std::string_view name) {
        if (depth == 5) {
            if (name == "v") Value = depth;
            if (name == "is") Inline = depth;
        } else if (Inline != 0 && depth > Inline) {
            if (name == "rPh" && Phonetic == 0) Phonetic = depth;
            if (name == "t" && Phonetic == 0) Text = depth;
        }
    }
    void End(int depth) {
        if (depth == Value) Value = 0;
        if (depth == Inline) Inline = 0;
        if (depth == Phonetic) Phonetic = 0;
        if (depth == Text) Text = 0;
    }
};

// A worksheet's cells, written row by row as CSV text (see ReadPackageSheets).
class SheetCsv : public XmlHandler {
public:
    SheetCsv(const StringsText& strings, CellFormats& formats, bool date1904, std::string sheet,
             int32_t columns, CsvFile& out, const std::vector<ComputedCell>* computed)
        : strings_(strings), formats_(formats), date1904_(date1904), sheet_(std::move(sheet)),
          columns_(columns), out_(&out), computed_(computed) {}
    // The sheet written into a text; or with `piece`, a piece of its rows (SheetSplit),
    // whose empty rows before its first are written as it is joined (JoinPiece).
    SheetCsv(const StringsText& strings, CellFormats& formats, bool date1904, std::string sheet,
             int32_t columns, bool piece)
        : strings_(strings), formats_(formats), date1904_(date1904), sheet_(std::move(sheet)),
          columns_(columns), computed_(nullptr), piece_(piece) {}
    const std::string& WrittenText() const { return text_; }

    void Start(int depth, std::string_view name, std::string_view uri, const XmlAttributes& a) override {
        if (depth <= 2) ++Upper;
        if (depth == 1) ns_.SetRoot(name, uri, SheetRoots, "シート", Refusal);
        if (!ns_.Is(uri)) return;
        if (depth == 2) {
            inData_ = name == "sheetData";
        } else if (depth == 3 && inData_ && name == "row") {
            inRow_ = true;
            const int32_t r = CellNumber(a.Value("r"));
            const int32_t next = r > 0 ? r : row_ + 1;
            if (next <= row_)
                return Refuse(sheet_ + " の " + std::to_string(next) + " 行目が前の行より前にあります");
            PutComputedRowsBefore(next);
            if (piece_ && firstRow_ == 0) {
                // A piece's first row: its number is told by the row or its first cell.
                firstRow_ = -1;
                if (r > 0) firstRow_ = r;
            }
            row_ = next;
            rowNumbered_ = r > 0;
            column_ = 0;
            rowHasValue_ = false;
            for (size_t i = 0; i < used_; ++i) fields_[i].clear();
            used_ = 0;
        } else if (depth == 4 && inRow_ && name == "c") {
            inCell_ = true;
            PlaceCell(a.Value("r"));
            typeText_.assign(a.Value("t").substr(0, 16));
            style_ = static_cast<uint32_t>(std::max(CellNumber(a.Value("s")), 0));
            value_.clear();
            inline_.clear();
            hasInline_ = false;
        } else if (depth >= 5 && inCell_) {
            place_.Start(depth, name);
            if (depth == 5 && name == "is") hasInline_ = true;
        }
    }
    void End(int depth) override {
        place_.End(depth);
        if (depth == 2 && inData_) {
            inData_ = false;
            if (Refusal.empty()) PutComputedRowsBefore(INT32_MAX);
        }
        if (depth == 4 && inCell_) {
            inCell_ = false;
            if (Refusal.empty()) {
                TakeComputed();
                Cell();
            }
        }
        if (depth == 3 && inRow_) {
            inRow_ = false;
            if (Refusal.empty()) PutComputedBefore(row_, INT32_MAX);
            if (rowHasValue_ && Refusal.empty()) WriteRow();
        }
    }
    void Text(std::string_view text) override {
        // A text is kept whole up to the longest a cell holds.
        if (place_.Value != 0) {
            if (value_.size() < MaxCellTextBytes) value_.append(text);
        } else if (place_.Text != 0) {
            if (inline_.size() < MaxCellTextBytes) inline_.append(text);
        }
    }
    // Cells given one by one in the order of rows and columns (a binary workbook's), in
    // place of a part's elements: a value as a package types it ("n", "b", "e"; "" for a
    // cell without one, which a computed value may fill), or with `raw` a text shown as it
    // stands through the cell's format. Rows and columns out of order refuse the sheet.
    void GivenCell(int32_t row, int32_t column, uint32_t style, std::string_view type, std::string_view value,
                   bool raw) {
        if (!Given(row, column, style)) return;
        typeText_.assign(raw ? "str" : type);
        value_.assign(value);
        hasInline_ = false;
        raw_ = raw;
        TakeComputed();
        Cell();
        raw_ = false;
    }
    // A number given as it stands: straight to the cell's format, unless the suite
    // computed the cell's value, which is shown in its place.
    void GivenNumber(int32_t row, int32_t column, uint32_t style, double value) {
        if (!Given(row, column, style)) return;
        hasInline_ = raw_ = false;
        if (computed_) {
            typeText_.assign("n");
            value_.clear();
            const size_t before = next_;
            TakeComputed();
            if (next_ != before || !Refusal.empty()) return Cell();
        }
        if (column_ > MaxColumns) return Refuse(Place() + " は列の範囲を超えています");
        Number(value);
    }
    // A text given as it stands (shown through the cell's format), unless the suite
    // computed the cell's value, which is shown in its place.
    void GivenText(int32_t row, int32_t column, uint32_t style, std::string_view text) {
        if (!Given(row, column, style)) return;
        hasInline_ = raw_ = false;
        if (computed_) {
            typeText_.assign("str");
            value_.clear();
            const size_t before = next_;
            TakeComputed();
            if (next_ != before || !Refusal.empty()) return Cell();
            // The text itself: the cell read as GivenCell reads a raw text.
            value_.assign(text);
            raw_ = true;
            Cell();
            raw_ = false;
            return;
        }
        if (column_ > MaxColumns) return Refuse(Place() + " は列の範囲を超えています");
        if (!text.empty()) Shown(text);
    }
    // Moves to the given cell's place (a new row ends the last); false once refused.
    bool Given(int32_t row, int32_t column, uint32_t style) {
        if (!Refusal.empty()) return false;
        if (row != row_) {
            if (row < row_)
                return Refuse(sheet_ + " の " + std::to_string(row) + " 行目が前の行より前にあります"), false;
            EndGivenRow();
            PutComputedRowsBefore(row);
            row_ = row;
            column_ = 0;
            rowHasValue_ = false;
            for (size_t i = 0; i < used_; ++i) fields_[i].clear();
            used_ = 0;
        }
        if (column <= column_)
            return Refuse(sheet_ + "!" + CellAddress(column, row) + " が前のセルより前にあります"), false;
        column_ = column;
        style_ = style;
        return true;
    }
    // The end of the given cells: the last row written, and the computed values after it.
    void EndGiven() {
        EndGivenRow();
        if (Refusal.empty()) PutComputedRowsBefore(INT32_MAX);
    }
    // Whether the file could be written.
    bool Wrote() const { return wrote_; }
    // Elements begun at the root's depth or the next (a piece's rows begin none).
    int64_t Upper = 0;
    // Inside the sheet data, no row begun: where a piece may follow.
    bool BeforeRows() const { return inData_ && !inRow_ && row_ == 0 && written_ == 0 && Refusal.empty(); }

    // A piece read whole: every row's number was told within it (its first by the row or
    // the cell that opens it) and nothing refused.
    bool PiecePlaced() const { return piece_ && Refusal.empty() && firstRow_ >= 0; }
    // Adds the rows of the piece `p`, which follow those read here: false where its first
    // row does not come after the last read here (read whole, that refuses the sheet).
    bool JoinPiece(SheetCsv& p) {
        if (p.firstRow_ == 0) return true; // no row
        if (p.firstRow_ <= row_) return false;
        if (p.firstWritten_ > 0 && WriteEmptyRows(p.firstWritten_ - 1 - written_, p.firstWidth_)) {
            // The piece's text, with the gaps it left to the join written in their places.
            std::string& buf = out_ ? out_->Buffer() : text_;
            size_t from = 0;
            bool written = true;
            for (const Gap& gap : p.gaps_) {
                buf.append(p.text_, from, gap.At - from);
                from = gap.At;
                if (!(written = WriteEmptyRows(gap.Rows, gap.Width))) break;
            }
            if (written) {
                buf.append(p.text_, from);
                if (out_ && !(wrote_ = out_->Spill())) Refuse("書き込めません");
            }
            written_ = p.written_;
        }
        row_ = p.row_;
        return true;
    }

private:
    void Refuse(std::string why) {
        if (Refusal.empty()) Refusal = std::move(why);
    }
    void EndGivenRow() {
        if (row_ == 0 || !Refusal.empty()) return;
        PutComputedBefore(row_, INT32_MAX);
        if (rowHasValue_ && Refusal.empty()) WriteRow();
    }
    std::string Place() const { return sheet_ + "!" + CellAddress(column_, row_); }

    // The cell's column from its address, else the next after the row's last; a row
    // without a number takes its first cell's.
    void PlaceCell(std::string_view address) {
        int32_t column = 0;
        size_t at = 0;
        while (at < address.size() && at < 3 && address[at] >= 'A' && address[at] <= 'Z')
            column = column * 26 + (address[at++] - 'A' + 1);
        const int32_t row = CellNumber(address.substr(at));
        if (column <= 0 || row <= 0) {
            ++column_;
            return;
        }
        if (row != row_) {
            if (rowNumbered_ || column_ != 0 || row < row_)
                return Refuse(sheet_ + "!" + std::string(address.substr(0, 16)) + " が " +
                              std::to_string(row_) + " 行目の中にあります");
            row_ = row;
        }
        if (firstRow_ == -1 && !rowNumbered_ && column_ == 0) firstRow_ = row;
        rowNumbered_ = true;
        if (column <= column_)
            return Refuse(sheet_ + "!" + std::string(address.substr(0, 16)) + " が前のセルより前にあります");
        column_ = column;
    }

    const NumberFormat* Format() {
        std::string why;
        const NumberFormat* format = formats_.Of(style_, why);
        if (!format) Refuse(Place() + " " + why);
        return format;
    }
    // A number under the cell's format.
    void Number(double value) {
        const NumberFormat* format = Format();
        if (!format) return;
        auto text = format->Number(value, date1904_);
        if (!text) {
            char shown[32];
            std::snprintf(shown, sizeof shown, "%.17g", value);
            return Refuse(Place() + " の値 " + shown + " を表示形式「" + formats_.CodeOf(style_) +
                          "」で表示できません");
        }
        Put(std::move(*text), false);
    }
    void Shown(std::string_view text) {
        const NumberFormat* format = Format();
        if (!format) return;
        if (format->ShowsTextAsItStands())
            Field().assign(text);
        else
            Field() = format->Text(text);
        quoted_[static_cast<size_t>(column_ - 1)] = true;
    }
    // The current cell's field, the fields before it without a value; its text is kept
    // in the field's room.
    std::string& Field() {
        const auto at = static_cast<size_t>(column_ - 1);
        if (at >= fields_.size()) {
            fields_.resize(at + 1);
            quoted_.resize(at + 1);
        }
        for (size_t i = used_; i < at; ++i) quoted_[i] = 0;
        used_ = at + 1;
        rowHasValue_ = true;
        return fields_[at];
    }
    void Put(std::string text, bool quoted) {
        Field() = std::move(text);
        quoted_[static_cast<size_t>(column_ - 1)] = quoted;
    }

    // The values the suite computed: a cell of the sheet takes its own (its format stays);
    // those of cells the sheet does not have are put in their places, under General.
    bool ComputedBefore(int32_t row, int32_t column) const {
        if (!computed_ || next_ >= computed_->size()) return false;
        const ComputedCell& c = (*computed_)[next_];
        return c.Row < row || (c.Row == row && c.Column < column);
    }
    void PutComputed(const ComputedCell& c) {
        std::swap(typeText_, held_.Type);
        std::swap(value_, held_.Value);
        const int32_t column = column_;
        const uint32_t style = style_;
        const bool hasInline = hasInline_, raw = raw_;
        column_ = c.Column;
        style_ = 0;
        hasInline_ = raw_ = false;
        typeText_ = c.Type;
        value_ = c.Value;
        Cell();
        column_ = column;
        style_ = style;
        hasInline_ = hasInline;
        raw_ = raw;
        std::swap(typeText_, held_.Type);
        std::swap(value_, held_.Value);
    }
    // Those of the row before `column`.
    void PutComputedBefore(int32_t row, int32_t column) {
        while (Refusal.empty() && ComputedBefore(row, column) && (*computed_)[next_].Row == row)
            PutComputed((*computed_)[next_++]);
    }
    // Rows of computed values before the row `row`, which the sheet does not have.
    void PutComputedRowsBefore(int32_t row) {
        while (Refusal.empty() && ComputedBefore(row, 0)) {
            row_ = (*computed_)[next_].Row;
            column_ = 0;
            rowHasValue_ = false;
            for (size_t i = 0; i < used_; ++i) fields_[i].clear();
            used_ = 0;
            PutComputedBefore(row_, INT32_MAX);
            if (rowHasValue_ && Refusal.empty()) WriteRow();
        }
    }
    // The cell read: the computed values before it put, its own taken where there is one.
    void TakeComputed() {
        PutComputedBefore(row_, column_);
        if (!computed_ || next_ >= computed_->size()) return;
        const ComputedCell& c = (*computed_)[next_];
        if (c.Row != row_ || c.Column != column_) return;
        typeText_ = c.Type;
        value_ = c.Value;
        hasInline_ = raw_ = false;
        ++next_;
    }

    // The value the cell holds, shown as its format shows it; a cell without one is empty.
    void Cell() {
        if (column_ > MaxColumns) return Refuse(Place() + " は列の範囲を超えています");
        const std::string_view t = typeText_;
        if (t == "s") {
            if (value_.empty()) return;
            uint64_t index = 0;
            const std::string_view digits = Trimmed(value_);
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            if (ec != std::errc() || end != digits.data() + digits.size() || index >= strings_.Count())
                return Refuse(Place() + " の共有文字列（" + std::string(digits.substr(0, 24)) +
                              "）がありません");
            const std::string_view text = strings_.At(static_cast<size_t>(index));
            if (!text.empty()) Shown(text);
        } else if (t == "str" || t == "inlineStr") {
            const std::string& raw = hasInline_ ? inline_ : value_;
            if (raw.empty()) return;
            Shown(raw_ ? raw : DecodeXmlEscapes(raw));
        } else if (t == "b") {
            if (value_.empty()) return;
            const std::string_view v = Trimmed(value_);
            if (v != "0" && v != "1")
                return Refuse(Place() + " の真偽値「" + value_.substr(0, 24) + "」を読めません");
            Put(v == "1" ? "TRUE" : "FALSE", false);
        } else if (t == "e") {
            if (!value_.empty()) Put(value_, false);
        } else if (t == "d") {
            if (value_.empty()) return;
            double serial = 0;
            if (!IsoDateSerial(Trimmed(value_), date1904_, serial))
                return Refuse(Place() + " の日付「" + value_.substr(0, 32) + "」を読めません");
            Number(serial);
        } else if (t.empty() || t == "n") {
            if (value_.empty()) return;
            const std::string_view digits = Trimmed(value_);
            double value = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (ec != std::errc() || end != digits.data() + digits.size())
                return Refuse(Place() + " の数値「" + value_.substr(0, 32) + "」を読めません");
            Number(value);
        } else {
            Refuse(Place() + " の値の型「" + typeText_ + "」を読めません");
        }
    }
    static std::string_view Trimmed(std::string_view v) {
        while (!v.empty() &&
               (v.front() == ' ' || v.front() == '\t' || v.front() == '\r' || v.front() == '\n'))
            v.remove_prefix(1);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r' || v.back() == '\n'))
            v.remove_suffix(1);
        return v;
    }

    // Writes the rows between the last written and this one empty, then this one, each
    // up to the sheet's last column.
    void WriteRow() {
        const size_t width = std::max<size_t>(static_cast<size_t>(columns_), used_);
        std::string& buf = out_ ? out_->Buffer() : text_;
        if (piece_ && firstWritten_ == 0) {
            // The empty rows before a piece's first are the join's.
            firstWritten_ = row_;
            firstWidth_ = width;
            written_ = row_ - 1;
        }
        if (!WriteEmptyRows(row_ - 1 - written_, width)) return;
        for (size_t f = 0; f < width; ++f) {
            if (f) buf += ',';
            if (f >= used_) continue;
            const std::string& text = fields_[f];
            const bool quote = quoted_[f] || text.find_first_of(",\"\r\n") != std::string::npos;
            if (!quote) {
                buf += text;
                continue;
            }
            buf += '"';
            for (size_t from = 0; from <= text.size();) {
                const size_t q = std::min(text.find('"', from), text.size());
                buf.append(text, from, q - from);
                if (q < text.size()) buf += "\"\"";
                from = q + 1;
            }
            buf += '"';
        }
        buf += '\n';
        written_ = row_;
        if (out_ && !(wrote_ = out_->Spill())) Refuse("書き込めません");
    }

    // Writes `rows` empty rows of `width` fields after the last written, the sheet's file
    // spilled as they go; a piece keeps a gap of more than a little text for its join
    // instead, so that the rows of a gap are written once, straight into the file. False
    // where the file could not be written.
    bool WriteEmptyRows(int32_t rows, size_t width) {
        if (rows <= 0) return true;
        const size_t line = std::max<size_t>(width, 1);
        if (piece_ && static_cast<size_t>(rows) * line > SmallGapBytes) {
            gaps_.push_back({text_.size(), rows, width});
            written_ += rows;
            return true;
        }
        std::string& buf = out_ ? out_->Buffer() : text_;
        for (; rows > 0; --rows, ++written_) {
            buf.append(line - 1, ',');
            buf += '\n';
            if (out_ && !(wrote_ = out_->Spill())) return Refuse("書き込めません"), false;
        }
        return true;
    }

    static constexpr int32_t MaxColumns = 16384;
    const StringsText& strings_;
    CellFormats& formats_;
    const bool date1904_;
    const std::string sheet_;
    const int32_t columns_;
    CsvFile* out_ = nullptr; // null: written into text_
    const std::vector<ComputedCell>* computed_;
    const bool piece_ = false;
    std::string text_;
    // A piece's: its first row's number (0 none yet, -1 not told yet), its first row
    // written and that row's width.
    int32_t firstRow_ = 0, firstWritten_ = 0;
    size_t firstWidth_ = 0;
    // A piece's gaps left to the join: `Rows` empty rows of `Width` fields before the
    // byte `At` of its text.
    struct Gap {
        size_t At;
        int32_t Rows;
        size_t Width;
    };
    static constexpr size_t SmallGapBytes = size_t{4} << 10;
    std::vector<Gap> gaps_;
    size_t next_ = 0;   // the first computed value not yet put
    ComputedCell held_; // the cell read while a computed one before it is put
    RootNamespace ns_;
    bool inData_ = false, inRow_ = false, inCell_ = false, rowNumbered_ = false, rowHasValue_ = false;
    bool hasInline_ = false, wrote_ = true;
    bool raw_ = false; // the text given stands as it is (no escapes)
    CellValuePlace place_;
    int32_t row_ = 0, column_ = 0, written_ = 0;
    std::string typeText_;
    uint32_t style_ = 0;
    std::string value_, inline_;
    // The row's fields (UTF-8) and whether each is a text, the first used_ of them.
    std::vector<std::string> fields_;
    std::vector<char> quoted_;
    size_t used_ = 0;
};

// Reads each part with its handler; a cell's refusal names its cell.
class OwnParse : public HandledParts {
public:
    explicit OwnParse(const ZipPackage& package) : HandledParts(package, true) {}
};

// A sheet's CSV read in pieces on several workers (SheetSplit): each piece's rows are
// written into a text of its own with formats of its own, and joined to the sheet's file
// in order.
class CsvPieces : public SheetPieces {
public:
    CsvPieces(SheetCsv& sheet, const StringsText& strings, const StylesHandler& styles, bool date1904,
              const std::string& name, int32_t columns)
        : sheet_(sheet), strings_(strings), styles_(styles), date1904_(date1904), name_(name),
          columns_(columns) {}
    struct Read : Piece {
        explicit Read(const CsvPieces& p)
            : Formats(p.styles_), Sheet(p.strings_, Formats, p.date1904_, p.name_, p.columns_, true) {}
        XmlHandler& Handler() override { return Sheet; }
        int64_t UpperBegun() const override { return Sheet.Upper; }
        bool Placed() const override { return Sheet.PiecePlaced(); }
        CellFormats Formats;
        SheetCsv Sheet;
    };
    XmlHandler& Whole() override { return sheet_; }
    bool BeforeRows() const override { return sheet_.BeforeRows(); }
    int64_t UpperBegun() const override { return sheet_.Upper; }
    std::unique_ptr<Piece> NewPiece() const override { return std::make_unique<Read>(*this); }
    bool Join(Piece& piece) override { return sheet_.JoinPiece(static_cast<Read&>(piece).Sheet); }

private:
    SheetCsv& sheet_;
    const StringsText& strings_;
    const StylesHandler& styles_;
    const bool date1904_;
    const std::string& name_;
    const int32_t columns_;
};

// A cell of a sheet, by its row and column.
using CellPlaceKey = std::pair<int32_t, int32_t>;

// The cells of a sheet of the package the suite saved of a book that hold what it
// computed: a formula's, and those of an array formula's range (the suite's ranges and the
// book's own, `ranges`); and into `wanted` the values of the cells `wants` names (what
// the book's TEXT calls format), whatever they hold.
class ComputedSheet : public XmlHandler {
public:
    ComputedSheet(const StringsText& strings, const std::vector<ArrayRange>& ranges, std::string sheet,
                  std::vector<ComputedCell>& out, const std::set<CellPlaceKey>* wants = nullptr,
                  std::map<CellPlaceKey, ComputedCell>* wanted = nullptr)
        : strings_(strings), sheet_(std::move(sheet)), out_(out), wants_(wants), wanted_(wanted) {
        for (const ArrayRange& r : ranges) ranges_.push_back(r);
    }
    void Start(int depth, std::string_view name, std::string_view uri, const XmlAttributes& a) override {
        if (depth == 1) ns_.SetRoot(name, uri, SheetRoots, "シート", Refusal);
        if (!ns_.Is(uri)) return;
        if (depth == 2) {
            inData_ = name == "sheetData";
        } else if (depth == 4 && inData_ && name == "c") {
            inCell_ = true;
            formula_ = false;
            type_.assign(a.Value("t").substr(0, 16));
            value_.clear();
            if (!ReadCellAddress(a.Value("r"), cell_.Column, cell_.Row))
                Refusal = "オフィススイートが計算したシート「" + sheet_ + "」のセルに位置がありません";
        } else if (depth == 5 && inCell_) {
            if (name == "f") {
                formula_ = true;
                ArrayRange r;
                const std::string_view ref = a.Value("ref");
                const size_t colon = ref.find(':');
                if (a.Value("t") == "array" && colon != std::string_view::npos &&
                    ReadCellAddress(ref.substr(0, colon), r.Left, r.Top) &&
                    ReadCellAddress(ref.substr(colon + 1), r.Right, r.Bottom))
                    ranges_.push_back(r);
            }
        }
        if (depth >= 5 && inCell_) place_.Start(depth, name);
    }
    void End(int depth) override {
        place_.End(depth);
        if (depth == 2) inData_ = false;
        if (depth == 4 && inCell_) {
            inCell_ = false;
            if (!Refusal.empty()) return;
            const bool inArray = InRange();
            const bool kept = formula_ || inArray;
            const bool wanted = wants_ && wants_->count({cell_.Row, cell_.Column});
            if (!kept && !wanted) return;
            ComputedCell c = cell_;
            c.InArray = inArray;
            if (!Resolve(c)) return;
            if (wanted) (*wanted_)[{c.Row, c.Column}] = c;
            if (kept) Keep(std::move(c));
        }
    }
    void Text(std::string_view text) override {
        if ((place_.Value != 0 || place_.Text != 0) && value_.size() < MaxCellTextBytes) value_.append(text);
    }

private:
    bool InRange() {
        std::erase_if(ranges_, [&](const ArrayRange& r) { return r.Bottom < cell_.Row; });
        return std::any_of(ranges_.begin(), ranges_.end(), [&](const ArrayRange& r) {
            return r.Top <= cell_.Row && r.Left <= cell_.Column && cell_.Column <= r.Right;
        });
    }
    // The cell's type and value, a shared string resolved to its text.
    bool Resolve(ComputedCell& c) {
        if (type_ == "s") {
            uint64_t index = 0;
            const auto [end, ec] = std::from_chars(value_.data(), value_.data() + value_.size(), index);
            if (ec != std::errc() || index >= strings_.Count()) {
                Refusal = "オフィススイートが計算したシート「" + sheet_ + "」の共有文字列がありません";
                return false;
            }
            c.Type = "str";
            c.Value = std::string(strings_.At(static_cast<size_t>(index)));
        } else {
            c.Type = type_ == "inlineStr" ? "str" : type_.empty() ? "n" : type_;
            c.Value = value_;
        }
        return true;
    }
    void Keep(ComputedCell c) {
        if (!out_.empty() &&
            (out_.back().Row > c.Row || (out_.back().Row == c.Row && out_.back().Column >= c.Column))) {
            Refusal = "オフィススイートが計算したシート「" + sheet_ + "」のセルの順序が違います";
            return;
        }
        out_.push_back(std::move(c));
    }

    const StringsText& strings_;
    const std::string sheet_;
    std::vector<ComputedCell>& out_;
    const std::set<CellPlaceKey>* wants_;
    std::map<CellPlaceKey, ComputedCell>* wanted_;
    std::vector<ArrayRange> ranges_;
    RootNamespace ns_;
    bool inData_ = false, inCell_ = false, formula_ = false;
    CellValuePlace place_;
    ComputedCell cell_;
    std::string type_, value_;
};

// The text the call `call` gives, computed through the program's own formatter from the
// value of its first argument into `out`: its number or text, or `argument`, the value the
// suite computed or holds of its cell (none for an empty cell, which is 0; `known` false
// where the cell's sheet is not the book's). Why it cannot be, after the formula's name.
std::optional<std::string> TextOfCall(const TextCall& call, bool known, const ComputedCell* argument,
                                      bool date1904, ComputedCell& out) {
    const std::string code = "書式「" + call.Code.substr(0, 255) + "」";
    if (call.Argument == 0 || !known) return "の1つめの引数の値が分からず、" + code + "で表示できません";
    std::string reason;
    const std::optional<NumberFormat> format = NumberFormat::Parse(call.Code, &reason);
    if (!format)
        return "の" + code + "を表示できません" + (reason.empty() ? std::string() : "（" + reason + "）");
    std::string type = "n", value = "0";
    if (call.Argument != 'r') {
        type = call.Argument == 's' ? "str" : "n";
        value = call.Value;
    } else if (argument) {
        type = argument->Type;
        value = argument->Value;
    }
    auto unshown = [&] { return "の値「" + value.substr(0, 64) + "」を" + code + "で表示できません"; };
    if (type == "e") { // TEXT of an error is that error
        out.Type = "e";
        out.Value = value;
        return std::nullopt;
    }
    if (type == "str") {
        // A text that reads as a number or a date is taken as one by TEXT: not shown.
        if (value.find_first_of("0123456789") != std::string::npos) return unshown();
        out.Value = format->Text(value);
        return std::nullopt;
    }
    if (type != "n") return unshown();
    double number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (ec != std::errc() || end != value.data() + value.size()) return unshown();
    auto text = format->Number(number, date1904);
    if (!text) return unshown();
    out.Value = std::move(*text);
    return std::nullopt;
}

} // namespace

OwnSheets ReadPackageSheets(const WorkbookCheck& check, const std::vector<size_t>& which,
                            const std::string& folder, const std::string& stem,
                            const std::function<bool()>& stopped, std::atomic<int64_t>* done,
                            const ComputedBook* computed, size_t pieceSize) {
    OwnSheets result;
    const BookSheets& book = check.Book;
    auto unread = [&](std::string reason) {
        result.Files.clear();
        result.Reason = std::move(reason);
        return result;
    };
    ZipPackage package;
    if (!package.Open(check.Copy, stopped))
        return unread(stopped && stopped() ? "" : "確認したブックの写しを読み込めません");
    std::map<std::string, size_t> entries;
    for (size_t i = 0; i < package.Entries().size(); ++i) entries.emplace(package.Entries()[i].Name, i);
    auto entryOf = [&](const std::string& part) {
        const auto at = entries.find(part);
        return at == entries.end() ? SIZE_MAX : at->second;
    };
    auto read = [&](HandledParts& parse) {
        std::vector<size_t> list;
        for (const auto& [entry, handler] : parse.Handlers) list.push_back(entry);
        if (ReadParts(package, list, parse, stopped, done) && parse.Reason.empty()) return true;
        result.Reason = parse.Reason.empty() || (stopped && stopped()) ? std::string() : parse.Reason;
        return false;
    };

    // The strings and the styles first: the cells are told by them.
    StringsText strings;
    StylesHandler styles;
    OwnParse first(package);
    for (const auto& [part, handler] :
         {std::pair<const std::string&, XmlHandler*>{book.StringsPart, &strings},
          std::pair<const std::string&, XmlHandler*>{book.StylesPart, &styles}}) {
        if (part.empty()) continue;
        const size_t entry = entryOf(part);
        if (entry == SIZE_MAX) return unread("確認したブックの写しに " + part + " がありません");
        first.Handlers.emplace(entry, handler);
    }
    if (!first.Handlers.empty() && !read(first)) return unread(result.Reason);
    CellFormats formats(styles);

    for (size_t k : which) {
        if (k >= book.Sheets.size()) continue;
        const SheetInfo& sheet = book.Sheets[k];
        const size_t entry = entryOf(sheet.Part);
        if (entry == SIZE_MAX) return unread("確認したブックの写しに " + sheet.Part + " がありません");
        const std::string path = OwnSheetFile(folder, stem, k);
        const std::string unwritten = "シート「" + sheet.Name + "」の読込み結果を書き込めません";
        result.Files.push_back(path);
        const std::vector<ComputedCell>* values =
            computed && computed->Read && k < computed->Sheets.size() ? &computed->Sheets[k] : nullptr;
        // A sheet larger than a piece is read in pieces, unless values the suite computed
        // are put among its cells; one whose pieces do not join is read again whole.
        bool split = !values && package.Entries()[entry].Size > pieceSize;
        for (;;) {
            CsvFile out;
            if (!out.Open(path)) return unread(unwritten);
            SheetCsv cells(strings, formats, book.Date1904, sheet.Name, sheet.Columns, out, values);
            CsvPieces pieces(cells, strings, styles, book.Date1904, sheet.Name, sheet.Columns);
            SplitParts parse(package, true);
            parse.Handlers.emplace(entry, &cells);
            if (split)
                parse.Sheets.emplace(entry, [&] { return std::make_unique<SheetSplit>(pieces, pieceSize); });
            if (!read(parse)) return unread(result.Reason);
            if (!parse.ReadAgain.empty()) {
                split = false;
                continue;
            }
            if (!out.Close() || !cells.Wrote()) return unread(unwritten);
            break;
        }
    }
    result.Read = true;
    return result;
}

struct GivenSheet::Impl {
    Impl(const std::vector<uint32_t>& numberFormats, const std::unordered_map<uint32_t, std::string>& codes,
         bool date1904, const std::string& sheet, int32_t columns, const std::vector<ComputedCell>* computed)
        : Styles(Made(numberFormats, codes)), Formats(Styles),
          Cells(NoStrings(), Formats, date1904, sheet, columns, Out, computed) {}
    static StylesHandler Made(const std::vector<uint32_t>& numberFormats,
                              const std::unordered_map<uint32_t, std::string>& codes) {
        StylesHandler styles;
        styles.NumberFormats = numberFormats;
        styles.FormatCodes = codes;
        return styles;
    }
    static const StringsText& NoStrings() {
        static const StringsText none;
        return none;
    }
    StylesHandler Styles;
    CellFormats Formats;
    CsvFile Out;
    SheetCsv Cells;
    std::string Number;
};

GivenSheet::GivenSheet(const std::vector<uint32_t>& numberFormats,
                       const std::unordered_map<uint32_t, std::string>& formatCodes, bool date1904,
                       const std::string& sheet, int32_t columns, const std::vector<ComputedCell>* computed)
    : impl_(std::make_unique<Impl>(numberFormats, formatCodes, date1904, sheet, columns, computed)) {}
GivenSheet::~GivenSheet() = default;

bool GivenSheet::Open(const std::string& path) {
    return impl_->Out.Open(path);
}

bool GivenSheet::Cell(int32_t row, int32_t column, uint32_t style, Kind kind, double number,
                      std::string_view text) {
    SheetCsv& cells = impl_->Cells;
    switch (kind) {
    case Kind::Number:
        cells.GivenNumber(row, column, style, number);
        break;
    case Kind::Text:
        cells.GivenText(row, column, style, text);
        break;
    case Kind::Truth:
        cells.GivenCell(row, column, style, "b", number != 0 ? "1" : "0", false);
        break;
    case Kind::Error:
        cells.GivenCell(row, column, style, "e", text, false);
        break;
    case Kind::Empty:
        cells.GivenCell(row, column, style, "n", {}, false);
        break;
    }
    return cells.Refusal.empty();
}

std::optional<std::string> GivenSheet::Close() {
    SheetCsv& cells = impl_->Cells;
    cells.EndGiven();
    if (!cells.Refusal.empty()) return cells.Refusal;
    if (!impl_->Out.Close() || !cells.Wrote()) return std::string();
    return std::nullopt;
}

std::pair<std::string, std::string> SheetTextAsCsv(std::string_view text, size_t block) {
    const StringsText strings;
    const StylesHandler styles;
    CellFormats formats(styles);
    SheetCsv cells(strings, formats, false, "Sheet1", 0, false);
    XmlReader reader(cells);
    for (size_t at = 0; at < text.size(); at += block)
        reader.Feed(text.data() + at, std::min(block, text.size() - at));
    if (!reader.Finish()) return {std::string(), reader.Reason()};
    return {cells.WrittenText(), std::string()};
}

std::pair<std::string, std::string> SheetTextAsCsvInPieces(std::string_view text, size_t pieceSize,
                                                           size_t block, int workers) {
    const StringsText strings;
    const StylesHandler styles;
    CellFormats formats(styles);
    const std::string name = "Sheet1";
    SheetCsv cells(strings, formats, false, name, 0, false);
    CsvPieces pieces(cells, strings, styles, false, name, 0);
    SheetSplit split(pieces, pieceSize, workers);
    for (size_t at = 0; at < text.size(); at += block)
        split.Feed(text.data() + at, std::min(block, text.size() - at));
    switch (split.Finish()) {
    case SheetSplit::Outcome::ReadAgain:
        return SheetTextAsCsv(text, block);
    case SheetSplit::Outcome::Unsound:
        return {std::string(), split.Reason()};
    case SheetSplit::Outcome::Read:
        break;
    }
    return {cells.WrittenText(), std::string()};
}

std::string OwnSheetFile(const std::string& folder, const std::string& stem, size_t k) {
    return folder + "/" + stem + "-" + std::to_string(k + 1) + ".csv";
}

ComputedBook ReadComputedCells(const WorkbookCheck& check, const std::string& computed,
                               const std::function<bool()>& stopped) {
    ComputedBook result;
    auto refused = [&](std::string reason) {
        result.Sheets.clear();
        result.Reason = std::move(reason);
        return result;
    };
    static const StoredResults none;
    const StoredResults& stored = check.Stored ? *check.Stored : none;
    const std::vector<std::string>& names = check.SheetNames;
    const WorkbookCheck suite = CheckWorkbook(computed, stopped);
    if (!suite)
        return refused(stopped && stopped()
                           ? std::string()
                           : "オフィススイートが計算したブックを読めません（" + suite.Reason + "）");
    ZipPackage package;
    if (!package.Open(suite.Copy, stopped))
        return refused(stopped && stopped() ? std::string() : "オフィススイートが計算したブックを読めません");
    std::map<std::string, size_t> entries;
    for (size_t i = 0; i < package.Entries().size(); ++i) entries.emplace(package.Entries()[i].Name, i);
    auto read = [&](const std::string& part, XmlHandler& handler) {
        const auto at = entries.find(part);
        if (at == entries.end()) {
            result.Reason = "オフィススイートが計算したブックに " + part + " がありません";
            return false;
        }
        OwnParse parse(package);
        parse.Handlers.emplace(at->second, &handler);
        if (ReadParts(package, {at->second}, parse, stopped, nullptr) && parse.Reason.empty()) return true;
        result.Reason = stopped && stopped() ? std::string() : parse.Reason;
        return false;
    };
    StringsText strings;
    if (!suite.Book.StringsPart.empty() && !read(suite.Book.StringsPart, strings))
        return refused(result.Reason);
    static const std::vector<ArrayRange> noRanges;
    const size_t sheetCount = check.Book.Sheets.size();
    // The cells whose values the book's TEXT calls format, by sheet.
    auto sheetNamed = [&](const std::string& name, size_t own) {
        if (name.empty()) return own;
        for (size_t k = 0; k < sheetCount; ++k)
            if (check.Book.Sheets[k].Name == name) return k;
        for (size_t k = 0; k < sheetCount; ++k)
            if (AsciiLower(check.Book.Sheets[k].Name) == AsciiLower(name)) return k;
        return SIZE_MAX;
    };
    auto sheetName = [&](size_t s) { return s < names.size() ? names[s] : check.Book.Sheets[s].Name; };
    std::vector<std::set<CellPlaceKey>> wants(sheetCount);
    for (size_t s = 0; s < stored.Sheets.size() && s < sheetCount; ++s)
        for (const StoredResult& cell : stored.Sheets[s])
            if (cell.Text && cell.Text->Argument == 'r')
                if (const size_t t = sheetNamed(cell.Text->Sheet, s); t != SIZE_MAX)
                    wants[t].insert({cell.Text->Row, cell.Text->Column});
    std::vector<std::map<CellPlaceKey, ComputedCell>> wanted(sheetCount);
    result.Sheets.resize(sheetCount);
    for (size_t k = 0; k < sheetCount; ++k) {
        const SheetInfo& sheet = check.Book.Sheets[k];
        const std::vector<ArrayRange>& ranges = k < stored.Ranges.size() ? stored.Ranges[k] : noRanges;
        if ((k >= stored.Sheets.size() || stored.Sheets[k].empty()) && ranges.empty() && wants[k].empty())
            continue;
        const auto same = std::find_if(suite.Book.Sheets.begin(), suite.Book.Sheets.end(),
                                       [&](const SheetInfo& s) { return s.Name == sheet.Name; });
        if (same == suite.Book.Sheets.end())
            return refused("オフィススイートが計算したブックにシート「" + sheet.Name + "」がありません");
        ComputedSheet cells(strings, ranges, sheet.Name, result.Sheets[k], &wants[k], &wanted[k]);
        if (!read(same->Part, cells)) return refused(result.Reason);
    }

    // A formula the suite cannot compute: one that names a function it lacks or another
    // book, or whose cell it shows as #NAME? where the book stores otherwise.
    const StoredResult* first = nullptr;
    size_t firstSheet = 0;
    for (size_t s = 0; s < stored.Sheets.size() && s < sheetCount && !first; ++s) {
        const std::vector<ComputedCell>& values = result.Sheets[s];
        size_t v = 0;
        for (const StoredResult& cell : stored.Sheets[s]) {
            while (v < values.size() && (values[v].Row < cell.Row ||
                                         (values[v].Row == cell.Row && values[v].Column < cell.Column)))
                ++v;
            const bool named = v < values.size() && values[v].Row == cell.Row &&
                               values[v].Column == cell.Column && values[v].Type == "e" &&
                               values[v].Value == "#NAME?" && !(cell.Kind == 'e' && cell.Value == "#NAME?");
            if (cell.Uncomputable || cell.External || named) {
                first = &cell;
                firstSheet = s;
                break;
            }
        }
    }
    if (first) {
        // Its result may be computed from the error. The book's stored results stand in for
        // it only where they are the spreadsheet's own and every formula stores one, which
        // a package the suite computes never has (it asks for a recalculation, or a formula
        // stores none): it is refused, naming a formula without a result where one is.
        if (!stored.Placeholders)
            for (size_t s = 0; s < stored.Sheets.size(); ++s)
                for (const StoredResult& cell : stored.Sheets[s])
                    if (cell.Kind == 0) return refused(FormulaNotComputed(stored, names, s, &cell));
        return refused(FormulaNotComputed(stored, names, firstSheet, first));
    }

    // What the suite computed is shown only where it is proven: a TEXT of a literal code
    // is computed by the program's own formatter from the value of its first argument, and
    // an error the suite shows where the spreadsheet computes otherwise (IsUnprovenError)
    // refuses the book unless the book stores that error itself.
    for (size_t s = 0; s < stored.Sheets.size() && s < sheetCount; ++s) {
        std::vector<ComputedCell>& values = result.Sheets[s];
        auto valueAt = [&](int32_t row, int32_t column) {
            return std::lower_bound(
                values.begin(), values.end(), CellPlaceKey{row, column},
                [](const ComputedCell& c, const CellPlaceKey& k) { return std::pair(c.Row, c.Column) < k; });
        };
        std::vector<CellPlaceKey> formulas;
        for (const StoredResult& cell : stored.Sheets[s]) {
            formulas.emplace_back(cell.Row, cell.Column);
            auto at = valueAt(cell.Row, cell.Column);
            const bool has = at != values.end() && at->Row == cell.Row && at->Column == cell.Column;
            // A truth value the suite writes as the number it keeps it as (a comparison's
            // value under General) is shown as the spreadsheet shows a truth value.
            if (has && (cell.Logical || cell.Kind == 'b') && at->Type == "n" &&
                (at->Value == "0" || at->Value == "1"))
                at->Type = "b";
            // A formula that is one error constant is that error, whatever the suite made of
            // it (it reads the spreadsheet's =#NULL! as an empty formula, shown #N/A).
            if (!cell.ErrorConstant.empty()) {
                ComputedCell error{cell.Row, cell.Column, "e", cell.ErrorConstant, false};
                if (has)
                    *at = std::move(error);
                else
                    values.insert(at, std::move(error));
                continue;
            }
            if (cell.Text) {
                const TextCall& call = *cell.Text;
                const size_t from = call.Argument == 'r' ? sheetNamed(call.Sheet, s) : s;
                const ComputedCell* argument = nullptr;
                if (call.Argument == 'r' && from != SIZE_MAX)
                    if (const auto found = wanted[from].find({call.Row, call.Column});
                        found != wanted[from].end())
                        argument = &found->second;
                ComputedCell text{cell.Row, cell.Column, "str", {}, false};
                if (auto why = TextOfCall(call, from != SIZE_MAX, argument, check.Book.Date1904, text))
                    return refused(sheetName(s) + "!" + CellAddress(cell.Column, cell.Row) +
                                   " の数式（TEXT）" + *why);
                if (has)
                    *at = std::move(text);
                else
                    values.insert(at, std::move(text));
                continue;
            }
            if (has && at->Type == "e" && IsUnprovenError(at->Value) &&
                !(cell.Kind == 'e' && cell.Value == at->Value))
                return refused(FormulaNotComputed(stored, names, s, &cell) + "（" + at->Value + "）");
        }
        // The cells of the suite's own array ranges, which the book does not know. A cell
        // the suite holds as a formula where the book holds none is the book's value (the
        // suite keeps an error typed as a value as a formula of that error): no formula.
        std::sort(formulas.begin(), formulas.end());
        for (const ComputedCell& c : values) {
            if (c.Type != "e" || !c.InArray || !IsUnprovenError(c.Value) ||
                std::binary_search(formulas.begin(), formulas.end(), CellPlaceKey{c.Row, c.Column}))
                continue;
            return refused(sheetName(s) + "!" + CellAddress(c.Column, c.Row) +
                           " の数式をオフィススイートが計算できません（" + c.Value + "）");
        }
    }
    result.Read = true;
    return result;
}

} // namespace dv
