#include "office/TextSheet.h"

#include <cstdint>
#include <string>
#include <vector>

#include "office/SuiteCsv.h"
#include "office/WorkbookCheck.h"
#include "platform/AtomicOutputFile.h"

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

} // namespace

TextCell DecideTextCell(std::string_view s) {
    if (s.empty()) return TextCell::Empty;
    // A formula, a sign, a kept apostrophe; blanks at an end, which a value drops.
    if (std::string_view("=+-'").find(s.front()) != std::string_view::npos) return TextCell::Undecided;
    static const std::string_view wideBlank = "\xE3\x80\x80"; // U+3000
    if (s.front() == ' ' || s.back() == ' ' || s.starts_with(wideBlank) || s.ends_with(wideBlank))
        return TextCell::Undecided;
    bool allDigits = true, digit = false, ends = false, letters = true;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x20 || b == 0x7F || b == '"') return TextCell::Undecided;
        const char32_t c = NextChar(s, i);
        if (c == 0xFFFD) return TextCell::Undecided;
        allDigits = allDigits && c >= U'0' && c <= U'9';
        digit = digit || IsDigit(c);
        ends = ends || EndsAnyValue(c);
        letters = letters && IsLetter(c);
    }
    if (allDigits) return s.size() <= ExactDigits ? TextCell::Number : TextCell::Undecided;
    if (digit) return ends ? TextCell::Text : TextCell::Undecided;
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

OwnSheets ReadOwnTextSheet(const WorkbookCheck& check, const std::string& folder, const std::string& stem,
                           const std::function<bool()>& stopped) {
    OwnSheets none;
    if (!MayReadTextItself(check)) return none;
    auto open = [&](SuiteCsvReader& reader) { return reader.Open(check.Copy, check.Charset); };
    std::vector<std::string> fields;
    std::vector<char> quoted;
    // First every cell is decided, and the sheet's extent taken.
    size_t columns = 0;
    int64_t rows = 0;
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
                if (cell == TextCell::Undecided) return none;
                if (cell == TextCell::Empty) continue;
                columns = std::max(columns, k + 1);
                rows = row + 1;
            }
        }
        if (!reader.Valid() || rows == 0) return none;
    }
    // The suite names the sheet of a text after the file it is given, and its output
    // after both.
    const std::string path = folder + "/" + stem + "-" + stem + ".csv";
    AtomicOutputFile out;
    out.SetSyncOnlyWhenReplacing(true);
    if (!out.Create(path)) return none;
    SuiteCsvReader reader(check.Separator);
    if (!open(reader)) return none;
    std::string line;
    for (int64_t row = 0; row < rows && reader.Next(fields); ++row) {
        if (stopped && stopped()) return none;
        for (size_t k = 0; k < columns; ++k) {
            if (k) line += ',';
            if (k >= fields.size()) continue;
            const std::string& text = fields[k];
            const TextCell cell = DecideTextCell(text);
            if (cell == TextCell::Number)
                line += ShownNumber(text);
            else if (cell == TextCell::Text)
                line.append(1, '"').append(text).append(1, '"'); // it holds no quote
        }
        line += '\n';
        if (line.size() >= (size_t(1) << 20)) {
            if (!out.Write(line)) return none;
            line.clear();
        }
    }
    if (!reader.Valid() || !out.Write(line) || !out.Commit(true)) return none;
    OwnSheets read;
    read.Files.push_back(path);
    read.Read = true;
    return read;
}

} // namespace dv
