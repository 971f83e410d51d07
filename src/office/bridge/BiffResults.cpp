#include "office/bridge/BiffResults.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "office/biff/BiffFormulas.h"
#include "office/biff/BiffGlobals.h"

namespace dv {
namespace {

using namespace biff;

// What a formula's tokens name (ReadFormula of the formula they spell; where they do not
// spell one, of its functions alone).
FormulaRead ReadTokens(const Spelling& s) {
    FormulaRead read = ReadFormula(s.Spelled ? s.Text : s.Functions);
    read.External = read.External || s.External;
    if (!s.Spelled) read.Text = nullptr;
    return read;
}

// A shared or array formula, by its first cell: what its cells take.
struct Anchored {
    uint32_t Function = 0;
    bool External = false, Uncomputable = false, Logical = false;
    std::shared_ptr<const TextCall> Text;
    int32_t Row = 0, Column = 0; // 1-based: the cell its TEXT call is read from
    uint32_t Range = 0;          // an array formula's range: 1 + its index in the sheet's Ranges
};

// The reader of one sheet's substream.
class SheetReader {
public:
    SheetReader(Window& window, const Globals& globals, const BookSheets& book, FormulaNames& names,
                std::vector<StoredResult>& results, std::vector<ArrayRange>& ranges, size_t sheet)
        : window_(window), globals_(globals), book_(book), names_(names), results_(results), ranges_(ranges),
          sheet_(sheet) {}

    // Reads the substream at `at`; why not, or nothing.
    std::optional<std::string> Read(uint64_t at, const std::function<bool()>& stopped) {
        SheetRecords sheet(window_, at, globals_.Biff8);
        while (sheet.Next()) {
            if ((sheet.Count() & 0xFFF) == 0 && stopped && stopped()) return std::nullopt;
            const unsigned type = sheet.Type();
            Records& records = sheet.Current();
            if (type != String && type != Continue && type != ShrFmla && type != Array && type != Table) {
                if (auto failed = Finish()) return failed;
            }
            if (type == Formula) {
                if (auto failed = StartFormula(records.Body())) return failed;
            } else if (type == ShrFmla || type == Array) {
                if (auto failed = Anchor(type, records.Body())) return failed;
            } else if (type == Table && pending_) {
                pendingTable_ = true;
            } else if (type == Uncalced) {
                Uncalculated = true;
            } else if (!globals_.Biff8 && (type == ExternSheet || type == ExternName)) {
                // BIFF 5: the sheet's own list of books, for its formulas after it.
                if (!local_) {
                    local_ = globals_;
                    local_->Books.clear();
                    local_->References.clear();
                    local_->LinksUnread = false;
                }
                ReadLink5(type, records.Body(), *local_);
            } else if (type == String) {
                // Only a formula whose result is a text not yet read has one.
                if (!pending_ || pending_->Kind != 's' || stringRead_) return StringUnread();
                if (auto failed = ReadString(records)) return failed;
            }
        }
        if (sheet.Failed() == SheetRecords::Fault::Inner) return InnerSubstream(SheetName(), sheet.Place());
        if (sheet.Failed() != SheetRecords::Fault::None) return SheetUnread();
        if (auto failed = Finish()) return failed;
        if (local_ && local_->LinksUnread && !results_.empty())
            return "ブックの外部参照の一覧を読み取れません";
        return std::nullopt;
    }

private:
    const Globals& Links() const { return local_ ? *local_ : globals_; }
    std::string SheetName() const {
        return sheet_ < book_.Sheets.size() ? book_.Sheets[sheet_].Name : std::to_string(sheet_ + 1);
    }
    std::string SheetUnread() const { return "シート「" + SheetName() + "」のセルを読み取れません"; }
    // A text result that does not read: of the formula being read, or of the cell given.
    std::string StringUnread() const {
        return pending_ ? StringUnread(pending_->Row - 1, pending_->Column - 1)
                        : "シート「" + SheetName() + "」の数式の文字列の結果（STRING）が数式の後にありません";
    }
    std::string Place(int32_t row, int32_t column) const {
        return SheetName() + "!" + CellAddress(column + 1, row + 1);
    }
    std::string StringUnread(int32_t row, int32_t column) const {
        return Place(row, column) + " の数式の文字列の結果を読み取れません";
    }
    std::string FormulaUnread(unsigned row, unsigned column) const {
        return SheetName() + "!" +
               CellAddress(static_cast<int32_t>(column + 1), static_cast<int32_t>(row + 1)) +
               " の数式を読み取れません";
    }

