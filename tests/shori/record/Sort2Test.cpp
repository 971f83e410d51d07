// The multi-key sort through the store.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <system_error>

#include "shori/FieldFixture.h"
#include "shori/record/DblDel.h"
#include "shori/record/DblFuriwake.h"
#include "shori/record/Sort2.h"
#include "support/FileFaults.h"

namespace dv::test {
namespace {

// Runs each sort on records loaded into the store and compares the whole record list afterwards,
// so records outside the sorted range are checked as well. The Sort helper fills the parameters
// and goes through Run; the duplicate commands are started the same way because they take the same
// key specifications and memory budget. The last two tests cover the steps around a sort: the
// confirmation and the key files.
class Sort2Test : public FieldTest {
protected:
    // Record positions are 0-based and both ends are included. A negative last is replaced by the
    // final record, read from the store at the time of the call, so the data must be loaded first.
    bool Sort(std::vector<SortKeySpec> keys, int first = 0, int last = -1, int64_t budget = 0) {
        Sort2Params p;
        p.Keys = std::move(keys);
        p.First = first;
        p.Last = last < 0 ? S().RecordCount - 1 : last;
        p.Sort.MemoryBudget = budget;
        return Run([&] { return SortRange(S(), nullptr, AppObj(), p) ? 1 : 0; }) == 1;
    }
};

TEST_F(Sort2Test, KeysOfEveryType) {
    struct Case {
        const char* Name;
        Recs In;
        std::vector<SortKeySpec> Keys;
        Recs Out;
    };
    // As a number "1a" reads as 1 and comes before 9, while as text "10", "1a", "9" follow their
    // bytes. "1e1" reads as 10 and so ends after 5. Descending reverses the keys but not the ties:
    // 0x10, inf, Infinity and nan are 0 in both directions and stay in the order loaded.
    const Case cases[] = {
        {"numbers as numbers", {"10", "9", "1a"}, {{0, false, SortAsNumber}}, {"1a", "9", "10"}},
        {"numbers as text", {"10", "9", "1a"}, {{0, false, SortAsText}}, {"10", "1a", "9"}},
        {"descending numbers", {"10", "9", "1a"}, {{0, true, SortAsNumber}}, {"10", "9", "1a"}},
        {"dates by their converted form, non-dates by their bytes",
         {"abc", "2021/3/1", "(none)", "2020/12/31"},
         {{0, false, SortAsDate}},
         {"(none)", "2020/12/31", "2021/3/1", "abc"}},
        {"times",
         {"9:05:00", "13:00:01", "8:59:59"},
         {{0, false, SortAsTime}},
         {"8:59:59", "9:05:00", "13:00:01"}},
        {"ignore case: the next key decides",
         {"abc,2", "ABC,1", "abd,0"},
         {{0, false, SortAsTextIgnoreCase}, {1, false, SortAsNumber}},
         {"ABC,1", "abc,2", "abd,0"}},
        {"case-sensitive text",
         {"abc,2", "ABC,1", "abd,0"},
         {{0, false, SortAsText}},
         {"ABC,1", "abc,2", "abd,0"}},
        {"ties keep the data order",
         {"b,1", "a,2", "b,3", "a,4"},
         {{0, true, SortAsText}},
         {"b,1", "b,3", "a,2", "a,4"}},
        {"hexadecimal, infinity and NaN read as 0",
         {"5", "0x10", "-1", "inf", "3", "Infinity", "nan", "1e1"},
         {{0, false, SortAsNumber}},
         {"-1", "0x10", "inf", "Infinity", "nan", "3", "5", "1e1"}},
        {"hexadecimal, infinity and NaN read as 0, descending",
         {"5", "0x10", "-1", "inf", "3", "Infinity", "nan", "1e1"},
         {{0, true, SortAsNumber}},
         {"1e1", "5", "3", "0x10", "inf", "Infinity", "nan", "-1"}},
        {"missing fields are empty", {"a,2", "b", "c,1"}, {{1, false, SortAsText}}, {"b", "c,1", "a,2"}},
        {"whole texts, not cut at 99 bytes",
         {std::string(99, 'x') + "b", std::string(99, 'x') + "a"},
         {{0, false, SortAsText}},
         {std::string(99, 'x') + "a", std::string(99, 'x') + "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(c.In);
        ASSERT_TRUE(Sort(c.Keys));
        EXPECT_EQ(Records(), c.Out);
    }
}

// Kana and kanji whose second bytes are letters (ア 83 41, ヂ 83 61, イ 83 43, ツ 83 63,
// 植 90 41, 紳 90 61) sort in the order of their characters under every data type that
// compares text, letter case ignored or not; as numbers they are all 0 and keep the data
// order. The dedupe's order of a group follows the same keys, and ignoring case keeps
// such characters apart.
TEST_F(Sort2Test, DoubleByteCharactersWithLetterTrailBytesSortByCharacter) {
    // The letters after the kana expose a comparison that folds trail bytes. If 61 were folded to
    // 41, ヂ would equal ア, and the following A and B would put "ヂA" before "アB". Likewise 紳 would
    // tie with 植 and, being loaded first, stay ahead of it.
    const Recs in = {J(u8"ヂA"), J(u8"紳"), "b", J(u8"アB"), J(u8"ツダ"), J(u8"植"), "A", J(u8"イトウ")};
    // This is plain byte order: the single-byte A and b, then the characters led by 83, then those
    // led by 90. One list serves both text types because A comes before b with or without case.
    const Recs byCharacter = {"A",        "b",         J(u8"アB"), J(u8"イトウ"),
                              J(u8"ヂA"), J(u8"ツダ"), J(u8"植"),  J(u8"紳")};
    // A mirror image is the right descending result only because no two of these keys are equal;
    // tied records would keep their data order instead.
    const Recs reversed(byCharacter.rbegin(), byCharacter.rend());
    const struct {
        int DataType;
        bool Descending;
        const Recs& Out;
    } cases[] = {
        {SortAsNumber, false, in},
        {SortAsText, false, byCharacter},
        {SortAsTextIgnoreCase, false, byCharacter},
        {SortAsTextIgnoreCase, true, reversed},
        {SortAsDate, false, byCharacter},
        {SortAsTime, false, byCharacter},
    };
    // The shared first field "k" makes the records one group of duplicates, and the original text
    // becomes the second field, which orders the group.
    auto withKey = [](const Recs& records) {
        Recs out;
        for (const std::string& r : records) out.push_back("k," + r);
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("data type " + std::to_string(c.DataType) + (c.Descending ? " descending" : ""));
        Load(in);
        ASSERT_TRUE(Sort({{0, c.Descending, c.DataType}}));
        EXPECT_EQ(Records(), c.Out) << "sort";

        // One group of duplicates, in the order of the sort key: all of it (mode 3), and
        // the first of it kept (mode 0).
        for (const int mode : {3, 0}) {
            Load(withKey(in));
            // Mark counts fields from 1, whereas the sort key's field below counts from 0: the
            // duplicate key is "k" and the order comes from the text after it.
            Mark({1});
            DblDelParams p;
            p.DelType = mode;
            p.DblDataJun = 1;
            p.SortKeys = {{1, c.Descending, c.DataType}};
            ASSERT_TRUE(Run([&] { return DeleteDuplicateRecords(S(), nullptr, p) ? 1 : 0; }) == 1);
            EXPECT_EQ(Records(), mode == 3 ? withKey(c.Out) : withKey({c.Out.front()}))
                << "dedupe mode " << mode;
        }
    }

    // Duplicate keys ignoring case: A and a are one key, ア and ヂ two.
    Load({J(u8"ヂ"), "a", J(u8"ア"), "A", J(u8"植"), J(u8"紳")});
    Mark({1});
    DblDelParams p;
    p.Opt[MatchIgnoreCase] = 1;
    ASSERT_TRUE(Run([&] { return DeleteDuplicateRecords(S(), nullptr, p) ? 1 : 0; }) == 1);
    // "a" survives because it was loaded before "A". The result is in key order, not data order: ヂ
    // was loaded first but comes after ア.
    EXPECT_EQ(Records(), (Recs{"a", J(u8"ア"), J(u8"ヂ"), J(u8"植"), J(u8"紳")}));
}

// Positions 2 to 4 hold the values 7, 5 and 6 and become 5, 6, 7. The smaller values after them,
// such as 1 in r6, must not be drawn into the range.
TEST_F(Sort2Test, OnlyTheRangeMoves) {
    Load({"r1,9", "r2,8", "r3,7", "r4,5", "r5,6", "r6,1", "r7,2", "r8,3", "r9,4", "r10,0"});
    ASSERT_TRUE(Sort({{1, false, SortAsNumber}}, 2, 4));
    EXPECT_EQ(Records(),
              (Recs{"r1,9", "r2,8", "r4,5", "r5,6", "r3,7", "r6,1", "r7,2", "r8,3", "r9,4", "r10,0"}));
}

TEST_F(Sort2Test, InMemoryAndExternalMergeGiveTheSameBytes) {
    Recs in;
    // Both keys repeat together every 707 records (101 times 7), so many records tie. The last
    // field is unique, which makes any change in the order of ties visible in the bytes.
    for (int i = 0; i < 4000; ++i)
        in.push_back(J(u8"名前") + std::to_string((i * 37) % 101) + "," + std::to_string((i * 13) % 7) + "," +
                     std::to_string(i));
    Load(in);
    ASSERT_TRUE(Sort({{1, true, SortAsNumber}, {0, false, SortAsText}}, 100, 3899));
    const std::string inMemory = Working();
    // Steps back to the loaded order before the second sort. Data already in order would give
    // equal bytes whatever the merge did.
    S().UndoRedo(nullptr, 1);
    // The 3,800 records in the range take more than 16,384 bytes, so they cannot be held within
    // this budget at once.
    ASSERT_TRUE(Sort({{1, true, SortAsNumber}, {0, false, SortAsText}}, 100, 3899, 16384));
    EXPECT_EQ(Working(), inMemory);
    const Recs out = Records();
    // Positions 99 and 3900 are the direct neighbours of the range, where an end that is off by
    // one would show.
    EXPECT_EQ(out[99], in[99]);
    EXPECT_EQ(out[3900], in[3900]);
}

// The commands that sort through runs, on a full work disk (a file-size limit below a
// run): each fails naming the work folder and the system's reason, as every failed work
// file is named, never its run file; the data stay and no run is left.
TEST_F(Sort2Test, AFullWorkDiskNamesTheWorkFolder) {
    Recs in;
    // The second field is different in every record, since 7919 and 3001 share no factor and i
    // stays below 3001. With the 90-byte filler the records come to more than the 256 KiB budget,
    // which forces runs to be written.
    for (int i = 0; i < 3000; ++i)
        in.push_back(std::to_string(i * 37 % 101) + "," + std::to_string(i * 7919 % 3001) + "," +
                     std::string(90, 'x'));
    Load(in);
    const int64_t budget = int64_t(256) << 10; // the records go with their keys
    struct Case {
        const char* Name;
        std::function<bool()> Start;
    };
    const Case cases[] = {
        {"sort",
         [&] {
             return Sort({{0, false, SortAsNumber}}, 0, -1, budget);
         }},
        {"dedupe of distinct keys",
         [&] {
             // Marks the second field, whose values are distinct, so there is no duplicate to
             // remove and the failure comes from the sorting itself.
             Mark({2});
             DblDelParams p;
             p.Sort.MemoryBudget = budget;
             return Run([&] { return DeleteDuplicateRecords(S(), nullptr, p) ? 1 : 0; }) == 1;
         }},
        {"duplicate distribution",
         [&] {
             DblFuriwakeParams p;
             p.KeyField = 1;
             p.DistField = 0;
             // The distribution has to be asked to sort; this is what brings it to the run files.
             p.DoSort = 1;
             p.Sort.MemoryBudget = budget;
             return Run([&] { return DistributeDuplicates(S(), nullptr, p) ? 1 : 0; }) == 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        bool ok = true;
        {
            // The limit lasts only for this block. The data were loaded before it, so the write
            // that fails belongs to the command.
            FileSizeLimit full(64 * 1024);
            ok = c.Start();
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(Shown(30039)) << LastMessage();
        // A search backwards from position 0 can match only at the start, so this checks that the
        // message begins with the folder, then the system's text for a file that is too large.
        EXPECT_EQ(LastMessage().rfind(WorkFolder() + "\n" + std::generic_category().message(EFBIG) + "\n", 0),
                  0u)
            << LastMessage();
        EXPECT_EQ(LastMessage().find(".tmp"), std::string::npos) << LastMessage();
        EXPECT_EQ(Records(), in);
        EXPECT_EQ(WorkFiles(), 2u) << "working and index file only";
    }
}

TEST_F(Sort2Test, StartRefusesOneRecordAndAsksWithTheRangeAndKeyCount) {
    SortKeySet keys;
    keys.Slots[0].Field = 1;
    keys.Slots[1].Field = 0;
    keys.Slots[1].DataType = SortAsDate;
    // First and last are the same record, so the call is refused with a message and no answer
    // needs to be queued.
    EXPECT_FALSE(ConfirmSort(nullptr, AppObj(), keys, 3, 3, 10));
    EXPECT_EQ(LastMessage(), "レコードは複数指定してください");
    Ui().QueueAnswer(mb::IdNo);
    // Positions 1 and 1233 are shown to the user counted from 1 and with a thousands separator, as
    // 2 and 1,234. The two filled slots give the key count, and answering No makes the call return
    // false.
    EXPECT_FALSE(ConfirmSort(nullptr, AppObj(), keys, 1, 1233, 2000));
    EXPECT_EQ(LastMessage(),
              "対象レコード : 2 ～ 1,234\nソートキー : 2個\n以上の設定でソート処理を開始してよろしいですか");
    Ui().QueueAnswer(mb::IdYes);
    // The range 0 to 9 covers the 10 records, so the message names all records instead of two
    // numbers.
    EXPECT_TRUE(ConfirmSort(nullptr, AppObj(), keys, 0, 9, 10));
    EXPECT_EQ(LastMessage().rfind("対象レコード : 全レコード\n", 0), 0u);
    EXPECT_EQ(AppObj().SortKeyDataType[1], SortAsText) << "dates compare as their converted texts";
}

TEST_F(Sort2Test, SkeyButtonsSaveAndLoad) {
    SortKeySet keys;
    keys.Slots[0].Field = 2;
    // The path is queued without an extension and the file is later opened as set.skey, so saving
    // adds it.
    Ui().QueuePath(UserPath("set"));
    ASSERT_TRUE(SaveSortKeyFile(nullptr, AppObj(), keys));
    EXPECT_EQ(LastMessage(), "現在の設定を保存しました");
    // Fields are stored counting from 1: field 2 is written as 3. Loading has to take the 1 off
    // again, which the check on the loaded slots confirms.
    EXPECT_EQ(Prof().GetInt("Sort2Dlg", "KeyField0", 0), 3);
    SortKeySet back;
    Ui().QueueOpenFiles({UserPath("set.skey")});
    ASSERT_TRUE(LoadSortKeyFile(nullptr, AppObj(), back, 5));
    EXPECT_EQ(back.KeyNumberOf(2), 1);
    Ui().QueueOpenFiles({UserPath("none.skey")});
    EXPECT_FALSE(LoadSortKeyFile(nullptr, AppObj(), back, 5));
    EXPECT_TRUE(Shown(30003));
    // A line longer than a record is no key file: refused, the slots as they were.
    Ui().QueueOpenFiles({UserFile("long.skey", "0\r\n1\r\n" + std::string(30001, '1') + "\r\n")});
    EXPECT_FALSE(LoadSortKeyFile(nullptr, AppObj(), back, 5));
    EXPECT_TRUE(Shown(30003));
    // Field 2 is still the first key, as loaded from set.skey, after both failed loads.
    EXPECT_EQ(back.KeyNumberOf(2), 1);
    // An empty slot before a filled one is a hole in the key order. The message names the first
    // key, the one that is missing.
    keys.Slots[0].Field = -1;
    keys.Slots[1].Field = 2;
    EXPECT_FALSE(SaveSortKeyFile(nullptr, AppObj(), keys)) << "a hole is refused before the file is asked";
    EXPECT_EQ(LastMessage(), "第1ソートキーが指定されていません");
}

} // namespace
} // namespace dv::test
