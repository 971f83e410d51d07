#include "common/RemText.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/ShoriNames.h"
#include "platform/Cp932.h"

namespace dv {
namespace {

// The texts are written in UTF-8 with LF line ends; lines that hold only a marker
// ("@MATCH", "@UNIT", "@FOLDER", "@SUBSTR") stand for a shared paragraph.
// One text per processing name.
constexpr int kTextCount = ShoriNameCount;

struct RemSource {
    int Number;
    std::u8string_view Text;
};

const RemSource kTexts[] = {
#define REM_TEXT(n, text) {n, text},
#define REM_PARAGRAPH(name, text)
#include "help/RemTexts.inc"
#undef REM_PARAGRAPH
#undef REM_TEXT
};

#define REM_TEXT(n, text)
#define REM_PARAGRAPH(name, text) constexpr std::u8string_view k##name = text;
#include "help/RemTexts.inc"
#undef REM_PARAGRAPH
#undef REM_TEXT

constexpr std::u8string_view kClosingLine = u8"→　「開始」ボタンをクリックすると、処理を開始します\n\n";

// Texts that end with a closing paragraph of their own instead of the closing line:
// commands without a start button, run from a menu, or started by other buttons.
constexpr std::array<int, 18> kOwnEnding = {1,  2,  3,  5,  27, 28, 36, 37, 40,
                                            42, 43, 44, 45, 46, 47, 64, 72, 88};

// UTF-8 with LF line ends -> CP932 with CR LF line ends.
std::string ToCrLfSjis(std::u8string_view text) {
    std::string sjis = Sjis(text);
    std::string out;
    out.reserve(sjis.size() + sjis.size() / 16);
    for (char c : sjis) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The entry bodies, converted once; index n - 1.
const std::array<std::string, kTextCount>& Bodies() {
    static const std::array<std::string, kTextCount> bodies = [] {
        std::array<std::string, kTextCount> b;
        for (const auto& t : kTexts)
            if (t.Number >= 1 && t.Number <= kTextCount) b[t.Number - 1] = ToCrLfSjis(t.Text);
        return b;
    }();
    return bodies;
}

std::string SharedParagraph(std::string_view marker) {
    if (marker == "@MATCH") return GetRemTextMatchOptions();
    if (marker == "@UNIT") return GetRemTextUnitChoice();
    if (marker == "@FOLDER") return GetRemTextOutputFolder();
    if (marker == "@SUBSTR") return GetRemTextSubstring();
    return {};
}

} // namespace

std::string GetRemTextMatchOptions() {
    static const std::string text = ToCrLfSjis(kMatchOptions);
    return text;
}

std::string GetRemTextUnitChoice() {
    static const std::string text = ToCrLfSjis(kUnitChoice);
    return text;
}

std::string GetRemTextOutputFolder() {
    static const std::string text = ToCrLfSjis(kOutputFolder);
    return text;
}

std::string GetRemTextSubstring() {
    static const std::string text = ToCrLfSjis(kSubstring);
    return text;
}

bool RemTextEndsOnItsOwn(int n) {
    return std::find(kOwnEnding.begin(), kOwnEnding.end(), n) != kOwnEnding.end();
}

std::string GetRemText(int n) {
    static const std::string closing = ToCrLfSjis(kClosingLine);
    std::string text;
    if (n >= 1 && n <= kTextCount) {
        const std::string& body = Bodies()[n - 1];
        text.reserve(body.size() + 2048);
        // Copy line by line, putting the shared paragraphs in place of their markers.
        size_t pos = 0;
        while (pos < body.size()) {
            size_t end = body.find("\r\n", pos);
            end = end == std::string::npos ? body.size() : end + 2;
            std::string_view line(body.data() + pos, end - pos);
            if (line.starts_with('@'))
                text += SharedParagraph(line.substr(0, line.find('\r')));
            else
                text += line;
            pos = end;
        }
        if (RemTextEndsOnItsOwn(n)) return text;
    }
    text += closing;
    return text;
}

} // namespace dv
