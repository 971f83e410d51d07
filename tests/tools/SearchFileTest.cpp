#include <gtest/gtest.h>

#include <random>

#include "common/Desktop.h"
#include "platform/Cp932.h"
#include "support/FakeUi.h"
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

TEST(SearchFile, BlocksGiveTheSameHitsAsTheWholeText) {
    const std::string chars[] = {"a", "b", "T", Sjis(u8"ア"), Sjis(u8"ー"), Sjis(u8"表"), "\n", "\r"};
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        std::string text;
        for (int i = 0; i < 3000; ++i) text += chars[rng() % 8];
        SearchFileSettings s = Settings(round % 2 ? "T" : Sjis(u8"表T"), 5 + round % 7);
        s.SkipInsideContext = round % 3 == 0;
        int64_t whole = 0, segments = 0;
        std::string expected, got;
        CollectHits(s, whole, "", text, expected);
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
    EXPECT_EQ(SearchFiles(nullptr, s, {a, dir.Path("gone.txt"), e, z}, all, result), 3);
    EXPECT_TRUE(t.ui.Saw(dir.Path("gone.txt") + "\nファイルのオープンに失敗しました"));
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
    for (int f = 0; f < 3; ++f) CollectHits(s, count, "", joined, expected);
    SearchResultFile result;
    EXPECT_EQ(SearchFiles(nullptr, s, paths, "", result), count);
    EXPECT_GT(result.Size(), int64_t(2) << 20);
    EXPECT_EQ(result.ReadAll(), expected);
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
    SetDesktopFolderOverride("");
}

} // namespace
} // namespace dv
