// The readers of a workbook's cells, one for each form the data of a workbook is read
// from: the shared strings and a sheet of a package, the XML of 2003, and an HTML
// document. Each is a handler of the streaming parser (platform/XmlReader) and counts the
// cells that hold a value, so that an empty result from the suite of a sheet that holds
// cells is known as a failure. A package's sheets also keep their formulas' stored
// results, which stand in for an error the suite shows where it cannot compute a formula
// (ShowStoredResults).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "office/formats/NumberFormat.h"
#include "platform/PackageMap.h"
#include "platform/XmlReader.h"

namespace dv {

// The namespaces of a package's spreadsheet parts: transitional and strict; and that of
// the spreadsheet's own extensions, a macro sheet's root among them.
inline constexpr std::string_view TransitionalNs =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view StrictNs = "http://purl.oclc.org/ooxml/spreadsheetml/main";
inline constexpr std::string_view ExtensionNs = "http://schemas.microsoft.com/office/excel/2006/main";

// The roots a package's parts of cells are read under: a sheet's (a worksheet, or a
// chart, dialog or macro sheet, which hold none but are named by the sheet's kind), the
// shared strings', the styles' and the workbook's.
inline constexpr std::string_view SheetRoots[] = {"worksheet", "chartsheet", "dialogsheet", "macrosheet"};
inline constexpr std::string_view StringsRoots[] = {"sst"};
inline constexpr std::string_view StylesRoots[] = {"styleSheet"};
inline constexpr std::string_view WorkbookRoots[] = {"workbook"};

// Why a part whose root is `name` in the namespace `uri` is not one of `roots` in the
// spreadsheet's namespaces (a macro sheet in its extensions' too), `what` naming what
// the part was to be; empty where it is.
template <size_t N>
std::string UnexpectedRoot(std::string_view name, std::string_view uri, const std::string_view (&roots)[N],
                           std::string_view what) {
    const bool spreadsheet =
        uri == TransitionalNs || uri == StrictNs || (name == "macrosheet" && uri == ExtensionNs);
    if (spreadsheet && std::find(std::begin(roots), std::end(roots), name) != std::end(roots)) return {};
    return std::string(what) + "ではありません（ルート要素「" + std::string(name.substr(0, 64)) +
           "」、名前空間「" + std::string(uri.substr(0, 128)) + "」）";
}

// A document's own namespace, its root's. The parser keeps one copy of each namespace's
// name for the document, so the same place is the same name; else the text is compared.
class RootNamespace {
public:
    void Set(std::string_view uri) {
        text_ = uri;
        at_ = uri.data();
    }
    // Takes the root `name` in `uri` where it is one of `roots` (UnexpectedRoot), else
    // gives why not in `refusal`.
    template <size_t N>
    void SetRoot(std::string_view name, std::string_view uri, const std::string_view (&roots)[N],
                 std::string_view what, std::string& refusal) {
        Set(uri);
        if (std::string why = UnexpectedRoot(name, uri, roots, what); !why.empty() && refusal.empty())
            refusal = std::move(why);
    }
    bool Is(std::string_view uri) const {
        return uri.data() == at_ ? uri.size() == text_.size() : uri == text_;
    }

private:
    std::string text_;
    const char* at_ = nullptr;
};

// A call of TEXT whose format is a literal code ("TEXT(A2,\"ggge年\")"), which the program
// computes itself through its own formatter where the call is the whole formula and its
// first argument is a number, a text or one cell: the suite formats otherwise.
struct TextCall {
    std::string Code; // the format's code, its doubled quotes made one
    // The first argument: 'n' a number or 's' a text (Value), 'r' a cell (Sheet, empty
    // for the formula's own, Column, Row, each fixed by a '$' or not); 0 where the call is
    // not the whole formula or its first argument is none of these.
    char Argument = 0;
    std::string Value, Sheet;
    int32_t Column = 0, Row = 0;
    bool ColumnFixed = false, RowFixed = false;
    // The call as a cell `rows` and `columns` away holds it (a shared formula's).
    std::shared_ptr<const TextCall> MovedBy(int32_t rows, int32_t columns) const;
};

// A formula cell of a package's sheet and the result the workbook stores for it; or a
// cell of an array formula's range (a dynamic array's spill range too), which holds only
// the result and is told by the formula of the range's first cell.
struct StoredResult {
    int32_t Row = 0, Column = 0; // 1-based
    // 'n' number, 's' text, 'b' truth value, 'e' error, 'o' other, 0 none stored
    char Kind = 'n';
    bool External = false;     // the formula reads another workbook
    bool Uncomputable = false; // the formula names a function the suite lacks (FormulaRead)
    bool Logical = false;      // its value is a truth value (a binary workbook's tokens tell)
    uint32_t Style = 0;        // the cell's format, an index into NumberFormats
    uint32_t Function = 0;     // what the formula is named by, an index into Functions
    uint32_t Range = 0;        // its array formula's range: 1 + an index into the sheet's Ranges
    std::string Value;
    std::shared_ptr<const TextCall> Text; // the formula's TEXT of a literal code
    // The error of a formula that is that error alone (=#NULL!): its value, whoever computes.
    std::string ErrorConstant;
};

// The cells an array formula fills (its ref), named by its function.
struct ArrayRange {
    int32_t Top = 0, Left = 0, Bottom = 0, Right = 0;
    uint32_t Function = 0;
};

// The stored results of a workbook's formulas, and whether the suite recalculates the
// workbook on load: where a package asks for it (calcPr fullCalcOnLoad: its stored
// results may be the placeholders a writer leaves, Placeholders) or holds a formula
// without a stored result, and always for the XML of 2003. Otherwise the suite shows the
// results as stored.
struct StoredResults {
    bool Recalculate = false;
    bool Placeholders = false;
    std::vector<std::vector<StoredResult>> Sheets;         // in the workbook's order of sheets
    std::vector<std::vector<ArrayRange>> Ranges;           // of each sheet (none past the last given)
    std::vector<std::string> Functions;                    // a formula's newest function, else its first
    std::vector<uint32_t> NumberFormats;                   // of each cell format (0: General)
    std::unordered_map<uint32_t, std::string> FormatCodes; // the codes of formats not built in, by id
};

// Names of formulas kept once each for a workbook's sheets.
class FormulaNames {
public:
    explicit FormulaNames(std::vector<std::string>& names) : names_(names) {}
    uint32_t Of(const std::string& name) {
        const auto [at, added] = index_.emplace(name, static_cast<uint32_t>(names_.size()));
        if (added) names_.push_back(name);
        return at->second;
    }

private:
    std::vector<std::string>& names_;
    std::unordered_map<std::string, uint32_t> index_;
};

// What a formula names: a function the suite lacks (Uncomputable, and the formula is
// named by it), a reference to another workbook ("[1]Sheet1!A1", External), and what it
// is named by in a message otherwise: its first function newer than the base set
// (written "_xlfn.NAME"), else its first function, else the formula itself cut short.
// A table's structured reference ("[@数量]", "Table1[[#This Row],[A]]") is one the suite
// cannot compute: the copy it reads keeps no table. Text is the formula's TEXT of a
// literal code, where it has one.
struct FormulaRead {
    std::string Name;
    bool Uncomputable = false;
    bool External = false;
    std::shared_ptr<const TextCall> Text;
};
FormulaRead ReadFormula(std::string_view formula);

// What a formula is named by in a message (ReadFormula's Name).
inline std::string FormulaShownName(std::string_view formula) {
    return ReadFormula(formula).Name;
}

// A cell's address ("C2") from its 1-based column and row.
std::string CellAddress(int32_t column, int32_t row);

// A stored text as the spreadsheet shows it under the format `code` (a format's code as
// the styles give it): through the format's text section ("General;General;General;
// \"<\"@\">\"" shows みかん as <みかん>), bare where it has none; nothing where the
// section holds what the program does not show (fills, spacing, conditions).
std::optional<std::string> TextThroughFormat(std::string_view code, const std::string& text);

// Whether `error` is one the suite shows where a formula is one it cannot compute as the
// spreadsheet does (a name it lacks, a reference it cannot resolve, a value it cannot
// take, a formula it cannot read: #NAME?, #REF!, #VALUE!, Err:5xx): shown only where the
// book stores that error itself.
bool IsUnprovenError(std::string_view error);

// The one rule of stored results, for the sheets the suite wrote of a workbook
// (`sheets`, CSV files in the order of `names`, first sheets alone perhaps):
// - Where the suite shows the results as stored and still shows an error in a formula
//   cell, or in a cell of an array formula's range, whose stored result differs, that
//   result replaces it in the file: a text (through its format's text section), or a
//   number under the General format.
// - Where the suite recalculated the workbook and a formula is one it cannot compute (it
//   names a function the suite lacks or another workbook, the suite shows an error of
//   IsUnprovenError in its cell that the book does not store, or it is a TEXT of a
//   literal code whose text differs), the suite's results may be computed from its error: a workbook
//   whose stored results may be placeholders is refused naming the first such formula;
//   another shows every formula's stored result under the same rule, each that differs
//   from the suite's. Without such a formula the suite's results, errors included, stand.
// A result the program cannot show as the spreadsheet does (a date, a truth value, none
// stored) is the reason returned, naming the sheet, the cell (or the array formula's
// range) and the formula's function; so is a sheet that cannot be read or rewritten.
std::optional<std::string> ShowStoredResults(const std::vector<std::string>& sheets,
                                             const StoredResults& stored,
                                             const std::vector<std::string>& names);

// Why a formula of the book cannot be shown (sheet `sheet`, 0-based, named in `names`):
// "Sheet1!C2 の数式（XLOOKUP）をオフィススイートが計算できません", the cell's formula, or
// with `range` (1 + an index into the sheet's Ranges; the cell's own when it has one) the
// array formula's range and its function.
std::string FormulaNotComputed(const StoredResults& stored, const std::vector<std::string>& names,
                               size_t sheet, const StoredResult* cell, uint32_t range = 0);

// A row's, a column's or a format's number (digits alone), or -1.
inline int32_t CellNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 9) return -1;
    int32_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A cell's column and row from its address ("AB12"); false where it is none.
