#include "platform/TextWrap.h"

#include <algorithm>

#include "platform/Utf8.h"

namespace dv {

namespace {

bool OneOf(std::string_view c, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), c) != set.end();
}

bool IsBlank(std::string_view c) {
    return c == " " || c == "\t" || c == "\xE3\x80\x80"; // "　"
}

// Characters after which a line may end well.
bool BreaksAfter(std::string_view c) {
    return IsBlank(c) || c == "/" || c == "\\" || c == "," ||
           OneOf(c, {"、", "。", "，", "．", "！", "？", "」", "』", "）", "】", "］", "｝", "〉", "》", "：",
                     "・"});
}

// Characters before which a line may end well.
bool BreaksBefore(std::string_view c) {
    return OneOf(c, {"「", "『", "（", "【", "［", "｛", "〈", "《"});
}

// Characters that never start a line.
bool NeverStarts(std::string_view c) {
    return BreaksAfter(c) ||
           OneOf(c, {"ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ", "ゃ", "ゅ", "ょ", "ゎ", "ァ", "ィ", "ゥ",
                     "ェ", "ォ", "ッ", "ャ", "ュ", "ョ", "ヮ", "ヵ", "ヶ", "ー", "ん", "ン", "ゝ",
                     "ゞ", "ヽ", "ヾ", "々", "ｰ",  "ｯ",  "ｧ",  "ｨ",  "ｩ",  "ｪ",  "ｫ",  "ｬ",  "ｭ",
                     "ｮ",  "ﾞ",  "ﾟ",  ".",  ")",  "]",  "}",  ":",  ";",  "!",  "?",  "%"});
}

bool IsWordByte(std::string_view c) {
    if (c.size() != 1) return false;
    const unsigned char b = static_cast<unsigned char>(c[0]);
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' ||
           b == '-' || b == '.';
}

bool IsHiragana(std::string_view c) {
    // U+3041 … U+309F
    return c.size() == 3 && static_cast<unsigned char>(c[0]) == 0xE3 &&
           ((static_cast<unsigned char>(c[1]) == 0x81 && static_cast<unsigned char>(c[2]) >= 0x81) ||
            static_cast<unsigned char>(c[1]) == 0x82);
}

// How well a line ends between characters a and b: 4 after punctuation or a blank, 3
// after a particle (を, が, は; or に, へ, と, の, も, で before kanji, katakana or Latin
// text), 2 where kana meet kanji, katakana or Latin text, 1 between two other
// characters that may be parted, 0 never.
int BreakQuality(std::string_view a, std::string_view b) {
    if (NeverStarts(b) && !IsBlank(b)) return BreaksAfter(a) && !BreaksAfter(b) ? 4 : 0;
    if (BreaksAfter(a) || BreaksBefore(b)) return 4;
    if (IsWordByte(a) && IsWordByte(b)) return 0;
    if (IsBlank(b)) return 0; // a blank stays with the text before it
    if (OneOf(a, {"を", "が", "は"})) return 3;
    if (IsHiragana(a) && !IsHiragana(b)) return OneOf(a, {"に", "へ", "と", "の", "も", "で"}) ? 3 : 2;
    return 1;
}

void WrapLine(std::string_view line, int maxWidth, const TextWidthFn& width, std::vector<std::string>& out) {
    // The characters of the line and their starting offsets.
    std::vector<size_t> starts;
    // A byte that begins no character stands alone.
    for (size_t i = 0; i < line.size(); i += std::max<size_t>(1, Utf8CharAt(line.substr(i))))
        starts.push_back(i);
    starts.push_back(line.size());
    auto charAt = [&](size_t k) { return line.substr(starts[k], starts[k + 1] - starts[k]); };
    const size_t count = starts.size() - 1;
    size_t first = 0;
    while (first < count) {
        // The most characters from `first` that fit (at least one).
        size_t end = first + 1;
        while (end < count && width(line.substr(starts[first], starts[end + 1] - starts[first])) <= maxWidth)
            ++end;
        if (end < count) {
            // The best point of the piece, the latest of equals; a point in the first
            // half of the piece only when the second half has none.
            size_t best = 0;
            int bestQuality = 0;
            const int half = width(line.substr(starts[first], starts[end] - starts[first])) / 2;
            for (int pass = 0; pass < 2 && !best; ++pass)
                for (size_t k = end; k > first; --k) {
                    if (pass == 0 && width(line.substr(starts[first], starts[k] - starts[first])) < half)
                        break;
                    const int q = BreakQuality(charAt(k - 1), charAt(k));
                    if (q > bestQuality) {
                        best = k;
                        bestQuality = q;
                    }
                }
            if (best) end = best;
        }
        size_t last = end;
        while (last > first + 1 && IsBlank(charAt(last - 1))) --last;
        out.emplace_back(line.substr(starts[first], starts[last] - starts[first]));
        first = end;
        while (first < count && IsBlank(charAt(first))) ++first;
    }
}

} // namespace

std::vector<std::string> WrapText(std::string_view text, int maxWidth, const TextWidthFn& width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (line.empty() || width(line) <= maxWidth)
            lines.emplace_back(line);
        else
            WrapLine(line, maxWidth, width, lines);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

} // namespace dv
