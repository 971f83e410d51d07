// The key table: the byte order of encoded keys, and the sorted order in memory and
// through runs on disk (with and without the records carried), checked against a plain
// comparison sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <tuple>

#include "document/StoreFixture.h"
#include "shori/common/KeySort.h"
#include "support/FileFaults.h"
#include "support/ResidentMemory.h"

namespace dv::test {
namespace {

std::string Text(std::string_view s, bool descending = false, bool fold = false) {
    SortKeyEncoder e;
    e.AppendText(s, descending, fold);
    return e.Key();
}
std::string Number(double v, bool descending = false, bool nanLast = true) {
    SortKeyEncoder e;
    e.AppendNumber(v, descending, nanLast);
    return e.Key();
}

TEST(SortKeyEncoderTest, ByteOrderOfComponentsIsTheirOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* Name;
        std::string Lower, Higher;
    };
    const Case cases[] = {
        {"prefix first", Text("ab"), Text("abc")},
        {"a prefix first even before a NUL", Text("ab"), Text(std::string("ab\0", 3))},
        {"NUL before other bytes", Text(std::string("a\0z", 3)), Text("a\x01")},
        {"unsigned bytes", Text("z"), Text("\x82\xa0")},
        {"descending reverses", Text("b", true), Text("a", true)},
        {"descending prefix last", Text("abc", true), Text("ab", true)},
        {"folded case", Text("ABC", false, true), Text("abd", false, true)},
        {"negative before positive", Number(-2), Number(1)},
        {"more negative first", Number(-10), Number(-9.5)},
        {"numbers, not texts", Number(9), Number(10)},
        {"infinity last", Number(1e308), Number(inf)},
        {"NaN after infinity", Number(inf), Number(nan)},
        {"NaN after every descending number", Number(-inf, true), Number(nan, true)},
        {"NaN first when asked", Number(nan, false, false), Number(-inf)},
        {"descending numbers", Number(10, true), Number(9, true)},
    };
    for (const Case& c : cases) EXPECT_LT(c.Lower, c.Higher) << c.Name;
    EXPECT_EQ(Number(-0.0), Number(0.0));
    EXPECT_EQ(Text("ABC", false, true), Text("abc"));
    // A text component followed by another keeps the texts' order.
    SortKeyEncoder a, b;
    a.AppendText("ab", false);
    a.AppendNumber(9, false, true);
    b.AppendText("abc", false);
    b.AppendNumber(1, false, true);
    EXPECT_LT(a.Key(), b.Key());
    EXPECT_EQ(LeadingTextLength(a.Key()), 4u);
}

TEST(SortKeyEncoderTest, CharacterCodesOrderDoubleByteCharactersAsOneValue) {
    auto codes = [](std::string_view s, bool fold) {
        SortKeyEncoder e;
        e.AppendCharCodes(s, fold);
        return e.Key();
    };
    // A half-width katakana (0xB1) is one value below any double-byte character,
    // though its byte is above the lead byte 0x82.
    EXPECT_LT(codes("\xB1", false), codes("\x82\xA0", false));
    EXPECT_EQ(codes("ABC", true), codes("abc", false));
    EXPECT_EQ(codes("\x82\x60", true), codes("\x82\x81", false)); // full-width Ａ as ａ
    EXPECT_LT(codes("a", false), codes("ab", false));
}

TEST(FieldOfLineTest, CutsLikeGetToken) {
    EXPECT_EQ(FieldOfLine("a,b,c", 0, ','), "a");
    EXPECT_EQ(FieldOfLine("a,b,c", 2, ','), "c");
    EXPECT_EQ(FieldOfLine("a,b", 5, ','), "");
    // "ー|" : the trail byte 0x7C of 0x815B... is no delimiter.
    EXPECT_EQ(FieldOfLine("\x83\x7C|x", 1, '|'), "x");
}

class KeySortTest : public StoreTest {};

// What a caller reads for e: the record it carries, or the one at its offset. Entries
// that leave their records behind come in ascending offset order, so those reads go
// front to back (lastLeft: the offset of the last one).
testing::AssertionResult ReadsRecord(const KeySort& table, const KeyEntry& e, std::string_view record,
                                     int64_t& lastLeft) {
    if (e.Carried) {
        if (!table.CarriesRecords())
            return testing::AssertionFailure() << "a record carried by a table without";
        if (e.Record != record)
            return testing::AssertionFailure() << "carried " << e.Record << ", not " << record;
        return testing::AssertionSuccess();
    }
    if (!e.Record.empty()) return testing::AssertionFailure() << "a record with an entry that carries none";
    if (table.CarriesRecords()) {
        if (e.Offset <= lastLeft)
            return testing::AssertionFailure() << "left behind at " << e.Offset << " after " << lastLeft;
        lastLeft = e.Offset;
    }
    return testing::AssertionSuccess();
}

// How the runs of a table of `budget` go (Options::CachedRunBytes): all past the system's
// cache, the first few through it and the rest past it, or all through it.
enum class RunsGo { PastTheCache, PartlyThrough, ThroughTheCache };
constexpr RunsGo EveryWayOfRuns[] = {RunsGo::PastTheCache, RunsGo::PartlyThrough, RunsGo::ThroughTheCache};
int64_t CachedRoom(RunsGo way, int64_t budget) {
    return way == RunsGo::PastTheCache ? 0 : way == RunsGo::PartlyThrough ? 3 * budget : int64_t(1) << 40;
}
const char* Name(RunsGo way) {
    return way == RunsGo::PastTheCache    ? "runs past the cache"
           : way == RunsGo::PartlyThrough ? "runs partly through the cache"
                                          : "runs through the cache";
}
// The bytes of runs the table wrote through the cache agree with its way.
testing::AssertionResult CachedAsTold(const KeySort& table, RunsGo way, int64_t budget) {
    const int64_t cached = table.CachedRunBytes();
    const bool ok = !table.Spilled()              ? cached == 0
                    : way == RunsGo::PastTheCache ? cached == 0
                                                  : cached > 0 && cached <= CachedRoom(way, budget);
    if (ok) return testing::AssertionSuccess();
    return testing::AssertionFailure() << cached << " bytes of runs through the cache, " << Name(way);
}

// Random keys with many repeats, some long, some with NUL bytes; the reference order
// is a stable sort by key (equal keys in offset order, or reversed).
TEST_F(KeySortTest, MemoryAndRunsGiveTheComparisonSortsOrder) {
    std::mt19937 rng(7);
    std::vector<std::tuple<std::string, int64_t, int32_t>> entries;
    for (int i = 0; i < 20000; ++i) {
        std::string key(rng() % 5 == 0 ? 40 + rng() % 60 : rng() % 12, 'x');
        for (char& c : key) c = "\0ab\xFF"[rng() % 4];
        if (rng() % 3 == 0) key = "same";
        entries.emplace_back(key, int64_t(i) * 10, static_cast<int32_t>(i % 97));
    }
    for (bool descending : {false, true}) {
        auto expected = entries;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
        if (descending)
            for (auto it = expected.begin(); it != expected.end();) {
                auto end = std::find_if(it, expected.end(),
                                        [&](const auto& e) { return std::get<0>(e) != std::get<0>(*it); });
                std::reverse(it, end);
                it = end;
            }
        // A record of `length` bytes telling its offset, for the tables that carry records.
        auto recordOf = [](int64_t offset, int32_t length) {
            std::string r = std::to_string(offset);
            r.resize(static_cast<size_t>(length), '#');
            return r;
        };
        // Read once: the merge gives its runs back as it reads them; no second pass.
        for (auto [budget, carry, once] :
             {std::tuple{int64_t(64) << 20, false, false}, std::tuple{int64_t(64) << 10, false, false},
              std::tuple{int64_t(64) << 20, true, false}, std::tuple{int64_t(64) << 10, true, false},
              std::tuple{int64_t(64) << 10, true, true}, std::tuple{int64_t(16) << 10, true, true},
              std::tuple{int64_t(1) << 20, true, true}})
            for (RunsGo way : EveryWayOfRuns) {
                SCOPED_TRACE(testing::Message() << "budget " << budget << ", " << Name(way));
                KeySort::Options o;
                o.MemoryBudget = budget;
                o.OffsetDescending = descending;
                o.RecordBytes = carry ? budget : 0;
                o.ReadOnce = once;
                o.CachedRunBytes = CachedRoom(way, budget);
                KeySort table(o);
                ASSERT_EQ(table.CarriesRecords(), carry);
                for (const auto& [key, offset, length] : entries)
                    ASSERT_TRUE(table.Add(offset, length, key, {}, carry ? recordOf(offset, length) : ""));
                ASSERT_TRUE(table.Finish());
                // 16 KiB: more runs than one merge takes
                EXPECT_EQ(table.Spilled(), budget <= (int64_t(1) << 20));
                EXPECT_LE(table.PeakMemory(), budget);
                EXPECT_TRUE(CachedAsTold(table, way, budget));
                for (int pass = 0; pass < 2; ++pass) {
                    KeyEntry e;
                    size_t i = 0;
                    int64_t lastLeft = -1;
                    while (table.Next(e)) {
                        ASSERT_LT(i, expected.size());
                        ASSERT_EQ(e.Offset, std::get<1>(expected[i]))
                            << "entry " << i << " budget " << budget;
                        ASSERT_EQ(e.Key, std::get<0>(expected[i]));
                        ASSERT_EQ(e.Length, std::get<2>(expected[i]));
                        ASSERT_TRUE(ReadsRecord(table, e, recordOf(e.Offset, e.Length), lastLeft));
                        ++i;
                    }
                    EXPECT_EQ(i, expected.size());
                    if (once) {
                        EXPECT_FALSE(table.Rewind());
                        break;
                    }
                    ASSERT_TRUE(table.Rewind());
                }
            }
    }
    EXPECT_EQ(WorkFiles(), 0u) << "runs are removed with the table";
}

// Entries added in the table's order need no sort, which one entry out of place
// anywhere (the first, among keys with the same leading bytes, equal keys in the wrong
// offset order, the last) must still bring about, in memory and in runs.
TEST_F(KeySortTest, EntriesAddedInOrderComeBackInOrderAndOneOutOfPlaceIsSorted) {
    std::mt19937 rng(11);
    std::vector<std::pair<std::string, int64_t>> sorted;
    for (int i = 0; i < 5000; ++i) {
        // Long keys share their first eight bytes; "same" repeats.
        std::string key = rng() % 3 == 0 ? "same" : "prefix--" + std::to_string(rng() % 400);
        sorted.emplace_back(key, int64_t(i) * 10);
    }
    for (bool descending : {false, true}) {
        std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : (a.second < b.second) != descending;
        });
        const size_t n = sorted.size();
        // Where two neighbours are swapped: none, the first, within "same" (equal keys),
        // among the long keys, the last.
        const size_t sameAt = static_cast<size_t>(
            std::find_if(sorted.begin(), sorted.end(), [](const auto& e) { return e.first == "same"; }) -
            sorted.begin());
        for (size_t swapAt : {n, size_t(0), n / 3, sameAt + 1, n - 2}) {
            for (int64_t budget : {int64_t(64) << 20, int64_t(32) << 10}) {
                auto added = sorted;
                if (swapAt < n) std::swap(added[swapAt], added[swapAt + 1]);
                KeySort::Options o;
                o.MemoryBudget = budget;
                o.OffsetDescending = descending;
                KeySort table(o);
                for (const auto& [key, offset] : added) ASSERT_TRUE(table.Add(offset, 1, key));
                ASSERT_TRUE(table.Finish());
                KeyEntry e;
                size_t i = 0;
                while (table.Next(e)) {
                    ASSERT_LT(i, n);
                    ASSERT_EQ(e.Offset, sorted[i].second) << "entry " << i << " swapped at " << swapAt;
                    ++i;
                }
                EXPECT_EQ(i, n);
            }
        }
    }
}