inline bool ReadCellAddress(std::string_view address, int32_t& column, int32_t& row) {
    column = 0;
    size_t at = 0;
    while (at < address.size() && at < 3 && address[at] >= 'A' && address[at] <= 'Z')
        column = column * 26 + (address[at++] - 'A' + 1);
    row = CellNumber(address.substr(at));
    return column > 0 && row > 0;
}

// What a sheet of a workbook is: the spreadsheet's list of sheets holds worksheets (macro
// sheets among them, which hold cells), chart sheets and dialog sheets.
enum class SheetKind { Worksheet, Chart, Dialog, Macro };

struct SheetInfo {
    std::string Name;
    SheetKind Kind = SheetKind::Worksheet;
    bool Hidden = false; // state "hidden" or "veryHidden"
    std::string Part;    // a package's: its part in the check's copy
    int32_t Columns = 0; // a package's: the last column of a cell holding a value
};

// The sheets of a workbook as the spreadsheet numbers them (hidden ones and chart sheets
// among them, in the book's order), and the one the book opens on (an index into Sheets);
// of a package also its date system and where the check's copy keeps the parts its cells
// are read from.
struct BookSheets {
    std::vector<SheetInfo> Sheets;
    size_t Active = 0;
    bool Date1904 = false;               // dates count from 1904-01-01
    std::string StringsPart, StylesPart; // in the copy; empty where the book has none
};

