// Random test data: the generators' exact values for a fixed second (the expected
// values come from an independent model of the run-time generator), their rules,
// the name tables, sorting, blanking and the merge into the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/DateTime.h"
#include "common/RandomText.h"
#include "shori/FieldFixture.h"
#include "shori/field/MakeRand.h"
#include "shori/field/RandomDateTime.h"
#include "shori/field/RandomNames.h"
#include "shori/field/RandomNumbers.h"
#include "support/ProgramFolder.h"

namespace dv::test {
namespace {

// Epoch form of the local time 2023-11-14 22:13:20 that the fixture's clock also reports (read as
// UTC). The exact values expected below belong to this second, so a change here means working all
// of them out anew.
constexpr int64_t kSecond = 1700000000;

// Builds the ordered list in the order of the texts given, so index i reads texts[i] until
// something sorts or shuffles the list.
OrderedTextList ListOf(const std::vector<std::string>& texts) {
    TextList list;
    for (const std::string& t : texts) list.Append(t);
    return OrderedTextList(std::move(list));
}

// Fixture that stops the clock for the length of one test, so the generators draw the same values
// on each run. Tests set up options with Kind or NumberRange, then let Make generate a column, or
// hand a list of their own to the merge.
class RandomData : public FieldTest {
protected:
    RandomData() {
        SetClock([] {
            ClockReading r;
            r.EpochSeconds = kSecond;
            r.Local = {2023, 11, 14, 22, 13, 20};
            return r;
        });
    }
    // Takes the fixed reading out again, so that it does not reach tests that run later in the
    // same process.
    ~RandomData() override { SetClock({}); }

