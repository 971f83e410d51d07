#include "office/WorkbookCells.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "office/NumberFormat.h"
#include "office/SuiteCsv.h"
#include "platform/Ascii.h"
#include "platform/AtomicOutputFile.h"
#include "platform/Utf8.h"

namespace dv {

namespace {

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.';
}

// The errors the suite shows in a cell's place.
bool IsSuiteError(const std::string& cell) {
    static const char* const errors[] = {"#NAME?", "#REF!", "#N/A", "#VALUE!", "#DIV/0!", "#NUM!", "#NULL!"};
    for (const char* e : errors)
        if (cell == e) return true;
    return cell.size() == 7 && cell.starts_with("Err:") &&
           std::isdigit(static_cast<unsigned char>(cell[4])) &&
           std::isdigit(static_cast<unsigned char>(cell[5])) &&
           std::isdigit(static_cast<unsigned char>(cell[6]));
}

// The stored number `value` as the General format shows it (NumberFormat), where it does.
std::optional<std::string> ShownUnderGeneral(std::string_view value) {
    static const std::optional<NumberFormat> general = NumberFormat::Parse("General");
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || !general) return std::nullopt;
    return general->Number(number);
}

// One cell of a sheet put in place of what the suite wrote.
struct Replacement {
    int32_t Row, Column;
    std::string Text;
    bool Quoted;
};

// Why the sheet the suite wrote cannot be written anew.
std::string NotRewritten(const std::string& reason) {
    return "オフィススイートが書き出したシートを書き換えられませんでした" +
           (reason.empty() ? std::string() : "（" + reason + "）");
}

// Writes the sheet `csv` anew with `replacements` (in the order of rows and columns);
// why not when it cannot be read whole or written.
std::optional<std::string> Rewrite(const std::string& csv, const std::vector<Replacement>& replacements) {
    SuiteCsvReader reader;
    if (!reader.Open(csv)) return SheetUnreadReason(reader.Error());
    AtomicOutputFile out;
    if (!out.Create(csv)) return NotRewritten(out.LastError());
    std::vector<std::string> fields;
    std::vector<char> quoted;
    std::string line;
    size_t next = 0;
    bool written = true;
    for (int32_t row = 1; written && reader.Next(fields, &quoted); ++row) {
        for (; next < replacements.size() && replacements[next].Row == row; ++next) {
            const auto at = static_cast<size_t>(replacements[next].Column - 1);
            if (at >= fields.size()) { // a row the suite wrote shorter than the sheet
                fields.resize(at + 1);
                quoted.resize(at + 1);
            }
            fields[at] = replacements[next].Text;
            quoted[at] = replacements[next].Quoted;
        }
        line.clear();
        for (size_t f = 0; f < fields.size(); ++f) {
            if (f) line += ',';
            if (!quoted[f]) {
                line += fields[f];
                continue;
            }
            line += '"';
            for (char c : fields[f]) {
                if (c == '"') line += '"';
                line += c;
            }
            line += '"';
        }
        line += '\n';
        written = out.Write(line);
    }
    // A sheet that stopped reading as the suite's CSV text is not put in place short.
    if (reader.Failed()) return SheetUnreadReason(reader.Error());
    if (!written || !reader.Valid() || !out.Commit(true)) return NotRewritten(out.LastError());
    return std::nullopt;
}

