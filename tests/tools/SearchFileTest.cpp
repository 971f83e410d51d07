#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "common/Desktop.h"
#include "common/SjisChar.h"
#include "platform/Cp932.h"
#include "platform/TempFiles.h"
#include "support/FakeUi.h"
#include "support/FileFaults.h"
#include "tools/SearchFile.h"
#include "tools/ToolFilesFixture.h"

namespace dv {
namespace {

using test::ToolFolder;

SearchFileSettings Settings(std::string term, int length) {
    SearchFileSettings s;
    s.SearchTerm = std::move(term);
    s.ContextLength = length;
    return s;
}

// The entries of a text as (before, after) pairs, read back from the TXT entries.
std::vector<std::pair<std::string, std::string>> Hits(const SearchFileSettings& s, std::string_view text) {
    int64_t count = 0;
    std::string result;
    CollectHits(s, count, "", text, result);
    std::vector<std::pair<std::string, std::string>> hits;
    const std::string open = Sjis(u8"【") + s.SearchTerm + Sjis(u8"】");
    for (size_t p = 0; (p = result.find(")\n", p)) != std::string::npos;) {
        const size_t start = p + 2, end = result.find('\n', start);
        const std::string line = result.substr(start, end - start);
        const size_t m = line.find(open);
        hits.emplace_back(line.substr(0, m), line.substr(m + open.size()));
        p = end;
    }
    EXPECT_EQ(static_cast<size_t>(count), hits.size());
    return hits;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The entries of the search within one whole text as the tool's design states it, for
// the tests to hold the program to: occurrences found by a walk from the search
// position character by character (a code-page-932 lead byte and the byte after it as
// one); a before-context cut L bytes before the term, one byte later where that byte is
// the trail byte of a double-byte character by a walk from the text's beginning (lead
// bytes 0x81-0x9F and 0xE0-0xFE, the byte after one whatever its value); an
// after-context of L bytes (L - 1 where byte L is such a trail byte, by a walk from
// the term's end) and "....", or the whole rest when no more than L bytes follow; with
// SkipInsideContext the search going on at the end of the shown after-context.
std::string ReferenceHits(const SearchFileSettings& s, std::string_view text, std::string_view label,
                          int64_t& count) {
    const std::string& term = s.SearchTerm;
    const size_t n = text.size(), m = term.size(), L = static_cast<size_t>(s.ContextLength);
    auto lead = [&](size_t i) { return IsLeadByte(static_cast<unsigned char>(text[i])); };
    std::vector<char> trail(n + 1, 0); // from the text's beginning
    for (size_t i = 0; i < n; i += lead(i) && i + 1 < n ? 2 : 1)
        if (lead(i) && i + 1 < n) trail[i + 1] = 1;
    // Whether byte x is a trail byte by a walk from `from`.
    auto trailFrom = [&](size_t from, size_t x) {
        size_t i = from;
        while (i < x) i += lead(i) && i + 1 < n ? 2 : 1;
        return i > x;
    };
    std::string result;
    if (m == 0) return result;
    for (size_t pos = 0; pos <= n;) {
        size_t hit = std::string_view::npos;
        for (size_t i = pos; i + m <= n; i += CodePageCharLen(text, i))
            if (text.compare(i, m, term) == 0) {
                hit = i;
                break;
            }
        if (hit == std::string_view::npos) break;
        std::string before, after;
        if (hit < L) {
            before = text.substr(0, hit);
        } else {
            const size_t start = hit - L + trail[hit - L];
            before = "...." + std::string(text.substr(start, hit - start));
        }
        const size_t afterPos = hit + m;
        size_t shown = n - afterPos;
        if (n - afterPos >= L + 1) {
            shown = trailFrom(afterPos, afterPos + L) ? L - 1 : L;
            after = std::string(text.substr(afterPos, shown)) + "....";
        } else {
            after = text.substr(afterPos);
        }
        if (!s.ExcludeOn || ExclusionHolds(s, before + "|" + after))
            AppendHitEntry(s, result, ++count, label, before, after);
        pos = afterPos + (s.SkipInsideContext ? shown : 0);
    }
    return result;
}

TEST(SearchFile, OccurrencesAndContexts) {
    const std::string a = Sjis(u8"ア"), cho = Sjis(u8"ー"); // ー is 0x81 0x5B
    struct Case {
        const char* Name;
        std::string Term, Text;
        int Length;
        Pairs Expected;
    };
    const Case cases[] = {
        {"no overlap", "aa", "aaaa", 200, {{"", "aa"}, {"aa", ""}}},
        {"never on a trail byte", "[", cho + "[", 200, {{cho, ""}}},
        {"lines joined at CR LF only", "bc", "ab\r\ncd", 200, {}},
        {"exactly L bytes before: marked", "T", "wxyzT", 4, {{"....wxyz", ""}}},
        {"cut on a trail byte: L - 1 bytes", "T", a + a + "T", 3, {{"...." + a, ""}}},
        {"more than L bytes after: cut and marked", "T", "Tabcde", 4, {{"", "abcd...."}}},
        {"after cut on a trail byte", "T", "Tabc" + a + "z", 4, {{"", "abc...."}}},
        {"short after-context: the whole rest", "T", "Tab12 ", 8, {{"", "ab12 "}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Hits(Settings(c.Term, c.Length), c.Text), c.Expected) << c.Name;
}

TEST(SearchFile, SkipInsideContextResumesAtTheShownEnd) {
    SearchFileSettings s = Settings("T", 3);
    s.SkipInsideContext = 1;
    // The first after-context shows "abT", so the T inside it is skipped; the search
    // resumes right after it and finds the third T.
    EXPECT_EQ(Hits(s, "TabTcT"), (Pairs{{"", "abT...."}, {"....bTc", ""}}));
    // A shown context ending before a double-byte character resumes at its lead byte.
    const std::string ka = Sjis(u8"カ"); // 0x83 0x4A: "J" as trail byte
    s.SearchTerm = "J";
    EXPECT_EQ(Hits(s, "Jab" + ka + "J").size(), 2u);
}

TEST(SearchFile, ExclusionConditions) {
    // probe: before + "|" + after.
    struct Case {
        int Condition;
        std::string A, B;
        bool Hit;
    };
    const Case cases[] = {
        {0, "x", "", true},  {0, "q", "", false},  {1, "q", "", true},  {1, "x", "", false},
        {2, "x", "y", true}, {2, "x", "q", false}, {3, "q", "y", true}, {3, "q", "r", false},
        {4, "x", "q", true}, {4, "x", "y", false}, {5, "q", "r", true}, {5, "q", "y", false},
        {0, "|", "", true}, // the joint of the probe always matches
        {0, ".", "", false},
    };
    for (const Case& c : cases) {
        SearchFileSettings s = Settings("T", 200);
        s.ExcludeOn = 1;
        s.ExcludeCondition = c.Condition;
        s.ExcludeTermA = c.A;
        s.ExcludeTermB = c.B;
        EXPECT_EQ(Hits(s, "xTy").size(), c.Hit ? 1u : 0u) << c.Condition << " " << c.A << " " << c.B;
    }
    // "." matches every probe with a "...." mark.
    SearchFileSettings s = Settings("T", 2);
    s.ExcludeOn = 1;
    s.ExcludeTermA = ".";
    EXPECT_EQ(Hits(s, "abcT").size(), 1u);
}

TEST(SearchFile, WholeTextAndSegmentsGiveTheHitsOfTheDesign) {
    // Lead bytes that only the context cut counts (0xFD, 0xFE) before runs of lead bytes.
    const std::string chars[] = {"a",  "b",  "T",    Sjis(u8"ア"), Sjis(u8"ー"), Sjis(u8"表"),
                                 "\n", "\r", "\xFD", "\xFE",       "\x81",       "\x81\x81"};
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        std::string text;
        for (int i = 0; i < 3000; ++i) text += chars[rng() % 12];
        SearchFileSettings s = Settings(round % 2 ? "T" : Sjis(u8"表T"), 5 + round % 7);
        s.SkipInsideContext = round % 3 == 0;
        int64_t whole = 0, segments = 0, reference = 0;
        std::string expected, got;
        const std::string designed = ReferenceHits(s, text, "", reference);
        CollectHits(s, whole, "", text, expected);
        EXPECT_EQ(whole, reference) << round;
        EXPECT_EQ(expected, designed) << round;
        HitCollector c(s, "", segments, got);
        for (size_t p = 0; p < text.size();) {
            const size_t n = 1 + rng() % 40;
            c.Feed(std::string_view(text).substr(p, n));
            p += n;
        }
        c.Finish();
        EXPECT_EQ(segments, whole) << round;
        EXPECT_EQ(got, expected) << round;
    }
}

// A text longer than the collector keeps whole: the part it drops ends after a byte
// that only the context cut takes for a lead byte (0xFD, 0xFE), and a run of lead bytes
// goes on from there to where a before-context is cut.
TEST(SearchFile, ContextCutCountsTheLeadBytesOfTheDroppedText) {
    for (const char* only : {"\xFD", "\xFE"}) {
        for (size_t run : {3, 4}) {
            SCOPED_TRACE(std::to_string(static_cast<unsigned char>(only[0])) + ", run " +
                         std::to_string(run));
            const std::string text =
                std::string(3u << 20, 'a') + only + std::string(run, '\x81') + "bcdT" + "zz";
            const SearchFileSettings s = Settings("T", 3);
            int64_t reference = 0, whole = 0, segments = 0, read = 0;
            const std::string designed = ReferenceHits(s, text, "", reference);
            ASSERT_EQ(reference, 1);
            std::string expected, got, asRead;
            CollectHits(s, whole, "", text, expected);
            EXPECT_EQ(expected, designed);
            HitCollector c(s, "", segments, got);
            for (size_t p = 0; p < text.size(); p += 1 << 16)
                c.Feed(std::string_view(text).substr(p, 1 << 16));
            c.Finish();
            EXPECT_EQ(got, designed);
            EXPECT_TRUE(CollectFileHits(
                s, read, "",
                [&](int64_t pos, char* buf, size_t n) {
                    const size_t at = std::min(text.size(), static_cast<size_t>(pos));
                    const size_t take = std::min(n, text.size() - at);
                    std::memcpy(buf, text.data() + at, take);
                    return static_cast<int64_t>(take);
                },
                1 << 16, asRead));
            EXPECT_EQ(asRead, designed);
        }
    }
}

// The text CollectHits searches in a file: its bytes up to the first zero byte, every
// CR LF pair removed.
std::string FileText(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    std::string text;
    for (size_t p = 0; p < bytes.size(); ++p) {
        if (bytes[p] == '\r' && p + 1 < bytes.size() && bytes[p + 1] == '\n')
            ++p;
        else
            text += bytes[p];
    }
    return text;
}

// The file's bytes searched as read, `chunk` bytes a read at most, against the design's
// search of the file's text; the entries must be the same, and the text given on the way
// that text.
void ExpectSameAsTextSearch(const SearchFileSettings& s, const std::string& bytes, const std::string& name) {
    int64_t whole = 0;
    const std::string expected = ReferenceHits(s, FileText(bytes), "f", whole);
    for (size_t chunk : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(1) << 16}) {
        int64_t count = 0;
        std::string got, text;
        const auto read = [&](int64_t pos, char* buf, size_t n) -> int64_t {
            const size_t at = std::min(bytes.size(), static_cast<size_t>(pos));
            const size_t take = std::min({n, chunk, bytes.size() - at});
            std::memcpy(buf, bytes.data() + at, take);
            return static_cast<int64_t>(take);
        };
        EXPECT_TRUE(
            CollectFileHits(s, count, "f", read, 16, got, {}, [&](std::string_view t) { text += t; }));
        EXPECT_EQ(count, whole) << name << " chunk " << chunk;
        EXPECT_EQ(got, expected) << name << " chunk " << chunk;
        EXPECT_EQ(text, FileText(bytes)) << name << " chunk " << chunk;
        // Without a taker of the text none is made, and the bytes read are dropped alike.
        count = 0;
        got.clear();
        EXPECT_TRUE(CollectFileHits(s, count, "f", read, 16, got));
        EXPECT_EQ(got, expected) << name << " chunk " << chunk << ", no text taken";
    }
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST(SearchFile, BytesAsReadGiveTheHitsOfTheText) {
    const std::string a = Sjis(u8"ア"), cho = Sjis(u8"ー"), hyo = Sjis(u8"表"); // ー 0x81 0x5B, 表 0x95 0x5C
    struct Case {
        const char* Name;
        std::string Term, Bytes;
    };
    const Case cases[] = {
        {"pair inside the term", "bc", "ab\r\ncd\r\nb\r\n\r\nc"},
        {"pairs between every byte", "abc", "xa\r\nb\r\nc\r\nab\r\r\nc"},
        {"pair around the term", "T", "\r\nT\r\n\r\nT"},
        {"CR or LF alone stays", "bc", "b\rc b\nc b\r\r\nc b\n\r\nc"},
        {"empty lines and a final CR", "xy", "\r\n\r\nxy\r\n\r\n\r\nx\r\ny\r"},
        {"no final line end", "end", "a\r\nthe end"},
        {"zero byte ends the text", "T", std::string("T\r\nT\0T", 7)},
        {"lead byte before a pair", "[", "\x81\r\n[ [\x81\r\n\r\n["},
        {"trail byte equals the term", "[", cho + "[" + cho + cho + "[[" + a + "["},
        {"double-byte term with an ASCII trail", hyo, "\\" + hyo + "\x95\r\n\\" + a + hyo},
        {"term split after its lead byte", hyo + "T", "x\x95\r\n\\T" + hyo + "\r\nT"},
        {"lead bytes 0xFD and 0xFE", "T", "\xFD\xFE\xFDT\xFE\r\n\xFET" + a + "T"},
        {"overlapping candidates", "aa", "aaa\r\naaaa\r\na"},
        {"blank lines beyond a buffer", "T",
         "x\x81" + Repeat("\r\n", 300) + "T\x81" + Repeat("\r\n", 300) + "\x81T"},
        {"lead bytes beyond a buffer", "T",
         Repeat("\x81\x81\r\n", 100) + "\x81T" + Repeat("\x81", 301) + "T"},
        // Pairs are looked for many bytes at a time, by the byte before the CR where the
        // term has up to four bytes that can stand there.
        {"pairs after each of six bytes of the term", "abcdefg",
         Repeat("x\r\n", 30) + "ab\r\ncdefg" + Repeat("y", 40) + "abcde\r\n\r\nfg" + Repeat("z\r\n", 20) +
             "abcdef\r\ng a\r\nbcdefg"},
    };
    for (const Case& c : cases) {
        for (int length : {2, 3, 6}) {
            SearchFileSettings s = Settings(c.Term, length);
            for (int skip : {0, 1}) {
                s.SkipInsideContext = skip;
                ExpectSameAsTextSearch(s, c.Bytes, std::string(c.Name) + " L " + std::to_string(length));
            }
        }
    }
    // Random texts of line ends, lead bytes and term bytes; every entry type and the exclusion.
    const std::string chars[] = {"a", "b", "T", a, cho, hyo, "\r\n", "\r", "\n", "\x81", "\\"};
    std::mt19937 rng(11);
    for (int round = 0; round < 60; ++round) {
        std::string bytes;
        for (int i = 0; i < 400; ++i) bytes += chars[rng() % 11];
        const std::string terms[] = {"T", "aT", hyo + "T", "b\\", cho};
        SearchFileSettings s = Settings(terms[round % 5], 3 + round % 9);
        s.SkipInsideContext = round % 3 == 0;
        s.ResultType = round % 5;
        s.ExcludeOn = round % 4 == 1;
        s.ExcludeTermA = std::string("a");
        ExpectSameAsTextSearch(s, bytes, "round " + std::to_string(round));
    }
}

TEST(SearchFile, EntryFormats) {
    struct Case {
        int Type;
        int UnderLine;
        int Colour;
        std::string Label, Expected;
    };
    const std::string lb = Sjis(u8"【"), rb = Sjis(u8"】");
    const Case cases[] = {
        {0, 0, -1, "memo.txt", "(3)" + Sjis(u8"≪memo.txt≫") + "\nabc" + lb + "XY" + rb + "def....\n\n"},
        {0, 1, -1, "",
         "(3)\nabc" + lb + "XY" + rb + "def....\n-------------------------------------------\n\n"},
        {3, 1, -1, "",
         "\t<NO3>\n\t\t<FILE></FILE>\n\t\t<TEXT>abc" + lb + "XY" + rb + "def....</TEXT>\n\t</NO3>\n"},
        {4, 0, -1, "", "\t<tr>\n\t\t<td>(3) </td><br>\n\t\t<td>abcXYdef....</td><br>\n\t</tr>\n"},
        {4, 1, 0x00FFFF, "m",
         "\t<tr>\n\t\t<td>(3) m</td><br>\n\t\t<td>abc<B><FONT style='background-color:#FFFF00'>XY</FONT></B>"
         "def....</td><br>\n\t\t<hr><br>\n\t</tr>\n"},
    };
    for (const Case& c : cases) {
        SearchFileSettings s = Settings("XY", 200);
        s.ResultType = c.Type;
        s.UnderLineOn = c.UnderLine;
        s.MarkerColour = c.Colour;
        std::string out;
        AppendHitEntry(s, out, 3, c.Label, "abc", "def....");
        EXPECT_EQ(out, c.Expected) << c.Type;
    }
}

TEST(SearchFile, XmlAndHtmlEntriesAreEscaped) {
    SearchFileSettings s = Settings("<b>", 200);
    std::string out;
    s.ResultType = 3;
    AppendHitEntry(s, out, 1, "a&b", "</TEXT>\x01", "\t<x>");
    EXPECT_NE(out.find("<FILE>a&amp;b</FILE>"), std::string::npos);
    EXPECT_NE(out.find("<TEXT>&lt;/TEXT&gt; " + Sjis(u8"【") + "&lt;b&gt;"), std::string::npos);
    EXPECT_NE(out.find("\t&lt;x&gt;</TEXT>"), std::string::npos);
    out.clear();
    s.ResultType = 4;
    AppendHitEntry(s, out, 1, "", "<script>", "&");
    EXPECT_EQ(out.find("<script>"), std::string::npos);
    EXPECT_NE(out.find("&lt;script&gt;&lt;b&gt;&amp;"), std::string::npos);
}

TEST(SearchFile, FilesAllTextAndTheStop) {
    test::TestApp t;
    ToolFolder dir("search_files");
    const std::string a = dir.Write("a.txt", "xT\r\nyT\n");
    const std::string e = dir.Write("e.txt", "");
    const std::string z = dir.Write("z.txt", std::string("T\0T", 3));
    SearchFileSettings s = Settings("T", 200);
    s.NameMode = 1;
    SearchResultFile result;
    const std::string all = dir.Path("AllText.txt");
    FilesRead searched;
    EXPECT_EQ(SearchFiles(nullptr, s, {a, dir.Path("gone.txt"), e, z}, all, result, {}, &searched), 3);
    EXPECT_TRUE(t.ui.Saw(dir.Path("gone.txt") + "\n" + std::generic_category().message(ENOENT) +
                         "\nファイルのオープンに失敗しました"));
    EXPECT_EQ(searched.Read, 3);
    EXPECT_EQ(searched.NotRead, 1);
    const std::string lb = Sjis(u8"【"), rb = Sjis(u8"】");
    EXPECT_EQ(dir.Read("AllText.txt"), "start" + lb + "a.txt" + rb + "\r\nxTyT\r\n\r\nend" + lb + "a.txt" +
                                           rb + "\r\n\r\n" + "start" + lb + "gone.txt" + rb + "\r\n\r\nend" +
                                           lb + "gone.txt" + rb + "\r\n\r\n" + "start" + lb + "e.txt" + rb +
                                           "\r\n\r\nend" + lb + "e.txt" + rb + "\r\n\r\n" + "start" + lb +
                                           "z.txt" + rb + "\r\nT\r\nend" + lb + "z.txt" + rb + "\r\n\r\n");
    EXPECT_NE(result.ReadAll().find("(3)" + Sjis(u8"≪z.txt≫") + "\n"), std::string::npos);
    EXPECT_EQ(t.ui.ProgressPos, 0);

    // Stopped before the second file: no hits count, AllText keeps what was written.
    int calls = 0;
    SearchResultFile stopped;
    EXPECT_EQ(SearchFiles(nullptr, s, {a, a}, "", stopped, [&] { return ++calls < 2; }), -1);
}

TEST(SearchFile, AnAllTextThatCannotBeMadeIsNamedAndTheSearchGoesOn) {
    struct Case {
        const char* what;
        std::string name; // AllText.txt's path in the test's folder
    } cases[] = {
        {"a folder of its name (fails when put in place)", "AllText.txt"},
        {"in a folder that is not there (fails when created)", "gone/AllText.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestApp t;
        ToolFolder dir("search_alltext");
        std::filesystem::create_directory(dir.Path("AllText.txt"));
        const std::string a = dir.Write("a.txt", "xT\r\n");
        SearchResultFile result;
        EXPECT_EQ(SearchFiles(nullptr, Settings("T", 200), {a}, dir.Path(c.name), result, {}), 1);
        EXPECT_TRUE(t.ui.Saw(dir.Path(c.name) + "\n")) << "no word of the file";
        EXPECT_TRUE(t.ui.Saw("ファイルの作成に失敗"));
    }
}

TEST(SearchFile, ManyHitsGoToTheWorkFileAsFound) {
    test::TestApp t;
    ToolFolder dir("search_many");
    // About 3 MB of entries: more than the entries' buffer holds, over several files.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "ab" + std::to_string(i) + "T\r\n";
    std::vector<std::string> paths;
    for (int f = 0; f < 3; ++f) paths.push_back(dir.Write("f" + std::to_string(f) + ".txt", text));
    SearchFileSettings s = Settings("T", 40);
    std::string joined; // the text as searched: CR LF pairs removed
    for (size_t p = 0, q; p < text.size(); p = q + 2) {
        q = text.find("\r\n", p);
        joined.append(text, p, q - p);
    }
    int64_t count = 0;
    std::string expected;
    for (int f = 0; f < 3; ++f) expected += ReferenceHits(s, joined, "", count);
    SearchResultFile result;
    EXPECT_EQ(SearchFiles(nullptr, s, paths, "", result), count);
    EXPECT_GT(result.Size(), int64_t(2) << 20);
    EXPECT_EQ(result.ReadAll(), expected);
}

TEST(SearchFile, EntriesWrittenStraightGiveTheSameResultFile) {
    test::TestApp t;
    ToolFolder dir("search_straight");
    // Form feeds before carriage returns also where one buffer of entries ends and the
    // next begins.
    const std::string entries[] = {"a\nb\x0C\x0D"
                                   "c\x0C\x0C",
                                   "\x0D\x0D"
                                   "d\n",
                                   std::string(size_t(1) << 20, 'x') + "\x0C\n", "z\x0C"};
    for (int type : {0, 3, 4}) {
        SearchFileSettings s = Settings("T", 200);
        s.ResultType = type;
        SearchResultFile kept, straight;
        const std::string name = "straight" + std::to_string(type);
        ASSERT_TRUE(straight.StartText(s, dir.Path(name)));
        std::string all;
        for (std::string e : entries) {
            all += e;
            straight.Take(e, true);
        }
        kept.Take(all, true);
        EXPECT_FALSE(dir.Has(name)); // not in place before the commit
        EXPECT_EQ(WriteSearchResultFile(nullptr, s, dir.Path("kept"), kept), 1);
        EXPECT_EQ(WriteSearchResultFile(nullptr, s, dir.Path(name), straight), 1);
        EXPECT_EQ(dir.Read(name), dir.Read("kept")) << type;
    }
    // DOC and PDF take their entries from the work folder; a result never committed
    // leaves nothing behind.
    SearchFileSettings s = Settings("T", 200);
    s.ResultType = 2;
    SearchResultFile doc;
    EXPECT_FALSE(doc.StartText(s, dir.Path("Result.pdf")));
    s.ResultType = 0;
    {
        SearchResultFile dropped;
        ASSERT_TRUE(dropped.StartText(s, dir.Path("dropped.txt")));
        std::string e = "x\n";
        dropped.Take(e, true);
    }
    EXPECT_FALSE(dir.Has("dropped.txt"));

    // On the desktop: an older result is replaced only after a Yes.
    SetDesktopFolderOverride(dir.Root.string());
    dir.Write("Result.txt", "old");
    for (int answer : {mb::IdNo, mb::IdYes}) {
        SearchResultFile result;
        ASSERT_TRUE(StartDesktopResult(s, result));
        std::string e = "new\n";
        result.Take(e, true);
        t.ui.QueueAnswer(answer);
        if (answer == mb::IdYes) t.ui.QueueAnswer(mb::IdNo); // do not show it
        EXPECT_EQ(WriteSearchResult(nullptr, s, 1, result), answer == mb::IdYes ? 1 : 0);
        EXPECT_EQ(dir.Read("Result.txt"), answer == mb::IdYes ? "new\r\n" : "old");
    }
    SetDesktopFolderOverride("");
}

// A write of the text result that fails (a full disk) reaches the search at a later
// hand-over and the commit, which names the reason and leaves nothing behind; nothing
// waits for ever on the writing thread.
TEST(SearchFile, AFailedWriteOfTheTextResultReachesTheSearchAndTheCommit) {
    test::TestApp t;
    ToolFolder dir("search_full");
    SearchFileSettings s = Settings("T", 200);
    SearchResultFile result;
    ASSERT_TRUE(result.StartText(s, dir.Path("Result.txt")));
    bool taken = true;
    {
        test::FileSizeLimit full(64 * 1024);
        for (int i = 0; i < 50 && taken; ++i) {
            std::string entries(size_t(1) << 20, 'x');
            taken = result.Take(entries, true);
        }
        EXPECT_FALSE(taken) << "the search never heard of the failed write";
        EXPECT_FALSE(result.CommitText());
    }
    EXPECT_EQ(result.LastError(), std::generic_category().message(EFBIG));
    FinishFileRemovals();
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

TEST(SearchFile, ResultFileOnTheDesktop) {
    test::TestApp t;
    ToolFolder dir("search_result");
    SetDesktopFolderOverride(dir.Root.string());
    SearchFileSettings s = Settings("T", 200);
    auto entries = [](SearchResultFile& f, std::string text) { f.Take(text, true); };
    SearchResultFile first;
    entries(first, "a\nb\x0C\x0D"
                   "c\x0C");
    t.ui.QueueAnswer(mb::IdNo); // do not show it
    EXPECT_EQ(WriteSearchResult(nullptr, s, 1234, first), 1);
    EXPECT_EQ(dir.Read("Result.txt"), "a\r\nbc\x0C");
    EXPECT_TRUE(t.ui.Saw("デスクトップの Result.txt に\n1,234件 の検索結果を正常に保存しました"));

    // An existing result is replaced only after a Yes.
    SearchResultFile other;
    entries(other, "new");
    t.ui.QueueAnswer(mb::IdNo);
    EXPECT_EQ(WriteSearchResult(nullptr, s, 1, other), 0);
    EXPECT_EQ(dir.Read("Result.txt"), "a\r\nbc\x0C");

    // Form feeds before carriage returns go also where a buffer of the entries ends
    // between them, and so do the pairs that a removal brings together.
    SearchResultFile split;
    entries(split, std::string((size_t(1) << 20) - 2, 'x') + "\x0C\x0C\x0D\x0Dy\x0C\n");
    t.ui.QueueAnswer(mb::IdYes); // replace
    t.ui.QueueAnswer(mb::IdNo);
    EXPECT_EQ(WriteSearchResult(nullptr, s, 1, split), 1);
    EXPECT_EQ(dir.Read("Result.txt"), std::string((size_t(1) << 20) - 2, 'x') + "y\x0C\r\n");

    s.ResultType = 4;
    SearchResultFile html;
    entries(html, "x\n");
    t.ui.QueueAnswer(mb::IdNo);
    EXPECT_EQ(WriteSearchResult(nullptr, s, 1, html), 1);
    EXPECT_EQ(dir.Read("Result.html"),
              "<html>\r\n<head>\r\n<title>Result</title>\r\n</head>\r\n<body>x\r\n</body>\r\n</html>\r\n");

    // A run that could not search every file says how many files it searched.
    SearchResultFile partial;
    entries(partial, "y\n");
    t.ui.Messages.clear();
    t.ui.QueueAnswer(mb::IdYes); // replace
    t.ui.QueueAnswer(mb::IdNo);
    EXPECT_EQ(WriteSearchResult(nullptr, s, 1, partial, FilesRead{2, 1}), 1);
    ASSERT_EQ(t.ui.Messages.size(), 2u);
    EXPECT_EQ(t.ui.Messages[1].Text, "検索したファイル : 2個（検索できなかったファイル : 1個）\n"
                                     "デスクトップの Result.html に\n1件 の検索結果を正常に保存しました\n"
                                     "保存場所を表示しますか");
    SetDesktopFolderOverride("");
}

} // namespace
} // namespace dv