// Keys of a group text and a number: with FirstOfGroupOnly only the first entry of each
// group in the table's order comes out, also when the group spans runs and its first
// entry is added in the middle (group "late", whose smallest number is entry 15000), and
// when one group fills every run, so that each step of a merge in steps meets it again.
TEST_F(KeySortTest, FirstOfGroupOnlyKeepsTheFirstEntryOfEachGroupAcrossRuns) {
    struct Added {
        std::string Group;
        std::string Key;
        int64_t Offset;
    };
    struct Case {
        const char* Name;
        int LateEvery; // every n-th entry is in group "late"; the others in one of 900
        size_t Groups;
    };
    auto recordOf = [](int64_t offset) { return std::to_string(10000000 + offset); }; // 8 bytes
    for (const Case& c : {Case{"many groups", 40, 901}, Case{"one group", 1, 1}}) {
        std::mt19937 rng(11);
        std::vector<Added> entries;
        for (int i = 0; i < 30000; ++i) {
            const bool late = i % c.LateEvery == 0;
            const std::string group =
                late ? std::string("late") : std::string("g").append(std::to_string(rng() % 900));
            SortKeyEncoder e;
            e.AppendText(group, false);
            e.AppendNumber(late ? std::abs(i - 15000) : static_cast<double>(rng() % 7), false, true);
            entries.push_back({group, e.Key(), int64_t(i) * 10});
        }
        auto expected = entries;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Added& a, const Added& b) { return a.Key < b.Key; });
        expected.erase(std::unique(expected.begin(), expected.end(),
                                   [](const Added& a, const Added& b) { return a.Group == b.Group; }),
                       expected.end());
        ASSERT_EQ(expected.size(), c.Groups);
        for (auto [budget, carry, once] :
             {std::tuple{int64_t(64) << 20, false, false}, std::tuple{int64_t(64) << 10, false, false},
              std::tuple{int64_t(64) << 10, true, true}, std::tuple{int64_t(16) << 10, true, true},
              std::tuple{int64_t(1) << 20, true, true}})
            for (RunsGo way : EveryWayOfRuns) {
                SCOPED_TRACE(testing::Message() << c.Name << ", budget " << budget << ", " << Name(way));
                size_t runs = 0;
                KeySort::Options o;
                o.NewRunFile = [&runs] {
                    ++runs;
                    return MakeTempFileName();
                };
                o.MemoryBudget = budget;
                o.RecordBytes = carry ? budget : 0;
                o.ReadOnce = once;
                o.FirstOfGroupOnly = true;
                o.CachedRunBytes = CachedRoom(way, budget);
                KeySort table(o);
                for (const Added& a : entries)
                    ASSERT_TRUE(table.Add(a.Offset, 8, a.Key, {}, carry ? recordOf(a.Offset) : ""));
                ASSERT_TRUE(table.Finish());
                EXPECT_EQ(table.Spilled(), budget <= (int64_t(1) << 20));
                if (budget == (int64_t(16) << 10)) {
                    EXPECT_GT(runs, 2 * 64u) << "a merge in more than one step";
                }
                EXPECT_EQ(table.Count(), static_cast<int64_t>(entries.size()));
                KeyEntry e;
                size_t i = 0;
                int64_t lastLeft = -1;
                while (table.Next(e)) {
                    ASSERT_LT(i, expected.size());
                    ASSERT_EQ(e.Offset, expected[i].Offset) << "entry " << i;
                    ASSERT_EQ(e.Key, expected[i].Key);
                    ASSERT_TRUE(ReadsRecord(table, e, recordOf(e.Offset), lastLeft));
                    ++i;
                }
                EXPECT_FALSE(table.Failed());
                EXPECT_EQ(i, expected.size());
                EXPECT_TRUE(CachedAsTold(table, way, budget));
            }
    }
    EXPECT_EQ(WorkFiles(), 0u);
}

