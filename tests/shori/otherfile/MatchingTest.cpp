// Matching files, through the store: the split of a source's lines by the data's keys.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/Cp932.h"
#include "shori/otherfile/Matching.h"
#include "shori/otherfile/OtherFileFixture.h"

namespace dv::test {
namespace {

// Runs WriteMatchingFiles on data loaded into the store and on a source file the test writes, then
// reads back the two results: "(新規)" takes the source lines whose key is not in the data, "(重複)"
// those whose key is. Each test loads data first, fills the parameters from Params, sets the field
// positions itself and calls the engine directly, without the fixture's Run, because the store
// gets no output. The later tests make a run fail at different points and check that earlier
// results survive and no stray file remains.
class MatchingTest : public OtherFileTest {
protected:
    // The positions are left to the caller, since the key fields differ per test. The field count
    // of 9 is more than any source line here has, so it does not describe the actual lines.
    MatchingParams Params(const std::string& source) {
        MatchingParams p;
        p.SourcePath = source;
        p.SourceExt = "csv";
        p.SourceFieldCount = 9;
        return p;
    }
    // Splits at CR LF only, so a lone CR or LF stays inside its line and makes the comparison with
    // the expected records fail. Each line is converted to UTF-8 after the split; this works on
    // the raw bytes because no CP932 trail byte equals CR or LF. An empty file gives no lines,
    // while a lone CR LF gives one empty line.
    Recs Lines(const std::string& path) {
        Recs out;
        std::string all = ReadAll(path), line;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') {
                out.push_back(Cp932ToUtf8(line));
                line.clear();
                ++i;
            } else {
                line.push_back(all[i]);
            }
        }
        // Bytes after the last CR LF are not returned, so this check is what reports them.
        EXPECT_TRUE(line.empty()) << "every line ends in CR LF";
        return out;
    }
    std::string Folder() { return UserPath(""); }
};

TEST_F(MatchingTest, SourceLinesSplitByKeyAndOptions) {
    struct Case {
        const char* name;
        Recs data, source;
        // Field numbers count from 1 and 0 means unset. The two arrays pair up by index and the
        // fields of a side are joined into one key: with {1, 2, 0}, "AB,C" and "A,BC" both give
        // "ABC", while the source line "k2" gives "k2" and misses the data's "k2b".
        std::array<int, 3> dataPos, sourcePos;
        // Only two of the five switches are exercised: the second ignores case, for ASCII but not
        // between "ABC" and its full-width form, and the third drops "-" but not "_".
        MatchOptions opt;
        Recs fresh, dup;
    } cases[] = {
        {"keys joined without separator",
         {"AB,C", "X,Y"},
         {"A,BC", "AB,C", "X,Z"},
         {1, 2, 0},
         {1, 2, 0},
         {},
         {"X,Z"},
         {"A,BC", "AB,C"}},
        {"header compared like any line; duplicates each go",
         {"id,name", "1,a"},
         {"id,name", "2,b", "1,c", "1,d"},
         {1, 0, 0},
         {1, 0, 0},
         {},
         {"2,b"},
         {"id,name", "1,c", "1,d"}},
        {"short line: missing field empty, matches the empty record",
         {"k1,a", "", "k2,b"},
         {"", "k3", "k2"},
         {1, 2, 0},
         {1, 2, 0},
         {},
         {"k3", "k2"},
         {""}},
        {"a pair without data number is ignored",
         {"k1,a"},
         {"k1,zz"},
         {1, 0, 0},
         {1, 2, 0},
         {},
         {},
         {"k1,zz"}},
        {"hyphens removed",
         {"03-1234"},
         {"031234", "03_1234"},
         {1, 0, 0},
         {1, 0, 0},
         {0, 0, 1, 0, 0},
         {"03_1234"},
         {"031234"}},
        {"case ignored",
         {"abc"},
         {"ABC", "ＡＢＣ"},
         {1, 0, 0},
         {1, 0, 0},
         {0, 1, 0, 0, 0},
         {"ＡＢＣ"},
         {"ABC"}},
        {"quotes are no fields", {"\"a", "b\""}, {"\"a,b\",x"}, {1, 0, 0}, {1, 0, 0}, {}, {}, {"\"a,b\",x"}},
    };
    // In the last case the comma splits even inside quotes: field 1 of the source line is a quote
    // followed by a, which equals the first data record, so the line counts as a duplicate.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.data);
        MatchingParams p = Params(Other(c.source, "\r\n", "members.csv"));
        p.DataPos = c.dataPos;
        p.SourcePos = c.sourcePos;
        p.Opt = c.opt;
        MatchingResult r;
        Ui().Messages.clear();
        // The output folder is not made by the engine: the run returns 0 and names the first
        // result it could not open.
        ASSERT_EQ(WriteMatchingFiles(S(), nullptr, p, UserPath("out"), &r), 0) << "no output folder yet";
        EXPECT_TRUE(Ui().Saw(UserPath("out/(新規)members.csv") + "\n" +
                             std::generic_category().message(ENOENT) + "\nファイルのオープンに失敗しました"))
            << Ui().Messages.back().Text;
        std::filesystem::create_directories(UserPath("out"));
        ASSERT_EQ(WriteMatchingFiles(S(), nullptr, p, UserPath("out"), &r), 1);
        EXPECT_EQ(r.NewPath, UserPath("out/(新規)members.csv"));
        EXPECT_EQ(Lines(r.NewPath), c.fresh);
        EXPECT_EQ(Lines(r.DupPath), c.dup);
        // Every source line must be counted in exactly one result, empty and repeated lines
        // included: the header case has 4 lines, 1 new and 3 duplicate.
        EXPECT_EQ(r.NewLines + r.DupLines, static_cast<long long>(c.source.size()));
        // The next case expects its first run to fail for want of this folder, so it must be gone
        // again.
        std::filesystem::remove_all(UserPath("out"));
    }
}

