#include "office/text/TextSheet.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "office/bridge/WorkbookCheck.h"
#include "office/suite/OfficeSuite.h"
#include "office/suite/SuiteCsv.h"
#include "platform/AtomicOutputFile.h"
#include "platform/PathNames.h"

namespace dv {

namespace {

// The suite's sheet is at most this wide and long; a text beyond it loses cells there.
constexpr size_t SheetColumns = 16384;
constexpr int64_t SheetRows = 1048576;
// A whole number of more digits is shown rounded or in exponent form.
constexpr size_t ExactDigits = 15;

// The next character of UTF-8 text at `i` (advanced); 0xFFFD for a broken sequence.
char32_t NextChar(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    const int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (more < 0) return 0xFFFD;
    char32_t c = b & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return c;
}

bool IsDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９');
}

// A letter of the alphabets whose languages name the truth values in words: Latin (ASCII,
// full-width and accented), Greek, Cyrillic, Armenian and Hangul.
bool IsLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'Ａ' && c <= U'Ｚ') ||
           (c >= U'ａ' && c <= U'ｚ') || (c >= 0xC0 && c <= 0x58F && c != 0xD7 && c != 0xF7) ||
           (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7A3);
}

// A character that no number, date, time or currency of any locale holds, so that a
// cell holding it is text to the suite: "@", kana, and the ideographs that are not
// parts of dates, times, eras, numerals or currencies.
bool EndsAnyValue(char32_t c) {
    static const std::u32string valueIdeographs = U"年月日時分秒午前後上下曜火水木金土明治大正昭和平成令元〇"
                                                  U"一二三四五六七八九十百千万億兆円圓点星期週第号半";
    if (c == U'@') return true;
    if ((c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || (c >= 0xFF66 && c <= 0xFF9D))
        return true;
    return c >= 0x4E00 && c <= 0x9FFF && valueIdeographs.find(c) == std::u32string::npos;
}

// Digit groups joined by '-' (a postal code, a telephone number) of which no locale
// reads a date: two or three groups whose last two are each past 31, so that neither can
// be a day or a month, while every order of a date's parts (D-M-Y, M-D-Y, Y-M-D, and D-M,
// M-D, M-Y, Y-M of two) puts a day or a month among them. The suite keeps it as text.
bool DigitGroupsNoDateHolds(std::string_view s) {
    size_t groups = 0;
    bool pastDay[3] = {};
    for (size_t at = 0; at <= s.size(); ++groups) {
        size_t end = s.find('-', at);
        if (end == std::string_view::npos) end = s.size();
        const std::string_view group = s.substr(at, end - at);
        if (groups == 3 || group.empty() || group.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        const std::string_view digits = group.substr(std::min(group.find_first_not_of('0'), group.size()));
        pastDay[groups] = digits.size() > 2 || (digits.size() == 2 && digits > "31");
        at = end + 1;
    }
    return groups >= 2 && pastDay[groups - 1] && pastDay[groups - 2];
}

} // namespace

TextCell DecideTextCell(std::string_view s) {
    if (s.empty()) return TextCell::Empty;
    // A formula may refer to any cell of the text: the suite reads it with them all.
    if (s.front() == '=') return TextCell::WholeText;
    // A sign, a kept apostrophe; blanks at an end, which a value drops.
    static const std::string_view wideBlank = "\xE3\x80\x80"; // U+3000
    const bool undecided = std::string_view("+-'").find(s.front()) != std::string_view::npos ||
                           s.front() == ' ' || s.back() == ' ' || s.starts_with(wideBlank) ||
                           s.ends_with(wideBlank);
    bool allDigits = true, digit = false, ends = false, letters = true;
    for (size_t i = 0; i < s.size();) {
        // A quote or a control character the suite may read as part of the field's
        // bounds, and bytes that are no character.
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x20 || b == 0x7F || b == '"') return TextCell::WholeText;
        const char32_t c = NextChar(s, i);
        if (c == 0xFFFD) return TextCell::WholeText;
        allDigits = allDigits && c >= U'0' && c <= U'9';
        digit = digit || IsDigit(c);
        ends = ends || EndsAnyValue(c);
        letters = letters && IsLetter(c);
    }
    if (undecided) return TextCell::Undecided;
    if (allDigits) return s.size() <= ExactDigits ? TextCell::Number : TextCell::Undecided;
    if (digit) return ends || DigitGroupsNoDateHolds(s) ? TextCell::Text : TextCell::Undecided;
    // Letters alone may be a truth value in the suite's language; so may these.
    for (const char8_t* word : {u8"真", u8"偽", u8"假"})
        if (s == reinterpret_cast<const char*>(word)) return TextCell::Undecided;
    if (letters) return TextCell::Undecided;
    return TextCell::Text;
}