    // The values of one kind for `count` records.
    std::vector<std::string> Make(const MakeRandOptions& o, size_t count) {
        // A failed generation is only recorded here and the list is returned as it stands, since
        // gtest's ASSERT macros cannot be used in a function that returns a value.
        OrderedTextList values;
        EXPECT_EQ(MakeRandomValues(o, static_cast<int>(count), values, nullptr), 1);
        std::vector<std::string> out;
        for (size_t i = 0; i < values.Size(); ++i) out.emplace_back(values[i]);
        return out;
    }
    static MakeRandOptions Kind(int kind) {
        MakeRandOptions o;
        o.MakeData = kind;
        return o;
    }
    // Fills in the range as typed text, as value and as text length, which must agree with each
    // other. The lengths count typed characters, not digits of the value: "00042" gives the value
    // 42 and the length 5, and the lengths help decide how numbers are drawn.
    static MakeRandOptions NumberRange(const char* start, const char* end) {
        MakeRandOptions o = Kind(RandNumbers);
        o.Num1 = start;
        o.Num2 = end;
        // Zero means the text was accepted; any other result is the number of the message that
        // refuses it.
        EXPECT_EQ(ReadRandomNumberText(o.Num1, o.NumStart), 0);
        EXPECT_EQ(ReadRandomNumberText(o.Num2, o.NumEnd), 0);
        o.Num1Len = static_cast<int>(o.Num1.size());
        o.Num2Len = static_cast<int>(o.Num2.size());
        return o;
    }
};

// Each call of Make starts the draws afresh: the mobiles and the four-digit passwords both begin
// with 2734, 3695, 1631. The cases therefore do not depend on their order, and one can be added or
// taken out without changing the others.
TEST_F(RandomData, NumbersNetAddressesAndPasswordsForAFixedSecond) {
    struct Case {
        const char* what;
        MakeRandOptions o;
        std::vector<std::string> want;
    };
    std::vector<Case> cases;
    auto phone = [](int tel, int hyphen) {
        MakeRandOptions o = Kind(RandPhoneNumbers);
        o.Tel = tel;
        o.AddHyphen = hyphen;
        return o;
    };
    cases.push_back({"fixed lines", phone(0, 0), {"0185734369", "0475163123", "0894160087"}});
    // The prefix uses up no draw: after 2734-3695 the second number goes straight on with
    // 1631-2354.
    cases.push_back({"mobiles 070 / 090 / 080 by index",
                     phone(1, 1),
                     {"070-2734-3695", "090-1631-2354", "080-1600-8783", "090-5876-5920", "090-7712-4373"}});
    // Even records get a fixed line and odd ones a mobile. The mobile prefix still follows the
    // record's index, so records 1 and 3 have 090 here as in the case above.
    cases.push_back(
        {"both in turn", phone(2, 1), {"0185-73-4369", "090-5163-1235", "0195-16-0087", "090-8358-7659"}});
    cases.push_back(
        {"equal lengths: the product path", NumberRange("20", "90"), {"78", "29", "59", "54", "81"}});
    // The width to fill is that of the longer range end: 1000 has four digits, so 734 becomes
    // 0734.
    MakeRandOptions zeros = NumberRange("5", "1000");
    zeros.Align = 1;
    cases.push_back({"digit attempts, zeros in front", zeros, {"0734", "0502", "0276", "0898", "0566"}});
    // With decimals the width grows by the point and the places: 4 + 1 + 2 = 7 characters, so
    // 35.41 gets two blanks in front.
    MakeRandOptions blanks = NumberRange("5", "1000");
    blanks.Align = 2;
    blanks.Shousu = 2;
    cases.push_back({"blanks in front, two places", blanks, {" 734.36", " 516.31", "  35.41", "  87.83"}});
    // Here the three places are an upper bound: 0.78 and 5876.92 come out with two.
    MakeRandOptions uneven = NumberRange("0", "9999");
    uneven.Shousu = 3;
    uneven.ShosuRnd = 1;
    cases.push_back({"uneven places", uneven, {"734.695", "6312.541", "0.78", "5876.92"}});
    cases.push_back({"IPv4", Kind(RandIpAddresses), {"46.3.135.100", "61.86.77.17", "123.12.25.37"}});
    // A fixed first octet uses up no draw, so the octets 46, 3, 135, 100, 61, 86 of the case above
    // reappear, three to an address instead of four.
    MakeRandOptions octet = Kind(RandIpAddresses);
    octet.Octet1Fix = 1;
    octet.FirstOctet = 10;
    cases.push_back({"IPv4, first octet fixed", octet, {"10.46.3.135", "10.100.61.86"}});
    // With the capitals, small letters and signs switched off, only the digits are left to draw
    // from.
    MakeRandOptions digits = Kind(RandPasswords);
    digits.PWKeta = 4;
    digits.PWALPH = digits.PWalph = digits.PWKigou = 0;
    cases.push_back({"password of four digits", digits, {"2734", "3695", "1631"}});
    cases.push_back({"mail addresses",
                     Kind(RandMailAddresses),
                     {"vqhTh1TKfBh6Mm5sBuZ@yama.example.jp", "XIeclkenl5q2G-.h@momo.example.jp",
                      "SA1HLPCJcy1FA7L@web.example.jp"}});
    // The number of expected values decides how many are generated, and comparing whole vectors
    // also catches a missing or surplus value.
    for (const Case& c : cases) EXPECT_EQ(Make(c.o, c.want.size()), c.want) << c.what;
}

TEST_F(RandomData, NamesForAFixedSecond) {
    // Taken together the rows cover male (0), female (1) and both (2); no separator, a full-width
    // blank, a half-width blank and a comma; the reading added behind the name; and the sex as M/F
    // or as a word.
    struct Case {
        int seibetu, sample, sepa, rubi, sex, sexType;
        std::vector<const char8_t*> want;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, {u8"後藤和夫", u8"増田秀雄", u8"松村竜也"}},
        {1,
         0,
         1,
         1,
         0,
         0,
         {u8"後藤　智美,ごとう　ともみ", u8"増田　昭子,ますだ　あきこ", u8"松村　亜美,まつむら　あみ"}},
        {2, 0, 2, 0, 1, 0, {u8"後藤 修,M", u8"増田 千代子,F", u8"松村 きみ,F"}},
        // Sample names: prefix k / 15 with ending k % 15; the readings are plain joins.
        {0,
         1,
         3,
         1,
         1,
         1,
         {u8"後藤,八夫,男性,ごとう,はちお", u8"増田,次平,男性,ますだ,つぎへい",
          u8"松村,七貴,男性,まつむら,しちたか"}},
    };
    for (const auto& c : cases) {
        MakeRandOptions o = Kind(RandNames);
        o.Seibetu = c.seibetu;
        o.AsSample = c.sample;
        o.SepaName = c.sepa;
        o.AddRubi = c.rubi;
        o.AddSex = c.sex;
        o.SexType = c.sexType;
        std::vector<std::string> want;
        // The generated names are in CP932 bytes, so the expected ones are converted before they
        // are compared.
        for (const char8_t* w : c.want) want.push_back(J(w));
        EXPECT_EQ(Make(o, want.size()), want) << c.seibetu << c.sample << c.sepa;
    }
}

TEST_F(RandomData, NameTablesHaveTheirRowsAndEveryRowAReading) {
    struct Table {
        const std::vector<NameRow>& rows;
        size_t count;
    } tables[] = {{RandomSurnameTable(), 200}, {RandomMaleNameTable(), 115}, {RandomFemaleNameTable(), 135},
                  {NamePrefixTable(), 13},     {MaleNameSuffixTable(), 15},  {FemaleNameSuffixTable(), 15}};
    for (const auto& t : tables) {
        ASSERT_EQ(t.rows.size(), t.count);
        for (const NameRow& r : t.rows) {
            EXPECT_FALSE(r.Name.empty());
            // Readings are hiragana only: lead byte 0x82, trail 0x9F .. 0xF1.
            ASSERT_FALSE(r.Reading.empty()) << U(r.Name);
            // Steps over whole double-byte characters, two bytes at a time; a single-byte
            // character in a reading would put the pairs out of step and fail here.
            for (size_t i = 0; i < r.Reading.size(); i += 2)
                EXPECT_TRUE(static_cast<unsigned char>(r.Reading[i]) == 0x82 &&
                            static_cast<unsigned char>(r.Reading[i + 1]) >= 0x9F)
                    << U(r.Name) << " " << U(r.Reading);
        }
    }
    // Gives the reading of the first row with exactly this name, or "?" if there is none, so a
    // missing row fails the comparison like a wrong reading.
    auto reading = [](const std::vector<NameRow>& rows, const char8_t* name) {
        for (const NameRow& r : rows)
            if (r.Name == J(name)) return U(r.Reading);
        return std::string("?");
    };
    // The three corrected readings, and telling rows that stay as given.
    EXPECT_EQ(reading(RandomFemaleNameTable(), u8"京子"), Chars(u8"きょうこ"));
    EXPECT_EQ(reading(RandomFemaleNameTable(), u8"和子"), Chars(u8"かずこ"));
    EXPECT_EQ(reading(RandomMaleNameTable(), u8"拓哉"), Chars(u8"たくや"));
    EXPECT_EQ(reading(RandomMaleNameTable(), u8"拓海"), Chars(u8"たくみ"));
    EXPECT_EQ(reading(RandomMaleNameTable(), u8"太陽"), Chars(u8"それいゆ"));
    // The blank at the end is part of the name in the table; without it the lookup would find no
    // such row.
    EXPECT_EQ(reading(RandomMaleNameTable(), u8"陽向 "), Chars(u8"ひなた"));
    EXPECT_EQ(reading(RandomSurnameTable(), u8"須藤"), Chars(u8"すとう"));
    EXPECT_EQ(reading(RandomFemaleNameTable(), u8"キミ"), Chars(u8"きみ"));
}

TEST_F(RandomData, NameRules) {
    MakeRandOptions o = Kind(RandNames);
    o.AsSample = 1;
    // The fixed second makes these 2000 draws the same on each run, so whether 八久 turns up among
    // them is not left to chance.
    const auto males = Make(o, 2000);
    std::set<std::string> given;
    // A sample given name is two double-byte characters, a prefix and an ending, and so takes up
    // the last four bytes.
    for (const std::string& v : males) given.insert(v.substr(v.size() - 4));
    // Male samples run from 一 to 八 and stop at 八久.
    EXPECT_EQ(std::count_if(given.begin(), given.end(),
                            [](const std::string& g) { return g.substr(0, 2) == J(u8"九"); }),
              0);
    EXPECT_TRUE(given.count(J(u8"八久")));
    EXPECT_FALSE(given.count(J(u8"八人")));
    // Male only: every given name is one of the male table.
    std::set<std::string> maleNames;
    for (const NameRow& r : RandomMaleNameTable()) maleNames.insert(r.Name);
    o.AsSample = 0;
    o.SepaName = 2;
    // Cuts at the first blank, the separator set above, so a given name that itself ends in a
    // blank stays whole and is still found in the table.
    for (const std::string& v : Make(o, 500)) EXPECT_TRUE(maleNames.count(v.substr(v.find(' ') + 1))) << U(v);
}

TEST_F(RandomData, NumberRules) {
    // Both ends belong to the range.
    for (const std::string& v : Make(NumberRange("20", "90"), 300)) {
        const int n = std::stoi(v);
        EXPECT_TRUE(n >= 20 && n <= 90) << v;
    }
    for (const std::string& v : Make(NumberRange("7", "7"), 20)) EXPECT_EQ(v, "7");
    // Range texts of equal value but other lengths take the digit path.
    for (const std::string& v : Make(NumberRange("00042", "042"), 20)) EXPECT_EQ(v, "42");
    MakeRandOptions o = NumberRange("5", "1000");
    o.Shousu = 2;
    for (const std::string& v : Make(o, 300)) {
        const double n = std::stod(v);
        // The places are added behind a whole number from the range, so 1000 may become 1000.99:
        // above the typed end, but below 1001.
        EXPECT_TRUE(n >= 5 && n < 1001) << v;
        // The point and two places make three characters: "734.36" has length 6 with the point at
        // 3.
        EXPECT_EQ(v.size() - v.find('.'), 3u) << v;
        EXPECT_NE(v.back(), '0') << v;
    }
}

// Wrapped round, an attempt far beyond the range could look like a small number within it, such as
// 5 in a range of 0 to 9, and be accepted.
TEST_F(RandomData, ADigitAttemptBeyond64BitsFailsInsteadOfWrappingRound) {
    int64_t v = -1;
    EXPECT_TRUE(DigitTextValue("0042", v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(DigitTextValue("9223372036854775807", v));
    EXPECT_FALSE(DigitTextValue("9223372036854775808", v));
    EXPECT_FALSE(DigitTextValue("18446744073709551621", v)); // 5 once wrapped round 2^64
    // A range end typed with many leading zeros: attempts of up to 30 digits, every
    // value still inside the range.
    for (const std::string& v2 : Make(NumberRange("0", "000000000000000000000000000009"), 200)) {
        const int n = std::stoi(v2);
        EXPECT_TRUE(n >= 0 && n <= 9) << v2;
    }
}

// Signs and blanks in front are read and text after the digits is ignored. It is the value that is
// judged, so "-0" passes while "-1" is refused; sixteen nines are the largest number accepted.
TEST_F(RandomData, RangeTextsAreReadAsTheDialogChecksThem) {
    struct Case {
        const char* text;
        int message;
        int64_t value;
    } cases[] = {
        {"", 30008, 0},
        {"abc", 0, 0}, // no digits reads as 0
        {"  +42x", 0, 42},
        {"-0", 0, 0},
        {"-1", 30071, 0},
        {"9999999999999999", 0, 9999999999999999},
        {"10000000000000000", 30071, 0},
        {"99999999999999999999999", 30071, 0}, // beyond 64 bits
        {"-99999999999999999999999", 30071, 0},
    };
    for (const auto& c : cases) {
        // No case expects -5, so a text that is accepted without its value being stored is
        // noticed.
        int64_t v = -5;
        EXPECT_EQ(ReadRandomNumberText(c.text, v), c.message) << c.text;
        if (c.message == 0) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST_F(RandomData, PhoneAndNetRules) {
    MakeRandOptions o = Kind(RandPhoneNumbers);
    o.AddHyphen = 1;
    for (const std::string& v : Make(o, 500)) {
        // The code, a middle part and four digits: ten digits in all.
        const size_t h1 = v.find('-'), h2 = v.rfind('-');
        // Also fails when there is no hyphen at all, as both searches then give npos.
        ASSERT_NE(h1, h2) << v;
        // Ten digits and two hyphens, as in "0185-73-4369"; the last hyphen with its four digits
        // makes the five checked next.
        EXPECT_EQ(v.size(), 12u) << v;
        EXPECT_EQ(v.size() - h2, 5u) << v;
    }
    o = Kind(RandIpAddresses);
    o.Octet1Fix = 1;
    o.FirstOctet = 10;
    o.Sort = 1;
    const auto ips = Make(o, 400);
    for (size_t i = 0; i < ips.size(); ++i) {
        EXPECT_EQ(ips[i].find(' '), std::string::npos);
        if (i == 0) continue;
        int a[4], b[4];
        std::sscanf(ips[i - 1].c_str(), "%d.%d.%d.%d", &a[0], &a[1], &a[2], &a[3]);
        std::sscanf(ips[i].c_str(), "%d.%d.%d.%d", &b[0], &b[1], &b[2], &b[3]);
        EXPECT_LE(std::vector<int>(a, a + 4), std::vector<int>(b, b + 4)) << ips[i - 1] << " " << ips[i];
    }
    // A delimiter of the pools is replaced there.
    AppObj().FieldDelimiter = "_";
    // A delimiter inside a value would split it into two fields once it is merged into a record.
    for (const std::string& v : Make(Kind(RandMailAddresses), 300))
        EXPECT_EQ(v.find('_'), std::string::npos) << v;
    AppObj().FieldDelimiter = "#";
    for (const std::string& v : Make(Kind(RandPasswords), 300))
        EXPECT_EQ(v.find('#'), std::string::npos) << v;
}

TEST_F(RandomData, SortOrdersTheTextsAndBlankingComesAfter) {
    // Sort 1 is ascending and 2 descending. With oomoji 1 the case counts, and "C" (0x43) comes
    // before "a" (0x61); with 0 it is ignored, and "C" comes after "b".
    struct Case {
        int sort, oomoji;
        std::vector<std::string> want;
    } cases[] = {
        {1, 1, {"C", "a", "b"}},
        {1, 0, {"a", "b", "C"}},
        {2, 1, {"b", "a", "C"}},
        {2, 0, {"C", "b", "a"}},
    };
    for (const auto& c : cases) {
        OrderedTextList values = ListOf({"b", "a", "C"});
        SortRandomValues(values, c.sort, c.oomoji);
        EXPECT_EQ((std::vector<std::string>{std::string(values[0]), std::string(values[1]),
                                            std::string(values[2])}),
                  c.want);
    }
    // Double-byte characters compare as one unit, after every single byte.
    OrderedTextList mixed = ListOf({J(u8"あ"), "z"});
    SortRandomValues(mixed, 1, 1);
    EXPECT_EQ(mixed[0], "z");

    // Sorted, then blanked: the blank values spread over the sorted column.
    MakeRandOptions o = NumberRange("100", "999");
    // All numbers of this range have three digits, so text order and number order agree in the
    // check below.
    o.Sort = 1;
    o.InsSpc = 10;
    const auto v = Make(o, 250);
    std::vector<std::string> filled;
    for (const std::string& s : v)
        if (!s.empty()) filled.push_back(s);
    // 250 records hold two full hundreds with 10 blanks each; the last 50 get none.
    EXPECT_EQ(v.size() - filled.size(), 20u); // 10 % of each full hundred
    EXPECT_TRUE(std::is_sorted(filled.begin(), filled.end()));
}

// Runs the same calls on a plain array and on the list, which must stay equal entry by entry. That
// holds only if a call does not carry on from the draws of the one before it.
TEST_F(RandomData, BlankingAndShufflingActOnTheListAsOnAnArray) {
    std::vector<std::string> array;
    for (int i = 0; i < 300; ++i) array.push_back(std::to_string(i) + ",x");
    OrderedTextList list = ListOf(array);
    ShuffleStringArray(array, 1);
    ShuffleStringArray(list, 1);
    BlankRandomEntries(array, 20);
    BlankRandomEntries(list, 20);
    for (size_t i = 0; i < array.size(); ++i) EXPECT_EQ(list[i], array[i]) << i;
    // 20 % of 300. Blanking a value of two fields keeps its comma, and as each entry ended in ",x"
    // before, a bare "," can only come from blanking.
    EXPECT_EQ(std::count(array.begin(), array.end(), ","), 60);
}

using RandomMerge = RandomData;

// SelField counts from 0, so 1 is the second field: B in the first record, E in the second.
TEST_F(RandomMerge, TheValueGoesLeftOfOverOrRightOfTheTargetField) {
    struct Case {
        int makeField;
        Recs want;
    } cases[] = {
        {0, {"A,V0,B,C", "D,V1,E", "F"}},
        {1, {"A,V0,C", "D,V1", "F"}},
        {2, {"A,B,V0,C", "D,E,V1", "F"}},
    };
    for (const auto& c : cases) {
        Load({"A,B,C", "D,E", "F"});
        MakeRandOptions o;
        o.SelField = 1;
        o.MakeField = c.makeField;
        const OrderedTextList values = ListOf({"V0", "V1", "V2"});
        ASSERT_EQ(Run([&] { return MergeRandomValues(S(), nullptr, o, values); }), 1);
        // The record without field 2 keeps its text; its value is lost.
        EXPECT_EQ(Records(), c.want) << c.makeField;
    }
}

// The values have two fields each, so a record of one field ends up with three. The blank value
// "," must add two empty fields, or the record would come out shorter than its neighbours.
TEST_F(RandomMerge, ValuesSpanningFieldsAndTheirBlanksKeepTheLayout) {
    Load({"1", "2", "3"});
    MakeRandOptions o;
    o.MakeField = 2;
    const OrderedTextList values = ListOf({"a,b", ",", "c,d"});
    ASSERT_EQ(Run([&] { return MergeRandomValues(S(), nullptr, o, values); }), 1);
    EXPECT_EQ(Records(), Recs({"1,a,b", "2,,", "3,c,d"}));
    EXPECT_EQ(S().FieldCount, 3);
}

TEST_F(RandomMerge, ARecordPastTheLimitsStopsBeforeTheCommit) {
    // 1999 commas make 2000 fields, and even an empty value put in on the left adds one more. The
    // first record can still be merged, so the unchanged working data show that nothing of a
    // stopped run is kept.
    Load({"a,b", std::string(1999, ',')});
    const std::string before = Working();
    MakeRandOptions o;
    o.MakeField = 0;
    const OrderedTextList values = ListOf({"", ""});
    EXPECT_EQ(Run([&] { return MergeRandomValues(S(), nullptr, o, values); }), 0);
    EXPECT_TRUE(Shown(30136));
    EXPECT_EQ(Working(), before);
}

TEST_F(RandomData, AddressesComeFromTheDictionaryBesideTheProgram) {
    MakeRandOptions o = Kind(RandAddresses);
    // The prefecture is fixed and the parts below it are switched off, so each value is the
    // prefecture's name alone.
    o.Address.FuKen = 13;
    o.Address.CityName = o.Address.CityUnder = 0;
    AppObj().ProgramFolder = FromProgramFolder(DRAVELTON_RES_DIR) + "/";
    for (const std::string& v : Make(o, 30)) EXPECT_EQ(v, J(u8"東京都"));
    // Without the dictionary nothing is generated.
    AppObj().ProgramFolder = UserPath("") + "/";
    OrderedTextList values;
    EXPECT_EQ(MakeRandomValues(o, 30, values, nullptr), 0);
    EXPECT_TRUE(Shown(30328));
}

TEST_F(RandomData, NoRecordsGetNoValues) {
    for (int kind :
         {RandNames, RandPhoneNumbers, RandNumbers, RandIpAddresses, RandPasswords, RandMailAddresses}) {
        MakeRandOptions o = Kind(kind);
        // Sorting and blanking are switched on so that these steps, too, meet an empty list.
        o.Sort = 1;
        o.InsSpc = 50;
        EXPECT_TRUE(Make(o, 0).empty()) << kind;
    }
}

} // namespace
} // namespace dv::test
