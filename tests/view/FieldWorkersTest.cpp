// The field workers of the quick operations and their single-field helpers.
#include <gtest/gtest.h>

#include <functional>

#include "common/DateTime.h"
#include "common/Tables.h"
#include "platform/Cp932.h"
#include "support/FakeUi.h"
#include "view/FieldWorkers.h"

namespace dv {
namespace {

// Runs the workers that rewrite the marked fields of a record, and the helpers for one value,
// against expected text. Table gives a worker one marked field per case, while Apply splits a
// whole record and marks chosen positions; both pass a FieldRow and look at the returned text.
// Japanese input is written in UTF-8 and turned into CP932 bytes by J before a worker sees it. The
// date tests run under a fixed clock, so ages do not depend on the day of the run.
std::string J(std::u8string_view s) {
    return Sjis(s);
}

// Splits a comma record, marks the given 0-based fields and runs the worker.
std::string Apply(const std::string& record, std::vector<int> marked,
                  const std::function<std::string(FieldRow&)>& worker) {
    // Cutting at the byte ',' cannot split a CP932 character, whose trail bytes start at 0x40. An
    // empty record gives one empty field, and a trailing comma a last empty one.
    std::vector<std::string> fields;
    size_t pos = 0;
    for (;;) {
        size_t comma = record.find(',', pos);
        fields.push_back(record.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    // Counted before the padding to eight, so a mark may lie beyond the record's own fields.
    // Records and marked positions must stay within eight.
    const int count = static_cast<int>(fields.size());
    fields.resize(8);
    std::vector<int> marks(8, 0);
    for (int m : marked) marks[m] = 1;
    FieldRow row{fields, count, marks.data(), ","};
    return worker(row);
}

struct Case {
    std::string in;
    std::string out;
};

void Table(const char* name, const std::vector<Case>& cases, const std::function<std::string(FieldRow&)>& w) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(name) + ": " + Cp932ToUtf8(c.in));
        std::vector<std::string> fields = {c.in};
        const int mark = 1;
        FieldRow row{fields, 1, &mark, ","};
        EXPECT_EQ(Cp932ToUtf8(w(row)), Cp932ToUtf8(c.out));
    }
}

TEST(FieldWorkers, GroupDigits) {
    Table("add",
          {{"0001234", "1,234"},
           {"000", "0"},
           {"12a", "12a"},
           {"123", "123"},
           {"", ""},
           {"1234567", "1,234,567"}},
          [](FieldRow& r) { return GroupDigitsInFields(r, 1); });
    Table("remove", {{"1,234,567", "1234567"}, {"abc", "abc"}},
          [](FieldRow& r) { return GroupDigitsInFields(r, 0); });
}

TEST(FieldWorkers, PhoneHyphens) {
    // Hyphens and other text drop out and a missing leading zero is added: 90-1234-5678 becomes
    // 09012345678, then splits 3-4-4. 123-4567 ends as the eight digits 01234567, too few to
    // split.
    Table("add",
          {{"03-1234-5678", "03-1234-5678"},
           {"90-1234-5678", "090-1234-5678"},
           {"abc", "abc"},
           {"123-4567", "01234567"},
           {"0120123456", "0120-123-456"},
           {"08001234567", "08001234567"}, // longer than ten digits: left whole, not cut
           {"012012345678", "012012345678"},
           {"0123456789", "0123-45-6789"},
           {"tel 0312345678", "03-1234-5678"}},
          [](FieldRow& r) { return PhoneHyphensInFields(r, 1); });
    Table("remove", {{J(u8"03-1‐2－3ー"), J(u8"03123ー")}},
          [](FieldRow& r) { return PhoneHyphensInFields(r, 0); });
}

TEST(FieldWorkers, SplitAreaCode) {
    EXPECT_EQ(SplitAreaCode("012345678"), "012345678"); // fewer than ten digits
    EXPECT_EQ(SplitAreaCode("09012345678"), "090-1234-5678");
    EXPECT_EQ(SplitAreaCode("05012345678"), "050-1234-5678");
    EXPECT_EQ(SplitAreaCode("0800123456"), "0800-123-456");
    EXPECT_EQ(SplitAreaCode("012012345678"), "012012345678");
    EXPECT_EQ(SplitAreaCode("0612345678"), "06-1234-5678");
}

TEST(FieldWorkers, SplitAreaCodeFindsTheFirstMatchingCodeOfTheTable) {
    // Every code, followed by digits to ten: the result splits at the table's first match.
    for (std::string_view code : AreaCodeTable) {
        // Pads the code with digits from 1 to 9 picked by position: a two-digit 03 would become
        // 0334567891.
        std::string digits(code);
        while (digits.size() < 10) digits += static_cast<char>('1' + digits.size() % 9);
        // The code is a prefix of its own padded digits, so a match exists; it is another code
        // when an earlier entry is a prefix too.
        std::string_view first;
        for (std::string_view c : AreaCodeTable)
            if (digits.compare(0, c.size(), c) == 0) {
                first = c;
                break;
            }
        // These prefixes split 4-3-3, so the rule below, which ends in four digits, does not fit
        // them.
        if (digits.starts_with("0120") || digits.starts_with("0800")) continue;
        // The first six digits hold the area code and the middle group: 0334567891 with code 03
        // gives 03-3456-7891. A code of six or more digits leaves no middle group, so the number
        // is expected whole; this also keeps 6 - first.size() from wrapping below zero.
        const std::string want = first.size() + 4 >= digits.size()
                                     ? digits
                                     : std::string(first) + "-" +
                                           digits.substr(first.size(), 6 - first.size()) + "-" +
                                           digits.substr(6);
        EXPECT_EQ(SplitAreaCode(digits), want) << code;
    }
}

TEST(FieldWorkers, RemoveBlanks) {
    test::TestApp t;
    // Half-width blanks stand at both ends and a full-width one in the middle, so each type shows
    // its reach: 15 removes all three, 16 just the full-width one, 17 just those at the ends.
    const std::string in = J(u8" a　b ");
    Table("15", {{in, "ab"}}, [&](FieldRow& r) { return RemoveBlanksInFields(t.app, r, 15); });
    Table("16", {{in, " ab "}}, [&](FieldRow& r) { return RemoveBlanksInFields(t.app, r, 16); });
    Table("17", {{in, J(u8"a　b")}}, [&](FieldRow& r) { return RemoveBlanksInFields(t.app, r, 17); });
    // A full-width blank's bytes 0x81 0x40 are never taken apart: "＠" (0x81 0x97) stays.
    Table("16 no byte cut", {{J(u8"＠"), J(u8"＠")}},
          [&](FieldRow& r) { return RemoveBlanksInFields(t.app, r, 16); });
    t.app.DelSpcType = 2;
    t.app.DelSpcPos = 1;
    Table("153", {{in, J(u8" a　b")}}, [&](FieldRow& r) { return RemoveBlanksInFields(t.app, r, 153); });
}

// Only half-width letters fold: a trail byte in "A"-"Z" is part of its character and
// never a letter, so characters that differ only in the case of a trail byte differ.
TEST(FieldWorkers, CaseInsensitiveComparisonFoldsOnlyHalfWidthLetters) {
    test::TestApp t;
    // サ and フ share the lead byte 0x83 and have the trail bytes 0x54 and 0x74, the codes of T and
    // t, so folding byte by byte would call them equal. Full-width Ａ and ａ are not folded either.
    const struct {
        const char8_t *a, *b;
        const char* result;
    } cases[] = {
        {u8"AbC", u8"abc", "○"}, {u8"サトウ", u8"フトウ", "●"}, {u8"天", u8"砺", "●"},
        {u8"ア", u8"ヂ", "●"},   {u8"東京A", u8"東京a", "○"},   {u8"Ａ", u8"ａ", "●"},
        {u8"aア", u8"Aア", "○"}, {u8"ab", u8"abc", "●"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Cp932ToUtf8(J(c.a)) + " " + Cp932ToUtf8(J(c.b)));
        const std::string rec = J(c.a) + "," + J(c.b);
        EXPECT_EQ(
            Cp932ToUtf8(Apply(rec, {1}, [&](FieldRow& r) { return CompareTextFields(t.app, r, 184, 0); })),
            Cp932ToUtf8(rec) + "," + c.result);
    }
}

TEST(FieldWorkers, CompareTextFieldsAddsOneResultAfterEachSelectedFieldButTheCurrent) {
    test::TestApp t;
    auto cmp = [&](int type, std::string rec, std::vector<int> marks, int current) {
        return Cp932ToUtf8(
            Apply(rec, marks, [&](FieldRow& r) { return CompareTextFields(t.app, r, type, current); }));
    };
    // Field 1 is marked but is also the current one, so it gets no result; just field 2 is
    // compared with it.
    EXPECT_EQ(cmp(18, "a,b,b", {1, 2}, 1), "a,b,b,○");
    EXPECT_EQ(cmp(18, "a,b,c", {0, 2}, 1), "a,●,b,c,●");
    EXPECT_EQ(cmp(182, J(u8"03 (12)-3,0312-3"), {1}, 0), Cp932ToUtf8(J(u8"03 (12)-3,0312-3,○")));
    EXPECT_EQ(cmp(184, "AbC,abc", {1}, 0), "AbC,abc,○");
    // A, B and D agree in place and C differs from X, hence 3 here and 1 for type 186 below.
    EXPECT_EQ(cmp(185, "ABCD,ABXD", {1}, 0), "ABCD,ABXD,3");
    EXPECT_EQ(cmp(185, ",ABXD", {1}, 0), ",ABXD,0");
    EXPECT_EQ(cmp(186, "ABCD,ABXD", {1}, 0), "ABCD,ABXD,1");
}

TEST(FieldWorkers, KanjiUnits) {
    // Binds a mode to the worker: 0 just inserts units, 2 first rounds to thousands and 4 to ten
    // thousands, and 1 and 5 are 0 and 4 with 円 added. In mode 2, 123456789 becomes 123457000, so
    // 1億2345万7000.
    auto ku = [](int mode) { return [mode](FieldRow& r) { return KanjiUnitsInFields(r, mode); }; };
    Table("0",
          {{"123456789", J(u8"1億2345万6789")},
           {"abc", "abc"},
           {"", ""},
           {"-", "-"},
           {"1,234", "1,234"},
           {"12kg", "12kg"},
           {"1.2.3", "1.2.3"}},
          ku(0));
    Table("1", {{"123456789", J(u8"1億2345万6789円")}}, ku(1));
    Table("2", {{"123456789", J(u8"1億2345万7000")}}, ku(2));
    Table("4", {{"123456789", J(u8"1億2346万")}}, ku(4));
    Table("5", {{"123456789", J(u8"1億2346万円")}}, ku(5));
    Table("negative with fraction", {{"-12345.5", J(u8"-1万2345.5")}}, ku(0));
}

TEST(FieldWorkers, KanjiUnitsToNumberAndRounding) {
    EXPECT_EQ(KanjiUnitsToNumber(J(u8"1億2345万6789円")), "123456789");
    EXPECT_EQ(KanjiUnitsToNumber(J(u8"500円")), "500");
    EXPECT_EQ(KanjiUnitsToNumber(J(u8"-3兆5万")), "-3000000050000");
    EXPECT_EQ(RoundToMultiple(123456789, 10000), 123460000);
    // Halves round up: 14999 leaves a remainder of 4999 and goes down, 15000 leaves 5000 and goes
    // up.
    EXPECT_EQ(RoundToMultiple(14999, 10000), 10000);
    EXPECT_EQ(RoundToMultiple(15000, 10000), 20000);
}

TEST(FieldWorkers, ReverseAndSamePosition) {
    EXPECT_EQ(ReverseText(J(u8"あいう")), J(u8"ういあ"));
    EXPECT_EQ(ReverseText(J(u8"aあb")), J(u8"bあa"));
    // Characters are counted, not bytes: 東 and 京 agree, which would make 4 in bytes.
    EXPECT_EQ(SamePositionMatchCount(J(u8"東京都"), J(u8"東京府")), "2");
    Table("805", {{"a007-0012", "a7-12"}, {"1000", "1000"}, {"abc", "abc"}},
          [](FieldRow& r) { return StripNumberZerosInFields(r); });
}

TEST(FieldWorkers, OldNewKanjiCountsReplacements) {
    std::vector<std::string> olds = {J(u8"國"), J(u8"學")}, news = {J(u8"国"), J(u8"学")};
    int64_t counter = 0;
    EXPECT_EQ(Apply(J(u8"國學國,國"), {0},
                    [&](FieldRow& r) { return ReplaceOldNewKanjiInFields(r, counter, 1, olds, news, 2); }),
              J(u8"国学国,國"));
    // Two 國 and one 學 in the marked field make 3; the 國 of field 1 is unmarked and not counted.
    // The counter is not reset, so the reverse run below brings it to 4.
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(Apply(J(u8"国"), {0},
                    [&](FieldRow& r) { return ReplaceOldNewKanjiInFields(r, counter, 0, olds, news, 2); }),
              J(u8"國"));
    EXPECT_EQ(counter, 4);
}

TEST(FieldWorkers, WorkersLeaveUnmarkedAndMissingFields) {
    // Field 3 marked on a record of two fields: the record keeps its fields.
    EXPECT_EQ(Apply("1234,5678", {2}, [](FieldRow& r) { return GroupDigitsInFields(r, 1); }), "1234,5678");
    // The grouping comma equals the delimiter and is not quoted, so the output reads as three
    // fields.
    EXPECT_EQ(Apply("1234,5678", {1}, [](FieldRow& r) { return GroupDigitsInFields(r, 1); }), "1234,5,678");
}

TEST(FieldWorkers, Radix) {
    // Types 4001 to 4003 write a decimal number in base 2, 8 or 16, and 4004 to 4006 read those
    // bases back to decimal. For 4003, -1 appears as its 32-bit pattern FFFFFFFF, while
    // 3000000000, above the signed 32-bit range, comes back unchanged.
    struct R {
        const char* in;
        int type;
        const char* out;
    } rows[] = {
        {"10", 4001, "1010"},  {"0", 4001, "0"},         {"abc", 4001, "0"},
        {"1e1", 4001, "1010"}, {"0x10", 4003, "0"}, // decimal numbers only: no hexadecimal, infinity or NaN
        {"inf", 4003, "0"},    {"nan", 4002, "0"},       {"255", 4002, "377"},
        {"255", 4003, "FF"},   {"-1", 4003, "FFFFFFFF"}, {"3000000000", 4003, "3000000000"},
        {"1010", 4004, "10"},  {"12", 4004, "2"},        {"377", 4005, "255"},
        {"FF", 4006, "255"},   {"GG", 4006, "GG"},       {"-1", 4001, "1111111111111111111111111111111"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.in) + " " + std::to_string(r.type));
        EXPECT_EQ(RadixField(r.in, r.type), r.out);
    }
}