// A merge of runs read once whose reading gives their storage back as it goes (runs of
// several MiB, records carried): every entry in order, and no run left behind.
TEST_F(KeySortTest, ALargeMergeReadOnceKeepsTheOrderAndLeavesNoRun) {
    {
        KeySort::Options o;
        o.MemoryBudget = int64_t(24) << 20;
        o.RecordBytes = o.MemoryBudget;
        o.ReadOnce = true;
        KeySort table(o);
        const int n = 240000;
        const std::string record(200, 'r');
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(table.Add(i, 200, Text(std::to_string(i * 7919 % n)), {}, record));
        ASSERT_TRUE(table.Finish());
        ASSERT_TRUE(table.Spilled());
        std::vector<std::string> keys;
        KeyEntry e;
        int64_t lastLeft = -1;
        while (table.Next(e)) {
            ASSERT_TRUE(ReadsRecord(table, e, record, lastLeft));
            keys.emplace_back(e.Key);
        }
        EXPECT_FALSE(table.Failed());
        ASSERT_EQ(keys.size(), static_cast<size_t>(n));
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    }
    EXPECT_EQ(WorkFiles(), 0u);
}

// Entries that come after the last one left behind both in key order and in the data
// leave their records behind; the others carry theirs. Read back in the table's order,
// the records left behind are read front to back, in memory and through runs, and a
// table whose keys come in their order holds the keys alone: it fits where the records
// would not.
TEST_F(KeySortTest, KeysInTheirOrderLeaveTheirRecordsBehind) {
    const int n = 20000;
    auto keyOf = [](int i) { return Text(std::to_string(1000000 + i)); };
    struct Case {
        const char* Name;
        std::function<std::string(int)> Key;
        bool OffsetDescending;
        int64_t Budget;
        bool Spills;
        int Carried; // entries that carry their records
    };
    const Case cases[] = {
        {"ascending keys fit without their records", keyOf, false, int64_t(2) << 20, false, 0},
        {"ascending keys through runs", keyOf, false, int64_t(256) << 10, true, 0},
        {"every tenth key out of place carries its record",
         [&](int i) { return i % 10 == 5 ? Text("0" + std::to_string(i)) : keyOf(i); }, false,
         int64_t(256) << 10, true, n / 10},
        {"equal keys in descending offsets: the first of each three is left behind",
         [&](int i) { return keyOf(i / 3 * 3); }, true, int64_t(256) << 10, true, n - (n + 2) / 3},
        {"descending keys: all but the first carry theirs", [&](int i) { return keyOf(n - i); }, false,
         int64_t(256) << 10, true, n - 1},
    };
    auto recordOf = [](int64_t offset) {
        std::string r = std::to_string(offset);
        r.resize(100, '#');
        return r;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        KeySort::Options o;
        o.MemoryBudget = c.Budget;
        o.OffsetDescending = c.OffsetDescending;
        o.RecordBytes = int64_t(n) * 101; // with every record, the table would not fit
        KeySort table(o);
        ASSERT_TRUE(table.CarriesRecords());
        // The order: by key, then by offset (negated when descending).
        std::vector<std::pair<std::string, int64_t>> expected;
        for (int i = 0; i < n; ++i) {
            const int64_t offset = int64_t(i) * 101;
            expected.emplace_back(c.Key(i), c.OffsetDescending ? -offset : offset);
            ASSERT_TRUE(table.Add(offset, 100, expected.back().first, {}, recordOf(offset)));
        }
        std::sort(expected.begin(), expected.end());
        ASSERT_TRUE(table.Finish());
        EXPECT_EQ(table.Spilled(), c.Spills);
        EXPECT_LE(table.PeakMemory(), c.Budget);
        for (int pass = 0; pass < 2; ++pass) {
            KeyEntry e;
            size_t i = 0;
            int carried = 0;
            int64_t lastLeft = -1;
            while (table.Next(e)) {
                ASSERT_LT(i, expected.size());
                ASSERT_EQ(e.Key, expected[i].first) << "entry " << i;
                ASSERT_EQ(e.Offset, std::abs(expected[i].second));
                ASSERT_TRUE(ReadsRecord(table, e, recordOf(e.Offset), lastLeft));
                carried += e.Carried;
                ++i;
            }
            EXPECT_FALSE(table.Failed());
            EXPECT_EQ(i, expected.size());
            EXPECT_EQ(carried, c.Carried);
            ASSERT_TRUE(table.Rewind());
        }
    }
    EXPECT_EQ(WorkFiles(), 0u);
}