TEST_F(MatchingTest, LoadedDataAreOnlyRead) {
    Load({"k1,a", "k2,b"});
    const std::string before = Working();
    MatchingParams p = Params(Other({"k1", "k9"}));
    p.DataPos = {1, 0, 0};
    p.SourcePos = {1, 0, 0};
    // The result argument is optional; with nullptr the run still succeeds.
    ASSERT_EQ(WriteMatchingFiles(S(), nullptr, p, UserPath(""), nullptr), 1);
    EXPECT_EQ(Working(), before);
    EXPECT_EQ(S().UndoAvailable, 0);
}

TEST_F(MatchingTest, EarlierResultsStayWhenTheRunFails) {
    Load({"k1"});
    MatchingParams p = Params(Other({"k1", "k2"}, "\n", "m.csv"));
    p.DataPos = {1, 0, 0};
    p.SourcePos = {1, 0, 0};
    const std::string old = UserFile("(新規)m.csv", "old\r\n");
    // Without data the key table cannot be built: the run fails after the results
    // were opened, and the earlier result is untouched (nothing half-written beside it).
    WorkStore empty;
    EXPECT_EQ(WriteMatchingFiles(empty, nullptr, p, UserPath(""), nullptr), 0);
    EXPECT_EQ(ReadAll(old), "old\r\n");
    EXPECT_FALSE(std::filesystem::exists(UserPath("(重複)m.csv")));
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(UserPath(""))) files += e.is_regular_file();
    // A temporary file left beside the results would raise the count to 4.
    EXPECT_EQ(files, 3u) << "data, source and the old result only";
}

// The two results are kept both or neither: a folder that holds the name of the second
// is named with its reason, and the first is not placed either.
TEST_F(MatchingTest, AResultNamedLikeAFolderPlacesNeither) {
    Load({"k1"});
    MatchingParams p = Params(Other({"k1", "k2"}, "\n", "m.csv"));
    p.DataPos = {1, 0, 0};
    p.SourcePos = {1, 0, 0};
    const std::string old = UserFile("(新規)m.csv", "old\r\n");
    // The entry inside keeps the folder from being empty, so a plain remove could not clear the
    // name for the result.
    std::filesystem::create_directories(UserPath("(重複)m.csv/inside"));
    EXPECT_EQ(WriteMatchingFiles(S(), nullptr, p, UserPath(""), nullptr), 0);
    EXPECT_TRUE(
        Ui().Saw("/(重複)m.csv\n" + std::generic_category().message(EISDIR) + "\nファイルの作成に失敗"));
    EXPECT_EQ(ReadAll(old), "old\r\n");
}

TEST_F(MatchingTest, ASourceWithoutLinesFailsAndWritesNothing) {
    Load({"k1"});
    MatchingParams p = Params(UserFile("empty.csv", ""));
    p.DataPos = {1, 0, 0};
    p.SourcePos = {1, 0, 0};
    EXPECT_EQ(WriteMatchingFiles(S(), nullptr, p, UserPath(""), nullptr), 0);
    EXPECT_TRUE(Ui().Saw("ファイルオブジェクトの作成に失敗しました"));
    EXPECT_FALSE(std::filesystem::exists(UserPath("(新規)empty.csv")));
}

TEST_F(MatchingTest, NameWithoutBaseWritesNothingAndSaysNothing) {
    Load({"k1"});
    // The source has a line that matches the data, so the name ".csv" alone is what ends the run.
    // Unlike the other failures, it returns 0 without a message.
    MatchingParams p = Params(Other({"k1"}, "\n", ".csv"));
    p.DataPos = {1, 0, 0};
    p.SourcePos = {1, 0, 0};
    EXPECT_EQ(WriteMatchingFiles(S(), nullptr, p, UserPath(""), nullptr), 0);
    EXPECT_TRUE(Ui().Messages.empty());
}

