/*
 * Checks the handling of paths and file names, the line and field counts of text files, and the
 * file dialogs. Paths come in two codes: in CP932 the trail byte of a character may equal a
 * backslash or a bar, so splitting and cleaning must step over whole characters, while native
 * UTF-8 names have no such bytes. The count tests write real files through a fixture that removes
 * them afterwards. The dialog tests queue the user's choices in the fake ui, which gives them out
 * in order, and an empty queue counts as a cancelled dialog.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/FileDialogs.h"
#include "common/Paths.h"
#include "platform/Cp932.h"
#include "support/FakeUi.h"

namespace dv {
namespace {

// The expected parts of one path. Folder keeps its final separator and Ext has no dot. A path
// without a separator gives nothing at all, not even a file name, as "list.csv" shows.
struct SplitCase {
    std::string Path;
    PathCode Code;
    std::string Folder, Base, Ext, FileName;
};

TEST(Paths, SplitPathPartsAndFileNameTable) {
    const std::string hyo = Sjis(u8"表"); // 0x95 0x5C: the trail byte is "\"
    const std::string so = Sjis(u8"ソ");  // 0x83 0x5C
    // The cases below prove something only if the trail byte really is a backslash, so this is
    // checked first.
    ASSERT_EQ(hyo[1], '\\');
    const SplitCase cases[] = {
        {"/data/list.old.csv", PathCode::Native, "/data/", "list.old", "csv", "list.old.csv"},
        {"list.csv", PathCode::Native, "", "", "", ""},
        {"/data/README", PathCode::Native, "/data/", "README", "", "README"},
        {"/data/", PathCode::Native, "/data/", "", "", ""},
        {"/a.b/c", PathCode::Native, "/a.b/", "c", "", "c"},
        {"C:\\data\\list.old.csv", PathCode::Cp932, "C:\\data\\", "list.old", "csv", "list.old.csv"},
        // A double-byte character ending in 0x5C is not a separator.
        {"C:\\" + hyo + "\\" + so + hyo + ".csv", PathCode::Cp932, "C:\\" + hyo + "\\", so + hyo, "csv",
         so + hyo + ".csv"},
        {"C:\\dir\\" + hyo, PathCode::Cp932, "C:\\dir\\", hyo, "", hyo},
        {hyo + ".csv", PathCode::Cp932, "", "", "", ""},
        // UTF-8 names keep every byte of their characters.
        {"/データ/表.csv", PathCode::Native, "/データ/", "表", "csv", "表.csv"},
    };
    for (const auto& c : cases) {
        std::string folder, base, ext;
        SplitPathParts(c.Path, folder, base, ext, c.Code);
        EXPECT_EQ(folder, c.Folder) << c.Path;
        EXPECT_EQ(base, c.Base) << c.Path;
        EXPECT_EQ(ext, c.Ext) << c.Path;
        EXPECT_EQ(GetFileNameFromPath(c.Path, c.Code), c.FileName) << c.Path;
    }
}

TEST(Paths, SplitExtensionKeepsTheDot) {
    std::string base, ext;
    // Unlike SplitPathParts, the dot stays with the extension, so base and extension joined give
    // the name back. Without a dot the whole name is the base.
    SplitExtension("a.b.txt", base, ext);
    EXPECT_EQ(base, "a.b");
    EXPECT_EQ(ext, ".txt");
    SplitExtension("abc", base, ext);
    EXPECT_EQ(base, "abc");
    EXPECT_EQ(ext, "");
}

TEST(Paths, ForbiddenCharactersByListOrderAndTrailBytes) {
    const std::string hyo = Sjis(u8"表");
    const std::string bar = Sjis(u8"ポ"); // 0x83 0x7C: the trail byte is "|"
    ASSERT_EQ(bar[1], '|');
    // Found is the first match in the order of the forbidden list, not of the name: "a?b\c"
    // reports the backslash although the question mark comes earlier. Cleaned drops every
    // forbidden character.
    struct Case {
        std::string Name;
        PathCode Code;
        std::string Found, Cleaned;
    } cases[] = {
        {"a?b\\c", PathCode::Native, "\\", "abc"},
        {"a<b>\"c\"|d?", PathCode::Native, "?", "abcd"},
        {"plain.csv", PathCode::Native, "", "plain.csv"},
        {"x:y*z/w", PathCode::Native, "/", "xyzw"},
        {hyo + bar + ".csv", PathCode::Cp932, "", hyo + bar + ".csv"},
        {hyo + "?" + bar + "|", PathCode::Cp932, "?", hyo + bar},
        {"表|", PathCode::Native, "|", "表"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindInvalidFileNameChar(c.Name, c.Code), c.Found) << c.Name;
        EXPECT_EQ(RemoveInvalidFileNameChars(c.Name, c.Code), c.Cleaned) << c.Name;
    }
}

TEST(Paths, DataFileNameFromDataText) {
    // Data text becomes part of a file name: it is converted from CP932 to the native code and
    // loses forbidden and control characters. What is left can be empty, as for 0x7F.
    const struct {
        std::string Data; // CP932
        std::string Name; // native
    } cases[] = {
        {Sjis(u8"売上"), reinterpret_cast<const char*>(u8"売上")},
        {Sjis(u8"表/ソ:a"), reinterpret_cast<const char*>(u8"表ソa")}, // trail bytes 0x5C stay
        {"a\tb\x01"
         "c<>|\"d",
         "abcd"},
        {".", "."}, // part of a longer name, e.g. "book(.).csv"
        {"..", ".."},
        {"a/..", "a.."},
        {"\x7F", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DataFileName(c.Data), c.Name) << c.Name;
    // An empty name names nothing, and "." and ".." are folders, so no file can be created under
    // them. Longer names that merely begin with dots are ordinary.
    for (const char* name : {"", ".", ".."}) EXPECT_TRUE(NamesNoFile(name)) << name;
    for (const char* name : {"...", "..csv", ". ", "a"}) EXPECT_FALSE(NamesNoFile(name)) << name;
}

TEST(Paths, ValidateFileNameShowsTheCharacterAndFocuses) {
    test::TestApp t;
    bool focused = false;
    // A refusal shows the offending character on a line of its own above the message and then
    // calls the focus function. A good name does neither, and the function may be left out.
    EXPECT_EQ(ValidateFileName("a?b\\c", nullptr, [&] { focused = true; }), 0);
    ASSERT_EQ(t.ui.Messages.size(), 1u);
    EXPECT_EQ(t.ui.Messages[0].Text, "\\\nファイル名に使用できない文字が使用されています");
    EXPECT_TRUE(focused);
    EXPECT_EQ(ValidateFileName("good.csv", nullptr), 1);
    EXPECT_EQ(t.ui.Messages.size(), 1u);
}

TEST(Paths, OpenFolderInExplorerOpensTheFolderPart) {
    test::TestApp t;
    EXPECT_EQ(OpenFolderInExplorer(nullptr, "/tmp/out/"), 1);
    EXPECT_EQ(OpenFolderInExplorer(nullptr, "/tmp/out/list.csv"), 1);
    // For a file in the root the folder is "/" itself; cutting the final slash here, as in
    // "/tmp/out/", would leave an empty path.
    EXPECT_EQ(OpenFolderInExplorer(nullptr, "/list.csv"), 1);
    EXPECT_EQ(t.ui.OpenedWithDesktop, (std::vector<std::string>{"/tmp/out", "/tmp/out", "/"}));
}

// Writes the test files and removes them in the destructor, which also runs after a failed
// assertion.
class TextFileCounts : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        auto p = std::filesystem::temp_directory_path() / ("dv_counts_" + name);
        // Binary mode keeps the line ends as given. The temporary stream closes at the end of the
        // statement, so the file is complete before it is read.
        std::ofstream(p, std::ios::binary) << bytes;
        files_.push_back(p);
        return p.string();
    }
    ~TextFileCounts() override {
        for (auto& p : files_) std::filesystem::remove(p);
    }
    std::vector<std::filesystem::path> files_;
};

TEST_F(TextFileCounts, LinesFieldsAndFirstLine) {
    // MaxFields is the largest number of delimiters in a line plus one, so a file of blank lines
    // has 1 and an empty file 0. Blank lines count as lines but not as NonEmpty, and a last line
    // without a line end still counts.
    struct Case {
        std::string Bytes;
        char Delim;
        int64_t Lines, NonEmpty;
        int MaxFields;
        std::string First;
    } cases[] = {
        {"a,b\r\n\r\nc\r\n", ',', 3, 2, 2, "a,b"},
        {"", ',', 0, 0, 0, ""},
        {"x,y,z", ',', 1, 1, 3, "x,y,z"},           // no final line end
        {"a\tb\nc\td\te\n", '\t', 2, 2, 3, "a\tb"}, // LF alone
        {"\r\n\r\n", ',', 2, 0, 1, ""},
        // A comma after a lead byte belongs to its character, as in the data's fields.
        {Sjis(u8"表,") + "\x81,a\r\n", ',', 1, 1, 2, Sjis(u8"表,") + "\x81,a"},
    };
    int i = 0;
    for (const auto& c : cases) {
        const std::string path = Write(std::to_string(i++), c.Bytes);
        // Starting from -1 shows that the call sets both results, even to 0.
        int64_t lines = -1;
        int fields = -1;
        EXPECT_EQ(CountLinesAndMaxFields(path, lines, fields, c.Delim), 1);
        EXPECT_EQ(lines, c.Lines) << i;
        EXPECT_EQ(fields, c.MaxFields) << i;
        EXPECT_EQ(CountNonEmptyLines(path), c.NonEmpty) << i;
        EXPECT_EQ(ReadFirstLine(path), c.First) << i;
    }
    int64_t lines = 5;
    int fields = 5;
    // Missing files, devices and FIFOs (which would block the open) read as nothing, and
    // so does a file whose reading fails (/proc/self/mem opens, and its first read fails).
    const auto fifo = std::filesystem::temp_directory_path() / "dv_counts_fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Handed to the fixture for removal: a FIFO left behind would make mkfifo fail on the next
    // run.
    files_.push_back(fifo);
    for (const std::string& path : {std::string("/nonexistent/x.csv"), std::string("/dev/zero"),
                                    fifo.string(), std::string("/proc/self/mem")}) {
        EXPECT_EQ(CountLinesAndMaxFields(path, lines, fields, ','), 0) << path;
        EXPECT_EQ(CountNonEmptyLines(path), 0) << path;
        EXPECT_EQ(ReadFirstLine(path), "") << path;
    }
}

TEST_F(TextFileCounts, LinesLongerThanTheReadBuffer) {
    std::string longLine(3 << 20, 'a');
    // Nine commas at 0, 300000, ... 2400000 make ten fields, the first one empty. They are spread
    // over the 3 MiB line so that the count has to carry on from one buffer to the next.
    for (int k = 0; k < 9; ++k) longLine[static_cast<size_t>(k) * 300000] = ',';
    const std::string path = Write("long", "x\r\n" + longLine + "\r\ny,z\r\n");
    int64_t lines = 0;
    int fields = 0;
    EXPECT_EQ(CountLinesAndMaxFields(path, lines, fields, ','), 1);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(fields, 10);
}

TEST(FileDialogs, MultiOpenKeepsAThousandFilesAndSaysSo) {
    test::TestApp t;
    std::vector<std::string> many;
    for (int i = 0; i < 1001; ++i) many.push_back("/data/f" + std::to_string(i) + ".txt");
    // The first choice has 1001 files, one over the limit, the second exactly 1000.
    t.ui.QueueOpenFiles(many);
    many.pop_back();
    t.ui.QueueOpenFiles(many);
    std::string folder;
    std::vector<std::string> names;
    // The surplus file is dropped and the first thousand are kept, so the last name is f999.txt.
    // Exactly 1000 files pass without a message.
    EXPECT_EQ(SelectFilesToOpen(folder, names, 0), 1000);
    EXPECT_TRUE(t.ui.Saw("ファイルの数が、一度に処理可能な制限数を超えました"));
    EXPECT_EQ(folder, "/data");
    EXPECT_EQ(names.back(), "f999.txt");
    t.ui.Messages.clear();
    EXPECT_EQ(SelectFilesToOpen(folder, names, 2), 1000);
    EXPECT_TRUE(t.ui.Messages.empty());
    // Nothing is queued any more. Names from the call before must not survive a cancelled dialog.
    EXPECT_EQ(SelectFilesToOpen(folder, names, 0), 0); // cancelled
    EXPECT_TRUE(names.empty());
}

TEST(FileDialogs, SaveAddsTheDefaultExtensionAndFiltersParse) {
    test::TestApp t;
    t.ui.QueuePath("/out/list");
    t.ui.QueuePath("/out/list.txt");
    // The default extension is added only where the chosen name has none: "list" becomes
    // "list.csv", while "list.txt" stays even though the default is ".csv".
    EXPECT_EQ(SelectFileToSave("", "", "csv", "list.csv"), "/out/list.csv");
    EXPECT_EQ(SelectFileToSave("", "", ".csv", "list.csv"), "/out/list.txt");
    EXPECT_EQ(SelectFileToSave("", "", "csv", ""), ""); // cancelled
    // Labels and patterns alternate between the bars, and the double bar ends the list, so four
    // parts give two filters.
    auto f = ParseFileFilter("DOCファイル(*.doc, *.docx)|*.doc;*.docx|すべて|*.*||");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].Patterns, "*.doc;*.docx");
    EXPECT_EQ(f[1].Label, "すべて");
}

} // namespace
} // namespace dv