// A table that its first entries show will not fit its budget writes runs of the run
// size, or of a 56th of the whole where that is more, so that one merge takes every run;
// one that fits writes none. The order and the carried records are the same. The keys
// fall from the first one on, so that every entry after it carries its record and the
// first entries tell the size of the whole.
TEST_F(KeySortTest, RunSizesFollowWhatTheWholeTableWouldTake) {
    const int n = 60000;
    const std::string record(100, 'r');
    const int64_t recordBytes = int64_t(n) * 101;
    struct Case {
        const char* Name;
        int64_t Budget, SpillRun;
        bool Carry;
        size_t MinRuns, MaxRuns;
    };
    const Case cases[] = {
        {"runs of the whole budget", int64_t(4) << 20, 0, true, 2, 6},
        {"runs of the run size", int64_t(4) << 20, int64_t(256) << 10, true, 8, 64},
        {"a table of keys alone that fits writes no run", int64_t(12) << 20, int64_t(256) << 10, false, 0, 0},
        {"as many runs as one merge takes", int64_t(256) << 10, 4096, true, 30, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        size_t runs = 0;
        KeySort::Options o;
        o.NewRunFile = [&runs] {
            ++runs;
            return MakeTempFileName();
        };
        o.MemoryBudget = c.Budget;
        o.RecordBytes = recordBytes;
        o.SpillRunBytes = c.SpillRun;
        o.ReadOnce = true;
        KeySort table(o);
        ASSERT_EQ(table.CarriesRecords(), c.Carry);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(table.Add(i, 100, Text(std::to_string(100000 + n - 1 - i * 7919 % n)), {}, record));
        ASSERT_TRUE(table.Finish());
        EXPECT_GE(runs, c.MinRuns);
        EXPECT_LE(runs, c.MaxRuns) << "runs written, merged runs included";
        EXPECT_LE(table.PeakMemory(), c.Budget);
        int64_t count = 0;
        std::string last;
        KeyEntry e;
        int64_t lastLeft = -1;
        while (table.Next(e)) {
            ASSERT_TRUE(ReadsRecord(table, e, record, lastLeft));
            ASSERT_LE(last, e.Key);
            last.assign(e.Key);
            ++count;
        }
        EXPECT_FALSE(table.Failed());
        EXPECT_EQ(count, n);
    }
    EXPECT_EQ(WorkFiles(), 0u);
}

// Records from a byte to 40 KB through the runs of a 256 KiB table: an entry larger than
// the room the merge keeps before each block it reads ahead, or larger than the block
// itself, comes back whole, read once or twice.
TEST_F(KeySortTest, EntriesLargerThanTheMergeBlocksComeBackWhole) {
    std::mt19937 rng(11);
    std::vector<std::string> records;
    for (int i = 0; i < 400; ++i) {
        std::string r = std::to_string(i) + ":";
        r.resize(rng() % 8 == 0 ? 4000 + rng() % 36000 : 1 + rng() % 300, static_cast<char>('a' + i % 26));
        records.push_back(r);
    }
    for (bool once : {false, true})
        for (RunsGo way : EveryWayOfRuns) {
            SCOPED_TRACE(testing::Message() << "once " << once << ", " << Name(way));
            KeySort::Options o;
            o.MemoryBudget = int64_t(256) << 10;
            o.RecordBytes = o.MemoryBudget;
            o.ReadOnce = once;
            o.CachedRunBytes = CachedRoom(way, o.MemoryBudget);
            KeySort table(o);
            for (size_t i = 0; i < records.size(); ++i)
                ASSERT_TRUE(table.Add(static_cast<int64_t>(i), static_cast<int32_t>(records[i].size()),
                                      Text(std::to_string(i * 37 % records.size() + 1000)), {}, records[i]));
            ASSERT_TRUE(table.Finish());
            ASSERT_TRUE(table.Spilled());
            for (int pass = 0; pass < (once ? 1 : 2); ++pass) {
                size_t n = 0;
                std::string last;
                KeyEntry e;
                int64_t lastLeft = -1;
                while (table.Next(e)) {
                    ASSERT_TRUE(ReadsRecord(table, e, records[static_cast<size_t>(e.Offset)], lastLeft));
                    ASSERT_LT(last, e.Key);
                    last = e.Key;
                    ++n;
                }
                EXPECT_FALSE(table.Failed());
                EXPECT_EQ(n, records.size());
                if (!once) {
                    ASSERT_TRUE(table.Rewind());
                }
            }
        }
    EXPECT_EQ(WorkFiles(), 0u);
}

// A run that cannot be written whole (here: beyond the file-size limit, as on a full
// disk) fails the table, with and without the records carried, through the cache or past
// it, naming the work folder that holds the run; the runs are removed with the table.
TEST_F(KeySortTest, AShortRunWriteFailsTheTableAndLeavesNoRun) {
    for (bool carry : {false, true})
        for (RunsGo way : {RunsGo::PastTheCache, RunsGo::ThroughTheCache}) {
            SCOPED_TRACE(testing::Message() << "carry " << carry << ", " << Name(way));
            {
                KeySort::Options o;
                o.MemoryBudget = int64_t(1) << 20;
                o.RecordBytes = carry ? o.MemoryBudget : 0;
                o.CachedRunBytes = CachedRoom(way, o.MemoryBudget);
                KeySort table(o);
                ASSERT_EQ(table.CarriesRecords(), carry);
                bool ok = true;
                {
                    FileSizeLimit limit(64 * 1024);
                    for (int i = 0; i < 60000 && ok; ++i)
                        ok = table.Add(i, 1, std::to_string(i * 7919 % 60000), {}, carry ? "r" : "");
                    ok = ok && table.Finish();
                }
                EXPECT_FALSE(ok);
                EXPECT_TRUE(table.Failed());
                EXPECT_EQ(table.FailedPath(), WorkFolder());
                EXPECT_EQ(table.FailedReason(), std::generic_category().message(EFBIG));
            }
            EXPECT_EQ(WorkFiles(), 0u);
        }
}

// A run written whole and then cut by another process (inside an entry, at the start of
// one), cut and grown back to its length (zeros where entries were), or grown, before the
// merge reads it: the merge fails naming what the run lost, or, for a grown run, gives
// every entry written and nothing more.
TEST_F(KeySortTest, ARunThatLostBytesFailsTheMergeWithItsReason) {
    enum class Fault { CutInsideAnEntry, CutAtAnEntry, CutAndGrownBack, Grown };
    for (Fault f : {Fault::CutInsideAnEntry, Fault::CutAtAnEntry, Fault::CutAndGrownBack, Fault::Grown})
        for (RunsGo way : {RunsGo::PastTheCache, RunsGo::ThroughTheCache}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(f) << ", " << Name(way));
            std::vector<std::string> runs;
            KeySort::Options o;
            o.MemoryBudget = int64_t(1) << 20;
            o.CachedRunBytes = CachedRoom(way, o.MemoryBudget);
            // The first run is hurt once the next one is made: it is whole on disk by then.
            o.NewRunFile = [&] {
                if (runs.size() == 1) {
                    const auto size = std::filesystem::file_size(runs[0]);
                    // Entries of a 5-byte key: a 16-byte header and the key.
                    const auto entry = size / 3 / 21 * 21;
                    switch (f) {
                    case Fault::CutInsideAnEntry:
                        std::filesystem::resize_file(runs[0], entry + 9);
                        break;
                    case Fault::CutAtAnEntry:
                        std::filesystem::resize_file(runs[0], entry);
                        break;
                    case Fault::CutAndGrownBack:
                        std::filesystem::resize_file(runs[0], entry);
                        std::filesystem::resize_file(runs[0], size);
                        break;
                    case Fault::Grown:
                        std::filesystem::resize_file(runs[0], size + 4096);
                        break;
                    }
                }
                runs.push_back(MakeTempFileName());
                return runs.back();
            };
            const int n = 200000;
            KeySort table(o);
            bool ok = true;
            for (int i = 0; i < n && ok; ++i) ok = table.Add(i, 1, std::to_string(10000 + i * 7919 % 90000));
            ASSERT_TRUE(ok);
            ASSERT_GE(runs.size(), 2u);
            int count = 0;
            if (table.Finish()) {
                KeyEntry e;
                while (table.Next(e)) ++count;
            }
            if (f == Fault::Grown) {
                EXPECT_FALSE(table.Failed()) << table.FailedReason();
                EXPECT_EQ(count, n);
            } else {
                EXPECT_TRUE(table.Failed());
                EXPECT_EQ(table.FailedPath(), WorkFolder());
                EXPECT_NE(table.FailedReason().find("並べ替えの途中ファイル"), std::string::npos)
                    << table.FailedReason();
            }
        }
}