// Whether an attribute of the workbook says yes ("1" or "true").
inline bool XmlTrue(std::string_view value) {
    return value == "1" || value == "true";
}

// The workbook part: its sheets and the sheet it opens on (WorkbookHandler), whether it
// asks to be recalculated on load, and its date system.
class BookCalcHandler : public WorkbookHandler {
public:
    void Start(int depth, std::string_view name, std::string_view uri, const XmlAttributes& a) override {
        WorkbookHandler::Start(depth, name, uri, a);
        if (depth == 1) ns_.SetRoot(name, uri, WorkbookRoots, "ブック", Refusal);
        if (depth == 2 && name == "calcPr" && ns_.Is(uri))
            FullCalcOnLoad = XmlTrue(a.Value("fullCalcOnLoad"));
        if (depth == 2 && name == "workbookPr" && ns_.Is(uri)) Date1904 = XmlTrue(a.Value("date1904"));
    }
    bool FullCalcOnLoad = false;
    bool Date1904 = false;

private:
    RootNamespace ns_;
};

// The styles part: the number format of each cell format (cellXfs), and the codes of the
// formats it defines (numFmts).
class StylesHandler : public XmlHandler {
public:
    void Start(int depth, std::string_view name, std::string_view uri, const XmlAttributes& a) override {
        if (depth == 1) ns_.SetRoot(name, uri, StylesRoots, "スタイルの部品", Refusal);
        if (!ns_.Is(uri)) return;
        if (depth == 2) {
            inFormats_ = name == "cellXfs";
            inCodes_ = name == "numFmts";
        } else if (depth == 3 && inFormats_ && name == "xf") {
            if (NumberFormats.size() >= MaxMapEntries) return;
            NumberFormats.push_back(Id(a.Value("numFmtId")));
        } else if (depth == 3 && inCodes_ && name == "numFmt") {
            if (FormatCodes.size() >= MaxMapEntries) return;
            FormatCodes[Id(a.Value("numFmtId"))] = Kept(a.Value("formatCode"));
        }
    }
    void End(int depth) override {
        if (depth == 2) inFormats_ = inCodes_ = false;
    }
    std::vector<uint32_t> NumberFormats;
    std::unordered_map<uint32_t, std::string> FormatCodes;