// The functions newer than the base set (written "_xlfn.NAME") that the suite computes;
// any other such function it shows as #NAME?. In the order of std::string_view.
// clang-format off
constexpr std::string_view SuiteNewerFunctions[] = {
    "ACOT", "ACOTH", "AGGREGATE", "ARABIC", "BAHTTEXT", "BASE", "BETA.DIST", "BETA.INV", "BINOM.DIST",
    "BINOM.INV", "BITAND", "BITLSHIFT", "BITOR", "BITRSHIFT", "BITXOR", "CEILING.MATH", "CEILING.PRECISE",
    "CHISQ.DIST", "CHISQ.DIST.RT", "CHISQ.INV", "CHISQ.INV.RT", "CHISQ.TEST", "COMBINA", "CONCAT",
    "CONFIDENCE.NORM", "CONFIDENCE.T", "COT", "COTH", "COVARIANCE.P", "COVARIANCE.S", "CSC", "CSCH", "DAYS",
    "DECIMAL", "ENCODEURL", "ERF.PRECISE", "ERFC.PRECISE", "EXPON.DIST", "F.DIST", "F.DIST.RT", "F.INV",
    "F.INV.RT", "F.TEST", "FILTERXML", "FLOOR.MATH", "FLOOR.PRECISE", "FORECAST.ETS", "FORECAST.ETS.CONFINT",
    "FORECAST.ETS.SEASONALITY", "FORECAST.ETS.STAT", "FORECAST.LINEAR", "FORMULATEXT", "GAMMA", "GAMMA.DIST",
    "GAMMA.INV", "GAMMALN.PRECISE", "GAUSS", "HYPGEOM.DIST", "IFNA", "IFS", "ISFORMULA", "ISOWEEKNUM",
    "LOGNORM.DIST", "LOGNORM.INV", "MAXIFS", "MINIFS", "MODE.MULT", "MODE.SNGL", "MUNIT", "NEGBINOM.DIST",
    "NORM.DIST", "NORM.INV", "NORM.S.DIST", "NORM.S.INV", "NUMBERVALUE", "PDURATION", "PERCENTILE.EXC",
    "PERCENTILE.INC", "PERCENTRANK.EXC", "PERCENTRANK.INC", "PERMUTATIONA", "PHI", "POISSON.DIST",
    "QUARTILE.EXC", "QUARTILE.INC", "RANK.AVG", "RANK.EQ", "RRI", "SEC", "SECH", "SHEET", "SHEETS", "SKEW.P",
    "STDEV.P", "STDEV.S", "SWITCH", "T.DIST", "T.DIST.2T", "T.DIST.RT", "T.INV", "T.INV.2T", "T.TEST",
    "TEXTJOIN", "UNICHAR", "UNICODE", "VAR.P", "VAR.S", "WEBSERVICE", "WEIBULL.DIST", "XOR", "Z.TEST",
};
// clang-format on

// Functions of the base set the suite lacks (it shows #NAME?). In the order of
// std::string_view.
constexpr std::string_view SuiteLacks[] = {
    "CALL",     "CUBEKPIMEMBER", "CUBEMEMBER", "CUBEMEMBERPROPERTY", "CUBERANKEDMEMBER",
    "CUBESET",  "CUBESETCOUNT",  "CUBEVALUE",  "DATESTRING",         "NUMBERSTRING",
    "PHONETIC", "REGISTER.ID",   "RTD",        "SQL.REQUEST",        "USDOLLAR",
};

static_assert(std::is_sorted(std::begin(SuiteNewerFunctions), std::end(SuiteNewerFunctions)));
static_assert(std::is_sorted(std::begin(SuiteLacks), std::end(SuiteLacks)));

// Whether the '[' at `at` opens the name of another workbook: what follows its ']' is a
// sheet's name and '!' ("[1]Sheet1!A1", "'[1]My sheet'!A1", "[1]!Name", the XML of
// 2003's "[Book2.xls]Sheet1!R1C1"), not a table's column ("Table1[[#This Row],[A]]").
bool ExternalAt(std::string_view formula, size_t at) {
    const size_t close = formula.find(']', at + 1);
    if (close == std::string_view::npos) return false;
    for (size_t j = close + 1; j < formula.size(); ++j) {
        const char c = formula[j];
        if (c == '!') return true;
        if (!IsNameChar(c) && c != ' ' && c != '\'' && static_cast<unsigned char>(c) < 0x80) return false;
    }
    return false;
}

} // namespace

