// Duplicate distribution through the store, with and without sorting first; also on
// the shapes a record can take (support/WalkShapes.h).
#include <gtest/gtest.h>

#include "shori/FieldFixture.h"
#include "shori/record/DblFuriwake.h"
#include "support/WalkShapes.h"

namespace dv::test {
namespace {

class DblFuriwakeTest : public FieldTest {
protected:
    bool Distribute(const DblFuriwakeParams& p) {
        return Run([&] { return DistributeDuplicates(S(), nullptr, p) ? 1 : 0; }) == 1;
    }
    static DblFuriwakeParams Params(int key, int dist, int doSort, int ignoreCase = 0) {
        DblFuriwakeParams p;
        p.KeyField = key;
        p.DistField = dist;
        p.DoSort = doSort;
        p.Opt[MatchIgnoreCase] = ignoreCase;
        return p;
    }
};

TEST_F(DblFuriwakeTest, GroupsAndTheirOrder) {
    struct Case {
        const char* Name;
        Recs In;
        DblFuriwakeParams P;
        Recs Out; // empty: refused
        int Message = 0;
    };
    const Case cases[] = {
        {"sorted first: the A records meet",
         {"A,1,x", "B,2,y", "A,3,z"},
         Params(0, 1, 1),
         {"A,1,3,z", "B,2,,y"}},
        {"runs only: no group of two", {"A,1", "B,2", "A,3"}, Params(0, 1, 0), {}, 30147},
        {"runs of neighbours", {"A,1", "A,2", "B,3", "A,4"}, Params(0, 1, 0), {"A,1,2", "B,3,", "A,4,"}},
        {"empty keys group too", {",1", "x,2", ",3"}, Params(0, 1, 1), {",1,3", "x,2,"}},
        {"ignore case", {"abc,1", "ABC,2"}, Params(0, 1, 1, 1), {"ABC,1,2"}},
        {"distribution field first, key last", {"1,k", "2,k", "3,j"}, Params(1, 0, 1), {"3,,j", "1,2,k"}},
        {"a record without the field keeps its text", {"A,1,x", "A"}, Params(0, 1, 0), {"A"}},
        {"character order: half-width kana before kanji",
         {J(u8"漢,1"), J(u8"ｱ,2"), J(u8"漢,3")},
         Params(0, 1, 1),
         {J(u8"ｱ,2,"), J(u8"漢,1,3")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(c.In);
        Ui().Messages.clear();
        EXPECT_EQ(Distribute(c.P), !c.Out.empty());
        if (c.Out.empty()) {
            EXPECT_TRUE(Shown(c.Message));
            EXPECT_EQ(Records(), c.In);
        } else {
            EXPECT_EQ(Records(), c.Out);
        }
    }
    EXPECT_EQ(LastMessage(), "");
}

TEST_F(DblFuriwakeTest, RefusesEqualFieldsTooManyFieldsAndTooLongRecords) {
    EXPECT_FALSE(CheckDistributionFields(nullptr, Params(2, 2, 0)));
    EXPECT_EQ(LastMessage(), "「重複対照フィールド」と「振り分けフィールド」を同じにすることはできません");

    // 1,999 records of one key and two fields: 2 + 1,999 fields would be too many.
    Recs many(1999, "k,v");
    Load(many);
    EXPECT_FALSE(Distribute(Params(0, 1, 0)));
    EXPECT_TRUE(Shown(30148));
    EXPECT_EQ(S().RecordCount, 1999);

    // Three values of 12,000 bytes make a record of over 30,000 bytes.
    const std::string big(12000, 'x');
    Load({"k," + big, "k," + big, "k," + big});
    Ui().Messages.clear();
    EXPECT_FALSE(Distribute(Params(0, 1, 0)));
    EXPECT_EQ(LastMessage(), "レコード長が制限を超えるものがあります\n処理を中止します");
    EXPECT_EQ(S().RecordCount, 3);
    EXPECT_EQ(S().UndoAvailable, 0);
}

TEST_F(DblFuriwakeTest, ExternalMergeGivesTheSameRecords) {
    Recs in;
    for (int i = 0; i < 3000; ++i)
        in.push_back(std::to_string((i * 31) % 97).append(",").append(std::to_string(i)));
    Load(in);
    DblFuriwakeParams p = Params(0, 1, 1);
    ASSERT_TRUE(Distribute(p));
    const Recs inMemory = Records();
    ASSERT_EQ(inMemory.size(), 97u);
    S().UndoRedo(nullptr, 1);
    p.Sort.MemoryBudget = 16384;
    ASSERT_TRUE(Distribute(p));
    EXPECT_EQ(Records(), inMemory);
}

// On the walk's shapes, CSV and TSV (ポ's second byte is the "|" TABs are read as): one
// record per group (a run of equal keys, or every record of a
// key when sorted first, in the data's order), the group's last record with its
// distribution field replaced by the group's values padded to the largest group; every
// other field byte for byte, quote bytes and all, and a record without the field as it
// was. Sorted, the groups' order is the key's: they are compared in any order.
TEST_F(DblFuriwakeTest, DistributionOnTheWalkShapes) {
    struct Case {
        char Delimiter;
        int Key, Dist, DoSort;
    } cases[] = {{',', 0, 1, 0}, {',', 0, 4, 0},  {'\t', 0, 1, 1},
                 {',', 2, 0, 1}, {'\t', 2, 3, 1}, {',', 1, 0, 0}};
    for (const Case& c : cases) {
        const char d = c.Delimiter, held = StoredDelimiter(d);
        const Recs shapes = WalkShapeRecords(d);
        SCOPED_TRACE(std::string(WalkFileName(d)) + ", key " + std::to_string(c.Key + 1) + ", values " +
                     std::to_string(c.Dist + 1) + (c.DoSort ? ", sorted" : ""));
        const auto field = [d](const std::string& record, int f) {
            const Recs fields = FieldsOf(record, d);
            return static_cast<size_t>(f) < fields.size() ? fields[static_cast<size_t>(f)] : std::string();
        };
        std::vector<Recs> groups;
        for (const std::string& record : shapes) {
            auto same = groups.end();
            if (c.DoSort)
                same = std::find_if(groups.begin(), groups.end(), [&](const Recs& g) {
                    return field(g[0], c.Key) == field(record, c.Key);
                });
            else if (!groups.empty() && field(groups.back()[0], c.Key) == field(record, c.Key))
                same = groups.end() - 1;
            if (same == groups.end())
                groups.push_back({record});
            else
                same->push_back(record);
        }
        size_t largest = 0;
        for (const Recs& g : groups) largest = std::max(largest, g.size());
        Recs want;
        for (const Recs& g : groups) {
            Recs fields = FieldsOf(g.back(), d), values;
            if (fields.size() <= static_cast<size_t>(c.Dist)) {
                want.push_back(AsStored(g.back(), d));
                continue;
            }
            for (const std::string& record : g) values.push_back(field(record, c.Dist));
            values.resize(largest);
            fields[static_cast<size_t>(c.Dist)] = JoinFields(values, held);
            want.push_back(JoinFields(fields, held));
        }
        ASSERT_EQ(Open(WalkFileName(d), WalkShapeBytes(d), WalkOpenAnswers(d)), 1);
        ASSERT_TRUE(Distribute(Params(c.Key, c.Dist, c.DoSort)));
        Recs got = Records();
        if (c.DoSort) {
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
        }
        EXPECT_EQ(got, want);
    }
}

} // namespace
} // namespace dv::test