// The clock is set outside the app object, so the destructor clears it lest later tests see the
// fixed date. The member t is built before the constructor body sets the clock.
class DateWorkers : public ::testing::Test {
protected:
    DateWorkers() {
        SetClock([] {
            ClockReading c;
            c.Local = CivilDateTime{2024, 6, 15, 12, 0, 0};
            return c;
        });
    }
    ~DateWorkers() override { SetClock({}); }
    test::TestApp t;
};

TEST_F(DateWorkers, Weekday) {
    EXPECT_EQ(Cp932ToUtf8(WeekdayField(t.app, "2024/1/1", 3101)), "2024/1/1,月曜日");
    EXPECT_EQ(Cp932ToUtf8(WeekdayField(t.app, "2024/1/1", 3103)), "2024/1/1,(月)");
    EXPECT_EQ(WeekdayField(t.app, "2024/1/6", 3106), "2024/1/6,Saturday");
    EXPECT_EQ(WeekdayField(t.app, "2024/1/7", 3108), "2024/1/7,(Sun.)");
    // A date that does not exist gives an empty result, as do abc and 1899/12/31 below, yet the
    // comma is still added, so the record keeps its column count.
    EXPECT_EQ(WeekdayField(t.app, "2024/2/30", 3101), "2024/2/30,");
    EXPECT_EQ(WeekdayField(t.app, "abc", 3101), "abc,");
    EXPECT_EQ(WeekdayField(t.app, "1899/12/31", 3101), "1899/12/31,");
}

