#include <gtest/gtest.h>

#include <random>

#include "platform/Cp932.h"
#include "view/TextDrop.h"

namespace dv {
namespace {

TEST(TextDrop, ShiftJisCheck) {
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"abc,123", true},
        {Sjis(u8"漢字ｶﾅ"), true},
        {"\xE3\x81\x82", false}, // UTF-8 "あ": its last byte
                                 // is a lead byte at the end
        {"\x82", false},         // a lone lead byte
        {"\x82\x20", false},     // a lead byte before a byte outside the trail range
        {"\x80", false},
        {"\xA0", false},
        {"\xFD", false},
        {"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsShiftJisText(c.bytes.data(), c.bytes.size()) > 0, c.valid) << c.bytes;
}

TEST(TextDrop, Utf8ReaderValidatesItsInput) {
    EXPECT_EQ(Utf8ToShiftJis("\xE3\x81\x82"
                             "a"),
              Sjis(u8"あ") + "a");
    EXPECT_EQ(Utf8ToShiftJis("\xEF\xBB\xBF"
                             "abc"),
              "abc"); // byte-order mark skipped
    EXPECT_EQ(Utf8ToShiftJis("a\xF0\x9F\x98\x80"
                             "b"),
              "a b");                             // no CP932 form: a blank
    EXPECT_EQ(Utf8ToShiftJis("a\xE3\x81"), "a "); // truncated at the end
    EXPECT_EQ(Utf8ToShiftJis("\xF0\x9F"), " ");   // truncated 4-byte lead
    EXPECT_EQ(Utf8ToShiftJis("x\xC3"), "x ");
}

TEST(TextDrop, Utf16DecoderNeverReadsPastTheEnd) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"a\xE3\x81\x82", u"a\u3042"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},     // four bytes: a surrogate pair
        {"\xF0\x9F\x98", u"\uFFFD"},             // truncated four-byte sequence
        {"\xE3\x81", u"\uFFFD"},                 // truncated three-byte sequence
        {"\xC0\x80", u"\uFFFD\uFFFD"},           // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // an encoded surrogate
        {"\xE3\x41", u"\uFFFDA"},                // interrupted: the next byte stays
        {"\x80x", u"\uFFFDx"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    const std::u16string loneSurrogate = {0xFEFF, u'a', 0xD800, u'b'};
    EXPECT_EQ(Utf16ToShiftJis(loneSurrogate), "a b"); // mark skipped, lone surrogate a blank
}

TEST(TextDrop, Utf16DecoderAgreesWithTheValidatorOnRandomBytes) {
    // Short random strings biased towards the bytes of multibyte sequences: the decoder
    // reports a malformed sequence exactly when the validator rejects the text.
    std::mt19937 rng(12345);
    const unsigned char pool[] = {0x41, 0x80, 0x8F, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF,
                                  0xE0, 0xE3, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (int i = 0; i < 20000; ++i) {
        std::string s(rng() % 7, '\0');
        for (auto& c : s) c = static_cast<char>(pool[rng() % sizeof pool]);
        if (s.find("\xEF\xBF\xBD") != std::string::npos) continue;
        const std::u16string u = Utf8ToUtf16(s);
        EXPECT_EQ(u.find(u'\uFFFD') == std::u16string::npos, IsValidUtf8(s)) << i;
        EXPECT_LE(u.size(), s.size());
    }
}

TEST(TextDrop, DroppedBytesBecomeCrLfLines) {
    EXPECT_EQ(DroppedBytesToData("a,b\nc,d"), "a,b\r\nc,d");
    EXPECT_EQ(DroppedBytesToData("a\rb\r\nc\n\n"), "a\r\nb\r\nc\r\n\r\n");
    EXPECT_EQ(DroppedBytesToData(std::string("ab\0cd", 5)), "ab");
    // Pure ASCII stays as it is; UTF-8 text is converted.
    EXPECT_EQ(DroppedBytesToData("xyz"), "xyz");
    EXPECT_EQ(DroppedBytesToData("\xE3\x81\x82\n"), Sjis(u8"あ") + "\r\n");
    const std::string sjis = Sjis(u8"漢字");
    EXPECT_EQ(DroppedBytesToData(sjis), sjis);
}

} // namespace
} // namespace dv
