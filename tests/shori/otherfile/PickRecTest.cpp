// Record extraction from saved files: conditions, sampling, the run over several files
// and the settings files.
#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include "common/Paths.h"
#include "platform/Cp932.h"
#include "platform/PathNames.h"
#include "shori/otherfile/OtherFileFixture.h"
#include "shori/otherfile/PickRec.h"

namespace dv::test {
namespace {

// Turns a u8 literal into a plain byte string. In C++20 such a literal is made of char8_t, which
// std::string does not take, and the cast keeps the UTF-8 bytes as they are.
std::string u8s(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// Adds to the other-file fixture the builders of a condition and of a run's parameters, and the
// reader of a result file. The tests change single members of what the builders return, so a
// default changed here reaches most of them.
class PickRecTest : public OtherFileTest {
protected:
    // The kind goes to RangeType and the method to Kijun, two plain ints that are easily swapped.
    // As the cases below use them, kind 0 tests the whole field, 1 the part before the delimiter
    // text, 2 the part after it and 3 a position; method 0 compares codes, 1 values, 2 looks for
    // contained text and 3 wants equal text. Field numbers count from 1, as 0 marks a condition
    // not in use.
    static PickCondition Cond(int kind, int method) {
        PickCondition c;
        c.Field = 1;
        c.RangeType = kind;
        c.Kijun = method;
        return c;
    }
    // Flags and titles are sized to the field count, one entry for each field, and a test that
    // replaces them has to keep that length. Header and file name are switched off, so that a
    // result holds just the records taken unless a test asks for more.
    PickRecParams Params(int fields) {
        PickRecParams p;
        p.OutputFieldCount = fields;
        p.OutputFlags.assign(static_cast<size_t>(fields), 1);
        for (int j = 0; j < fields; ++j) p.Titles.push_back(std::to_string(j + 1));
        p.AddFileName = 0;
        p.AddMidashi = 0;
        return p;
    }
    // Gives the lines of a CP932 result as UTF-8, without their line ends. An empty line counts: a
    // file of just CR LF gives one empty string, an empty file gives none.
    Recs ResultLines(const std::string& path) {
        Recs out;
        std::string all = ReadAll(path);
        size_t s = 0;
        // Here e is the start of the next CR LF and s the start of the line before it; stepping by
        // 2 passes over the pair.
        for (size_t e; (e = all.find("\r\n", s)) != std::string::npos; s = e + 2)
            out.push_back(Cp932ToUtf8(all.substr(s, e - s)));
        // After the loop s stands behind the last CR LF. It equals the size only when the last
        // line was ended too, so a result cut off inside a line fails here and does not just lose
        // that line.
        EXPECT_EQ(s, all.size());
        return out;
    }
};

TEST_F(PickRecTest, RangeKindsAndMethods) {
    // The method decides which pair of texts takes the bounds: codes use CharRange, the rest
    // NumRange. Kijun must therefore be set before this is called, and ParseBounds comes after the
    // texts because it works from them.
    auto bounds = [](PickCondition c, const char* lo, const char* hi) {
        (c.Kijun == 0 ? c.CharRange1 : c.NumRange1) = Utf8ToCp932(lo);
        (c.Kijun == 0 ? c.CharRange2 : c.NumRange2) = Utf8ToCp932(hi);
        c.ParseBounds();
        return c;
    };
    // The second text is the delimiter that kinds 1 and 2 split the field at; the other kinds
    // leave it empty.
    auto text = [](PickCondition c, const char* moji, const char* right = "") {
        c.Moji = Utf8ToCp932(moji);
        c.RightMoji = Utf8ToCp932(right);
        return c;
    };
    // Start counts from 0: with Start 2 and Length 3 the field "0123456" gives "234". "0123" gives
    // only "23", which is not equal, and "0" ends before the start.
    PickCondition at = text(Cond(3, 3), "234");
    at.Start = 2;
    at.Length = 3;
    // Two double-byte characters after the first one. "あいうえ" and "xいう" both give "いう", which shows
    // that a single-byte character in front counts as one place like a double-byte one.
    PickCondition atWide = text(Cond(3, 3), "いう");
    atWide.Start = 1;
    atWide.Length = 2;
    // The int is handed to Passes and says how Start and Length count: 0 in characters, 1 in
    // bytes. Each pair is a field text and whether it passes. For values the number at the start
    // of the text counts and text without one reads as 0, so "12abc" is 12, while "abc" and "" are
    // 0 and pass an upper bound of 100 standing alone. For codes a longer text sorts after its own
    // beginning: "CA" lies beyond the bound "C", but "BZZ" does not.
    struct Case {
        const char* name;
        PickCondition c;
        int bytes;
        std::vector<std::pair<const char*, bool>> fields;
    } cases[] = {
        {"codes A..C",
         bounds(Cond(0, 0), "A", "C"),
         0,
         {{"A", true}, {"B", true}, {"BZZ", true}, {"C", true}, {"CA", false}, {"", false}}},
        {"codes from A", bounds(Cond(0, 0), "A", ""), 0, {{"CA", true}, {"@", false}}},
        {"codes both empty: only the empty text", bounds(Cond(0, 0), "", ""), 0, {{"", true}, {"A", false}}},
        {"codes are unsigned bytes", bounds(Cond(0, 0), "z", ""), 0, {{"あ", true}}},
        {"value up to 100",
         bounds(Cond(0, 1), "", "100"),
         0,
         {{"50", true}, {"100", true}, {"", true}, {"abc", true}, {"100.5", false}, {"12abc", true}}},
        {"value from 12",
         bounds(Cond(0, 1), "12", ""),
         0,
         {{"12abc", true}, {" 1.2e1", true}, {"11.9", false}}},
        {"value both empty: up to 0",
         bounds(Cond(0, 1), "", ""),
         0,
         {{"0", true}, {"-3", true}, {"1", false}}},
        {"value: only decimal numbers are read",
         bounds(Cond(0, 1), "1", "100"),
         0,
         {{"0x10", false},
          {"inf", false},
          {"Infinity", false},
          {"nan", false},
          {"1e2", true},
          {"1e2x", true},
          {"1e3", false},
          {"-inf", false},
          {" +5", true}}},
        {"value: hexadecimal and infinite bounds read as 0",
         bounds(Cond(0, 1), "-1", "0x10"),
         0,
         {{"0", true}, {"1", false}, {"0x10", true}, {"inf", true}}},
        {"value: infinite upper bound reads as 0", bounds(Cond(0, 1), "", "inf"), 0, {{"1e300", false}}},
        {"contains, at character starts", text(Cond(0, 2), "A"), 0, {{"xAx", true}, {"ア", false}}},
        {"equals", text(Cond(0, 3), "abc"), 0, {{"abc", true}, {"abcd", false}}},
        {"before the delimiter text",
         text(Cond(1, 3), "ab", "--"),
         0,
         {{"ab--cd", true}, {"abc--", false}, {"ab", false}}},
        {"after the delimiter text",
         text(Cond(2, 3), "cd", "--"),
         0,
         {{"ab--cd", true}, {"--cd--x", false}, {"cd", false}}},
        {"at a position", at, 0, {{"0123456", true}, {"0123", false}, {"0", false}}},
        {"at a position in characters", atWide, 0, {{"あいうえ", true}, {"xいう", true}}},
        {"at a position in bytes", at, 1, {{"0123456", true}, {"01", false}}},
    };
    for (const auto& c : cases) {
        for (const auto& [field, pass] : c.fields) {
            SCOPED_TRACE(std::string(c.name) + ": " + field);
            // Fields are matched as CP932 bytes, so they are converted first. "あ" then starts with
            // 0x82, which lies above "z" (0x7A) only when bytes compare as unsigned, and "ア" is
            // 0x83 0x41, whose second byte must not be found as the letter "A".
            EXPECT_EQ(c.c.Passes(Utf8ToCp932(field), c.bytes), pass);
        }
    }
    // In bytes a range may take half a character.
    PickCondition half = text(Cond(3, 3), "");
    // The four bytes of "あい" from offset 1, two long, are 0xA0 0x82: the trail byte of the first
    // character and the lead byte of the second. The text is set as raw bytes because no UTF-8
    // text converts to it.
    half.Start = 1;
    half.Length = 2;
    half.Moji = std::string("\xA0\x82", 2);
    EXPECT_TRUE(half.Passes(Utf8ToCp932("あい"), 1)); // 0x82 0xA0 0x82 0xA2
}

// Sampling and the joining of conditions are tried on the parameters alone, without files.
TEST_F(PickRecTest, SamplingAndAndOr) {
    PickRecParams p = Params(2);
    p.AllRec = 0;
    p.StartRec = 3;
    p.Kankaku = 4;
    std::vector<long long> taken;
    // Sampled takes a record number from 0, while StartRec counts from 1. Start 3 with interval 4
    // therefore takes index 2, the third record, then 6 and 10.
    for (long long e = 0; e < 12; ++e)
        if (p.Sampled(e)) taken.push_back(e);
    EXPECT_EQ(taken, (std::vector<long long>{2, 6, 10}));
    // From the first record with an interval of 1 nothing is left out, even though AllRec is still
    // 0.
    p.StartRec = p.Kankaku = 1;
    EXPECT_TRUE(p.Sampled(0) && p.Sampled(5));

    p.Cond[0] = Cond(0, 3);
    p.Cond[0].Moji = "a";
    p.Cond[1] = Cond(0, 3);
    p.Cond[1].Field = 2;
    p.Cond[1].Moji = "b";
    // With And set to 1 both conditions must hold, with 0 one is enough. The last case has no
    // second field, so the condition on field 2 fails and does not count as unused. The conditions
    // left at their defaults take no part.
    struct Case {
        int andMode;
        std::vector<std::string_view> fields;
        bool pass;
    } cases[] = {
        {1, {"a", "b"}, true}, {1, {"a", "x"}, false}, {0, {"a", "x"}, true},
        {0, {"x", "b"}, true}, {0, {"x", "x"}, false}, {1, {"a"}, false},
    };
    for (const auto& c : cases) {
        p.And = c.andMode;
        EXPECT_EQ(p.Passes(c.fields), c.pass) << c.andMode << " " << c.fields.size();
    }
    // Field 0 switches both conditions off. In the "and" mode an empty set of conditions could
    // easily come out as true and take each record, so the result is pinned here.
    p.Cond[0].Field = p.Cond[1].Field = 0;
    p.And = 1;
    EXPECT_FALSE(p.Passes({"a", "b"})) << "no condition in use takes nothing";
}

// The condition wants field 2 between "x" and "y". That drops the source's own header line ("h2"
// sorts before "x"), the record "3", which has no field 2, and "5,q,r". The sources differ in
// their line ends, the result has CR LF throughout.
TEST_F(PickRecTest, RunOverFilesWithHeaderOutputFieldsAndNames) {
    const std::string a = Other({"h1,h2,h3", "1,x,あ", "2,y,z,extra", "3"}, "\r\n", "a.csv");
    const std::string b = Other({"4,x,", "5,q,r"}, "\n", "b.csv");
    PickRecParams p = Params(3);
    // Fields 1 and 3 are written. With three fields expected, "2,y,z,extra" is split into "2", "y"
    // and "z,extra", hence the extra comma in the result; "4,x," has an empty third field, which
    // keeps its place as "4,,b.csv".
    p.OutputFlags = {1, 0, 1};
    p.Titles = {"番号", "名", "住所"};
    // Titles are held in CP932 like the records they head, so they are converted before the run.
    for (auto& t : p.Titles) t = Utf8ToCp932(t);
    p.AddMidashi = 1;
    p.AddFileName = 1;
    p.Cond[0].Field = 2;
    p.Cond[0].Kijun = 0;
    p.Cond[0].CharRange1 = "x";
    p.Cond[0].CharRange2 = "y";
    const std::string result = PickResultPath(UserPath(""), "out");
    ASSERT_EQ(RunExtraction(nullptr, p, {{a, "a.csv"}, {b, "b.csv"}}, result), 1);
    // The header has no title for the file name; the last field keeps the rest.
    EXPECT_EQ(ResultLines(result), (Recs{"番号,住所", "1,あ,a.csv", "2,z,extra,a.csv", "4,,b.csv"}));

    p.AddFileName = 0;
    p.AddMidashi = 0;
    // Only field 2 is written now, and the record taken, "3", does not have one. It still gives a
    // line, an empty one, so the number of lines stays the number of records taken.
    p.OutputFlags = {0, 1, 0};
    p.Cond[0].Field = 1;
    p.Cond[0].Kijun = 3;
    p.Cond[0].Moji = "3";
    ASSERT_EQ(RunExtraction(nullptr, p, {{a, "a.csv"}}, result), 1);
    EXPECT_EQ(ResultLines(result), (Recs{""})) << "the same name is overwritten; an empty field stays";

    // A result that cannot be made is named with the system's reason.
    const std::string nowhere = PickResultPath(UserPath("gone"), "out");
    EXPECT_EQ(RunExtraction(nullptr, p, {{a, "a.csv"}}, nowhere), 0);
    // The reason is taken from the library and not written out, since its wording differs between
    // systems.
    EXPECT_TRUE(Ui().Saw(nowhere + "\n" + std::generic_category().message(ENOENT) +
                         "\nファイルのオープンに失敗しました"));
}

// A source that cannot be opened is named and the run asks whether to go on: Yes passes
// it over and the end says how many were read; a run that read none, or that the user
// ended before any was read, saves nothing and leaves an earlier result as it was; No
// after a read keeps what was written.
TEST_F(PickRecTest, SourcesThatCannotBeOpenedArePassedOverAndCounted) {
    const std::string a = Other({"1,x"}, "\n", "a.csv");
    // A source is a path to open and a name to show. UserPath only gives the path here, nothing is
    // made at it, so both fail to open.
    const PickSource gone{UserPath("gone.csv"), "gone.csv"}, gone2{UserPath("gone2.csv"), "gone2.csv"};
    PickRecParams p = Params(2);
    p.Titles = {"h1", "h2"};
    p.Cond[0] = Cond(0, 2);
    p.Cond[0].Field = 2;
    p.Cond[0].Moji = "x";
    p.AddMidashi = 1;
    const std::string result = PickResultPath(UserPath(""), "r");
    // NotRead also counts sources that were never tried: "No before any read" gives 2, the one
    // that failed and a.csv after it. A run ended by No returns 0 even where its result is kept.
    // The message that nothing was saved belongs to the run that went through its sources and read
    // none, not to the one the user ended.
    const struct {
        const char* Name;
        std::vector<PickSource> Sources;
        std::vector<int> Answers;
        int Result, Read, NotRead;
        Recs Lines; // the result file afterwards; {"old"} when it stayed as it was
        bool NothingSaved;
    } cases[] = {
        {"Yes passes one over", {gone, {a, "a.csv"}}, {mb::IdYes}, 1, 1, 1, {"h1,h2", "1,x"}, false},
        {"Yes to every source", {gone, gone2}, {mb::IdYes, mb::IdYes}, 0, 0, 2, {"old"}, true},
        {"No before any read", {gone, {a, "a.csv"}}, {mb::IdNo}, 0, 0, 2, {"old"}, false},
        {"No after a read", {{a, "a.csv"}, gone, gone2}, {mb::IdNo}, 0, 1, 2, {"h1,h2", "1,x"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The result is put back to "old" before each case, since the case before may have
        // overwritten it. Finding "old" afterwards then proves that this run left the file alone.
        UserFile("r.csv", "old\r\n");
        Ui().Messages.clear();
        for (int answer : c.Answers) Ui().QueueAnswer(answer);
        FilesRead read;
        EXPECT_EQ(RunExtraction(nullptr, p, c.Sources, result, &read), c.Result);
        EXPECT_EQ(read.Read, c.Read);
        EXPECT_EQ(read.NotRead, c.NotRead);
        // No answer left over means that the run asked as often as the case expects.
        EXPECT_EQ(Ui().PendingAnswers(), 0u);
        EXPECT_TRUE(Ui().Saw("gone.csv\n" + NoSuchFile() + "\nファイルのオープンに失敗しました"));
        EXPECT_TRUE(Ui().Saw("処理を継続しますか"));
        EXPECT_EQ(Ui().Saw("保存したファイルはありません"), c.NothingSaved);
        EXPECT_EQ(ResultLines(result), c.Lines);
    }

    // The end of a run that passed sources over says how many it read.
    Ui().Messages.clear();
    // This answers the question whether to show the folder. The pair {1, 2} is one file read and
    // two not read.
    Ui().QueueAnswer(mb::IdNo);
    OfferToShowFolderAfterReading(nullptr, UserPath(""), {1, 2});
    ASSERT_EQ(Ui().Messages.size(), 1u);
    EXPECT_EQ(Ui().Messages[0].Text, "読み込んだファイル : 1個（読み込まなかったファイル : 2個）\n"
                                     "一部のファイルを読み込まずに保存しました\n保存場所を表示しますか");
}

TEST_F(PickRecTest, ResultNamingASourceIsRefused) {
    const std::string a = Other({"1"}, "\n", "a.csv");
    // The folder is made so that "sub/.." names a real place. Its path differs as text from that
    // of a.csv but leads to the same file, so comparing the two strings would not be enough.
    std::filesystem::create_directories(UserPath("sub"));
    EXPECT_TRUE(ResultIsSource(PickResultPath(UserPath(""), "a"), {{a, "a.csv"}}));
    EXPECT_TRUE(ResultIsSource(PickResultPath(UserPath("sub/.."), "a"), {{a, "a.csv"}}));
    EXPECT_FALSE(ResultIsSource(PickResultPath(UserPath(""), "b"), {{a, "a.csv"}}));
}

// Values are chosen to differ from one another and are set in the first and the last condition, so
// that a line written or read at the wrong place shows up.
TEST_F(PickRecTest, SettingsFileRoundTripAndShortFiles) {
    PickRecParams p = Params(3);
    p.AllRec = 0;
    p.StartRec = 2;
    p.Kankaku = 5;
    p.Cond[0] = Cond(2, 1);
    p.Cond[0].NumRange1 = "-1.5";
    p.Cond[0].RightMoji = Utf8ToCp932("：");
    p.Cond[4].Field = 3;
    p.Cond[4].Moji = Utf8ToCp932("東京");
    p.Cond[4].Start = 7;
    p.Cond[4].Length = 9;
    p.And = 0;
    p.Folder = 1;
    p.FolderPath = "/tmp/結果";
    p.FileName = "抽出";
    p.OutputFlags = {1, 0, 1};
    // The third title is longer than is kept: 300 characters go in and 255 come back.
    p.Titles = {Utf8ToCp932("番号"), "b", std::string(300, 'x')};
    std::vector<PickSource> sources;
    // With 150 paths and three output fields, the file has 66 + 150 + 2 * 3 = 222 lines.
    for (int i = 0; i < 150; ++i) sources.push_back({"/data/f" + std::to_string(i) + ".csv", ""});
    const std::string path = UserPath("set.prs");
    ASSERT_EQ(WriteSettingsFile(nullptr, path, p, sources), 1);
    // Written whole: 66 + n + 2m lines, beyond 200.
    EXPECT_EQ(BuildSettingsLines(p, sources).size(), 66u + 150u + 6u);

    PickSettings s;
    ASSERT_EQ(ReadSettingsFile(nullptr, path, s), 1);
    EXPECT_TRUE(s.Complete);
    const PickRecParams& q = s.Params;
    EXPECT_EQ(q.AllRec, 0);
    EXPECT_EQ(q.StartRec, 2);
    EXPECT_EQ(q.Kankaku, 5);
    EXPECT_EQ(q.Cond[0].Field, 1);
    EXPECT_EQ(q.Cond[0].Kijun, 1);
    EXPECT_EQ(q.Cond[0].RangeType, 2);
    // Only the text of the bound was set before writing. The number has to come from the reading,
    // which must parse the bounds before the conditions can be used.
    EXPECT_DOUBLE_EQ(q.Cond[0].NumValue1, -1.5);
    EXPECT_EQ(q.Cond[0].RightMoji, p.Cond[0].RightMoji);
    EXPECT_EQ(q.Cond[4].Field, 3);
    EXPECT_EQ(q.Cond[4].Moji, p.Cond[4].Moji);
    EXPECT_EQ(q.Cond[4].Start, 7);
    EXPECT_EQ(q.Cond[4].Length, 9);
    EXPECT_EQ(q.And, 0);
    EXPECT_EQ(q.Folder, 1);
    EXPECT_EQ(q.FolderPath, p.FolderPath);
    EXPECT_EQ(q.FileName, p.FileName);
    EXPECT_EQ(s.Paths.size(), 150u);
    EXPECT_EQ(s.Paths[149], "/data/f149.csv");
    EXPECT_EQ(q.OutputFieldCount, 3);
    EXPECT_EQ(q.Titles[0], p.Titles[0]);
    EXPECT_EQ(q.Titles[2], std::string(255, 'x'));
    EXPECT_EQ(q.OutputFlags, (std::vector<int>{1, 0, 1}));

    // A file that ends early: what was read is set, the rest stays as it was.
    std::string bytes = ReadAll(path);
    size_t cut = 0;
    for (int i = 0; i < 8; ++i) cut = bytes.find("\r\n", cut) + 2; // 5 header lines, 3 of block 1
    UserFile("short.prs", bytes.substr(0, cut));
    // The values set beforehand must differ from those in the file, or keeping them would look the
    // same as reading them: the file has And 0, here it is 1.
    PickSettings t;
    t.Params.Cond[0].CharRange2 = "kept";
    t.Params.And = 1;
    // A short file still returns 1; Complete is what tells it from a whole one.
    ASSERT_EQ(ReadSettingsFile(nullptr, UserPath("short.prs"), t), 1);
    EXPECT_FALSE(t.Complete);
    EXPECT_EQ(t.Params.StartRec, 2);
    EXPECT_EQ(t.Params.Cond[0].Kijun, 1);
    EXPECT_EQ(t.Params.Cond[0].CharRange2, "kept");
    EXPECT_EQ(t.Params.And, 1);

    // A hand-made file with no listed files ends after line 66.
    std::vector<std::string> lines = BuildSettingsLines(p, {});
    // The parameters still name three output fields, but without listed files their six lines are
    // not written either, or there would be 72.
    EXPECT_EQ(lines.size(), 66u);

    // "set.txt" is turned down for its ending, while "missing.PRS" gets as far as being opened, so
    // capitals in the ending are accepted.
    PickSettings u;
    EXPECT_EQ(ReadSettingsFile(nullptr, UserPath("set.txt"), u), 0);
    EXPECT_TRUE(Ui().Saw("レコード抽出用設定ファイルを指定してください"));
    EXPECT_EQ(ReadSettingsFile(nullptr, UserPath("missing.PRS"), u), 0);
    EXPECT_TRUE(Ui().Saw("missing.PRS\n" + NoSuchFile() + "\nファイルのオープンに失敗しました"));
}

// Paths come back as the bytes written, whatever their code: a set-up names the same
// files and folder when it is read again. A file written before held the CP932 form of a
// UTF-8 name: that name still opens its file.
TEST_F(PickRecTest, SettingsFilePathsComeBackAsTheirBytes) {
    const std::string folder = UserPath("\x8C\x8B\x89\xCA"); // 結果 in CP932
    std::filesystem::create_directories(folder);
    // Several names hold 0x5C, the backslash, as the second byte of a character or on its own, and
    // one EUC-JP name is also valid UTF-8. Guessing the code or treating 0x5C as a separator would
    // change them.
    const struct {
        const char* Code;
        std::string Name;
    } names[] = {
        {"CP932 表", "\x95\x5C.csv"},
        {"CP932 ソート", "\x83\x5C\x81\x5B\x83\x67.csv"},
        {"EUC-JP 表 (reads as UTF-8 too)", "\xC9\xBD.csv"},
        {"EUC-JP ソート", "\xA5\xBD\xA1\xBC\xA5\xC8.csv"},
        {"UTF-8 表", "\xE8\xA1\xA8.csv"},
        {"a backslash", "a\\b.csv"},
    };
    std::vector<PickSource> sources;
    for (const auto& n : names) {
        sources.push_back({JoinPath(folder, n.Name), n.Name});
        // The files really exist, because the check for missing places further down must find each
        // of them.
        UserFile(NameOf(folder) + "/" + n.Name, "1\r\n");
    }
    PickRecParams p = Params(1);
    p.Folder = 1;
    p.FolderPath = folder;
    p.FileName = "\xE6\x8A\xBD\xE5\x87\xBA"; // 抽出, as the dialog holds a typed name
    const std::string path = UserPath("names.prs");
    ASSERT_EQ(WriteSettingsFile(nullptr, path, p, sources), 1);
    PickSettings s;
    ASSERT_EQ(ReadSettingsFile(nullptr, path, s), 1);
    ASSERT_EQ(s.Paths.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(s.Paths[i], sources[i].Path) << names[i].Code;
    EXPECT_EQ(s.Params.FolderPath, folder);
    EXPECT_EQ(s.Params.FileName, p.FileName);
    EXPECT_EQ(NameMissingPlaces(nullptr, s), 0);
    EXPECT_TRUE(Ui().Messages.empty());

    // Written before: the UTF-8 names of the folder and a file in their CP932 form.
    const std::string utf8Folder = UserPath(u8s(u8"出力"));
    // Folder and file exist under their UTF-8 names only, so the CP932 form in the settings leads
    // nowhere until it is converted back. The other path, sources[0], exists as its CP932 bytes
    // and has to stay as it is.
    std::filesystem::create_directories(utf8Folder);
    const std::string utf8File = UserFile(u8s(u8"売上.csv"), "1\r\n");
    p.FolderPath = Utf8ToCp932(utf8Folder);
    ASSERT_EQ(WriteSettingsFile(nullptr, path, p, {{Utf8ToCp932(utf8File), ""}, sources[0]}), 1);
    // The same settings object is read into again. The two paths replace the six from before and
    // are not added to them.
    ASSERT_EQ(ReadSettingsFile(nullptr, path, s), 1);
    EXPECT_EQ(s.Params.FolderPath, utf8Folder);
    EXPECT_EQ(s.Paths, (std::vector<std::string>{utf8File, sources[0].Path}));
}

// What a set-up lists and is not there when it is read is named with the system's
// reason, in one message: missing files, a folder listed as a file, the chosen folder
// (only when the result goes there); beyond ten files, the rest are counted.
TEST_F(PickRecTest, MissingPlacesOfASetUpAreNamed) {
    const std::string here = UserFile("here.csv", "1\r\n");
    const std::string gone = UserPath("\x95\x5C.csv");
    const std::string folder = UserPath("");
    const std::string noFolder = UserPath("\x8C\x8B\x89\xCA");
    const std::string noSuch = std::generic_category().message(ENOENT);
    const std::string failed = "\n" + u8s(u8"ファイルのオープンに失敗しました");
    // Named is the number returned, files and folder together, and Text the whole message. Each
    // place has its own reason: a folder listed as a file gives EISDIR, a file chosen as the
    // folder gives ENOTDIR. An empty line parts the files from the folder.
    const struct {
        const char* Name;
        std::vector<std::string> Paths;
        int Folder;
        std::string FolderPath;
        int Named;
        std::string Text;
    } cases[] = {
        {"all there", {here}, 1, folder, 0, ""},
        {"a missing file", {here, gone}, 1, folder, 1, gone + "\n" + noSuch + failed},
        {"a folder listed",
         {folder, here},
         0,
         "",
         1,
         folder + "\n" + std::generic_category().message(EISDIR) + failed},
        {"the chosen folder",
         {here},
         1,
         noFolder,
         1,
         noFolder + "\n" + noSuch + "\n" + u8s(u8"フォルダが見つかりません")},
        {"a folder not chosen", {here}, 0, noFolder, 0, ""},
        {"both",
         {gone},
         1,
         here,
         2,
         gone + "\n" + noSuch + failed + "\n\n" + here + "\n" + std::generic_category().message(ENOTDIR) +
             "\n" + u8s(u8"フォルダが見つかりません")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ui().Messages.clear();
        PickSettings s;
        s.Paths = c.Paths;
        s.Params.Folder = c.Folder;
        s.Params.FolderPath = c.FolderPath;
        EXPECT_EQ(NameMissingPlaces(nullptr, s), c.Named);
        if (c.Named == 0) {
            EXPECT_TRUE(Ui().Messages.empty());
        } else {
            ASSERT_EQ(Ui().Messages.size(), 1u);
            EXPECT_EQ(LastMessage(), c.Text);
        }
    }
    PickSettings many;
    // Of 13 missing files, gone0 to gone9 are named and 13 - 10 = 3 are counted, but the number
    // returned is still 13.
    for (int i = 0; i < 13; ++i) many.Paths.push_back(UserPath("gone" + std::to_string(i) + ".csv"));
    Ui().Messages.clear();
    EXPECT_EQ(NameMissingPlaces(nullptr, many), 13);
    EXPECT_TRUE(Ui().Saw(UserPath("gone9.csv") + "\n" + noSuch + "\n" + u8s(u8"…ほか3ファイル") + failed));
    EXPECT_FALSE(Ui().Saw(UserPath("gone10.csv")));
}

// A count or field number that no writer makes is refused before anything is
// allocated for it (2147483647 output fields once ended the program); the limits of the
// data (2,000 fields, 30,000 bytes to a line) are accepted.
TEST_F(PickRecTest, SettingsFilesBeyondTheDataLimitsAreRefused) {
    PickRecParams p = Params(3);
    p.Cond[0].Field = 2;
    const std::vector<std::string> lines = BuildSettingsLines(p, {{"/data/a.csv", ""}});
    // Positions in the settings lines, from 0. Five header lines come first, then five condition
    // blocks of 11 lines, each starting with its field number, so the last one is at 5 + 4 * 11 =
    // 49.
    constexpr size_t files = 0, fields = 1, firstField = 5, lastField = 5 + 4 * 11, text = 7;
    // The limits are tried from both sides: 2000 and 2001 fields, 30000 and 30001 bytes. A large
    // count of files is accepted where a large count of fields is not, since reading paths just
    // stops at the end of the file.
    const struct {
        size_t line;
        std::string value;
        int result;
    } cases[] = {
        {fields, "2147483647", 0},
        {fields, "200000000", 0},
        {fields, "2001", 0},
        {fields, "-1", 0},
        {fields, "2000", 1},
        {files, "-2147483648", 0},
        {files, "2147483647", 1}, // a short file: what it holds is read
        {firstField, "2147483647", 0},
        {firstField, "-1", 0},
        {lastField, "2001", 0},
        {lastField, "2000", 1},
        {text, std::string(30001, 'x'), 0},
        {text, std::string(30000, 'x'), 1},
    };
    for (const auto& c : cases) {
        // Each case changes one line of a good file, so a refusal can only come from that value.
        std::vector<std::string> l = lines;
        l[c.line] = c.value;
        std::string bytes;
        for (const std::string& line : l) bytes += line + "\r\n";
        const std::string path = UserFile("fuzz.prs", bytes);
        Ui().Messages.clear();
        PickSettings s;
        EXPECT_EQ(ReadSettingsFile(nullptr, path, s), c.result) << c.line << " " << c.value.substr(0, 12);
        EXPECT_EQ(Ui().Saw(path + "\nファイルの読込みに失敗しました"), c.result == 0) << c.line;
        // Holds for refused files too: the count must be checked before the titles are sized by
        // it.
        EXPECT_LE(s.Params.Titles.size(), 2000u);
    }
}

} // namespace
} // namespace dv::test
