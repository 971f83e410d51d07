// The fast searches against the plain definitions they stand for.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/ByteSearch.h"
#include "common/SjisChar.h"
#include "platform/Cp932.h"

namespace dv {
namespace {

constexpr size_t npos = std::string_view::npos;

// The definition: step character by character (code-page step) and compare.
size_t CharStepFind(std::string_view text, std::string_view pattern, size_t from) {
    if (pattern.empty() || pattern.size() > text.size()) return npos;
    for (size_t i = from; i + pattern.size() <= text.size(); i += CodePageCharLen(text, i))
        if (text.compare(i, pattern.size(), pattern) == 0) return i;
    return npos;
}

TEST(FindAtCharStart, NeverMatchesAtATrailByte) {
    const struct {
        std::u8string_view text, pattern;
        size_t at;
    } cases[] = {
        {u8"ポ|", u8"|", 2},       // ポ is 0x83 0x7C
        {u8"ソ\\", u8"\\", 2},     // ソ is 0x83 0x5C
        {u8"サトウ", u8"T", npos}, // サ is 0x83 0x54
        {u8"わをんを", u8"を", 2}, // hiragana: trail bytes are lead values too
        {u8"をわを", u8"を", 0},   {u8"ab", u8"abc", npos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Cp932ToUtf8(Sjis(c.text)));
        EXPECT_EQ(FindAtCharStart(Sjis(c.text), Sjis(c.pattern)), c.at);
    }
}

// Random texts over the bytes that matter (lead bytes, trail bytes that are letters or
// lead values, line ends, NUL), long enough to cross the vector widths at every offset.
TEST(FindAtCharStart, AgreesWithTheCharacterStepOnRandomText) {
    const char alphabet[] = {'\x82', '\x83', '\x9F', '\xE0', '\xFC', '\xFD', 'A',
                             'T',    '|',    ',',    '\r',   '\n',   '\0',   'a'};
    std::mt19937 gen(13);
    auto pick = [&] { return alphabet[gen() % sizeof alphabet]; };
    for (int round = 0; round < 4000; ++round) {
        std::string text(gen() % 90, ' ');
        for (char& c : text) c = pick();
        std::string pattern(1 + gen() % 4, ' ');
        for (char& c : pattern) c = pick();
        // A pattern taken from the text makes hits likely.
        if (round % 2 && text.size() > 4) {
            const size_t at = gen() % (text.size() - 3);
            pattern = text.substr(at, 1 + gen() % 3);
        }
        const size_t from = 0;
        ASSERT_EQ(FindAtCharStart(text, pattern, from), CharStepFind(text, pattern, from))
            << "round " << round;
        ASSERT_EQ(FindBytes(text, pattern), text.find(pattern)) << "round " << round;
        if (!text.empty()) {
            const size_t start = gen() % text.size();
            ASSERT_EQ(FindBytes(text, pattern, start), text.find(pattern, start)) << "round " << round;
        }
    }
}

} // namespace
} // namespace dv
