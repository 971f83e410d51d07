// The shared helpers of the other-file commands: the line reader, the composite keys,
// the key index and the multi-pattern scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "common/AppState.h"
#include "common/SjisChar.h"
#include "shori/otherfile/CompositeKey.h"
#include "shori/otherfile/KeyIndex.h"
#include "shori/otherfile/OtherFile.h"
#include "shori/otherfile/PatternSet.h"
#include "support/FakeUi.h"
#include "support/SjisText.h"

namespace dv::test {
namespace {

// "k" and the number (built by append: the concatenation trips a false warning of g++ 12).
std::string K(long i) {
    std::string s("k");
    s.append(std::to_string(i));
    return s;
}

std::vector<std::string> ReadLines(const std::string& bytes, bool loneCrEnds = false,
                                   size_t blockSize = LineFileBlockSize) {
    const auto path = std::filesystem::temp_directory_path() / ("dv-otherfile-" + std::to_string(::getpid()));
    std::ofstream(path, std::ios::binary) << bytes;
    OtherFileReader reader;
    EXPECT_TRUE(reader.Open(path.string(), blockSize));
    reader.EndLinesAtLoneCr(loneCrEnds);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) lines.emplace_back(line);
    EXPECT_FALSE(reader.Failed());
    std::filesystem::remove(path);
    return lines;
}

TEST(OtherFileReaderTest, LinesEndAtLfWithACrBeforeItDropped) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a,b\r\nc,d\r\n", {"a,b", "c,d"}},
        {"a\n\nb", {"a", "", "b"}},     // empty line kept, last line without LF
        {"a\rb\r\n\r\n", {"a\rb", ""}}, // a lone CR is data
        {"", {}},
        {"\n", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadLines(c.bytes), c.lines) << c.bytes;
}

// Side files the program writes itself (CR LF) are read with a lone CR ending a line too,
// also where the CR is the last byte in the buffer and its LF comes with the next read.
TEST(OtherFileReaderTest, ALoneCrEndsALineWhereAsked) {
    const std::string x(4095, 'x'); // with a 4096-byte buffer, a CR after it ends the first read
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\rb\r\nc\nd\r", {"a", "b", "c", "d"}},
        {"a\r\rb", {"a", "", "b"}},
        {"\r\n\r", {"", ""}},
        {x + "\r\ny", {x, "y"}},
        {x + "\ry\r\n", {x, "y"}},
        {x + "\r", {x}},
        {x + "x\r\ny", {x + "x", "y"}}, // a line over the first buffer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(c.bytes.size() > 8 ? c.bytes.size() - 8 : 0));
        EXPECT_EQ(ReadLines(c.bytes, true, 4096), c.lines);
        EXPECT_EQ(ReadLines(c.bytes, true), c.lines);
    }
}

TEST(OtherFileReaderTest, LinesLongerThanTheBufferAndAcrossBlocks) {
    const std::string longLine(3u << 20, 'x');
    std::string bytes = "head\r\n" + longLine + "\r\n";
    for (int i = 0; i < 200000; ++i) bytes.append(K(i)).append(",v\r\n");
    const auto lines = ReadLines(bytes);
    ASSERT_EQ(lines.size(), 200002u);
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(lines[200001], "k199999,v");
    for (size_t i = 2; i < lines.size(); ++i) ASSERT_EQ(lines[i], K(long(i) - 2).append(",v"));
}