std::string_view ShownNumber(std::string_view digits) {
    const size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? digits.substr(digits.size() - 1) : digits.substr(first);
}

bool MayReadTextItself(const WorkbookCheck& check) {
    return check.Sound && check.Kind == FileKind::Text && !check.Copy.empty() &&
           (check.Charset == TextCode::Cp932 || check.Charset == TextCode::Utf8) &&
           (check.Separator == ',' || check.Separator == '\t');
}

std::string TextPartImport(char separator) {
    return office::CsvImportFilter(separator, office::CharsetUtf8);
}

namespace {

// The cells a line of a part holds; within the width of every sheet the suite writes.
constexpr size_t PartWidth = 1000;
// The most cells of a part that are remembered so that a cell met again is not given to
// the suite again (tables of some tens of MB at most); cells met first after them are
// given each time they are met.
constexpr size_t PartKept = size_t(1) << 18;

// A sheet's lines gathered and written in blocks; false once a write failed.
class SheetWriter {
public:
    bool Create(const std::string& path) {
        out_.SetSyncOnlyWhenReplacing(true);
        return out_.Create(path);
    }
    std::string& Line() { return line_; }
    // The line ended; written once the block is full.
    bool EndLine() {
        line_ += '\n';
        if (line_.size() < (size_t(1) << 20)) return true;
        const bool ok = out_.Write(line_);
        line_.clear();
        return ok;
    }
    bool Commit() { return out_.Write(line_) && out_.Commit(true); }

private:
    AtomicOutputFile out_;
    std::string line_;
};

// A cell the program decided, as the suite writes it.
void AppendDecided(std::string& line, TextCell cell, const std::string& text) {
    if (cell == TextCell::Number)
        line += ShownNumber(text);
    else if (cell == TextCell::Text)
        line.append(1, '"').append(text).append(1, '"'); // it holds no quote
}

// A cell of the suite's sheet as the suite wrote it: text quoted. (Neither a text cell,
// which is the program's own, nor a value holds a quote.)
void AppendSuiteCell(std::string& line, const std::string& text, bool quoted) {
    if (quoted)
        line.append(1, '"').append(text).append(1, '"');
    else
        line += text;
}

} // namespace

OwnSheets ReadOwnTextSheet(const WorkbookCheck& check, const std::string& folder, const std::string& stem,
                           const std::function<bool()>& stopped, TextPart* part) {
    OwnSheets none;
    if (part) *part = {};
    if (!MayReadTextItself(check)) return none;
    auto open = [&](SuiteCsvReader& reader) { return reader.Open(check.Copy, check.Charset); };
    std::vector<std::string> fields;
    std::vector<char> quoted;
    // First every cell is decided and the sheet's extent taken. Each cell the suite is to
    // read goes into the part where it is first met, PartWidth to a line.
    size_t columns = 0;
    int64_t rows = 0, given = 0;
    std::unordered_set<std::string> kept;
    SheetWriter partOut;
    const std::string partPath = folder + "/" + stem + "-part.csv";
    if (part && !partOut.Create(partPath)) part = nullptr;
    {
        SuiteCsvReader reader(check.Separator);
        if (!open(reader)) return none;
        for (int64_t row = 0; reader.Next(fields, &quoted); ++row) {
            if (stopped && stopped()) return none;
            if (row >= SheetRows || fields.size() > SheetColumns) return none;
            for (char q : quoted)
                if (q) return none;
            for (size_t k = 0; k < fields.size(); ++k) {
                const TextCell cell = DecideTextCell(fields[k]);
                if (cell == TextCell::WholeText || (cell == TextCell::Undecided && !part)) return none;
                if (cell == TextCell::Empty) continue;
                columns = std::max(columns, k + 1);
                rows = row + 1;
                if (cell != TextCell::Undecided || kept.contains(fields[k])) continue;
                if (kept.size() < PartKept) kept.insert(fields[k]);
                std::string& line = partOut.Line();
                if (given % PartWidth != 0) line += check.Separator;
                line += fields[k];
                if (++given % PartWidth == 0 && !partOut.EndLine()) return none;
            }
        }
        if (!reader.Valid() || rows == 0) return none;
    }
    if (given > 0) {
        // A part past the sheet's rows would lose cells there.
        if (given > static_cast<int64_t>(PartWidth) * SheetRows) return none;
        if (given % PartWidth != 0 && !partOut.EndLine()) return none;
        if (!partOut.Commit()) return none;
        *part = TextPart{partPath, columns, rows, given};
        return none;
    }
    // The suite names the sheet of a text after the file it is given, and its output
    // after both.
    const std::string path = folder + "/" + stem + "-" + stem + ".csv";
    SheetWriter out;
    if (!out.Create(path)) return none;
    SuiteCsvReader reader(check.Separator);
    if (!open(reader)) return none;
    for (int64_t row = 0; row < rows && reader.Next(fields); ++row) {
        if (stopped && stopped()) return none;
        std::string& line = out.Line();
        for (size_t k = 0; k < columns; ++k) {
            if (k) line += ',';
            if (k < fields.size()) AppendDecided(line, DecideTextCell(fields[k]), fields[k]);
        }
        if (!out.EndLine()) return none;
    }
    if (!reader.Valid() || !out.Commit()) return none;
    OwnSheets read;
    read.Files.push_back(path);
    read.Read = true;
    return read;
}

