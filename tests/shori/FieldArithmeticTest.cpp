// The formula evaluator as a pure table, the formula checks, and field arithmetic
// through the store.
#include <gtest/gtest.h>

#include "shori/FieldFixture.h"
#include "shori/field/FieldEnzan.h"

namespace dv::test {
namespace {

using FieldArithmetic = FieldTest;

// Terms written compactly: {field (1-based), mark}.
std::vector<FormulaTerm> T(std::initializer_list<std::pair<int, int>> list) {
    // Takes fields counted from 1, as people write them, and stores them from 0: {3, 4} becomes
    // field 2 with mark 4. Mark 1 starts the formula; 2 to 5 add, subtract, multiply and divide.
    std::vector<FormulaTerm> terms;
    for (auto [f, m] : list) terms.push_back({f - 1, m});
    return terms;
}

// Fields are unsigned decimal texts: a sign, an exponent or full-width digits make the result NG.
// Blanks are passed over, so " 1 2 " counts as 12. An empty field adds 0 but cannot divide, and
// with nonNum 1 other text is treated the same way.
TEST(EvaluateFormula, Table) {
    struct Case {
        const char* name;
        // A term whose field is missing is skipped. If it is the first, precedence keeps the sign
        // of the next, giving -5, while left to right starts from that field and gives 5.
        std::vector<std::string> fields;
        std::vector<FormulaTerm> terms;
        // Precedence 1 reads 10 - 2 × 3 + 1 as 5; 0 works from the left, (10 - 2) × 3 + 1 = 25.
        // shosu is the number of decimals, and nonZero 1 trims the zeros at their end: 3.00
        // becomes 3, 1.500 becomes 1.5.
        int precedence, shosu, nonNum, nonZero;
        // A comma can stand inside a field when the delimiter is another character; the TAB row
        // reads "1,234" as 1234.
        char delimiter;
        const char* want;
    } cases[] = {
        {"precedence", {"1", "2", "3"}, T({{1, 1}, {2, 2}, {3, 4}}), 1, 0, 0, 0, ',', "7"},
        {"left to right", {"1", "2", "3"}, T({{1, 1}, {2, 2}, {3, 4}}), 0, 0, 0, 0, ',', "9"},
        {"product carries the minus",
         {"10", "2", "3", "1"},
         T({{1, 1}, {2, 3}, {3, 4}, {4, 2}}),
         1,
         0,
         0,
         0,
         ',',
         "5"},
        {"minus left to right",
         {"10", "2", "3", "1"},
         T({{1, 1}, {2, 3}, {3, 4}, {4, 2}}),
         0,
         0,
         0,
         0,
         ',',
         "25"},
        {"division chain", {"8", "2", "2"}, T({{1, 1}, {2, 5}, {3, 5}}), 1, 0, 0, 0, ',', "2"},
        {"division chain left", {"8", "2", "2"}, T({{1, 1}, {2, 5}, {3, 5}}), 0, 0, 0, 0, ',', "2"},
        {"half plus three", {"1", "2", "3"}, T({{1, 1}, {2, 5}, {3, 2}}), 1, 1, 0, 0, ',', "3.5"},
        {"divide by 0", {"1", "0"}, T({{1, 1}, {2, 5}}), 1, 0, 0, 0, ',', "NG"},
        {"divide by 0.0", {"1", "0.0"}, T({{1, 1}, {2, 5}}), 1, 0, 0, 0, ',', "NG"},
        {"divide by a point", {"1", "."}, T({{1, 1}, {2, 5}}), 1, 0, 0, 0, ',', "NG"},
        {"divide by empty", {"1", ""}, T({{1, 1}, {2, 5}}), 1, 0, 0, 0, ',', "NG"},
        {"divide by text with NonNum", {"1", "x"}, T({{1, 1}, {2, 5}}), 1, 0, 1, 0, ',', "NG"},
        {"add empty", {"1", ""}, T({{1, 1}, {2, 2}}), 1, 0, 0, 0, ',', "1"},
        {"add text with NonNum", {"1", "x"}, T({{1, 1}, {2, 2}}), 1, 0, 1, 0, ',', "1"},
        {"letters", {"12a", "1"}, T({{1, 1}, {2, 2}}), 1, 0, 0, 0, ',', "NG"},
        {"sign", {"-5", "1"}, T({{1, 1}, {2, 2}}), 1, 0, 0, 0, ',', "NG"},
        {"exponent", {"1e3", "1"}, T({{1, 1}, {2, 2}}), 1, 0, 0, 0, ',', "NG"},
        {"full-width digits", {"\x82\x50\x82\x51", "1"}, T({{1, 1}, {2, 2}}), 1, 0, 0, 0, ',', "NG"},
        {"only blanks", {"  ", "1"}, T({{1, 1}, {2, 2}}), 1, 0, 0, 0, ',', "NG"},
        {"blanks around and between", {" 1 2 ", "1"}, T({{1, 1}, {2, 2}}), 1, 0, 0, 0, ',', "13"},
        {"thousands under TAB", {"1,234", "1"}, T({{1, 1}, {2, 2}}), 1, 0, 0, 0, '\t', "1235"},
        {"two points", {"1.2.3", "0"}, T({{1, 1}, {2, 2}}), 1, 1, 0, 0, ',', "1.2"},
        {"missing term", {"5"}, T({{1, 1}, {2, 2}}), 1, 0, 0, 0, ',', "5"},
        {"missing first, precedence", {"5"}, T({{2, 1}, {1, 3}}), 1, 0, 0, 0, ',', "-5"},
        {"missing first, left", {"5"}, T({{2, 1}, {1, 3}}), 0, 0, 0, 0, ',', "5"},
        {"all missing", {"5"}, T({{2, 1}, {3, 3}}), 1, 0, 0, 0, ',', "0"},
        {"missing in a product", {"2", "3"}, T({{1, 1}, {3, 4}, {2, 2}}), 1, 0, 0, 0, ',', "5"},
        {"decimals", {"3", "0"}, T({{1, 1}, {2, 2}}), 1, 2, 0, 0, ',', "3.00"},
        {"decimals trimmed", {"3", "0"}, T({{1, 1}, {2, 2}}), 1, 2, 0, 1, ',', "3"},
        {"tie away from zero", {"2.5", "0"}, T({{1, 1}, {2, 2}}), 1, 0, 0, 0, ',', "3"},
        {"tie at two decimals", {"0.125", "0"}, T({{1, 1}, {2, 2}}), 1, 2, 0, 0, ',', "0.13"},
        {"trim keeps a digit", {"1.5", "0"}, T({{1, 1}, {2, 2}}), 1, 3, 0, 1, ',', "1.5"},
        {"product beyond doubles",
         {"1" + std::string(200, '0'), "1" + std::string(200, '0')},
         T({{1, 1}, {2, 4}}),
         1,
         0,
         0,
         0,
         ',',
         "NG"},
        {"a 400-digit field", {std::string(400, '9'), "1"}, T({{1, 1}, {2, 2}}), 1, 0, 0, 0, ',', "NG"},
        {"dividing by a number beyond doubles",
         {"1" + std::string(400, '0'), "2"},
         T({{2, 1}, {1, 5}}),
         1,
         0,
         0,
         0,
         ',',
         "0"},
        {"dividing by it, left to right",
         {"1" + std::string(400, '0'), "2"},
         T({{2, 1}, {1, 5}}),
         0,
         0,
         0,
         0,
         ',',
         "0"},
        {"a huge field the formula does not read",
         {"1" + std::string(400, '0'), "2", "3"},
         T({{2, 1}, {3, 2}}),
         1,
         0,
         0,
         0,
         ',',
         "5"},
        {"a number below doubles adds 0",
         {"0." + std::string(400, '0') + "1", "2"},
         T({{2, 1}, {1, 2}}),
         1,
         0,
         0,
         0,
         ',',
         "2"},
        {"a number below doubles divides by 0",
         {"0." + std::string(400, '0') + "1", "2"},
         T({{2, 1}, {1, 5}}),
         1,
         0,
         0,
         0,
         ',',
         "NG"},
        {"rounding on the exact value",
         {"1073741824.00390625", "0"},
         T({{1, 1}, {2, 2}}),
         1,
         7,
         0,
         0,
         ',',
         "1073741824.0039063"},
    };
    // The last row rules out rounding by scaling a double: 1073741824.00390625 × 10^7 ends in .5,
    // but at that size, above 2^53, doubles are two apart and the half is lost. The tie would then
    // not round up to ...063.
    for (const auto& c : cases) {
        FormulaOptions o;
        o.EnsanYusen = c.precedence;
        o.Shosu = c.shosu;
        o.NonNum = c.nonNum;
        o.NonZero = c.nonZero;
        o.Delimiter = c.delimiter;
        // A text no number can produce, so an incomputable result cannot be taken for a computed
        // one.
        o.MojiNG = "NG";
        // Views into the strings of the row, which outlive the call.
        const std::vector<std::string_view> fields(c.fields.begin(), c.fields.end());
        EXPECT_EQ(EvaluateFormula(fields, c.terms, o), c.want) << c.name;
    }
}

TEST(EvaluateFormula, IncomputableTextLosesItsFinalPoint) {
    FormulaOptions o;
    const std::vector<std::string_view> fields{"1", "0"};
    // One point is taken off, not all of them: ".." leaves ".". An empty text stays empty.
    for (const auto& [ng, want] : {std::pair{"N.A.", "N.A"}, {"", ""}, {"..", "."}}) {
        o.MojiNG = ng;
        EXPECT_EQ(EvaluateFormula(fields, T({{1, 1}, {2, 5}}), o), want) << ng;
    }
}

TEST(FormulaChecks, TermsFromDisplayOrder) {
    struct Case {
        // order lists the fields as displayed, while marks are looked up by field: order {1, 0}
        // with marks {2, 1} starts at field 1, whose mark is 1, and gives "2 ＋ 1". Mark 0 leaves a
        // field out.
        std::vector<int> order, marks;
        // 0 means the terms are good. The others answer, by row: no field marked, a first term
        // without mark 1, a single term, and mark 1 given twice.
        int message;
        const char* text; // with MaeField 4
    } cases[] = {
        {{0, 1, 2}, {0, 0, 0}, 30356, nullptr},         {{0, 1}, {2, 1}, 30357, nullptr},
        {{1, 0}, {2, 1}, 0, "2 ＋ 1= 4の後"},           {{0, 1}, {1, 0}, 30358, nullptr},
        {{0, 1, 2}, {1, 1, 2}, 30360, nullptr},         {{0, 1, 2}, {1, 2, 4}, 0, "1 ＋ 2 × 3= 4の後"},
        {{2, 0, 1}, {3, 5, 1}, 0, "3 － 1 ÷ 2= 4の後"},
    };
    for (const auto& c : cases) {
        const auto terms = CollectFormulaTerms(c.order, c.marks);
        EXPECT_EQ(CheckFormulaTerms(terms), c.message);
        if (c.text) {
            EXPECT_EQ(FormulaText(terms, 4), c.text);
        }
    }
    EXPECT_EQ(FormulaText(T({{3, 1}, {5, 2}, {2, 4}}), 6), "3 ＋ 5 × 2= 6の後");
    // Position 0 has no field to follow, so the text says before field 1 instead of after a field.
    EXPECT_EQ(FormulaText(T({{1, 1}, {2, 3}}), 0), "1 － 2= 1の前");
}

TEST_F(FieldArithmetic, InsertsTheResultAfterMaeField) {
    struct Case {
        // The number of fields that stay in front of the result, 0 putting it first. Record "5"
        // has one field: with 1 it gets an empty field at its end, with 2 it is too short and
        // stays unchanged.
        int maeField;
        Recs out;
    } cases[] = {
        {0, {"3,1,2", "7,3,4", ",5", ",6,7,8"}},
        {2, {"1,2,3", "3,4,7", "5", "6,7,,8"}},
        {1, {"1,3,2", "3,7,4", "5,", "6,,7,8"}},
    };
    const auto terms = T({{1, 1}, {2, 2}});
    for (const auto& c : cases) {
        Load({"1,2", "3,4", "5", "6,7,8"});
        // Takes in the first two records. The others are not computed, but get an empty field at
        // the same place so that their later fields stay in line: "6,7,8" becomes "6,7,,8".
        Select(0, 1);
        FieldEnzanOptions o;
        o.MaeField = c.maeField;
        ASSERT_EQ(Run([&] { return ComputeFormulaFields(S(), nullptr, ViewRecordRange(S()), terms, o); }), 1);
        EXPECT_EQ(Records(), c.out) << c.maeField;
    }
}

TEST_F(FieldArithmetic, ARecordPastTheFieldLimitStopsTheRun) {
    // 1,999 commas are 2,000 fields, and the result would be one more. The first record can be
    // computed, so the unchanged text at the end shows that its result is not kept either.
    Load({"1,2", std::string(1999, ',')});
    SelectAll();
    const std::string before = Working();
    FieldEnzanOptions o;
    EXPECT_EQ(Run([&] {
                  return ComputeFormulaFields(S(), nullptr, ViewRecordRange(S()), T({{1, 1}, {2, 2}}), o);
              }),
              0);
    EXPECT_TRUE(Shown(30136));
    EXPECT_EQ(Working(), before);
}

} // namespace
} // namespace dv::test
