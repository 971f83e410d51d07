// Key totals through the store: the bytes of "Total.csv" in both orders, sub-key
// texts, whole keys, failed writes, and the ".kts" settings files.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "shori/FieldFixture.h"
#include "shori/field/KeyTotal.h"
#include "view/TargetRange.h"

namespace dv::test {
namespace {

// Checks the key totals from loaded records to the written bytes, then the settings text and the
// clamping of a stored range. Params builds the parameters and Total runs them over every record,
// returning the file as UTF-8. An expected row holds its number, the key or keys, distinct
// non-empty sub-keys, records, the sum, and the sum divided by the sub-keys. Failure tests check
// the result first and then the last message, so each message is read before another run can
// follow it.
class KeyTotalTest : public FieldTest {
protected:
    // Field numbers count from 1; 0 for key2 means no second key, which also drops the K2 title
    // from the header. Decimals and order keep their defaults, two places and ascending, unless a
    // test sets them.
    static KeyTotalParams Params(int key1, int key2, int cnt, int sub) {
        KeyTotalParams p;
        p.KeyField1 = key1;
        p.KeyField2 = key2;
        p.CntField = cnt;
        p.SubKeyField = sub;
        p.Titles = {"K1", "K2", "S", "R", "T", "A"};
        return p;
    }
    // The file's text (UTF-8) after a run over all records.
    std::string Total(const KeyTotalParams& p) {
        const std::string path = UserPath("Total.csv");
        EXPECT_EQ(RunKeyTotals(S(), nullptr, AllRecordsRange(), p, path), 1);
        return U(ReadAll(path));
    }
};

TEST_F(KeyTotalTest, FileInBothOrders) {
    // For k, the sub-keys A, A, B count as 2 and 1+2+3 gives 6, so the average is 3.00. Empty
    // sub-keys are not counted, so j has none and shows "-" instead of a division by zero. " x"
    // adds 0, "12.5" adds 12, and the comma in "1,234" starts a fourth field, so m totals 12+1 =
    // 13. The record with an empty first key appears only when a second key is in use.
    Load({"k,A,1", "k,A,2", "k,B,3", "j,,5", "j,, x", ",C,7", "m,C,12.5", "m,D,1,234"});
    struct Case {
        const char* name;
        int key2, shoujun, shosu;
        std::string want;
    } cases[] = {
        {"ascending", 0, 1, 2, "№,K1,S,R,T,A\r\n1,j,0,2,5,-\r\n2,k,2,3,6,3.00\r\n3,m,2,2,13,6.50\r\n"},
        {"descending", 0, 0, 1, "№,K1,S,R,T,A\r\n1,m,2,2,13,6.5\r\n2,k,2,3,6,3.0\r\n3,j,0,2,5,-\r\n"},
        {"with key field 2, the empty pair written", 2, 1, 0,
         "№,K1,K2,S,R,T,A\r\n1,,C,1,1,7,7\r\n2,j,,0,2,5,-\r\n3,k,A,1,2,3,3\r\n4,k,B,1,1,3,3\r\n"
         "5,m,C,1,1,12,12\r\n6,m,D,1,1,1,1\r\n"},
    };
    for (const auto& c : cases) {
        KeyTotalParams p = Params(1, c.key2, 3, 2);
        p.Shoujun = c.shoujun;
        p.Shosu = c.shosu;
        EXPECT_EQ(Total(p), c.want) << c.name;
    }
}

TEST_F(KeyTotalTest, CountsAreReadWhole) {
    // Beyond 32 bits, signed, and from the field's first 99 bytes only.
    Load({"k,a,3000000000", "k,b,1", "n,a,-3000000000", "n,a,-1", "w,a," + std::string(97, ' ') + "123"});
    KeyTotalParams p = Params(1, 0, 3, 2);
    p.Shosu = 1;
    // The count of w is 97 spaces and "123", 100 bytes, so the cut at 99 leaves 12. n has two
    // records but one distinct sub-key, so its average equals its sum.
    EXPECT_EQ(Total(p),
              "№,K1,S,R,T,A\r\n1,k,2,2,3000000001,1500000000.5\r\n2,n,1,2,-3000000001,-3000000001.0\r\n"
              "3,w,1,1,12,12.0\r\n");
}

// Type 0 takes the whole field, type 1 the part before the first space, and type 2 a slice from a
// zero-based position. ByteMoji 1 measures the slice in bytes, so position 2 and length 2 pick the
// second double-byte character; 0 measures it in characters. A start past the end gives an empty
// text.
TEST_F(KeyTotalTest, SubKeyTexts) {
    struct Case {
        int type, pos, len, bytes;
        const char* field;
        const char* want;
    } cases[] = {
        {0, 0, 1, 0, "ab cd", "ab cd"}, {1, 0, 1, 0, "ab cd", "ab"}, {1, 0, 1, 0, " ab", ""},
        {1, 0, 1, 0, "abc", "abc"},     {2, 1, 2, 1, "abcd", "bc"},  {2, 1, 2, 0, "あいうえ", "いう"},
        {2, 2, 2, 1, "あいう", "い"},   {2, 9, 2, 1, "abc", ""},
    };
    for (const auto& c : cases) {
        KeyTotalParams p;
        p.SubTextType = c.type;
        p.KeyPos = c.pos;
        p.KeyLen = c.len;
        p.ByteMoji = c.bytes;
        EXPECT_EQ(U(SubKeyText(J(reinterpret_cast<const char8_t*>(c.field)), p)), c.want) << c.field;
    }
}

TEST_F(KeyTotalTest, KeysAreKeptWhole) {
    // Two keys alike in their first 99 bytes, a double-byte character across byte 99.
    const std::string head = std::string(98, 'k') + J(u8"あ");
    // The head is 98+2 = 100 bytes, so the keys differ only at byte 101. Comparing 99 bytes would
    // merge all three records into one row.
    Load({head + "1,s,1", head + "2,s,1", head + "1,t,1"});
    const std::string want =
        "№,K1,S,R,T,A\r\n1," + U(head) + "1,2,2,2,1.00\r\n2," + U(head) + "2,1,1,1,1.00\r\n";
    EXPECT_EQ(Total(Params(1, 0, 3, 2)), want);
}

TEST_F(KeyTotalTest, FailedFiles) {
    Load({"a,b,1"});
    // A folder that is not there: the file cannot be made.
    const std::string missing = UserPath("no/Total.csv");
    EXPECT_EQ(RunKeyTotals(S(), nullptr, AllRecordsRange(), Params(1, 0, 3, 2), missing), 0);
    // The system's reason on a line of its own after the path.
    EXPECT_EQ(LastMessage(),
              missing + "\n" + std::generic_category().message(ENOENT) + "\n" + LoadStringById(30003));
    // A folder in the file's place: written, but it cannot be put there.
    const std::string blocked = UserPath("Total.csv");
    std::filesystem::create_directory(blocked);
    EXPECT_EQ(RunKeyTotals(S(), nullptr, AllRecordsRange(), Params(1, 0, 3, 2), blocked), 0);
    EXPECT_EQ(LastMessage(),
              blocked + "\n" + std::generic_category().message(EISDIR) + "\nファイルの作成に失敗");
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    // The settings file likewise, without "処理正常終了".
    Ui().Messages.clear();
    EXPECT_EQ(SaveKeyTotalSettingsFile(nullptr, blocked, KeyTotalSettings{}), 0);
    ASSERT_EQ(Ui().Messages.size(), 1u);
    EXPECT_EQ(LastMessage(),
              blocked + "\n" + std::generic_category().message(EISDIR) + "\nファイルの作成に失敗");
    // The user's folder holds nothing else: no temporary file was left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "user"), {}), 2);
}

TEST_F(KeyTotalTest, SettingsFileRoundTrip) {
    KeyTotalSettings s;
    s.SelFirst = 3;
    s.SelLast = 7;
    s.Params = Params(2, 1, 4, 3);
    s.Params.SubTextType = 2;
    s.Params.KeyPos = 5;
    s.Params.KeyLen = 12;
    s.Params.Shosu = 4;
    s.Params.Shoujun = 0;
    s.Params.Titles[5] = J(u8"平均件数");
    // Eleven numbers come first, then six titles: the 17 lines that the loader reports below.
    // ByteMoji is not part of this text.
    EXPECT_EQ(KeyTotalSettingsText(s),
              "3\r\n7\r\n2\r\n1\r\n4\r\n3\r\n2\r\n5\r\n12\r\n4\r\n0\r\nK1\r\nK2\r\nS\r\nR\r\nT\r\n" +
                  J(u8"平均件数") + "\r\n");
    const std::string path = UserPath("set.KTS");
    ASSERT_EQ(SaveKeyTotalSettingsFile(nullptr, path, s), 1);
    EXPECT_EQ(LastMessage(), LoadStringById(30057));
    KeyTotalSettings back;
    EXPECT_EQ(LoadKeyTotalSettingsFile(nullptr, path, 5, back), 17);
    EXPECT_EQ(KeyTotalSettingsText(back), KeyTotalSettingsText(s));
    // Fewer fields in the data: the field numbers are clamped.
    EXPECT_EQ(LoadKeyTotalSettingsFile(nullptr, path, 2, back), 17);
    EXPECT_EQ(back.Params.KeyField1, 2);
    EXPECT_EQ(back.Params.SubKeyField, 2);
}

TEST_F(KeyTotalTest, ShortGarbledAndRefusedSettingsFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        int lines;
        std::string want; // the settings text after loading over the defaults
    } cases[] = {
        {"11 lines leave the titles", "0\r\n4\r\n9\r\n-3\r\n0\r\n1\r\n7\r\n200\r\n0\r\n9\r\n1\r\n", 11,
         "0\r\n4\r\n5\r\n0\r\n1\r\n1\r\n0\r\n99\r\n1\r\n5\r\n1\r\nK1\r\nK2\r\nS\r\nR\r\nT\r\nA\r\n"},
        {"13 lines change two titles, garbled numbers read as 0",
         "x\r\n 12abc\r\n1\r\n1\r\n1\r\n1\r\n2\r\n3\r\n4\r\n2\r\nzz\r\nN1\nN2", 13,
         "0\r\n12\r\n1\r\n1\r\n1\r\n1\r\n2\r\n3\r\n4\r\n2\r\n0\r\nN1\r\nN2\r\nS\r\nR\r\nT\r\nA\r\n"},
        {"empty", "", 0,
         "0\r\n0\r\n1\r\n1\r\n1\r\n1\r\n0\r\n0\r\n1\r\n2\r\n1\r\nK1\r\nK2\r\nS\r\nR\r\nT\r\nA\r\n"},
    };
    // Fresh settings for each case let lines absent from the file show the values set here. In the
    // first case key field 9 becomes 5, the second key -3 becomes 0, position 200 becomes 99 and
    // length 0 becomes 1, but text type 7 falls back to 0, not to the nearest limit. In the
    // second, a bare line feed or the end of the file also ends a line.
    for (const auto& c : cases) {
        KeyTotalSettings s;
        s.Params = Params(1, 1, 1, 1);
        s.Params.KeyField2 = 1;
        EXPECT_EQ(LoadKeyTotalSettingsFile(nullptr, UserFile("s.kts", c.bytes), 5, s), c.lines) << c.name;
        EXPECT_EQ(KeyTotalSettingsText(s), c.want) << c.name;
    }
    KeyTotalSettings s;
    EXPECT_EQ(LoadKeyTotalSettingsFile(nullptr, UserFile("s.txt", "1\r\n"), 5, s), -1);
    EXPECT_EQ(LastMessage(), std::string("キー項目集計用設定") + LoadStringById(30028));
    EXPECT_EQ(LoadKeyTotalSettingsFile(nullptr, UserPath("none.kts"), 5, s), -1);
    EXPECT_TRUE(Shown(30003));
    // A value longer than a record is no settings file: refused, nothing applied.
    s.Params = Params(1, 1, 1, 1);
    const std::string before = KeyTotalSettingsText(s);
    const std::string path = UserFile("long.kts", "3\r\n4\r\n2\r\n" + std::string(30001, '9') + "\r\n");
    // Three readable numbers precede the long line, so the unchanged text shows that lines are not
    // applied one by one as they are read.
    EXPECT_EQ(LoadKeyTotalSettingsFile(nullptr, path, 5, s), -1);
    EXPECT_EQ(LastMessage(), path + "\nファイルの読込みに失敗しました");
    EXPECT_EQ(KeyTotalSettingsText(s), before);
}

TEST_F(KeyTotalTest, LoadedRangeIsBroughtIntoTheData) {
    struct Case {
        long long first, last;
        int records;
        bool ok;
        int wantFirst, wantLast;
    } cases[] = {
        {2, 4, 10, true, 2, 4},  {7, 2, 10, true, 2, 7},   {3, 99, 10, true, 3, 9},
        {-5, 4, 10, true, 0, 4}, {50, 20, 10, true, 9, 9}, {0, 3, 0, false, 0, 0},
    };
    // Reversed ends are swapped and both are held within 0 to records - 1: 7 and 2 give 2 to 7,
    // while 50 and 20 both give 9. With no records there is no valid index, so the result is
    // false.
    for (const auto& c : cases) {
        int first = 0, last = 0;
        EXPECT_EQ(ClampRecordRange(c.first, c.last, c.records, first, last), c.ok)
            << c.first << "," << c.last;
        if (!c.ok) continue;
        EXPECT_EQ(first, c.wantFirst) << c.first << "," << c.last;
        EXPECT_EQ(last, c.wantLast) << c.first << "," << c.last;
    }
}

} // namespace
} // namespace dv::test