// Workbook results are made from intermediate files of the run's own, gone afterwards,
// and are placed both or neither, as the CSV results are: a folder that holds the name
// of the second, a declined overwrite of it, or 中止 while it is written leaves the
// first as it was.
TEST_F(MatchingTest, WorkbookResultsArePlacedBothOrNeither) {
    Load({"k1"});
    MatchingParams p = Params(Other({"k1,x", "k2,y"}, "\n", "m.csv"));
    p.DataPos = {1, 0, 0};
    p.SourcePos = {1, 0, 0};
    // This value selects workbook results, so both names end in ".xlsx" although the source is a
    // CSV file.
    p.KekkaExt = 2;
    std::filesystem::create_directories(UserPath("out"));
    const std::string out = UserPath("out");
    // Sixteen bytes are enough to tell the two states apart: an xlsx file is a ZIP archive and
    // begins with "PK", while the placeholder is the whole text "old".
    auto start = [&](const std::string& name) { return ReadAll(out + "/" + name).substr(0, 16); };
    // Counted after loading, so files the work folder already holds belong to the baseline; every
    // run below, stopped ones included, must return to this number.
    const size_t workFiles = WorkFiles();
    MatchingResult r;
    ASSERT_EQ(WriteMatchingFiles(S(), nullptr, p, out, &r), 1);
    EXPECT_EQ(r.NewPath, out + "/(新規)m.xlsx");
    EXPECT_EQ(r.DupPath, out + "/(重複)m.xlsx");
    EXPECT_EQ(start("(新規)m.xlsx").substr(0, 2), "PK");
    EXPECT_EQ(start("(重複)m.xlsx").substr(0, 2), "PK");
    EXPECT_EQ(WorkFiles(), workFiles) << "an intermediate file is left in the work folder";

    struct Case {
        const char* Name;
        bool Folder;   // a folder holds the name of "(重複)"
        int DupAnswer; // to replacing the existing "(重複)"
        bool Stop;     // 中止 while "(重複)" is written
    };
    const Case cases[] = {
        {"a folder holds the second's name", true, 0, false},
        {"the second's overwrite declined", false, mb::IdNo, false},
        {"stopped while the second is written", false, mb::IdYes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The name may hold a workbook from the run above or the non-empty folder of the first
        // case, and remove_all clears either. "(新規)" is always a plain file here, so opening it
        // for writing is enough to reset it.
        std::filesystem::remove_all(out + "/(重複)m.xlsx");
        std::ofstream(out + "/(新規)m.xlsx") << "old";
        if (c.Folder)
            std::filesystem::create_directories(out + "/(重複)m.xlsx/inside");
        else
            std::ofstream(out + "/(重複)m.xlsx") << "old";
        Ui().Messages.clear();
        Ui().UnqueuedAnswer = mb::IdYes; // replace "(新規)" when asked
        if (!c.Folder) {
            // Answers are used in the order of the questions: the first replaces "(新規)", the
            // second decides about "(重複)". The folder case queues none, so its DupAnswer of 0 is
            // never used.
            Ui().QueueAnswer(mb::IdYes);
            Ui().QueueAnswer(c.DupAnswer);
        }
        // Stands in for the progress wait. Returning false acts as 中止, and only the text naming
        // the second workbook triggers it; any other wait polls until the work reports that it is
        // done, then returns true.
        Ui().Waiter = [&](UiOwner, const std::function<bool(int)>& poll,
                          const std::function<std::string()>& text) {
            if (c.Stop && text().starts_with("作成中... (重複)m.xlsx")) return false;
            while (!poll(100)) {
            }
            return true;
        };
        EXPECT_EQ(WriteMatchingFiles(S(), nullptr, p, out, &r), 0);
        // The waiter holds a reference to this round's case, so it must not outlive the round. The
        // default answer goes too, so that it cannot answer a later question unnoticed.
        Ui().Waiter = nullptr;
        Ui().UnqueuedAnswer.reset();
        if (c.Folder) {
            EXPECT_TRUE(Ui().Saw("/(重複)m.xlsx\n" + std::generic_category().message(EISDIR) +
                                 "\nファイルの作成に失敗"));
        }
        // "PK" here would mean the first workbook was placed although the second failed.
        EXPECT_EQ(start("(新規)m.xlsx"), "old");
        if (!c.Folder) {
            EXPECT_EQ(start("(重複)m.xlsx"), "old");
        }
        EXPECT_EQ(WorkFiles(), workFiles) << "an intermediate file is left in the work folder";
    }
}

} // namespace
} // namespace dv::test