TEST_F(DateWorkers, Age) {
    DateValue none{0, false};
    EXPECT_EQ(AgeField(t.app, "2000/6/15", 3200, none), "2000/6/15,24");
    EXPECT_EQ(AgeField(t.app, "2000/6/16", 3200, none), "2000/6/16,23");
    // This birthday has passed by 15 June, so type 3200 would give 24; 23 is the age on 1 April
    // 2024.
    EXPECT_EQ(AgeField(t.app, "2000/4/2", 3202, none), "2000/4/2,23");
    EXPECT_EQ(AgeField(t.app, "2000/1/1", 3201, none), "2000/1/1,24");
    EXPECT_EQ(AgeField(t.app, "2030/1/1", 3200, none), "2030/1/1,"); // in the future
    EXPECT_EQ(AgeField(t.app, "2000/1/1", 3209, MakeDateValue(2010, 1, 1)), "2000/1/1,10");
}

TEST_F(DateWorkers, WeekNumbers) {
    // Week52MonFirst counts months from 0, so 0 starts the week year in January and the 3 below in
    // April. 1 January 2023 is a Sunday, so week 1 runs to the 7th.
    t.app.Week52First = 1;
    t.app.Week52MonFirst = 0;
    EXPECT_EQ(Cp932ToUtf8(WeekNumberField(t.app, "2023/1/1", 3301)), "2023/1/1,第 1週");
    EXPECT_EQ(Cp932ToUtf8(WeekNumberField(t.app, "2023/1/7", 3301)), "2023/1/7,第 1週");
    EXPECT_EQ(Cp932ToUtf8(WeekNumberField(t.app, "2023/1/8", 3302)), "2023/1/8,2023年第 2週");
    // 2024/12/31 is a Tuesday: week 53 rolls into week 1 of 2025.
    EXPECT_EQ(Cp932ToUtf8(WeekNumberField(t.app, "2024/12/31", 3302)), "2024/12/31,2025年第 1週");
    t.app.Week52MonFirst = 3;
    EXPECT_EQ(Cp932ToUtf8(WeekNumberField(t.app, "2023/4/1", 3301)), "2023/4/1,第 1週");
    EXPECT_EQ(Cp932ToUtf8(WeekNumberField(t.app, "2023/4/2", 3301)), "2023/4/2,第 1週");
    EXPECT_EQ(Cp932ToUtf8(WeekNumberField(t.app, "2023/4/3", 3302)), "2023/4/3,2023年第 2週");
    // A date before the start month belongs to the week year that began the year before;
    // 1900 is not a leap year, so 1901/3/31 lies 364 days after 1900/4/1 (a Sunday).
    EXPECT_EQ(Cp932ToUtf8(WeekNumberField(t.app, "1901/3/31", 3302)), "1901/3/31,1900年第52週");
}