FormulaRead ReadFormula(std::string_view formula) {
    FormulaRead read;
    std::string first, newer, lacking;
    for (size_t i = 0; i < formula.size();) {
        const char c = formula[i];
        if (c == '"' || c == '\'') { // a text, or a sheet's name (another workbook's perhaps)
            if (c == '\'' && i + 1 < formula.size() && formula[i + 1] == '[' && ExternalAt(formula, i + 1))
                read.External = true;
            const size_t end = formula.find(c, i + 1);
            i = end == std::string_view::npos ? formula.size() : end + 1;
            continue;
        }
        if (c == '[') {
            if ((i == 0 || (!IsNameChar(formula[i - 1]) && formula[i - 1] != ']' && formula[i - 1] != '[')) &&
                ExternalAt(formula, i))
                read.External = true;
            ++i;
            continue;
        }
        if (!IsNameStart(c)) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < formula.size() && IsNameChar(formula[i])) ++i;
        if (i >= formula.size() || formula[i] != '(') continue;
        std::string_view name = formula.substr(start, i - start);
        bool isNewer = false, addIn = false;
        for (bool more = true; more;) {
            more = false;
            for (std::string_view prefix : {"_xlfn.", "_xlws."})
                if (name.starts_with(prefix)) {
                    name.remove_prefix(prefix.size());
                    isNewer = more = true;
                }
        }
        if (name.starts_with("_xll.")) addIn = true;
        const bool lacks =
            addIn || (isNewer ? !std::binary_search(std::begin(SuiteNewerFunctions),
                                                    std::end(SuiteNewerFunctions), name)
                              : std::binary_search(std::begin(SuiteLacks), std::end(SuiteLacks), name));
        if (lacks && lacking.empty()) lacking = name;
        if (isNewer && newer.empty()) newer = name;
        if (first.empty()) first = name;
    }
    read.Uncomputable = !lacking.empty();
    if (!lacking.empty()) {
        read.Name = std::move(lacking);
    } else if (!newer.empty()) {
        read.Name = std::move(newer);
    } else if (!first.empty()) {
        read.Name = std::move(first);
    } else {
        // The formula cut at 20 characters.
        size_t at = 0;
        for (int chars = 0; at < formula.size() && chars < 20; ++chars) {
            const size_t n = Utf8CharAt(formula.substr(at));
            at += n ? n : 1;
        }
        read.Name = std::string(formula.substr(0, at)) + (at < formula.size() ? "…" : "");
    }
    return read;
}

