// Kanji numerals both ways, with the options that shape them.
#include <gtest/gtest.h>

#include "shori/FieldFixture.h"
#include "shori/char/KanSuji.h"
#include "support/SjisText.h"

namespace dv::test {
namespace {

// Houhou, which picks the direction, is left at its default; the direct conversion calls do not
// depend on it, and the store test sets it itself.
KanSujiOptions Opt(int onePass, int addSepa, int hyouki = 0, int addKanSepa = 0) {
    KanSujiOptions o;
    o.OnePass = onePass;
    o.AddSepa = addSepa;
    o.Hyouki = hyouki;
    o.AddKanSepa = addKanSepa;
    return o;
}

TEST(KanSuji, KanjiToArabic) {
    struct Case {
        const char8_t* in;
        int onePass, addSepa;
        const char8_t* out;
    };
    // Units multiply and add: 十二万三千 is 12 * 10000 + 3000. Digits without units are read by
    // position, so 二〇二四 is 2024. onePass leaves a lone 一 as it is, since it is often part of a
    // word, but still converts 三 or 十. addSepa 1 groups with commas, while 2 keeps the large
    // units, as in 12万3000. The marks 、 and ・ belong to the number only when a digit follows, so
    // 三、 keeps its mark. Both unchanged long inputs exceed the signed 64-bit maximum, about 9.22 *
    // 10^18.
    const Case cases[] = {
        {u8"十二万三千", 1, 0, u8"123000"},
        {u8"十二万三千", 1, 1, u8"123,000"},
        {u8"十二万三千", 1, 2, u8"12万3000"},
        {u8"一〇〇", 1, 0, u8"100"},
        {u8"二〇二四年", 1, 0, u8"2024年"},
        {u8"千二百", 1, 0, u8"1200"},
        {u8"百万", 1, 0, u8"1000000"},
        {u8"一億二千万", 1, 0, u8"120000000"},
        {u8"一億二千万", 1, 2, u8"1億2000万"},
        {u8"十", 1, 0, u8"10"},
        {u8"千", 1, 1, u8"1,000"},
        {u8"千", 1, 2, u8"1000"},
        {u8"〇", 1, 0, u8"0"},
        {u8"統一と一つ", 1, 0, u8"統一と一つ"},
        {u8"一人", 0, 0, u8"1人"},
        {u8"三角", 1, 0, u8"3角"},
        {u8"万円", 1, 0, u8"万円"},
        {u8"一、二三四", 1, 1, u8"1,234"},
        {u8"一、二三四", 1, 0, u8"1234"},
        {u8"三、", 1, 0, u8"3、"},
        {u8"三・一四", 1, 0, u8"3.14"},
        {u8"三・一四", 1, 1, u8"3.14"},
        {u8"三・一四", 1, 2, u8"3.14"},
        {u8"三・〇五", 1, 0, u8"3.05"},
        {u8"三．五", 1, 0, u8"3.5"},
        {u8"三・", 1, 0, u8"3・"},
        {u8"、・", 1, 0, u8"、・"},
        {u8"二千〇三", 1, 0, u8"2003"}, // 〇 among units adds nothing
        {u8"万一", 0, 0, u8"万1"},      // a number never begins with 万
        {u8"万一", 1, 0, u8"万一"},
        {u8"一二三四五六七八九〇一二三四五六七八九〇", 1, 0, u8"一二三四五六七八九〇一二三四五六七八九〇"},
        {u8"九九九九九九九兆", 1, 0, u8"九九九九九九九兆"}, // beyond 64 bits: unchanged
        {u8"九千九百九十九兆九千九百九十九億九千九百九十九万九千九百九十九", 1, 0, u8"9999999999999999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U(ConvertKanjiToArabic(J(c.in), Opt(c.onePass, c.addSepa))), Chars(c.out)) << Chars(c.in);
}

TEST(KanSuji, ArabicToKanji) {
    struct Case {
        const char* in;
        int hyouki, addKanSepa;
        const char8_t* out;
    };
    // hyouki 0 writes units and skips zero places, 1 writes digit by digit, and 2 writes digits
    // inside groups of four: 12300 splits into 1 and 2300, giving 一万二三〇〇. Form 2 also keeps groups
    // of zeros, where form 0 shortens 100000000 to 一億. Form 0 omits 一 before 千, 百 and 十 but not
    // before 万. A comma is dropped only between digits, so "1, 2" stays two numbers.
    const Case cases[] = {
        {"1,234", 0, 0, u8"千二百三十四"},
        {"1,234", 1, 0, u8"一二三四"},
        {"1,234", 1, 1, u8"一、二三四"},
        {"1234567", 1, 1, u8"一、二三四、五六七"},
        {"0", 0, 0, u8"〇"},
        {"000", 0, 0, u8"〇"},
        {"10", 0, 0, u8"十"},
        {"20000", 0, 0, u8"二万"},
        {"12345", 0, 0, u8"一万二千三百四十五"},
        {"100000000", 0, 0, u8"一億"},
        {"1000000", 0, 0, u8"百万"},
        {"3.05", 0, 0, u8"三．〇五"},
        {".5", 0, 0, u8"．五"},
        {"1,2,3", 0, 0, u8"百二十三"},
        {"12300", 2, 0, u8"一万二三〇〇"},
        {"123456789", 2, 0, u8"一億二三四五万六七八九"},
        {"100000000", 2, 0, u8"一億〇〇〇〇万〇〇〇〇"},
        {"2024.1.5", 0, 0, u8"二千二十四．一．五"}, // every "." kept
        {"5.", 0, 0, u8"五."},                      // a closing mark stays after the number
        {"1, 2", 0, 0, u8"一, 二"},
        {"A-1", 0, 0, u8"A-一"},
        {"１２", 0, 0, u8"１２"},
        {"123456789012345678901234567890", 0, 0, u8"123456789012345678901234567890"},
        {"1234567890123456", 0, 0, u8"千二百三十四兆五千六百七十八億九千十二万三千四百五十六"},
    };
    for (const Case& c : cases) {
        // A first byte with its high bit set marks non-ASCII input, which goes through J like the
        // other Japanese text; plain ASCII is used as it stands.
        const std::string in = c.in[0] & 0x80 ? J(reinterpret_cast<const char8_t*>(c.in)) : std::string(c.in);
        EXPECT_EQ(U(ConvertArabicToKanji(in, Opt(1, 0, c.hyouki, c.addKanSepa))), Chars(c.out)) << c.in;
    }
    // Thirty digits come back unchanged in form 0, as in the table above, because they need a unit
    // for their size; writing digit by digit needs none.
    std::string ones; // the plain form has no digit limit
    for (int i = 0; i < 30; ++i) ones += "一";
    EXPECT_EQ(U(ConvertArabicToKanji(std::string(30, '1'), Opt(1, 0, 1))), ones);
}

class KanSujiRun : public FieldTest {};

TEST_F(KanSujiRun, BothDirectionsThroughTheStore) {
    Load({J(u8"一丁目,三百円,x"), J(u8"12,2024年,y")});
    SelectAll();
    Mark({1, 2});
    // With onePass set, the 一 of 一丁目 stays while 三百 becomes 300. The comma option does not touch
    // 2024, which was already Arabic.
    KanSujiOptions o = Opt(1, 1);
    ASSERT_EQ(Run([&] { return ConvertKanSuji(S(), nullptr, ViewRecordRange(S()), o); }), 1);
    EXPECT_EQ(Records(), (Recs{J(u8"一丁目,300円,x"), J(u8"12,2024年,y")}));
    // The same options object now runs the other way. The third field is unmarked and stays as it
    // is, and 一丁目 holds no Arabic digit to convert.
    o.Houhou = 1;
    SelectAll();
    Mark({1, 2});
    ASSERT_EQ(Run([&] { return ConvertKanSuji(S(), nullptr, ViewRecordRange(S()), o); }), 1);
    EXPECT_EQ(Records(), (Recs{J(u8"一丁目,三百円,x"), J(u8"十二,二千二十四年,y")}));
}

} // namespace
} // namespace dv::test