OwnSheets JoinTextSheet(const std::string& sheet, const WorkbookCheck& check, const TextPart& part) {
    OwnSheets joined;
    auto failed = [&](std::string reason) {
        joined.Reason = std::move(reason);
        return joined;
    };
    SuiteCsvReader theirs, ours(check.Separator);
    if (!theirs.Open(sheet)) return failed(SheetUnreadReason(theirs.Error()));
    if (!ours.Open(check.Copy, check.Charset)) return failed("確認したブックの写しがありません");
    auto unread = [&]() -> std::optional<std::string> {
        if (theirs.Failed() || !theirs.Valid()) {
            const std::string why = SheetUnreadReason(theirs.Error());
            return why.empty() ? "オフィススイートが書き出したシートを読み込めませんでした" : why;
        }
        if (ours.Failed() || !ours.Valid())
            return "確認したブックの写しを読み込めませんでした（" + ours.Error() + "）";
        return std::nullopt;
    };
    // The suite's cells of the part, in the order they were given.
    std::vector<std::string> line;
    std::vector<char> lineQuoted;
    int64_t taken = 0;
    auto next = [&](bool& quoted) -> const std::string& {
        static const std::string empty;
        const size_t at = static_cast<size_t>(taken++ % static_cast<int64_t>(PartWidth));
        if (at == 0 && !theirs.Next(line, &lineQuoted)) line.clear();
        quoted = at < line.size() && lineQuoted[at];
        return at < line.size() ? line[at] : empty;
    };
    // What the suite made of each cell given once, by the cell.
    std::unordered_map<std::string, std::pair<std::string, bool>> kept;
    const std::string path = FolderOf(part.Path) + "/" + NameOf(sheet);
    SheetWriter out;
    if (!out.Create(path)) return failed("作業フォルダーにシートを書き込めません");
    std::vector<std::string> own;
    bool ownMore = true;
    for (int64_t r = 0; r < part.Rows; ++r) {
        ownMore = ownMore && ours.Next(own);
        if (!ownMore) own.clear();
        std::string& text = out.Line();
        for (size_t k = 0; k < part.Columns; ++k) {
            if (k) text += ',';
            if (k >= own.size()) continue;
            const TextCell cell = DecideTextCell(own[k]);
            if (cell != TextCell::Undecided) {
                AppendDecided(text, cell, own[k]);
                continue;
            }
            if (auto it = kept.find(own[k]); it != kept.end()) {
                AppendSuiteCell(text, it->second.first, it->second.second);
                continue;
            }
            if (taken == part.Cells)
                return failed(unread().value_or("オフィススイートが読み込んだ値が足りません"));
            bool quoted = false;
            const std::string& value = next(quoted);
            // A value is the suite's to show, but text it keeps as it stands, and it shows
            // something of every cell.
            if (value.empty() || (quoted && value != own[k]))
                return failed(unread().value_or(CellDifference(r + 1, k + 1, "テキスト", own[k], value)));
            AppendSuiteCell(text, value, quoted);
            if (kept.size() < PartKept) kept.emplace(own[k], std::make_pair(value, quoted));
        }
        if (!out.EndLine()) return failed("作業フォルダーにシートを書き込めません");
    }
    if (taken != part.Cells) return failed(unread().value_or("オフィススイートが読み込んだ値が足りません"));
    // The suite's sheet holds nothing beyond the cells given.
    bool quoted = false;
    while (taken % static_cast<int64_t>(PartWidth) != 0)
        if (!next(quoted).empty())
            return failed(unread().value_or("オフィススイートが渡していない値を書き出しました"));
    while (theirs.Next(line))
        if (std::any_of(line.begin(), line.end(), [](const std::string& f) { return !f.empty(); }))
            return failed(unread().value_or("オフィススイートが渡していない値を書き出しました"));
    if (auto why = unread()) return failed(*why);
    if (!out.Commit()) return failed("作業フォルダーにシートを書き込めません");
    joined.Files.push_back(path);
    joined.Read = true;
    return joined;
}

} // namespace dv