    // A format's code as it is kept (KeptFormatCode).
    static std::string Kept(std::string_view code) { return KeptFormatCode(code); }

private:
    static uint32_t Id(std::string_view digits) {
        uint32_t id = 0;
        for (char c : digits)
            if (c >= '0' && c <= '9' && id < 100'000'000) id = id * 10 + static_cast<uint32_t>(c - '0');
        return id;
    }
    RootNamespace ns_;
    bool inFormats_ = false, inCodes_ = false;
};

// A formula's kept text is at most this long (a formula holds at most 8,192 characters).
inline constexpr size_t MaxKeptText = 32'768;
// The most UTF-8 bytes a cell's text takes: 32,767 characters of UTF-16, each at most
// three bytes (one of four bytes is two of them).
inline constexpr size_t MaxCellTextBytes = 3 * 32'767;

// The shared strings: whether each holds text (its runs' text, not that of its phonetic
// reading), in the document's own namespace.
class StringsHandler : public XmlHandler {
public:
    void Start(int depth, std::string_view name, std::string_view uri, const XmlAttributes&) override {
        if (depth == 1) ns_.SetRoot(name, uri, StringsRoots, "共有文字列の部品", Refusal);
        if (!ns_.Is(uri)) return;
        if (depth == 2 && name == "si") {
            if (Filled.size() >= MaxStrings) {
                Refusal = "文字列が多すぎます";
                return;
            }
            Filled.push_back(0);
        } else if (depth > 2 && !Filled.empty()) {
            if (name == "rPh" && phonetic_ == 0) phonetic_ = depth;
            if (name == "t" && phonetic_ == 0) text_ = depth;
        }
    }
    void End(int depth) override {
        if (depth == phonetic_) phonetic_ = 0;
        if (depth == text_) text_ = 0;
    }
    void Text(std::string_view) override {
        if (text_ != 0) Filled.back() = 1;
    }
    static constexpr size_t MaxStrings = size_t{1} << 28;
    std::vector<char> Filled;

private:
    RootNamespace ns_;
    int phonetic_ = 0, text_ = 0;
};

// A worksheet: its cells whose value is not empty, in the document's own namespace
// (c under sheetData > row; its v, or the text of its inline string). A shared string's
// cell counts when the string holds text. With `names` given, its formula cells too: the
// result each stores, or that one stores none (Results, Kind 0; MissingResults), and the
// cells of each array formula's range (Ranges) with the results they store.
//
// A sheet can be read in pieces (SheetSplit): a piece's own handler reads the part's head
// and then rows alone, and Join adds what it read to the handler of the rows before it.
class SheetHandler : public XmlHandler {
public:
    explicit SheetHandler(const std::vector<char>& strings, FormulaNames* names = nullptr)
        : strings_(&strings), names_(names) {}
    void Start(int depth, std::string_view name, std::string_view uri, const XmlAttributes& a) override {
        if (depth <= 2) ++Upper;
        if (depth == 1) ns_.SetRoot(name, uri, SheetRoots, "シート", Refusal);
        if (!ns_.Is(uri)) return;
        if (depth == 2) {
            inData_ = name == "sheetData";
        } else if (depth == 3 && inData_) {
            inRow_ = name == "row";
            if (inRow_) {
                const int32_t r = Number(a.Value("r"));
                row_ = r > 0 ? r : row_ + 1;
                placed_ = placed_ || r > 0;
                column_ = 0;
            }
        } else if (depth == 4 && inRow_ && name == "c") {
            inCell_ = true;
            const std::string_view type = a.Value("t");
            shared_ = type == "s";
            filled_ = false;
            index_.clear();
            if (names_) {
                kind_ = type.empty() || type == "n" ? 'n'
                        : type == "str"             ? 's'
                        : type == "b"               ? 'b'
                        : type == "e"               ? 'e'
                                                    : 'o';
                style_ = static_cast<uint32_t>(std::max(Number(a.Value("s")), 0));
                CellPlace(a.Value("r"));
                formula_ = valueSeen_ = false;
                formulaText_.clear();
                sharedIndex_.clear();
                arrayRef_.clear();
                valueText_.clear();
            }
        } else if (depth == 5 && inCell_) {
            if (name == "v") value_ = depth, valueSeen_ = true;
            if (name == "is") inline_ = depth;
            if (name == "f" && names_) {
                formula_ = true;
                inFormula_ = depth;
                const std::string_view type = a.Value("t");
                if (type == "shared") sharedIndex_ = a.Value("si");
                if (type == "array") arrayRef_ = a.Value("ref").substr(0, 32);
            }
        } else if (inline_ != 0 && depth > inline_) {
            if (name == "rPh" && phonetic_ == 0) phonetic_ = depth;
            if (name == "t" && phonetic_ == 0) text_ = depth;
        }
    }
    void End(int depth) override {
        if (depth == 2) inData_ = false;
        if (depth == 3) inRow_ = false;
        if (depth == value_) value_ = 0;
        if (depth == inline_) inline_ = 0;
        if (depth == phonetic_) phonetic_ = 0;
        if (depth == text_) text_ = 0;
        if (depth == inFormula_) inFormula_ = 0;
        if (depth == 4 && inCell_) {
            inCell_ = false;
            if (shared_) filled_ = SharedFilled();
            if (filled_) {
                ++Cells;
                Columns = std::max(Columns, column_);
            }
            if (formula_)
                KeepResult();
            else if (!active_.empty())
                KeepRangeCell();
        }
    }
    void Text(std::string_view text) override {
        if (value_ != 0) {
            filled_ = true;
            if (shared_ && index_.size() < 24) index_.append(text.substr(0, 24));
            if ((formula_ || !active_.empty()) && valueText_.size() < MaxCellTextBytes)
                valueText_.append(text.substr(0, MaxCellTextBytes - valueText_.size()));
        } else if (text_ != 0) {
            filled_ = true;
        } else if (inFormula_ != 0 && formulaText_.size() < MaxKeptText) {
            formulaText_.append(text.substr(0, MaxKeptText));
        }
    }
    int64_t Cells = 0;
    // The last column of a cell that holds a value (told with `names` given).
    int32_t Columns = 0;
    std::vector<StoredResult> Results;
    std::vector<ArrayRange> Ranges;
    bool MissingResults = false;
    // Elements begun at the root's depth or the next (a piece's rows begin none).
    int64_t Upper = 0;
    // Array formulas' ranges that may overlap at one cell; more refuse the sheet.
    static constexpr size_t MaxOpenRanges = 4096;