    // A formula cell: its place, format and stored result; its tokens, or the shared or
    // array formula its first token points to, whose record may follow.
    std::optional<std::string> StartFormula(ByteCursor in) {
        const unsigned row = in.U16(), column = in.U16(), style = in.U16();
        if (!in.Ok()) return SheetUnread();
        const ByteCursor result = in.Sub(8);
        // A formula that asks to be calculated when the book is opened (Perl's
        // Spreadsheet::WriteExcel asks so of each, storing 0 as every result) holds a
        // placeholder; the spreadsheet since BIFF 8 leaves that flag 0.
        if (in.U16() & 0x0002) Uncalculated = true;
        in.Skip(4);
        const size_t count = in.U16();
        if (!in.Ok() || count > in.Left() || column > 0xFF) return FormulaUnread(row, column);
        StoredResult r;
        r.Row = static_cast<int32_t>(row + 1);
        r.Column = static_cast<int32_t>(column + 1);
        r.Style = style;
        if (result.From(6).U16() == 0xFFFF) {
            const unsigned kind = result.From(0).U8(), value = result.From(2).U8();
            switch (kind) {
            case 0: // a text: the STRING record that follows
                r.Kind = 's';
                break;
            case 1:
                r.Kind = 'b';
                r.Value = value ? "1" : "0";
                break;
            case 2:
                r.Kind = *ErrorText(value) ? 'e' : 'o';
                r.Value = ErrorText(value);
                break;
            case 3:
                r.Kind = 's';
                break;
            default:
                r.Kind = 'o';
            }
            stringRead_ = kind != 0;
        } else {
            const double value = result.From(0).F64();
            r.Kind = std::isfinite(value) ? 'n' : 'o';
            if (r.Kind == 'n') r.Value = NumberText(value);
            stringRead_ = true;
        }
        // A formula of no tokens is none (where it stands for a shared formula's first
        // cell, that cell is the one that does not read).
        if (count == 0) return FormulaUnread(row, column);
        const ByteCursor tokens = in.Sub(count);
        const unsigned first = tokens.From(0).U8();
        hasOwnTokens_ = count != 5 || (first != 0x01 && first != 0x02);
        if (!hasOwnTokens_) {
            ByteCursor exp = tokens.From(1);
            expRow_ = exp.U16();
            expColumn_ = exp.U16();
            pendingTable_ = first == 0x02;
        } else {
            if (first == 0x01 || first == 0x02) return FormulaUnread(row, column);
            const Spelling s = Spell(tokens, false, row, column, Links());
            if (!s.Read) return FormulaUnread(row, column);
            Take(r, ReadTokens(s));
            r.Logical = s.Logical;
            if (count == 2 && first == 0x1C) r.ErrorConstant = ErrorText(tokens.From(1).U8());
            pendingTable_ = false;
        }
        pending_ = std::move(r);
        return std::nullopt;
    }

    // A shared formula's or an array formula's record, after its first cell's formula.
    std::optional<std::string> Anchor(unsigned type, ByteCursor in) {
        if (!pending_ || hasOwnTokens_) return std::nullopt; // none of ours: not a formula's place
        const unsigned row = static_cast<unsigned>(pending_->Row - 1),
                       column = static_cast<unsigned>(pending_->Column - 1);
        const unsigned top = in.U16(), bottom = in.U16(), left = in.U8(), right = in.U8();
        in.Skip(type == ShrFmla ? 2 : 6);
        const size_t count = in.U16();
        if (!in.Ok() || count > in.Left()) return FormulaUnread(row, column);
        const Spelling s = Spell(in.Sub(count), type == ShrFmla, row, column, Links());
        if (!s.Read) return FormulaUnread(row, column);
        const FormulaRead read = ReadTokens(s);
        Anchored a;
        a.Function = names_.Of(read.Name);
        a.External = read.External;
        a.Uncomputable = read.Uncomputable;
        a.Text = read.Text;
        a.Logical = s.Logical;
        a.Row = pending_->Row;
        a.Column = pending_->Column;
        if (type == Array && top <= bottom && left <= right && (top != bottom || left != right)) {
            if (ranges_.size() >= MaxMapEntries) return FormulaUnread(row, column);
            ranges_.push_back({static_cast<int32_t>(top + 1), static_cast<int32_t>(left + 1),
                               static_cast<int32_t>(bottom + 1), static_cast<int32_t>(right + 1),
                               a.Function});
            a.Range = static_cast<uint32_t>(ranges_.size());
        }
        if (anchored_.size() >= MaxMapEntries) return FormulaUnread(row, column);
        anchored_[Key(expRow_, expColumn_)] = a;
        anchored_[Key(top, left)] = a;
        return std::nullopt;
    }

