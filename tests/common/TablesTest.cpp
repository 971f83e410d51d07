#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/ShoriNames.h"
#include "common/SjisChar.h"
#include "common/Tables.h"
#include "platform/Cp932.h"

namespace dv {
namespace {

// The scan the area-code readers make: the first row that is a prefix of the number.
int FirstAreaCodeRow(std::string_view number) {
    for (int i = 0; i < AreaCodeCount; ++i)
        if (number.starts_with(AreaCodeTable[i])) return i;
    return -1;
}

TEST(Tables, ProcessingNamesEndAtTheEmptyRow) {
    const auto& names = ShoriNameTable();
    int count = 0;
    while (count < 1000 && !names[count].empty()) ++count;
    EXPECT_EQ(count, ShoriNameCount);
    ASSERT_EQ(names.size(), static_cast<size_t>(ShoriNameCount + 1));
    for (int n = 0; n <= ShoriNameCount; ++n) {
        // A character without a CP932 form would have become '?' in the conversion, and the
        // user interface shows the UTF-8 form: both must be the same name.
        EXPECT_EQ(names[n].find('?'), std::string::npos) << Cp932ToUtf8(names[n]);
        EXPECT_EQ(Cp932ToUtf8(names[n]), ShoriNameUtf8(n)) << n;
    }
    EXPECT_STREQ(ShoriNameUtf8(-1), "");
    EXPECT_STREQ(ShoriNameUtf8(ShoriNameCount), "");
}

TEST(Tables, ConversionNamesMixBlanksAndLettersAsStored) {
    // Single-byte blanks inside all five; full-width letters in four, single-byte ones in
    // the DOC conversion and the CSV preview.
    const struct {
        int Number;
        const char* Bytes;
    } cases[] = {
        {3, "\x82\x62\x82\x72\x82\x75 \x81\xCB \x82\x73\x82\x77\x82\x73"},  // ＣＳＶ ⇒ ＴＸＴ
        {27, "\x82\x77\x82\x6B\x82\x72 \x81\xCB \x82\x62\x82\x72\x82\x75"}, // ＸＬＳ ⇒ ＣＳＶ
        {83, "DOC \x81\xCB TXT. PDF"},                                      // DOC ⇒ TXT. PDF
    };
    for (const auto& c : cases) EXPECT_EQ(ShoriNameTable()[c.Number], c.Bytes) << c.Number;
    EXPECT_EQ(ShoriNameTable()[71].substr(0, 3), "CSV");
}

TEST(Tables, EveryAreaCodeStandsAfterItsExtensions) {
    for (int i = 0; i < AreaCodeCount; ++i) {
        EXPECT_TRUE(AreaCodeTable[i].size() >= 2 && AreaCodeTable[i].size() <= 5 &&
                    AreaCodeTable[i][0] == '0')
            << AreaCodeTable[i];
        for (int j = i + 1; j < AreaCodeCount; ++j)
            EXPECT_FALSE(AreaCodeTable[j].size() > AreaCodeTable[i].size() &&
                         AreaCodeTable[j].starts_with(AreaCodeTable[i]))
                << AreaCodeTable[i] << " stands before its extension " << AreaCodeTable[j];
    }
}

TEST(Tables, FirstAreaCodeMatchIsTheLongest) {
    const struct {
        const char* Number;
        const char* Code; // null: no row matches
    } cases[] = {
        {"0126712345", "01267"}, {"0126512345", "0126"}, {"0123456789", "0123"},  {"0120123456", nullptr},
        {"0499212345", "04992"}, {"0436123456", "0436"}, {"0412345678", "04"},    {"0312345678", "03"},
        {"0901234567", nullptr}, {"0992612345", "099"},  {"0996912345", "09969"},
    };
    for (const auto& c : cases) {
        int row = FirstAreaCodeRow(c.Number);
        if (!c.Code)
            EXPECT_EQ(row, -1) << c.Number;
        else
            EXPECT_TRUE(row >= 0 && AreaCodeTable[row] == c.Code) << c.Number << " -> " << row;
    }
    // "0824" stands twice; the scan always stops at the first (row 279 counted from 1).
    EXPECT_EQ(FirstAreaCodeRow("0824123456"), 278);
    EXPECT_EQ(AreaCodeTable[279], "0824");
}

TEST(Tables, PrefectureRowsCarryTheirCodesAndEndWithAnEmptyRow) {
    const auto& rows = PrefectureTable();
    ASSERT_EQ(rows.size(), static_cast<size_t>(PrefectureRegionCount + 1));
    for (int i = 0; i < PrefectureRegionCount; ++i) {
        char code[12];
        std::snprintf(code, sizeof code, "%02d", i + 1);
        EXPECT_EQ(rows[i].substr(0, 2), code);
        EXPECT_GE(rows[i].size(), 6u) << i; // code and at least two double-byte characters
        EXPECT_EQ(rows[i].find('?'), std::string::npos) << i;
    }
    EXPECT_TRUE(rows[PrefectureRegionCount].empty());
}

TEST(Tables, FullWidthSymbolsAreTwoByteCells) {
    const std::string& set = FullWidthSymbolChars();
    ASSERT_EQ(set.size(), static_cast<size_t>(2 * FullWidthSymbolCount));
    auto hasCell = [&set](std::string_view ch) {
        for (size_t i = 0; i + 1 < set.size(); i += 2)
            if (set.compare(i, 2, ch) == 0) return true;
        return false;
    };
    for (size_t i = 0; i < set.size(); i += 2) EXPECT_TRUE(IsCp932Lead(static_cast<unsigned char>(set[i])));
    EXPECT_TRUE(hasCell(Sjis(u8"・")));
    EXPECT_FALSE(hasCell(Sjis(u8"÷")));
    EXPECT_FALSE(hasCell(Sjis(u8"≒")));
}

TEST(Tables, SubstituteDelimiterIsTheFirstCandidateAbsentFromTheData) {
    auto pick = [](std::string_view data) {
        for (char c : DelimiterCandidates)
            if (data.find(c) == std::string_view::npos) return c;
        return '\0';
    };
    EXPECT_EQ(DelimiterCandidates.size(), static_cast<size_t>(DelimiterCandidateCount));
    EXPECT_EQ(pick("a\tb\r\n"), '|');
    EXPECT_EQ(pick("a|b\tc\r\n"), '@');
    EXPECT_EQ(pick("|@#%&$*!`~^':;_+-=?"), '.');
    EXPECT_EQ(pick(DelimiterCandidates), '\0');
}

// Generated test data must never address a real mailbox.
TEST(Tables, MailDomainsLieUnderDomainsReservedForExamples) {
    int jp = 0, com = 0;
    for (std::string_view d : MailDomainTable) {
        EXPECT_TRUE(d.size() >= 7 && d.size() <= 16) << d;
        for (char c : d)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-') << d;
        jp += d.ends_with(".example.jp");
        com += d.ends_with(".example.com");
    }
    EXPECT_EQ(jp, 28);
    EXPECT_EQ(com, 6);
}

} // namespace
} // namespace dv