    // Inside the sheet data, no row begun nor any cell or result read: where a piece
    // may follow.
    bool BeforeRows() const {
        return inData_ && !inRow_ && row_ == 0 && Cells == 0 && Results.empty() && !MissingResults;
    }
    // Reads as a piece of rows: a shared formula given before the piece is looked up when
    // the piece is joined, and a result whose row no number told cannot be placed.
    void AsPiece() { piece_ = true; }
    // A result was read in a piece before any row or cell told its number, or an array
    // formula's range reaches past the piece's last row (the next piece cannot tell its
    // cells).
    bool Unplaced() const {
        if (unplaced_) return true;
        for (const OpenRange& r : active_)
            if (r.Bottom > row_) return true;
        return false;
    }
    // Adds what the piece `p` read, the rows that follow those read here; `names` are
    // the piece's own names of formulas.
    void Join(SheetHandler& p, const std::vector<std::string>& names) {
        Cells += p.Cells;
        Columns = std::max(Columns, p.Columns);
        MissingResults = MissingResults || p.MissingResults;
        const auto rangeBase = static_cast<uint32_t>(Ranges.size());
        for (ArrayRange& r : p.Ranges) {
            r.Function = names_->Of(names[r.Function]);
            Ranges.push_back(r);
        }
        std::vector<char> resolved(p.Results.size(), 0);
        for (const auto& [at, index] : p.unresolved_) {
            StoredResult& r = p.Results[at];
            if (const auto found = sharedFormulas_.find(index); found != sharedFormulas_.end()) {
                r.Function = found->second.Function;
                r.External = found->second.External;
                r.Uncomputable = found->second.Uncomputable;
                r.Text = found->second.TextAt(r.Row, r.Column);
            } else {
                r.Function = names_->Of("");
            }
            resolved[at] = 1;
        }
        for (size_t i = 0; i < p.Results.size(); ++i) {
            if (!resolved[i]) p.Results[i].Function = names_->Of(names[p.Results[i].Function]);
            if (p.Results[i].Range != 0) p.Results[i].Range += rangeBase;
            Results.push_back(std::move(p.Results[i]));
        }
        for (auto& [index, formula] : p.sharedFormulas_) {
            formula.Function = names_->Of(names[formula.Function]);
            sharedFormulas_[index] = formula;
        }
        row_ = p.row_;
        placed_ = true;
    }

private:
    // What a shared formula's cells take from the cell that gives it.
    struct SharedFormula {
        uint32_t Function = 0;
        bool External = false, Uncomputable = false;
        std::shared_ptr<const TextCall> Text; // as the cell that gives it holds it
        int32_t Row = 0, Column = 0;          // that cell's
        std::shared_ptr<const TextCall> TextAt(int32_t row, int32_t column) const {
            return Text ? Text->MovedBy(row - Row, column - Column) : nullptr;
        }
    };
    // An array formula's range whose cells may follow.
    struct OpenRange : ArrayRange {
        uint32_t Index = 0; // 1 + its place in Ranges
        bool External = false, Uncomputable = false;
    };
    static int32_t Number(std::string_view digits) { return CellNumber(digits); }
    // The cell's place from its address, else the next after the last cell of the row.
    void CellPlace(std::string_view address) {
        int32_t column = 0, row = 0;
        if (ReadCellAddress(address, column, row)) {
            column_ = column;
            row_ = row;
            placed_ = true;
        } else {
            ++column_;
        }
    }
    // A formula's stored result, or that it has none: an absent value, or an empty one
    // that is not a text result. An array formula's range is kept, its cells to follow.
    void KeepResult() {
        if (piece_ && !placed_) unplaced_ = true;
        StoredResult r;
        r.Row = row_;
        r.Column = column_;
        r.Kind = kind_;
        r.Style = style_;
        if (!valueSeen_ || (valueText_.empty() && kind_ != 's')) {
            MissingResults = true;
            r.Kind = 0;
        }
        if (!formulaText_.empty()) {
            const FormulaRead read = ReadFormula(formulaText_);
            r.Function = names_->Of(read.Name);
            r.External = read.External;
            r.Uncomputable = read.Uncomputable;
            r.Text = read.Text;
            if (!sharedIndex_.empty())
                sharedFormulas_[sharedIndex_] = {r.Function, r.External, r.Uncomputable,
                                                 r.Text,     row_,       column_};
        } else if (const auto at = sharedFormulas_.find(sharedIndex_); at != sharedFormulas_.end()) {
            r.Function = at->second.Function;
            r.External = at->second.External;
            r.Uncomputable = at->second.Uncomputable;
            r.Text = at->second.TextAt(row_, column_);
        } else if (piece_) {
            unresolved_.emplace_back(Results.size(), sharedIndex_);
        } else {
            r.Function = names_->Of("");
        }
        if (!arrayRef_.empty()) KeepRange(r);
        if (r.Kind != 0) r.Value = std::move(valueText_);
        valueText_.clear();
        Results.push_back(std::move(r));
    }
    // The range of the array formula of `anchor` (its ref, "C2:C4"): kept where it spans
    // more than the formula's own cell.
    void KeepRange(StoredResult& anchor) {
        const size_t colon = arrayRef_.find(':');
        OpenRange range;
        if (colon == std::string::npos ||
            !ReadCellAddress(std::string_view(arrayRef_).substr(0, colon), range.Left, range.Top) ||
            !ReadCellAddress(std::string_view(arrayRef_).substr(colon + 1), range.Right, range.Bottom) ||
            range.Top > range.Bottom || range.Left > range.Right)
            return;
        if (range.Top == range.Bottom && range.Left == range.Right) return;
        if (active_.size() >= MaxOpenRanges) {
            Refusal = "配列数式の範囲が多すぎます";
            return;
        }
        range.Function = anchor.Function;
        range.External = anchor.External;
        range.Uncomputable = anchor.Uncomputable;
        Ranges.push_back(range);
        range.Index = static_cast<uint32_t>(Ranges.size());
        anchor.Range = range.Index;
        active_.push_back(range);
    }
    // A cell without a formula in an array formula's range: the result it stores, or
    // that it stores none. Ranges whose last row is passed are let go.
    void KeepRangeCell() {
        const OpenRange* in = nullptr;
        for (size_t i = 0; i < active_.size();) {
            const OpenRange& r = active_[i];
            if (r.Bottom < row_) {
                active_[i] = active_.back();
                active_.pop_back();
                continue;
            }
            if (!in && r.Top <= row_ && r.Left <= column_ && column_ <= r.Right) in = &active_[i];
            ++i;
        }
        if (!in) return;
        StoredResult r;
        r.Row = row_;
        r.Column = column_;
        r.Kind = !valueSeen_ || (valueText_.empty() && kind_ != 's') ? 0 : kind_;
        r.Style = style_;
        r.Function = in->Function;
        r.External = in->External;
        r.Uncomputable = in->Uncomputable;
        r.Range = in->Index;
        if (r.Kind != 0) r.Value = std::move(valueText_);
        valueText_.clear();
        Results.push_back(std::move(r));
    }
    bool SharedFilled() const {
        std::string_view digits(index_);
        while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t' ||
                                   digits.front() == '\r' || digits.front() == '\n'))
            digits.remove_prefix(1);
        while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t' || digits.back() == '\r' ||
                                   digits.back() == '\n'))
            digits.remove_suffix(1);
        if (digits.empty() || digits.size() > 18) return false;
        uint64_t n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + static_cast<uint64_t>(c - '0');
        }
        return n < strings_->size() && (*strings_)[n] != 0;
    }
    const std::vector<char>* strings_;
    FormulaNames* names_;
    RootNamespace ns_;
    std::string index_;
    bool inData_ = false, inRow_ = false, inCell_ = false, shared_ = false, filled_ = false;
    int value_ = 0, inline_ = 0, phonetic_ = 0, text_ = 0, inFormula_ = 0;
    // The formula cell being read.
    int32_t row_ = 0, column_ = 0;
    char kind_ = 'n';
    uint32_t style_ = 0;
    bool formula_ = false, valueSeen_ = false;
    std::string formulaText_, sharedIndex_, arrayRef_, valueText_;
    // Reading as a piece: whether a row's or cell's number was read, whether a result
    // came before one, and the results whose shared formula was not given in the piece.
    bool piece_ = false, placed_ = false, unplaced_ = false;
    std::vector<std::pair<size_t, std::string>> unresolved_;
    // Each shared formula by its index, from the cell that gives it.
    std::unordered_map<std::string, SharedFormula> sharedFormulas_;
    // The array formulas' ranges whose cells may follow.
    std::vector<OpenRange> active_;
};