std::string CellAddress(int32_t column, int32_t row) {
    std::string letters;
    for (int32_t c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

namespace {

// Walks a format's code: calls `item` with each item outside a quoted text, an escape
// and a bracket ('"', '\\' and '[' items with their whole text, others a character);
// false where the code ends inside one of them or `item` stops it.
template <class Item> bool WalkFormat(std::string_view code, Item item) {
    for (size_t i = 0; i < code.size();) {
        size_t end = i + 1;
        if (code[i] == '"' || code[i] == '[') {
            const size_t close = code.find(code[i] == '"' ? '"' : ']', i + 1);
            if (close == std::string_view::npos) return false;
            end = close + 1;
        } else if (code[i] == '\\') {
            if (i + 1 >= code.size()) return false;
            const size_t n = Utf8CharAt(code.substr(i + 1));
            end = i + 1 + (n ? n : 1);
        } else if (static_cast<unsigned char>(code[i]) >= 0x80) {
            const size_t n = Utf8CharAt(code.substr(i));
            end = i + (n ? n : 1);
        }
        if (!item(code.substr(i, end - i))) return false;
        i = end;
    }
    return true;
}

// A color of a format ("[Red]", "[Color12]"), which a sheet's text does not show.
bool IsFormatColor(std::string_view bracket) {
    const std::string name = AsciiLower(bracket.substr(1, bracket.size() - 2));
    for (const char* color : {"black", "blue", "cyan", "green", "magenta", "red", "white", "yellow"})
        if (name == color) return true;
    return name.size() > 5 && name.starts_with("color") &&
           name.find_first_not_of("0123456789", 5) == std::string::npos;
}

} // namespace

std::optional<std::string> TextThroughFormat(std::string_view code, const std::string& text) {
    std::vector<std::string_view> sections;
    size_t start = 0, at = 0;
    bool ats = false; // an '@' in a section
    if (!WalkFormat(code, [&](std::string_view item) {
            if (item == ";") {
                sections.push_back(code.substr(start, at - start));
                start = at + 1;
            }
            ats = ats || item == "@";
            at += item.size();
            return true;
        }))
        return std::nullopt;
    sections.push_back(code.substr(start));
    std::string_view section;
    if (sections.size() == 4) {
        section = sections[3];
    } else if (sections.size() == 1 && ats) {
        section = sections[0];
    } else if (sections.size() < 4 && !ats) {
        return text; // no text section: the text is shown as it is
    } else {
        return std::nullopt;
    }
    // The section's texts, escapes, the text for its '@', and the characters shown as
    // they are; a fill, a space as wide as a character, a condition and other letters
    // are not shown by the program.
    std::string shown;
    const bool read = WalkFormat(section, [&](std::string_view item) {
        if (item[0] == '"') {
            shown.append(item.substr(1, item.size() - 2));
        } else if (item[0] == '\\') {
            shown.append(item.substr(1));
        } else if (item == "@") {
            shown += text;
        } else if (item[0] == '[') {
            return IsFormatColor(item);
        } else if (static_cast<unsigned char>(item[0]) >= 0x80 ||
                   std::string_view("$-+/():!^&'~{}<>= ").find(item[0]) != std::string_view::npos) {
            shown.append(item);
        } else {
            return false;
        }
        return true;
    });
    if (!read) return std::nullopt;
    return shown;
}

namespace {

// The errors the suite shows where it cannot compute a formula: a name it lacks, a
// formula it cannot read.
bool IsUncomputedError(const std::string& cell) {
    return cell == "#NAME?" || (cell.starts_with("Err:") && IsSuiteError(cell));
}

// A stored result as the spreadsheet shows it, where the program can show it so: a text
// through its format, a number as General shows it.
std::optional<Replacement> ShownResult(const StoredResult& cell, const StoredResults& stored) {
    const uint32_t format = cell.Style < stored.NumberFormats.size() ? stored.NumberFormats[cell.Style]
                            : cell.Style == 0                        ? 0
                                                                     : UINT32_MAX;
    if (cell.Kind == 's') {
        const auto code = stored.FormatCodes.find(format);
        if (code == stored.FormatCodes.end()) return Replacement{cell.Row, cell.Column, cell.Value, true};
        auto text = TextThroughFormat(code->second, cell.Value);
        if (!text) return std::nullopt;
        return Replacement{cell.Row, cell.Column, std::move(*text), true};
    }
    if (cell.Kind != 'n' || format != 0) return std::nullopt;
    if (auto text = ShownUnderGeneral(cell.Value))
        return Replacement{cell.Row, cell.Column, std::move(*text), false};
    return std::nullopt;
}

// Whether the suite's text of a cell is what the spreadsheet shows of its stored result.
bool ShowsStored(const StoredResult& cell, const std::string& field, const StoredResults& stored) {
    if (cell.Kind == 'e') return field == cell.Value;
    if (cell.Kind == 'b') return field == (cell.Value == "1" ? "TRUE" : cell.Value == "0" ? "FALSE" : "");
    const auto shown = ShownResult(cell, stored);
    return shown && shown->Text == field;
}

// What a walk over a sheet's cells is told of each.
struct CellVisit {
    const StoredResult* Cell = nullptr; // null for a cell of a range that stores nothing
    uint32_t Range = 0;                 // the cell's range, for a cell that stores nothing
    const std::string* Field = nullptr; // the suite's text of the cell, null where it wrote none
    bool RowWritten = false;            // the suite wrote the cell's row
};

// Walks the stored cells of a sheet (`cells`, in order) with what the suite wrote of each
// in its CSV file `csv`, and the cells of the sheet's array formulas' ranges that store
// nothing where the suite shows an error: `visit` returns false to stop the walk (`stopped`).
// Why the file cannot be read, or nothing. A file that holds no CSV text gives no cell.
template <class Visit>
std::optional<std::string> WalkSheet(const std::string& csv, const std::vector<StoredResult>& cells,
                                     const std::vector<ArrayRange>& ranges, bool& stopped, Visit visit) {
    stopped = false;
    SuiteCsvReader reader;
    if (!reader.Open(csv)) return SheetUnreadReason(reader.Error());
    std::vector<uint32_t> byTop(ranges.size());
    for (uint32_t i = 0; i < byTop.size(); ++i) byTop[i] = i;
    std::stable_sort(byTop.begin(), byTop.end(),
                     [&](uint32_t a, uint32_t b) { return ranges[a].Top < ranges[b].Top; });
    std::vector<uint32_t> open; // ranges over the row
    std::vector<int32_t> inRow; // columns of the row's stored cells
    std::vector<std::string> fields;
    size_t next = 0, nextRange = 0;
    for (int32_t row = 1;
         (next < cells.size() || nextRange < byTop.size() || !open.empty()) && reader.Next(fields); ++row) {
        inRow.clear();
        for (; next < cells.size() && cells[next].Row <= row; ++next) {
            const StoredResult& cell = cells[next];
            if (cell.Row < row) continue;
            inRow.push_back(cell.Column);
            const auto at = static_cast<size_t>(cell.Column - 1);
            if (!visit(CellVisit{&cell, 0, at < fields.size() ? &fields[at] : nullptr, true})) {
                stopped = true;
                return std::nullopt;
            }
        }
        for (; nextRange < byTop.size() && ranges[byTop[nextRange]].Top <= row; ++nextRange)
            open.push_back(byTop[nextRange]);
        std::erase_if(open, [&](uint32_t r) { return ranges[r].Bottom < row; });
        if (open.empty()) continue;
        for (size_t f = 0; f < fields.size(); ++f) {
            if (!IsSuiteError(fields[f])) continue;
            const auto column = static_cast<int32_t>(f + 1);
            if (std::find(inRow.begin(), inRow.end(), column) != inRow.end()) continue;
            for (uint32_t r : open)
                if (ranges[r].Left <= column && column <= ranges[r].Right) {
                    if (!visit(CellVisit{nullptr, r + 1, &fields[f], true})) {
                        stopped = true;
                        return std::nullopt;
                    }
                    break;
                }
        }
    }
    // A read that failed leaves the suite's errors unreplaced: never taken as data.
    if (reader.Failed()) return SheetUnreadReason(reader.Error());
    if (!reader.Valid()) return std::nullopt; // no CSV text: the check of the sheets reports it
    for (; next < cells.size(); ++next)
        if (!visit(CellVisit{&cells[next], 0, nullptr, false})) {
            stopped = true;
            return std::nullopt;
        }
    return std::nullopt;
}

} // namespace

std::string FormulaNotComputed(const StoredResults& stored, const std::vector<std::string>& names,
                               size_t sheet, const StoredResult* cell, uint32_t range) {
    static const std::vector<ArrayRange> noRanges;
    const std::vector<ArrayRange>& ranges = sheet < stored.Ranges.size() ? stored.Ranges[sheet] : noRanges;
    if (cell) range = cell->Range;
    const bool inRange = range != 0 && range <= ranges.size();
    const uint32_t function = inRange ? ranges[range - 1].Function : cell ? cell->Function : UINT32_MAX;
    std::string place;
    if (inRange) {
        const ArrayRange& r = ranges[range - 1];
        place = CellAddress(r.Left, r.Top) + ":" + CellAddress(r.Right, r.Bottom);
    } else if (cell) {
        place = CellAddress(cell->Column, cell->Row);
    }
    const std::string name = sheet < names.size() ? names[sheet] : "シート" + std::to_string(sheet + 1);
    return name + "!" + place + " の数式（" +
           (function < stored.Functions.size() ? stored.Functions[function] : std::string()) +
           "）をオフィススイートが計算できません";
}

std::optional<std::string> ShowStoredResults(const std::vector<std::string>& sheets,
                                             const StoredResults& stored,
                                             const std::vector<std::string>& names) {
    static const std::vector<ArrayRange> noRanges;
    auto rangesOf = [&](size_t s) -> const std::vector<ArrayRange>& {
        return s < stored.Ranges.size() ? stored.Ranges[s] : noRanges;
    };
    // Each sheet's cells in the order of rows and columns.
    std::vector<std::vector<StoredResult>> sorted(stored.Sheets.size());
    auto cellsOf = [&](size_t s) -> const std::vector<StoredResult>& {
        auto order = [](const StoredResult& a, const StoredResult& b) {
            return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column;
        };
        if (std::is_sorted(stored.Sheets[s].begin(), stored.Sheets[s].end(), order)) return stored.Sheets[s];
        if (sorted[s].empty()) {
            sorted[s] = stored.Sheets[s];
            std::stable_sort(sorted[s].begin(), sorted[s].end(), order);
        }
        return sorted[s];
    };
    // The reason naming a cell's formula (the range of an array formula's cell).
    auto unshown = [&](size_t s, const CellVisit& v) {
        return FormulaNotComputed(stored, names, s, v.Cell, v.Range);
    };

    // A recalculated workbook: the first formula the suite cannot compute, in the order of
    // the sheets, rows and columns (of sheets the suite did not write, by its name).
    bool everyStored = false;
    if (stored.Recalculate) {
        std::optional<std::string> first;
        for (size_t s = 0; s < stored.Sheets.size() && !first; ++s) {
            auto visit = [&](const CellVisit& v) {
                const bool uncomputed = (v.Cell && (v.Cell->Uncomputable || v.Cell->External)) ||
                                        (v.Field && IsUncomputedError(*v.Field));
                if (uncomputed) first = unshown(s, v);
                return !uncomputed;
            };
            if (s >= sheets.size()) {
                for (const StoredResult& cell : stored.Sheets[s])
                    if (!visit(CellVisit{&cell})) break;
                continue;
            }
            bool stopped = false;
            if (auto failed = WalkSheet(sheets[s], cellsOf(s), rangesOf(s), stopped, visit)) return failed;
        }
        // Every formula computed: the suite's results stand, its errors too.
        if (!first) return std::nullopt;
        // Results computed from the suite's error would go out, or a writer's placeholder.
        if (stored.Placeholders) return first;
        everyStored = true;
    }

    for (size_t s = 0; s < sheets.size() && s < stored.Sheets.size(); ++s) {
        if (stored.Sheets[s].empty() && rangesOf(s).empty()) continue;
        std::vector<Replacement> replacements;
        std::optional<std::string> refusal;
        auto visit = [&](const CellVisit& v) {
            if (!v.Cell) { // a cell of a range that stores nothing shows an error
                refusal = unshown(s, v);
                return false;
            }
            static const std::string none;
            const std::string& field = v.Field ? *v.Field : none;
            // As stored, the suite's own text stands but for an error; recalculated, where
            // it differs from the stored result.
            if (!everyStored && !IsSuiteError(field)) return true;
            if (v.Cell->Kind != 0 && ShowsStored(*v.Cell, field, stored)) return true;
            auto shown = v.Cell->Kind != 0 && v.RowWritten ? ShownResult(*v.Cell, stored) : std::nullopt;
            if (!shown) {
                refusal = unshown(s, v);
                return false;
            }
            replacements.push_back(std::move(*shown));
            return true;
        };
        bool stopped = false;
        if (auto failed = WalkSheet(sheets[s], cellsOf(s), rangesOf(s), stopped, visit)) return failed;
        if (refusal) return refusal;
        if (replacements.empty()) continue;
        if (auto failed = Rewrite(sheets[s], replacements)) return failed;
    }
    return std::nullopt;
}

} // namespace dv
