#include "office/WorkbookCells.h"

#include <algorithm>
#include <cctype>

#include "office/SuiteCsv.h"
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

// True when the General format shows the stored number `value` as it is written: a
// plain decimal (no exponent, no leading or trailing zeros) of at most 11 integer and 15
// significant digits.
bool ShownAsStored(std::string_view value) {
    if (value.starts_with('-')) value.remove_prefix(1);
    const size_t point = value.find('.');
    const std::string_view whole = value.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "" : value.substr(point + 1);
    if (whole.empty() || whole.size() > 11 || (whole.size() > 1 && whole[0] == '0')) return false;
    if (point != std::string_view::npos && (fraction.empty() || fraction.back() == '0')) return false;
    for (std::string_view part : {whole, fraction})
        for (char c : part)
            if (c < '0' || c > '9') return false;
    const size_t significant = whole != "0"       ? whole.size() + fraction.size()
                               : fraction.empty() ? 1
                                                  : fraction.size() - fraction.find_first_not_of('0');
    return significant <= 15;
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

} // namespace

std::string FormulaShownName(std::string_view formula) {
    std::string first, newer;
    for (size_t i = 0; i < formula.size();) {
        const char c = formula[i];
        if (c == '"' || c == '\'') { // a text, or a sheet's name
            const size_t end = formula.find(c, i + 1);
            i = end == std::string_view::npos ? formula.size() : end + 1;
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
        const bool isNewer = name.starts_with("_xlfn.") || name.starts_with("_xlws.");
        if (isNewer) name.remove_prefix(6);
        if (isNewer && newer.empty()) newer = name;
        if (first.empty()) first = name;
    }
    if (!newer.empty()) return newer;
    if (!first.empty()) return first;
    // The formula cut at 20 characters.
    size_t at = 0;
    for (int chars = 0; at < formula.size() && chars < 20; ++chars) {
        const size_t n = Utf8CharAt(formula.substr(at));
        at += n ? n : 1;
    }
    return std::string(formula.substr(0, at)) + (at < formula.size() ? "…" : "");
}

std::string CellAddress(int32_t column, int32_t row) {
    std::string letters;
    for (int32_t c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

std::optional<std::string> ShowStoredResults(const std::vector<std::string>& sheets,
                                             const StoredResults& stored,
                                             const std::vector<std::string>& names) {
    for (size_t s = 0; s < sheets.size() && s < stored.Sheets.size(); ++s) {
        std::vector<StoredResult> results;
        const std::vector<StoredResult>* cells = &stored.Sheets[s];
        if (cells->empty()) continue;
        auto order = [](const StoredResult& a, const StoredResult& b) {
            return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column;
        };
        if (!std::is_sorted(cells->begin(), cells->end(), order)) {
            results = *cells;
            std::stable_sort(results.begin(), results.end(), order);
            cells = &results;
        }
        SuiteCsvReader reader;
        if (!reader.Open(sheets[s])) return SheetUnreadReason(reader.Error());
        std::vector<std::string> fields;
        std::vector<Replacement> replacements;
        size_t next = 0;
        for (int32_t row = 1; next < cells->size() && reader.Next(fields); ++row) {
            for (; next < cells->size() && (*cells)[next].Row <= row; ++next) {
                const StoredResult& cell = (*cells)[next];
                const auto at = static_cast<size_t>(cell.Column - 1);
                if (cell.Row < row || at >= fields.size() || !IsSuiteError(fields[at])) continue;
                if (cell.Kind == 'e' && cell.Value == fields[at]) continue;
                const bool uncomputed =
                    fields[at] == "#NAME?" || fields[at].starts_with("Err:") || cell.External;
                if (stored.Recalculate && !uncomputed) continue;
                const bool general = cell.Style < stored.NumberFormats.size()
                                         ? stored.NumberFormats[cell.Style] == 0
                                         : cell.Style == 0;
                if (cell.Kind == 's') {
                    replacements.push_back({row, cell.Column, cell.Value, true});
                } else if (cell.Kind == 'n' && general && ShownAsStored(cell.Value)) {
                    replacements.push_back({row, cell.Column, cell.Value, false});
                } else {
                    const std::string sheet = s < names.size() ? names[s] : "シート" + std::to_string(s + 1);
                    return sheet + "!" + CellAddress(cell.Column, cell.Row) + " の数式（" +
                           stored.Functions[cell.Function] + "）をオフィススイートが計算できません";
                }
            }
        }
        // A read that failed leaves the suite's errors unreplaced: never taken as data.
        if (reader.Failed()) return SheetUnreadReason(reader.Error());
        if (!reader.Valid()) continue; // no CSV text: the check of the sheets reports it
        if (replacements.empty()) continue;
        if (auto failed = Rewrite(sheets[s], replacements)) return failed;
    }
    return std::nullopt;
}

} // namespace dv