// A file that changes while it is read: cut below where the reading has got (the cut
// would pass for the file's end and the part of a line before it for its last line), or
// cut ahead of it, the reading fails with its reason; lines added before the end is
// reached are read.
TEST(OtherFileReaderTest, AFileCutWhileReadIsNotReadWhole) {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes.append(K(10000 + i)).append("\n"); // 7 bytes a line
    struct Case {
        const char* Name;
        std::function<void(const std::string& path)> Change; // after the first line
        bool Whole;
        size_t Lines; // whole lines read
    };
    const Case cases[] = {
        {"cut below the reading", [](const std::string& p) { std::filesystem::resize_file(p, 1000); }, false,
         4096 / 7},
        {"cut ahead of it, inside a line",
         [](const std::string& p) { std::filesystem::resize_file(p, 10000); }, false, 10000 / 7},
        {"cut ahead of it, at a line's end",
         [](const std::string& p) { std::filesystem::resize_file(p, 7000); }, false, 1000},
        {"grown",
         [](const std::string& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "added\n"; }, true,
         3001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto path =
            std::filesystem::temp_directory_path() / ("dv-otherfile-cut-" + std::to_string(::getpid()));
        std::ofstream(path, std::ios::binary) << bytes;
        OtherFileReader reader;
        ASSERT_TRUE(reader.Open(path.string(), 4096));
        std::vector<std::string> lines;
        std::string_view line;
        ASSERT_TRUE(reader.Next(line));
        lines.emplace_back(line);
        c.Change(path.string());
        while (reader.Next(line)) lines.emplace_back(line);
        EXPECT_EQ(reader.Failed(), !c.Whole);
        EXPECT_EQ(reader.LastError(), c.Whole ? "" : FileChangedText());
        ASSERT_EQ(lines.size(), c.Lines);
        for (size_t i = 0; i < lines.size() && i < 3000; ++i) ASSERT_EQ(lines[i], K(10000 + long(i)));
        std::filesystem::remove(path);
    }
}

TEST(OtherFileReaderTest, MissingFileIsRefused) {
    OtherFileReader reader;
    EXPECT_FALSE(reader.Open("/nonexistent/dir/x.csv"));
}

class CompositeKeyTest : public ::testing::Test {
protected:
    std::string Key(KeyForm form, KeyFields fields, const std::u8string& line, MatchOptions opt = {},
                    char delimiter = ',', int limit = 5) {
        CompositeKeyBuilder b(t_.app, form, fields, delimiter, opt, limit);
        return U(b.Build(J(line)));
    }
    TestApp t_;
};

TEST_F(CompositeKeyTest, MarkedFormPutsAMarkForUnusedAndEmptyFields) {
    const MatchOptions none{}, blanks{1, 0, 0, 0, 0}, hyphens{0, 0, 1, 0, 0}, upper{0, 1, 0, 0, 0};
    struct Case {
        KeyFields fields;
        std::u8string line;
        MatchOptions opt;
        std::string key;
    } cases[] = {
        {{1, 3, 0, 0, 0}, u8"鈴木,x,一郎", none, "鈴木一郎■■■"},
        {{2, 0, 0, 0, 0}, u8"a,,c", none, "■■■■■"}, // empty field
        {{4, 0, 0, 0, 0}, u8"a,b", none, "■■■■■"},  // beyond the line
        {{1, 0, 0, 0, 0}, u8"a b,c", blanks, "ab■■■■"},
        {{1, 2, 0, 0, 0}, u8"-,x", hyphens, "x■■■"}, // normalised empty: nothing
        {{1, 2, 0, 0, 0}, u8"-,x", upper, "-X■■■"},
        {{1, 0, 0, 0, 0}, u8"\"a,b\",c", none, "\"a■■■■"}, // no quote handling
        {{2, 0, 0, 0, 0}, u8"ソ,b", none, "b■■■■"},        // "ソ" ends in 0x5C, no delimiter inside
    };
    for (const auto& c : cases)
        EXPECT_EQ(Key(KeyForm::Marked, c.fields, c.line, c.opt), c.key) << U(J(c.line));
    // The hyphen case in full: "-" normalised away contributes nothing, no mark.
    EXPECT_EQ(Key(KeyForm::Marked, {1, 0, 0, 0, 0}, u8"-", hyphens), "■■■■");
}

TEST_F(CompositeKeyTest, PlainFormJoinsFieldsWithinTheLimitAndNormalisesTheWhole) {
    EXPECT_EQ(Key(KeyForm::Plain, {1, 2, 0, 0, 0}, u8"鈴木,一郎,x"), "鈴木一郎");
    EXPECT_EQ(Key(KeyForm::Plain, {1, 0, 0, 0, 0}, u8"鈴木一郎,y"), "鈴木一郎");
    EXPECT_EQ(Key(KeyForm::Plain, {1, 3, 0, 0, 0}, u8"ab,x,", {}), "ab");          // empty field: nothing
    EXPECT_EQ(Key(KeyForm::Plain, {1, 3, 0, 0, 0}, u8"ab,x,c", {}, ',', 2), "ab"); // 3 beyond the limit
    EXPECT_EQ(Key(KeyForm::Plain, {1, 2, 0, 0, 0}, u8"a b,c d", {1, 1, 0, 0, 0}), "ABCD");
    EXPECT_EQ(Key(KeyForm::Plain, {2, 1, 0, 0, 0}, u8"a\tb", {}, '\t'), "ba");
}

TEST(KeyIndexTest, IdsInOrderOfFirstInsertionAcrossGrowth) {
    // Grown by inserting, made room for at once, or made room for with keys in it.
    for (const int reserveAt : {-1, 0, 50000}) {
        SCOPED_TRACE(reserveAt);
        KeyIndex index;
        bool added = false;
        EXPECT_EQ(index.Insert("", &added), 0u);
        EXPECT_TRUE(added);
        for (int i = 0; i < 100000; ++i) {
            if (i == reserveAt) index.Reserve(100001, 600000);
            ASSERT_EQ(index.Insert(K(i)), uint32_t(i + 1));
        }
        EXPECT_EQ(index.Insert("k500", &added), 501u);
        EXPECT_FALSE(added);
        EXPECT_EQ(index.Find(""), 0u);
        EXPECT_EQ(index.Find("k99999"), 100000u);
        EXPECT_EQ(index.Find("k100000"), KeyIndex::None);
        EXPECT_EQ(index.Key(42), "k41");
        EXPECT_EQ(index.Size(), 100001u);
    }
    EXPECT_EQ(KeyIndex().Find("x"), KeyIndex::None);
}

std::set<uint32_t> Hits(const PatternSet& set, const std::string& text) {
    std::set<uint32_t> hits;
    set.Scan(text, [&](uint32_t id) { hits.insert(id); });
    return hits;
}

TEST(PatternSetTest, ReportsEveryContainedPatternAtCharacterStartsOnly) {
    PatternSet set;
    const std::vector<std::string> patterns = {"he", "she", "his", "hers", J(u8"ア"), "A", J(u8"東京")};
    for (const auto& p : patterns) set.Add(p);
    set.Build();
    EXPECT_EQ(Hits(set, "ushers"), (std::set<uint32_t>{0, 1, 3}));
    EXPECT_EQ(Hits(set, "xyz"), (std::set<uint32_t>{}));
    // "ア" is 0x83 0x41: its trail byte is not the letter "A".
    EXPECT_EQ(Hits(set, J(u8"ア")), (std::set<uint32_t>{4}));
    EXPECT_EQ(Hits(set, J(u8"アA")), (std::set<uint32_t>{4, 5}));
    EXPECT_EQ(Hits(set, J(u8"南東京都")), (std::set<uint32_t>{6}));
}

TEST(PatternSetTest, AgreesWithAPlainSearchOverManyPatterns) {
    PatternSet set;
    std::vector<std::string> patterns;
    for (int i = 0; i < 3000; ++i) patterns.push_back(std::to_string(i * 7919 % 100000));
    std::sort(patterns.begin(), patterns.end());
    patterns.erase(std::unique(patterns.begin(), patterns.end()), patterns.end());
    for (const auto& p : patterns) set.Add(p);
    set.Build();
    for (const std::string text : {"123456789", "9999", "0", "31415926535", "27182818"}) {
        std::set<uint32_t> want;
        for (uint32_t i = 0; i < patterns.size(); ++i)
            if (text.find(patterns[i]) != std::string::npos) want.insert(i);
        EXPECT_EQ(Hits(set, text), want) << text;
    }
}

// Which patterns hold which, as the build finds them, against a plain search of every
// pattern in every other (itself too); and the scans over the same sets against plain
// searches.
TEST(PatternSetTest, HeldPairsAndScansAgreeWithPlainSearches) {
    using Pairs = std::set<std::pair<uint32_t, uint32_t>>;
    auto check = [](const std::vector<std::string>& patterns, const std::vector<std::string>& texts) {
        PatternSet set;
        for (const auto& p : patterns) set.Add(p);
        std::vector<uint64_t> held;
        set.Build(&held);
        const size_t words = PatternSet::RowWords(patterns.size());
        ASSERT_EQ(held.size(), patterns.size() * words);
        Pairs want, found;
        for (uint32_t i = 0; i < patterns.size(); ++i)
            for (uint32_t j = 0; j < patterns.size(); ++j) {
                if (FindAtCharStart(patterns[j], patterns[i]) != std::string::npos) want.emplace(i, j);
                if (held[i * words + j / 64] >> (j % 64) & 1) found.emplace(i, j);
            }
        EXPECT_EQ(found, want);
        for (const std::string& text : texts) {
            std::set<uint32_t> contained, prefixes, gotPrefixes;
            for (uint32_t i = 0; i < patterns.size(); ++i) {
                if (FindAtCharStart(text, patterns[i]) != std::string::npos) contained.insert(i);
                if (text.compare(0, patterns[i].size(), patterns[i]) == 0) prefixes.insert(i);
            }
            EXPECT_EQ(Hits(set, text), contained) << text;
            set.Prefixes(text, [&](uint32_t id) { gotPrefixes.insert(id); });
            EXPECT_EQ(gotPrefixes, prefixes) << text;
        }
    };
    const std::string a = J(u8"ア"); // 0x83 0x41: its trail byte is "A"
    const struct {
        const char* name;
        std::vector<std::string> patterns;
    } cases[] = {
        {"a trail byte is no start", {"A", a, "xA", a + "A", a + a}},
        {"held twice", {"ab", "xabyab", "b"}},
        {"many short strings inside one long one", {"a", "b", "ab", "ba", "aba", "abababababab", "c", "bab"}},
        {"prefixes and suffixes of one another", {"abc", "ab", "bc", "b", "abcd", "d"}},
        {"double-byte strings", {J(u8"東京"), J(u8"東京都"), J(u8"京都"), J(u8"都"), J(u8"南東京都")}},
        {"no pattern", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c.patterns, c.patterns);
    }
    std::vector<std::string> numbers; // more patterns than a word of a row has bits
    for (int i = 0; i < 200; ++i) numbers.push_back(std::to_string(i * 7 % 200));
    check(numbers, numbers);
    // Random sets over letters and two double-byte characters, one of them with a letter
    // as its trail byte; their children at a node outnumber a short linear look-up.
    std::mt19937 rng(11);
    const std::string pieces[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "A", a, J(u8"東")};
    for (int round = 0; round < 200; ++round) {
        std::set<std::string> distinct;
        for (int k = 2 + static_cast<int>(rng() % 30); k > 0; --k) {
            std::string p;
            for (int n = 1 + static_cast<int>(rng() % 5); n > 0; --n) p += pieces[rng() % 12];
            distinct.insert(p);
        }
        std::vector<std::string> patterns(distinct.begin(), distinct.end());
        std::shuffle(patterns.begin(), patterns.end(), rng);
        std::vector<std::string> texts;
        for (int t = 0; t < 5; ++t) {
            std::string text;
            for (int n = static_cast<int>(rng() % 12); n > 0; --n) text += pieces[rng() % 12];
            texts.push_back(text);
        }
        SCOPED_TRACE(round);
        check(patterns, texts);
    }
}

} // namespace
} // namespace dv::test
