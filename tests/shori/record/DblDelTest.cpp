// Duplicate records through the store: the four modes in both orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

#include "shori/FieldFixture.h"
#include "shori/record/DblDel.h"

namespace dv::test {
namespace {

// Dedupe reads whatever fields Mark set beforehand, so each test marks its key fields before a
// run. Any result of Run other than 1 comes back as false, whatever the cause.
class DblDelTest : public FieldTest {
protected:
    // Runs with the marked fields; true when committed.
    bool Dedupe(const DblDelParams& p) {
        return Run([&] { return DeleteDuplicateRecords(S(), nullptr, p) ? 1 : 0; }) == 1;
    }
};

// Rows are initialised by position, so a new member belongs at the end with a default, as
// IgnoreCase has. Marked counts fields from 1, but the field number in Keys counts from 0: {1,
// true, SortAsDate} sorts by field 2.
struct DblCase {
    const char* Name;
    Recs In;
    std::vector<int> Marked; // 1-based
    // 0 keeps one record per key, 1 only records whose key occurs once, 2 the first record of each
    // group of two or more, 3 all records of such groups.
    int Mode;
    int Order; // 1: sort keys below
    std::vector<SortKeySpec> Keys;
    Recs Out; // empty: refused with 30327
    int IgnoreCase = 0;
};

// With "a" or "b" appended the keys are 100 bytes long and differ only in the last. Compared over
// 99 bytes alone, all three records would form one group and mode 1 would keep nothing.
const std::string Long99(99, 'k');

// Groups come out in key order, not file order, so b,a,b gives a before b. Marked fields are
// joined without a separator: "a"+"b" and "ab"+"" are both "ab" and count as duplicates. With no
// field marked all keys are equal and the whole file is one group. Within a group, records with
// equal sort keys stay in file order, so nan, x and 0x10, all read as 0, keep their sequence
// between -1 and 5.
const DblCase kCases[] = {
    {"b,a,b mode 0", {"b", "a", "b"}, {1}, 0, 0, {}, {"a", "b"}},
    {"b,a,b mode 1", {"b", "a", "b"}, {1}, 1, 0, {}, {"a"}},
    {"b,a,b mode 2", {"b", "a", "b"}, {1}, 2, 0, {}, {"b"}},
    {"b,a,b mode 3", {"b", "a", "b"}, {1}, 3, 0, {}, {"b", "b"}},
    {"data order keeps the first in the file", {"k,1", "k,2", "j,3", "k,4"}, {1}, 0, 0, {}, {"j,3", "k,1"}},
    {"data order: first of duplicates", {"k,1", "k,2", "j,3", "k,4"}, {1}, 2, 0, {}, {"k,1"}},
    {"data order: duplicates in file order",
     {"k,1", "k,2", "j,3", "k,4"},
     {1},
     3,
     0,
     {},
     {"k,1", "k,2", "k,4"}},
    {"no field marked, mode 0", {"x", "y", "z"}, {}, 0, 0, {}, {"x"}},
    {"no field marked, mode 1", {"x", "y", "z"}, {}, 1, 0, {}, {}},
    {"no field marked, mode 2", {"x", "y", "z"}, {}, 2, 0, {}, {"x"}},
    {"no field marked, mode 3", {"x", "y", "z"}, {}, 3, 0, {}, {"x", "y", "z"}},
    {"one record, mode 0", {"only"}, {1}, 0, 0, {}, {"only"}},
    {"one record, mode 1", {"only"}, {1}, 1, 0, {}, {"only"}},
    {"one record, mode 2", {"only"}, {1}, 2, 0, {}, {}},
    {"one record, mode 3", {"only"}, {1}, 3, 0, {}, {}},
    {"keys differing after byte 99 are no duplicates",
     {Long99 + "b", Long99 + "a", Long99 + "b"},
     {1},
     1,
     0,
     {},
     {Long99 + "a"}},
    {"ignore case groups abc and ABC, texts unchanged",
     {"ABC,1", "abc,2", "x,3"},
     {1},
     0,
     0,
     {},
     {"ABC,1", "x,3"},
     1},
    {"two marked fields joined", {"a,b,1", "ab,,2", "a,c,3"}, {1, 2}, 1, 0, {}, {"a,c,3"}},
    // Order 1: key field 1, sort key field 2 as a date, descending.
    {"latest date kept, first in file among ties",
     {"A,2020/01/05,x", "A,2021/03/01,y", "B,2019/01/01,z", "A,2021/03/01,w"},
     {1},
     0,
     1,
     {{1, true, SortAsDate}},
     {"A,2021/03/01,y", "B,2019/01/01,z"}},
    {"latest date, mode 2",
     {"A,2020/01/05,x", "A,2021/03/01,y", "B,2019/01/01,z", "A,2021/03/01,w"},
     {1},
     2,
     1,
     {{1, true, SortAsDate}},
     {"A,2021/03/01,y"}},
    {"group in the user's order, mode 3",
     {"A,2020/01/05,x", "A,2021/03/01,y", "B,2019/01/01,z", "A,2021/03/01,w"},
     {1},
     3,
     1,
     {{1, true, SortAsDate}},
     {"A,2021/03/01,y", "A,2021/03/01,w", "A,2020/01/05,x"}},
    {"mode 1 ignores the sort keys", {"b,2", "a,1", "b,1"}, {1}, 1, 1, {{1, true, SortAsNumber}}, {"a,1"}},
    {"number key: a non-number, hexadecimal and NaN are 0",
     {"k,5", "k,nan", "k,x", "k,-1", "k,0x10"},
     {1},
     3,
     1,
     {{1, false, SortAsNumber}},
     {"k,-1", "k,nan", "k,x", "k,0x10", "k,5"}},
    {"number key, mode 0 keeps the smallest, an infinity reading 0",
     {"k,inf", "k,3", "k,2"},
     {1},
     0,
     1,
     {{1, false, SortAsNumber}},
     {"k,inf"}},
};

TEST_F(DblDelTest, ModesAndOrders) {
    for (const DblCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        Load(c.In);
        Mark(c.Marked);
        DblDelParams p;
        p.DelType = c.Mode;
        p.DblDataJun = c.Order;
        p.SortKeys = c.Keys;
        p.Opt[MatchIgnoreCase] = c.IgnoreCase;
        // Without this, a 30327 left by an earlier refused case could satisfy the check for this
        // one.
        Ui().Messages.clear();
        const bool committed = Dedupe(p);
        // An empty Out means the run must be refused, so this table cannot describe a commit that
        // leaves no records.
        EXPECT_EQ(committed, !c.Out.empty());
        if (c.Out.empty()) {
            EXPECT_TRUE(Shown(30327));
            EXPECT_EQ(Records(), c.In) << "data unchanged";
        } else {
            EXPECT_EQ(Records(), c.Out);
        }
    }
}

TEST_F(DblDelTest, ShiftJisKeysAndTheExternalMergeGiveTheSameResult) {
    Recs in;
    const std::string names[] = {J(u8"佐藤"), J(u8"ｻﾄｳ"), J(u8"鈴木"), "sato", J(u8"佐藤　")};
    // The name depends on i modulo 5 and the number on i modulo 11, so 55 different keys arise.
    // The count of 55 also proves that the name with a trailing full-width space stays apart from
    // the one without.
    for (int i = 0; i < 3000; ++i)
        in.push_back(names[(i * 7) % 5] + "," + std::to_string(i % 11) + ",r" + std::to_string(i));
    Load(in);
    Mark({1, 2});
    DblDelParams p;
    ASSERT_TRUE(Dedupe(p));
    const Recs inMemory = Records();
    ASSERT_EQ(inMemory.size(), 55u);
    // Brings back the 3,000 records. Running again on the 55 survivors would give the same list
    // and prove nothing about the merge.
    S().UndoRedo(nullptr, 1);
    Mark({1, 2});
    p.Sort.MemoryBudget = 16384;
    ASSERT_TRUE(Dedupe(p));
    EXPECT_EQ(Records(), inMemory);
    Ui().OnStatusInfo = nullptr;
    EXPECT_EQ(WorkFiles(), 5u) << "working, index, the undo pair and the spare data file; no run left";
}

// Every mode in both orders (sort key: field 2 as a number, both directions) against a
// plain grouping of the records, in memory and through a dozen runs. Groups span runs,
// and the first entry of a group in the user's order is often in a later run than the
// others.
TEST_F(DblDelTest, EveryModeThroughRunsMatchesAPlainGrouping) {
    // Key and value are kept beside the line, so the reference grouping never has to parse a
    // record.
    struct Rec {
        std::string Key;
        int Value;
        std::string Line;
    };
    // The fixed seed gives the same records on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::vector<Rec> recs;
    Recs in;
    for (int i = 0; i < 1200; ++i) {
        // 300 possible keys over 1,200 records make groups of about four, and only eleven values,
        // -5 to 5, make ties common, which tests that ties keep file order. The braces evaluate
        // left to right, so the two draws have a fixed order.
        Rec r{std::string("k").append(std::to_string(rng() % 300)), static_cast<int>(rng() % 11) - 5, ""};
        r.Line = r.Key + "," + std::to_string(r.Value) + "," + std::to_string(i);
        recs.push_back(r);
        in.push_back(r.Line);
    }
    auto expect = [&](int mode, int order, bool descending) {
        std::map<std::string, std::vector<Rec>> groups; // byte order of the key texts
        // Records are added in file order, so g[0] is the first in the file until a sort changes
        // it.
        for (const Rec& r : recs) groups[r.Key].push_back(r);
        Recs out;
        for (auto& [key, g] : groups) {
            // Mode 1 keeps only groups of one, where a sort key has nothing to order.
            if (order == 1 && mode != KeepUniqueOnly)
                std::stable_sort(g.begin(), g.end(), [&](const Rec& a, const Rec& b) {
                    return descending ? a.Value > b.Value : a.Value < b.Value;
                });
            if (mode == KeepOnePerKey || (mode == KeepUniqueOnly && g.size() == 1))
                out.push_back(g[0].Line);
            else if (mode == KeepFirstOfDuplicates && g.size() > 1)
                out.push_back(g[0].Line);
            else if (mode == KeepDuplicatesOnly && g.size() > 1)
                for (const Rec& r : g) out.push_back(r.Line);
        }
        return out;
    };
    Load(in);
    // The bar of the walk after the key table, which reaches its end in every mode.
    Ui().OnStatusInfo = [&](const std::string& text) {
        // Clears the highest progress seen when the walk announces itself, so a 100 reached by an
        // earlier step cannot pass the check after the run.
        if (text == "処理中...") Ui().ProgressHigh = 0;
    };
    for (int mode = 0; mode < 4; ++mode)
        for (auto [order, descending] : {std::pair{0, false}, std::pair{1, false}, std::pair{1, true}}) {
            const Recs expected = expect(mode, order, descending);
            // 0 is the in-memory pass, 16384 the one through runs. Both are held against the same
            // expected list.
            for (int64_t budget : {int64_t(0), int64_t(16384)}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " order " << order << " descending "
                                                << descending << " budget " << budget);
                Mark({1});
                DblDelParams p;
                p.DelType = mode;
                p.DblDataJun = order;
                // The sort key is also set for order 0, where it must have no effect: the
                // reference leaves those groups in file order.
                p.SortKeys = {{1, descending, SortAsNumber}};
                p.Sort.MemoryBudget = budget;
                // Needs a non-empty expected list for each mode, since an empty result is refused.
                // Changed seeds or counts must still leave some key that occurs once for mode 1.
                ASSERT_TRUE(Dedupe(p));
                EXPECT_EQ(Records(), expected);
                EXPECT_EQ(Ui().ProgressHigh, 100);
                S().UndoRedo(nullptr, 1);
            }
        }
    EXPECT_EQ(WorkFiles(), 5u) << "working, index, the redo pair and the spare data file; no run left";
}

// Records kept in the data's order go out as spans, and a span of half the data or more
// (over a MiB here) is copied in the kernel: the working copy and its records are those
// of the records written one by one, the index made by the commit's read.
TEST_F(DblDelTest, RecordsKeptInTheDataOrderGiveTheSameWorkingCopy) {
    Recs sorted;
    for (int i = 0; i < 60000; ++i) {
        char key[16];
        // Zero padding makes the byte order of the keys equal to their numeric order, so the file
        // is already in key order. The records come to about 2.2 MB, which puts half of the data
        // just over a MiB.
        std::snprintf(key, sizeof key, "k%06d", i);
        sorted.push_back(std::string(key) + ",filler of the record," + std::to_string(i * 7));
    }
    struct Case {
        const char* Name;
        Recs In;
        Recs Out;
        // False loads the data without a final line end. The expected text still has one after
        // every record, so the run must add it.
        bool LastEnds = true;
    };
    Recs withDuplicate = sorted;
    // The first eight bytes are "k000001,", so the key matches the second record while the rest
    // differs. As the later of the two, this record must go.
    withDuplicate.push_back(sorted[1].substr(0, 8) + "later duplicate");
    Recs withDuplicateFirst = sorted;
    // The copy at 40,000 comes first in the file and is the one kept, but its key belongs after
    // k049999. The output is therefore 40,000 records, the next 10,000, the single copy, then the
    // last 9,999.
    withDuplicateFirst.insert(withDuplicateFirst.begin() + 40000, sorted[50000]);
    const Case cases[] = {
        {"every record kept, the last without its line end", sorted, sorted, false},
        {"a duplicate of the second record at the end", withDuplicate, sorted},
        {"a record kept ahead of its place: a span copied, then three written", withDuplicateFirst, sorted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(c.In, c.LastEnds);
        Mark({1});
        ASSERT_TRUE(Dedupe(DblDelParams{}));
        std::string expected;
        for (const std::string& r : c.Out) expected += r + "\r\n";
        EXPECT_EQ(Working(), expected);
        EXPECT_EQ(S().RecordCount, static_cast<int>(c.Out.size()));
        EXPECT_EQ(Records(), c.Out);
    }
}

TEST_F(DblDelTest, AFailedRunFileDropsTheOutputAndKeepsTheData) {
    Recs in;
    for (int i = 0; i < 2000; ++i) in.push_back(std::to_string(i % 50).append(",").append(std::to_string(i)));
    Load(in);
    Mark({1});
    DblDelParams p;
    p.Sort.MemoryBudget = 4096;
    // On Linux /dev/full can be opened, but writes to it fail as on a full disk. The budget of
    // 4096 is smaller than the data, so a run file is needed.
    p.Sort.NewRunFile = [] { return std::string("/dev/full"); };
    EXPECT_FALSE(Dedupe(p));
    EXPECT_TRUE(Shown(30039));
    EXPECT_TRUE(Ui().Saw("/dev/full"));
    EXPECT_EQ(Records(), in);
    EXPECT_EQ(S().UndoAvailable, 0);
    EXPECT_EQ(WorkFiles(), 2u) << "working and index file only";
}

TEST_F(DblDelTest, ParamsReadOutOfRangeModesAsZero) {
    Prof().WriteInt("DblDel", "DelType", 7);
    Prof().WriteInt("DblDel", "DblDataJun", -1);
    // A value in range, to show that the fallback to 0 applies to each setting by itself.
    Prof().WriteInt("DblDel", "Opt3", 1);
    DblDelParams p;
    p.Load(Prof());
    EXPECT_EQ(p.DelType, 0);
    EXPECT_EQ(p.DblDataJun, 0);
    EXPECT_EQ(p.Opt[3], 1);
}

} // namespace
} // namespace dv::test