// A table of 5000 entries over a budget of 4 KiB, which writes runs, filled and finished.
std::unique_ptr<KeySort> SpillingTable(KeySort::Options o) {
    o.MemoryBudget = 4096;
    auto table = std::make_unique<KeySort>(o);
    bool ok = true;
    for (int i = 0; i < 5000 && ok; ++i) ok = table->Add(i, 1, std::to_string(i % 13));
    if (ok) table->Finish();
    return table;
}

TEST_F(KeySortTest, ARunFileThatCannotBeMadeFailsTheTableWithItsName) {
    KeySort::Options o;
    o.NewRunFile = [] { return std::string("/dev/full"); };
    const auto table = SpillingTable(o);
    EXPECT_TRUE(table->Failed());
    EXPECT_EQ(table->FailedPath(), "/dev/full");
}

// A run's name replaced by a link to a user's file (hard or symbolic) between its making
// and its open: the table fails naming it, and the user's file is as it was.
TEST_F(KeySortTest, ARunReplacedByALinkFailsTheTableAndLeavesWhatItNames) {
    const std::string bytes = "the user's own bytes\r\n";
    for (bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        const std::string users = UserFile("mine.csv", bytes);
        std::string linked;
        KeySort::Options o;
        o.NewRunFile = [&] {
            const std::string path = MakeTempFileName();
            if (linked.empty()) {
                linked = path;
                std::filesystem::remove(path);
                if (hard)
                    std::filesystem::create_hard_link(users, path);
                else
                    std::filesystem::create_symlink(users, path);
            }
            return path;
        };
        const auto table = SpillingTable(o);
        EXPECT_TRUE(table->Failed());
        EXPECT_NE(table->FailedReason().find(linked), std::string::npos) << table->FailedReason();
        EXPECT_EQ(ReadAll(users), bytes);
    }
}

