// Check digits: each type's arithmetic and its edge forms, then the run's modes and
// the counts messages through the store.
#include <gtest/gtest.h>

#include "shori/FieldFixture.h"
#include "shori/char/CheckDigit.h"
#include "support/SjisText.h"

namespace dv::test {
namespace {

TEST(CheckDigit, ComputeByType) {
    struct Case {
        int type;
        const char* code;
        const char* check;   // "" invalid
        const char* correct; // the whole code as it should be
    };
    // Type 0 weights digits 1 and 3 in turn: 490123456789 sums to 126, so the check is 4. Type 1
    // uses weights 10 down to 2: 030640615 sums to 130, remainder 9 by 11, check 2. Type 3 has its
    // check digit in front, not at the end. Type 5 puts it before the closing letter: A123456A
    // sums to 53, remainder 5 by 16, and 16 - 5 = 11 is "$". Type 6 sums CODE39 to 75, remainder
    // 32 by 43, which is "W"; the asterisks are optional and not counted.
    const Case cases[] = {
        {0, "4901234567894", "4", "4901234567894"},
        {0, "4901234567890", "4", "4901234567894"},
        {0, "4-901234-567890", "4", "4901234567894"},
        {0, "49012347", "7", "49012347"},
        {0, "490123456789", "", ""},
        {0, "490123456789A", "", ""},
        {1, "0306406152", "2", "0306406152"},
        {1, "0-306-40615-3", "2", "0306406152"},
        {1, "080442957X", "X", "080442957X"}, // remainder 1: check "X"
        {1, "080442957x", "X", "080442957x"},
        {1, "0804429570", "X", "080442957X"},
        {1, "4000000020", "0", "4000000020"}, // remainder 0: check "0"
        {1, "ISBN0-306-40615-3", "2", "ISBN0-306-40615-2"},
        {1, "03064061Y2", "", ""},
        {2, "123456789018", "8", "123456789018"},
        {2, "123456789010", "8", "123456789018"},
        {3, "7000012050002", "7", "7000012050002"},
        {3, "1000012050002", "7", "7000012050002"},
        {4, "12345674", "4", "12345674"},
        {4, "124", "4", "124"},
        {4, "", "", ""},
        {5, "A123456$A", "$", "A123456$A"},
        {5, "A1234567A", "$", "A123456$A"},
        {5, "a123456$a", "$", "a123456$a"},
        {5, "A123#56$A", "", ""},
        {5, "", "", ""}, // empty: invalid, not a wrong check "0"
        {6, "*CODE39W*", "W", "*CODE39W*"},
        {6, "CODE39W", "W", "CODE39W"},
        {6, "*CODE39X*", "W", "*CODE39W*"},
        {6, "code39w", "", ""},
        {6, "", "", ""},
        {6, "**", "", ""},
    };
    for (const Case& c : cases) {
        // A leftover value shows that the output is overwritten in both outcomes: with the whole
        // corrected code, or with an empty string when the input is invalid.
        std::string correct = "stale";
        EXPECT_EQ(ComputeCheckDigit(c.type, c.code, correct), c.check) << c.type << " " << c.code;
        if (*c.check)
            EXPECT_EQ(correct, c.correct) << c.type << " " << c.code;
        else
            EXPECT_EQ(correct, "") << c.type << " " << c.code;
    }
    // Type 4 takes up to 999 characters, check digit included; one more makes the code invalid.
    std::string longCode(999, '1'), correct;
    EXPECT_NE(ComputeCheckDigit(4, longCode, correct), "");
    EXPECT_EQ(ComputeCheckDigit(4, longCode + "1", correct), "");
}

class CheckDigitRun : public FieldTest {
protected:
    // The record range is worked out inside the call, so a test must load, select and mark before
    // it calls this.
    int Verify(int type, int mode) {
        CheckDigitOptions o;
        o.Type = type;
        o.Shori = mode;
        return Run([&] { return VerifyCheckDigits(S(), nullptr, ViewRecordRange(S()), o); });
    }
};

TEST_F(CheckDigitRun, ModesWriteTheCorrection) {
    // One record for each outcome: a wrong check, a right one, and a code of invalid length.
    const Recs in = {"x,4901234567890", "y,4901234567894", "z,49"};
    struct Case {
        int mode;
        Recs out;
    };
    // Mode 0 overwrites the code in place, mode 1 adds a field with the whole corrected code, and
    // mode 2 adds only the check character. In modes 1 and 2 right and invalid codes get an empty
    // field, which keeps the field count equal across records.
    const Case cases[] = {
        {0, {"x,4901234567894", "y,4901234567894", "z,49"}},
        {1, {"x,4901234567890,4901234567894", "y,4901234567894,", "z,49,"}},
        {2, {"x,4901234567890,4", "y,4901234567894,", "z,49,"}},
    };
    for (const Case& c : cases) {
        // Reloaded for each mode, because the run before has changed the records.
        Load(in);
        SelectAll();
        Mark({2});
        Ui().Messages.clear();
        ASSERT_EQ(Verify(0, c.mode), 1) << c.mode;
        EXPECT_EQ(Records(), c.out) << c.mode;
        EXPECT_EQ(LastMessage(),
                  "チェックデジット間違い 1 件\n文字列長の過不足や使用できる文字以外を含むもの 1 件\n"
                  "以上の間違いがありました");
    }
}

TEST_F(CheckDigitRun, RecordsOutsideTheRangeGetTheEmptyField) {
    Load({"a,4901234567890", "b,4901234567890"});
    Select(1, 1);
    Mark({2});
    ASSERT_EQ(Verify(0, 1), 1);
    // Record a has the same wrong code but lies outside the selection, so it is neither corrected
    // nor counted. It still gains the empty field, or the records would differ in their number of
    // fields.
    EXPECT_EQ(Records(), (Recs{"a,4901234567890,", "b,4901234567890,4901234567894"}));
    EXPECT_EQ(LastMessage(), "1 件\nチェックデジットが間違っています");
}

TEST_F(CheckDigitRun, NoWrongCheckLeavesDataAndUndoAlone) {
    struct Case {
        Recs in;
        int message;
        const char* prefix;
    };
    // Codes that are all right give one message; invalid ones without a wrong check give another
    // that starts with their count, here 2 for "12" and the empty field.
    const Case cases[] = {
        {{"4901234567894", "49012347"}, 30372, ""},
        {{"4901234567894", "12", ""}, 30373, "2 件\n"},
    };
    for (const Case& c : cases) {
        Load(c.in);
        SelectAll();
        Mark({1});
        const std::string before = Working();
        const int undo = S().UndoAvailable;
        Ui().Messages.clear();
        // Mode 1 would add a field, but with nothing to correct the run returns 0 before the data
        // or the undo count changes.
        EXPECT_EQ(Verify(0, 1), 0);
        EXPECT_EQ(Working(), before);
        EXPECT_EQ(S().UndoAvailable, undo);
        EXPECT_TRUE(Shown(c.message));
        // rfind from position 0 is a starts-with test; the empty prefix of the first case matches
        // whatever the message is.
        EXPECT_EQ(LastMessage().rfind(c.prefix, 0), 0u);
    }
}

TEST_F(CheckDigitRun, TestBoxVerdicts) {
    // The return value is the number of the verdict's message: empty input, invalid code, wrong
    // check and right check each have their own.
    EXPECT_EQ(OnTestCheckDigit(nullptr, 0, ""), 30008);
    EXPECT_EQ(OnTestCheckDigit(nullptr, 0, "12"), 30373);
    EXPECT_EQ(OnTestCheckDigit(nullptr, 0, "4901234567890"), 30374);
    EXPECT_EQ(LastMessage(), "正しい文字列 : 4901234567894\nチェックデジットが間違っています");
    EXPECT_EQ(OnTestCheckDigit(nullptr, 6, "*CODE39W*"), 30376);
}

} // namespace
} // namespace dv::test
