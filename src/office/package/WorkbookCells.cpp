#include "office/package/WorkbookCells.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>

#include "office/formats/NumberFormat.h"
#include "office/suite/SuiteCsv.h"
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

// Whether the '[' at `at` opens an offset of a reference in R1C1 form ("R[-1]C[2]").
bool OffsetAt(std::string_view formula, size_t at) {
    if (at == 0 || (formula[at - 1] != 'R' && formula[at - 1] != 'C' && formula[at - 1] != 'r' &&
                    formula[at - 1] != 'c'))
        return false;
    size_t i = at + 1;
    if (i < formula.size() && formula[i] == '-') ++i;
    const size_t digits = i;
    while (i < formula.size() && formula[i] >= '0' && formula[i] <= '9') ++i;
    return i > digits && i < formula.size() && formula[i] == ']';
}

std::string_view Trim(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\n' || v.front() == '\r' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\n' || v.back() == '\r' || v.back() == '\t'))
        v.remove_suffix(1);
    return v;
}

// The text of a literal ("a""b" gives a"b), where `v` is one whole.
std::optional<std::string> Literal(std::string_view v) {
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') return std::nullopt;
    std::string text;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        if (v[i] == '"') {
            if (i + 2 >= v.size() || v[i + 1] != '"') return std::nullopt;
            ++i;
        }
        text += v[i];
    }
    return text;
}

// The arguments of the call whose '(' is at `open`, split at its own commas, and the
// place of its ')'; nothing where it does not end.
std::optional<size_t> Arguments(std::string_view formula, size_t open, std::vector<std::string_view>& args) {
    int depth = 0;
    size_t start = open + 1;
    for (size_t i = open + 1; i < formula.size(); ++i) {
        const char c = formula[i];
        if (c == '"' || c == '\'') {
            const size_t end = formula.find(c, i + 1);
            if (end == std::string_view::npos) return std::nullopt;
            i = end;
        } else if (c == '(' || c == '{' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == '}' || c == ']') && depth > 0) {
            --depth;
        } else if (c == ')') {
            args.push_back(formula.substr(start, i - start));
            return i;
        } else if (c == ',' && depth == 0) {
            args.push_back(formula.substr(start, i - start));
            start = i + 1;
        }
    }
    return std::nullopt;
}

// Reads the first argument of TEXT into `call`: a number, a text, or one cell
// ("$A$2", "Sheet1!A2", "'My sheet'!A2").
void ReadTextArgument(std::string_view arg, TextCall& call) {
    arg = Trim(arg);
    if (auto text = Literal(arg)) {
        call.Argument = 's';
        call.Value = std::move(*text);
        return;
    }
    double number = 0;
    const std::string_view digits = !arg.empty() && arg[0] == '+' ? arg.substr(1) : arg;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size() &&
        digits.find_first_not_of("0123456789.eE+-") == std::string_view::npos) {
        call.Argument = 'n';
        call.Value = std::string(digits);
        return;
    }
    const size_t bang = arg.rfind('!');
    if (bang != std::string_view::npos) {
        std::string_view sheet = arg.substr(0, bang);
        if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
            std::string name;
            for (size_t i = 1; i + 1 < sheet.size(); ++i) {
                if (sheet[i] == '\'' && i + 2 < sheet.size() && sheet[i + 1] == '\'') ++i;
                name += sheet[i];
            }
            call.Sheet = std::move(name);
        } else if (!sheet.empty() && sheet.find_first_of("[]'\"()") == std::string_view::npos) {
            call.Sheet = std::string(sheet);
        } else {
            return;
        }
        arg = arg.substr(bang + 1);
    }
    size_t at = 0;
    call.ColumnFixed = at < arg.size() && arg[at] == '$';
    if (call.ColumnFixed) ++at;
    const size_t letters = at;
    while (at < arg.size() && at - letters < 3 && arg[at] >= 'A' && arg[at] <= 'Z') ++at;
    const std::string_view columnText = arg.substr(letters, at - letters);
    call.RowFixed = at < arg.size() && arg[at] == '$';
    if (call.RowFixed) ++at;
    int32_t column = 0, row = 0;
    if (columnText.empty() ||
        !ReadCellAddress(std::string(columnText) + std::string(arg.substr(at)), column, row))
        return;
    call.Column = column;
    call.Row = row;
    call.Argument = 'r';
}

// The TEXT call whose '(' is at `open` in `formula`, where its format is a literal code;
// `whole` where the call is the whole formula (after an '=').
std::shared_ptr<const TextCall> ReadTextCall(std::string_view formula, size_t start, size_t open) {
    std::vector<std::string_view> args;
    const auto close = Arguments(formula, open, args);
    if (!close || args.size() != 2) return nullptr;
    auto code = Literal(Trim(args[1]));
    if (!code) return nullptr;
    auto call = std::make_shared<TextCall>();
    call->Code = std::move(*code);
    std::string_view before = Trim(formula.substr(0, start));
    if (!before.empty() && before == "=") before = {};
    if (before.empty() && Trim(formula.substr(*close + 1)).empty()) ReadTextArgument(args[0], *call);
    if (call->Argument == 'r' && !call->Sheet.empty() && call->Sheet.find('[') != std::string::npos)
        call->Argument = 0;
    return call;
}

} // namespace

std::shared_ptr<const TextCall> TextCall::MovedBy(int32_t rows, int32_t columns) const {
    auto moved = std::make_shared<TextCall>(*this);
    if (Argument != 'r') return moved;
    if (!RowFixed) moved->Row += rows;
    if (!ColumnFixed) moved->Column += columns;
    if (moved->Row < 1 || moved->Column < 1) moved->Argument = 0;
    return moved;
}

FormulaRead ReadFormula(std::string_view formula) {
    FormulaRead read;
    bool structured = false;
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
            else if (!OffsetAt(formula, i))
                structured = true;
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
        if (name == "TEXT" && !read.Text) read.Text = ReadTextCall(formula, start, i);
        if (lacks && lacking.empty()) lacking = name;
        if (isNewer && newer.empty()) newer = name;
        if (first.empty()) first = name;
    }
    read.Uncomputable = !lacking.empty() || structured;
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

namespace {} // namespace

bool IsUnprovenError(std::string_view error) {
    return error == "#NAME?" || error == "#VALUE!" || error == "#REF!" ||
           (error.size() == 7 && error.starts_with("Err:5") && IsSuiteError(std::string(error)));
}

namespace {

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
                // A formula it cannot compute, an error it computes that the book does not
                // store, or a TEXT of a literal code, which it formats its own way.
                const bool uncomputed =
                    (v.Cell && (v.Cell->Uncomputable || v.Cell->External)) ||
                    (v.Field && IsUnprovenError(*v.Field) &&
                     !(v.Cell && v.Cell->Kind == 'e' && v.Cell->Value == *v.Field)) ||
                    (v.Cell && v.Cell->Text && !(v.Field && ShowsStored(*v.Cell, *v.Field, stored)));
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
