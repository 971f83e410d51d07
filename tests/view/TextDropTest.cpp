#include <gtest/gtest.h>

#include "platform/Cp932.h"
#include "view/TextDrop.h"

namespace dv {
namespace {

TEST(TextDrop, Utf8BecomesShiftJisThroughTheStrictReader) {
    struct Case {
        std::string utf8, sjis;
    } cases[] = {
        {"\xE3\x81\x82"
         "a",
         Sjis(u8"あ") + "a"},
        {"\xEF\xBB\xBF"
         "abc",
         "abc"}, // byte-order mark skipped
        {"\xEF\xBF\xBE"
         "abc",
         "abc"}, // and one read in the other order
        {"a\xF0\x9F\x98\x80"
         "b",
         "a b"},               // no CP932 form: a blank
        {"a\xE3\x81", "a "},   // truncated at the end
        {"\xF0\x9F", " "},     // truncated 4-byte lead
        {"\xF0\x9F\x98", " "}, // truncated four-byte sequence
        {"x\xC3", "x "},
        {"\xC0\x80", "  "},      // overlong: a blank for each byte
        {"\xED\xA0\x80", "   "}, // an encoded surrogate
        {"\xE3\x41", " A"},      // interrupted: the next byte stays
        {"\x80x", " x"},
        {"\xF8\x88\x80\x80\x80", "     "}, // no five-byte sequences
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToShiftJis(c.utf8), c.sjis) << c.utf8;
}

TEST(TextDrop, LineEndsBecomeCrLf) {
    EXPECT_EQ(ToCrLfLines("a,b\nc,d"), "a,b\r\nc,d");
    EXPECT_EQ(ToCrLfLines("a\rb\r\nc\n\n"), "a\r\nb\r\nc\r\n\r\n");
}

} // namespace
} // namespace dv