    // The text result of the pending formula: its STRING record and the CONTINUE records
    // after it: its count of characters, and in BIFF 8 each part's flags and characters
    // (BIFF 5: bytes of the code page). The text ends at the end of a part; why it does
    // not read, or nothing.
    std::optional<std::string> ReadString(Records& records) {
        stringRead_ = true;
        std::string bytes;
        std::vector<size_t> ends;
        if (!records.Joined(bytes, ends)) return StringUnread();
        ByteCursor in(bytes, &ends);
        const size_t count = in.U16();
        const BookText text =
            globals_.Biff8 ? Biff8Text(in, count, true) : Biff5Text(in, count, globals_.CodePage);
        if (text.Fault == TextFault::Cut || (text.Fault != TextFault::Flags && (!in.Ok() || !in.AtPartEnd())))
            return StringUnread();
        if (!text)
            return TextUnread(Place(pending_->Row - 1, pending_->Column - 1) + " の数式の文字列の結果",
                              text.Fault, globals_.CodePage);
        pending_->Value = text.Text;
        return std::nullopt;
    }

    // The pending formula kept, what it names taken from its shared or array formula
    // where it points to one.
    std::optional<std::string> Finish() {
        if (!pending_) return std::nullopt;
        StoredResult r = std::move(*pending_);
        pending_.reset();
        // A text result without its record.
        if (!stringRead_) return StringUnread(r.Row - 1, r.Column - 1);
        if (!hasOwnTokens_) {
            if (pendingTable_) {
                r.Function = names_.Of("TABLE");
            } else if (const auto at = anchored_.find(Key(expRow_, expColumn_)); at != anchored_.end()) {
                const Anchored& a = at->second;
                r.Function = a.Function;
                r.External = a.External;
                r.Uncomputable = a.Uncomputable;
                r.Range = a.Range;
                r.Logical = a.Logical;
                if (a.Text) r.Text = a.Range ? a.Text : a.Text->MovedBy(r.Row - a.Row, r.Column - a.Column);
            } else {
                // The first cell of a shared or array formula that the book does not give.
                return FormulaUnread(static_cast<unsigned>(r.Row - 1), static_cast<unsigned>(r.Column - 1));
            }
        }
        if (r.Kind == 'o') r.Value.clear();
        results_.push_back(std::move(r));
        return std::nullopt;
    }
    void Take(StoredResult& r, const FormulaRead& read) {
        r.Function = names_.Of(read.Name);
        r.External = read.External;
        r.Uncomputable = read.Uncomputable;
        r.Text = read.Text;
    }
    static uint32_t Key(unsigned row, unsigned column) { return row << 16 | (column & 0xFFFF); }

    Window& window_;
    const Globals& globals_;
    const BookSheets& book_;
    FormulaNames& names_;
    std::vector<StoredResult>& results_;
    std::vector<ArrayRange>& ranges_;
    size_t sheet_;
    std::optional<StoredResult> pending_;

public:
    // The sheet says its formulas were not calculated when it was saved, or one asks to
    // be calculated on opening.
    bool Uncalculated = false;

private:
    bool hasOwnTokens_ = false, pendingTable_ = false, stringRead_ = true;
    unsigned expRow_ = 0, expColumn_ = 0;
    std::unordered_map<uint32_t, Anchored> anchored_;
    std::optional<Globals> local_; // a sheet's own books and references (BIFF 5)
};

} // namespace

std::optional<std::string> ReadBiffResults(const StreamRead& read, uint64_t size, const BookSheets& book,
                                           StoredResults& stored, const std::function<bool()>& stopped,
                                           const biff::Globals* given) {
    stored = {};
    stored.Recalculate = true;
    Window window(read, size);
    Globals own;
    if (!given && (book.Sheets.empty() || ReadGlobals(window, own, false, stopped))) return std::nullopt;
    const Globals& globals = given ? *given : own;
    if (book.Sheets.empty() || globals.Sheets.size() != book.Sheets.size()) return std::nullopt;
    stored.NumberFormats = globals.NumberFormats;
    stored.FormatCodes = globals.FormatCodes;
    FormulaNames names(stored.Functions);
    bool uncalculated = false;
    stored.Sheets.resize(book.Sheets.size());
    stored.Ranges.resize(book.Sheets.size());
    for (size_t s = 0; s < book.Sheets.size(); ++s) {
        if (stopped && stopped()) return std::nullopt;
        if (book.Sheets[s].Kind == SheetKind::Chart) continue;
        SheetReader reader(window, globals, book, names, stored.Sheets[s], stored.Ranges[s], s);
        if (auto failed = reader.Read(globals.Sheets[s].At, stopped)) {
            stored = {};
            return failed;
        }
        uncalculated = uncalculated || reader.Uncalculated;
    }
    // Results that may be placeholders: another writer's, or of a sheet saved uncalculated.
    stored.Placeholders = !globals.Spreadsheets || uncalculated;
    // Formulas whose references to other sheets and books cannot be told.
    if (globals.LinksUnread &&
        std::any_of(stored.Sheets.begin(), stored.Sheets.end(), [](const auto& s) { return !s.empty(); })) {
        stored = {};
        return "ブックの外部参照の一覧を読み取れません";
    }
    return std::nullopt;
}

} // namespace dv