inline constexpr std::string_view SpreadsheetNs = "urn:schemas-microsoft-com:office:spreadsheet";
// The namespace of the spreadsheet's own settings in the XML of 2003.
inline constexpr std::string_view ExcelNs = "urn:schemas-microsoft-com:office:excel";

// A spreadsheet saved as one XML document (the XML of 2003): a Workbook root in its
// namespace, and the cells whose Data holds text in each Worksheet; and the result each
// formula cell stores (Stored: the suite always recalculates this import, so only the
// errors of what it could not compute are replaced). Also the sheet the book opens on
// (ExcelWorkbook's ActiveSheet) and the sheets hidden (WorksheetOptions' Visible).
class Xml2003Handler : public XmlHandler {
public:
    Xml2003Handler() : names_(Stored.Functions) { Stored.Recalculate = true; }
    void Start(int depth, std::string_view name, std::string_view uri, const XmlAttributes& a) override {
        if (depth == 1) {
            if (name != "Workbook" || uri != SpreadsheetNs)
                Refusal = "Excel 2003 XML のブックではありません（" + std::string(name.substr(0, 64)) + "）";
            return;
        }
        if (uri == ExcelNs) {
            if (depth == 2) inBook_ = name == "ExcelWorkbook";
            if (depth == 3) inOptions_ = inSheet_ && name == "WorksheetOptions";
            if ((depth == 3 && inBook_ && name == "ActiveSheet") ||
                (depth == 4 && inOptions_ && name == "Visible")) {
                setting_ = depth;
                settingText_.clear();
            }
            return;
        }
        if (uri != SpreadsheetNs) return;
        if (depth == 2 && name == "Worksheet") {
            if (Cells.size() >= MaxMapEntries) {
                Refusal = "シートが多すぎます";
                return;
            }
            Cells.push_back(0);
            Hidden.push_back(0);
            inSheet_ = true;
            Stored.Sheets.emplace_back();
            Names.emplace_back(a.Value("Name", "office:spreadsheet"));
            row_ = 0;
        } else if (depth == 3 && name == "Style") {
            style_ = std::string(a.Value("ID", "office:spreadsheet"));
        } else if (depth == 4 && name == "NumberFormat" && !style_.empty()) {
            const std::string_view format = a.Value("Format", "office:spreadsheet");
            if (!format.empty() && format != "General")
                formatted_.emplace(style_, StylesHandler::Kept(format));
        } else if (depth == 4 && name == "Row" && !Cells.empty()) {
            const int32_t index = CellNumber(a.Value("Index", "office:spreadsheet"));
            row_ = index > 0 ? index : row_ + 1;
            column_ = 0;
        } else if (depth == 5 && name == "Cell" && !Cells.empty()) {
            cell_ = true;
            filled_ = false;
            const int32_t index = CellNumber(a.Value("Index", "office:spreadsheet"));
            column_ = index > 0 ? index : column_ + 1;
            const int32_t across = CellNumber(a.Value("MergeAcross", "office:spreadsheet"));
            across_ = across > 0 ? across : 0;
            formula_ = std::string(a.Value("Formula", "office:spreadsheet").substr(0, MaxKeptText));
            cellStyle_ = std::string(a.Value("StyleID", "office:spreadsheet"));
            kind_ = 0;
            value_.clear();
        } else if (depth == 6 && cell_ && name == "Data") {
            data_ = true;
            const std::string_view type = a.Value("Type", "office:spreadsheet");
            kind_ = type == "String"    ? 's'
                    : type == "Number"  ? 'n'
                    : type == "Boolean" ? 'b'
                    : type == "Error"   ? 'e'
                                        : 'o';
        }
    }
    void End(int depth) override {
        if (depth == setting_) EndSetting();
        if (depth == 2) inBook_ = inSheet_ = false;
        if (depth == 3) {
            style_.clear();
            inOptions_ = false;
        }
        if (depth == 6) data_ = false;
        if (depth == 5 && cell_) {
            cell_ = false;
            if (filled_) ++Cells.back();
            if (!formula_.empty()) KeepResult();
            column_ += across_;
        }
    }
    void Text(std::string_view text) override {
        if (setting_ != 0 && settingText_.size() < 32) settingText_.append(text.substr(0, 32));
        if (!data_) return;
        filled_ = true;
        if (!formula_.empty() && value_.size() < MaxCellTextBytes)
            value_.append(text.substr(0, MaxCellTextBytes - value_.size()));
    }
    // The number formats of the cell formats the stored results name: 0 where the format
    // is General, else one of its own whose code is kept.
    void Finish() {
        Stored.NumberFormats.assign(styles_.size() + 1, 0);
        for (const auto& [id, at] : styles_)
            if (const auto format = formatted_.find(id); format != formatted_.end()) {
                Stored.NumberFormats[at] = FirstOwnFormat + at;
                Stored.FormatCodes[FirstOwnFormat + at] = format->second;
            }
    }
    std::vector<int64_t> Cells;
    std::vector<std::string> Names;
    std::vector<char> Hidden; // of each Worksheet
    size_t ActiveSheet = 0;   // as given, perhaps past the sheets
    StoredResults Stored;

private:
    // The end of a setting read: the book's active sheet (a number), or whether the
    // worksheet read is hidden.
    void EndSetting() {
        const std::string_view text = TrimmedSetting();
        if (setting_ == 4) {
            Hidden.back() = text == "SheetHidden" || text == "SheetVeryHidden";
        } else if (!text.empty() && text.size() <= 9 &&
                   text.find_first_not_of("0123456789") == std::string_view::npos) {
            ActiveSheet = static_cast<size_t>(std::stoul(std::string(text)));
        }
        setting_ = 0;
    }
    std::string_view TrimmedSetting() const {
        std::string_view text = settingText_;
        while (!text.empty() &&
               (text.front() == ' ' || text.front() == '\n' || text.front() == '\r' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() &&
               (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
            text.remove_suffix(1);
        return text;
    }
    bool inBook_ = false, inSheet_ = false, inOptions_ = false;
    int setting_ = 0; // the depth of the setting whose text is read, 0 when none
    std::string settingText_;
    // The first id of a format not built in.
    static constexpr uint32_t FirstOwnFormat = 164;
    void KeepResult() {
        StoredResult r;
        r.Row = row_;
        r.Column = column_;
        r.Kind = kind_;
        const FormulaRead read = ReadFormula(formula_);
        r.Function = names_.Of(read.Name);
        r.External = read.External;
        r.Uncomputable = read.Uncomputable;
        r.Text = read.Text;
        // Style 0 is General; the others are numbered by their ids, 1 on.
        if (!cellStyle_.empty())
            r.Style = styles_.emplace(cellStyle_, static_cast<uint32_t>(styles_.size() + 1)).first->second;
        r.Value = std::move(value_);
        value_.clear();
        Stored.Sheets.back().push_back(std::move(r));
    }
    FormulaNames names_;
    bool cell_ = false, data_ = false, filled_ = false;
    int32_t row_ = 0, column_ = 0, across_ = 0;
    char kind_ = 0;
    std::string style_, cellStyle_, formula_, value_;
    std::unordered_map<std::string, uint32_t> styles_;       // of the stored results' cells
    std::unordered_map<std::string, std::string> formatted_; // styles' number formats other than General
};

} // namespace dv