// Tables that fill their budget, spill and merge, one after another as repeated sorts
// do: the process's resident memory never grows by more than one budget. Memory a
// table gave back must not stay with the process under the next table, and the
// table's own growth (its entry array, its run writer) stays inside the budget.
TEST_F(KeySortTest, RepeatedTablesStayWithinOneBudgetOfResidentMemory) {
    if (kUnderAddressSanitizer) GTEST_SKIP() << "freed memory stays resident under AddressSanitizer";
    if (ResidentBytes("VmHWM") < 0 || !ResetResidentPeak()) GTEST_SKIP() << "no resident-memory figures here";
    constexpr int64_t budget = int64_t(16) << 20;
    constexpr int64_t slack = int64_t(2) << 20; // this test's own strings and the runs' names
    std::string record(150, 'r');
    std::string key;
    const int64_t before = ResidentBytes("VmRSS");
    ASSERT_TRUE(ResetResidentPeak());
    for (int round = 0; round < 3; ++round) {
        KeySort::Options o;
        o.MemoryBudget = budget;
        o.RecordBytes = budget * 4;
        o.ReadOnce = true;
        KeySort table(o);
        ASSERT_TRUE(table.CarriesRecords());
        for (int64_t i = 0; i < 400000; ++i) {
            key = std::to_string(i * 7919 % 400000);
            ASSERT_TRUE(table.Add(i * 150, static_cast<int32_t>(record.size()), key, {}, record));
        }
        ASSERT_TRUE(table.Finish());
        ASSERT_TRUE(table.Spilled());
        KeyEntry e;
        int64_t n = 0;
        while (table.Next(e)) ++n;
        ASSERT_EQ(n, 400000);
        EXPECT_LE(table.PeakMemory(), budget);
    }
    const int64_t growth = ResidentBytes("VmHWM") - before;
    EXPECT_LE(growth, budget + slack) << "resident memory grew by " << (growth >> 10) << " KiB";
}

} // namespace
} // namespace dv::test