TEST_F(DateWorkers, NthDayUsesGregorianLeapYears) {
    // The start day counts as 0, and the number is padded to three columns.
    EXPECT_EQ(NthDayField(t.app, "2024/1/1", 3401), "2024/1/1,  0");
    EXPECT_EQ(NthDayField(t.app, "2024/3/1", 3404), "2024/3/1,335"); // from 2023/4/1, over 2024/2/29
    EXPECT_EQ(NthDayField(t.app, "2023/3/1", 3404), "2023/3/1,334");
    // Counted from 1 April of the year before: 1900 and 2100 are common years.
    EXPECT_EQ(NthDayField(t.app, "1901/3/1", 3404), "1901/3/1,334");
    EXPECT_EQ(NthDayField(t.app, "2101/3/1", 3404), "2101/3/1,334");
    EXPECT_EQ(NthDayField(t.app, "x", 3401), "x,");
}

TEST(FieldWorkers, WeekdayOfAndDayOfYear) {
    // Weekdays run from 1 for Sunday to 7 for Saturday. DayOfYear counts from 1, unlike
    // NthDayField.
    EXPECT_EQ(WeekdayOf(2023, 1, 1), 1);
    EXPECT_EQ(WeekdayOf(2024, 1, 6), 7);
    EXPECT_EQ(DayOfYear(2024, 12, 31), 366);
    EXPECT_EQ(DayOfYear(1900, 12, 31), 365);
}

} // namespace
} // namespace dv
