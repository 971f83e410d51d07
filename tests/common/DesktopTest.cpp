/*
 * Checks how the desktop folder is found and how new folders and output files are placed in it.
 * The fixture points the code at a temporary folder through an override that holds for the whole
 * process, so tests do not touch the user's real desktop. Questions to the user go to a fake
 * interface that takes its answers from a queue and records the messages. The last test switches
 * the override off and changes environment variables to run the real lookup.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/Desktop.h"
#include "common/StringTable.h"
#include "support/FakeUi.h"

namespace dv {
namespace {
namespace fs = std::filesystem;

// Building the path from char8_t marks the bytes as UTF-8. From a plain string, Windows would read
// the Japanese names in the system's own code page.
fs::path U8(const std::string& s) {
    return fs::path(std::u8string(s.begin(), s.end()));
}

// A fresh desktop folder for each test.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name keeps the folders of different tests apart.
        root_ = fs::temp_directory_path() /
                ("dv_desktop_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run may have left, since create_directories accepts a folder that
        // already exists and its contents would take up names.
        fs::remove_all(root_);
        fs::create_directories(root_ / "Desktop");
        desktop_ = (root_ / "Desktop").string();
        SetDesktopFolderOverride(desktop_);
    }
    void TearDown() override {
        // An empty override brings back the normal lookup, so later tests do not get a folder that
        // is deleted in the next step.
        SetDesktopFolderOverride("");
        fs::remove_all(root_);
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when the function returns.
    void MakeFile(const std::string& name) { std::ofstream(U8(desktop_ + "/" + name)) << "x"; }
    void MakeDir(const std::string& name) { fs::create_directory(U8(desktop_ + "/" + name)); }

    test::TestApp t;
    fs::path root_;
    std::string desktop_;
};

TEST_F(DesktopTest, NewFolderTakesTheFirstFreeNumberWhateverStandsInTheWay) {
    const std::string base = "新規フォルダ";
    // Names are tried in the order base, base1, base2. With base and base2 taken, the gap at base1
    // is used, not the number after the highest. A file with an extension has another name and
    // blocks nothing.
    const struct {
        std::vector<std::string> Dirs, Files;
        std::string Expected;
    } cases[] = {
        {{}, {}, base},
        {{base, base + "1"}, {}, base + "2"},
        {{base + "1"}, {base}, base + "2"}, // a file of that name counts as taken
        {{base, base + "2"}, {}, base + "1"},
        {{}, {"新規フォルダ.txt"}, base},
    };
    for (const auto& c : cases) {
        // Starts each case with an empty desktop, because the folder made by the case before would
        // count as taken.
        fs::remove_all(root_ / "Desktop");
        fs::create_directory(root_ / "Desktop");
        for (const auto& d : c.Dirs) MakeDir(d);
        for (const auto& f : c.Files) MakeFile(f);
        std::string path = CreateDesktopNewFolder();
        EXPECT_EQ(path, desktop_ + "/" + c.Expected);
        EXPECT_TRUE(fs::is_directory(U8(path))) << path;
    }
    EXPECT_TRUE(t.ui.Messages.empty());
}

TEST_F(DesktopTest, NewFolderIsEmptyWhenAllHundredNamesAreTaken) {
    MakeDir("新規フォルダ");
    // With the plain name this takes all hundred names, the last ending in 99. The function must
    // give up there without trying 100 and without a message.
    for (int i = 1; i < 100; ++i) MakeDir("新規フォルダ" + std::to_string(i));
    EXPECT_EQ(CreateDesktopNewFolder(), "");
    EXPECT_FALSE(fs::exists(U8(desktop_ + "/新規フォルダ100")));
    EXPECT_TRUE(t.ui.Messages.empty());
}

TEST_F(DesktopTest, OutputPathAsksBeforeOverwritingAFileOrFolder) {
    const std::string name = "キー項目集計.csv";
    EXPECT_EQ(GetDesktopOutputPath(nullptr, name), desktop_ + "/" + name);
    EXPECT_TRUE(t.ui.Messages.empty());

    MakeFile(name);
    // The answer has to be queued before the call, since the question is asked and answered inside
    // it.
    t.ui.QueueAnswer(mb::IdNo);
    // An empty path tells the caller that the user declined.
    EXPECT_EQ(GetDesktopOutputPath(nullptr, name), "");
    t.ui.QueueAnswer(mb::IdYes);
    EXPECT_EQ(GetDesktopOutputPath(nullptr, name), desktop_ + "/" + name);
    MakeDir("sub");
    t.ui.QueueAnswer(mb::IdYes);
    EXPECT_EQ(GetDesktopOutputPath(nullptr, "sub"), desktop_ + "/sub");

    // Two questions for the file and one for the folder; the first call, with nothing in the way,
    // asked none.
    ASSERT_EQ(t.ui.Messages.size(), 3u);
    EXPECT_EQ(t.ui.Messages[0].Text, LoadStringById(30009));
    EXPECT_EQ(t.ui.Messages[0].Flags, mb::YesNo | mb::IconQuestion);
}

TEST(UserDirs, DesktopEntryIsExpandedAndChecked) {
    // The parser gets the text and the home folder as arguments, so neither files nor the
    // environment matter. It removes a trailing slash and a carriage return and resolves an
    // escaped quote. A commented line, a relative path or a missing entry gives an empty text.
    const struct {
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/h/Desktop"},
        {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\nXDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n",
         "/h/デスクトップ"},
        {"XDG_DESKTOP_DIR=\"/data/desk/\"\r\n", "/data/desk"},
        {"XDG_DESKTOP_DIR=\"$HOME/\"\n", "/h"},
        {"XDG_DESKTOP_DIR=\"$HOME/My\\\"Desk\"\n", "/h/My\"Desk"},
        {"#XDG_DESKTOP_DIR=\"/x\"\n", ""},
        {"XDG_DESKTOP_DIR=\"relative/desk\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"$HOME/doc\"\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseUserDirsDesktop(c.Text, "/h"), c.Expected) << c.Text;
}

#ifndef _WIN32
// The real lookup: the user-dirs file of the configuration folder, else $HOME/Desktop.
TEST_F(DesktopTest, LookupReadsTheUserDirsFileAndFallsBackToHomeDesktop) {
    SetDesktopFolderOverride("");
    // The values are copied into strings because setenv may make the pointers returned by getenv
    // invalid.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig ? oldConfig : "";
    const std::string home = (root_ / "home").string();
    fs::create_directories(root_ / "home" / "cfg");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);

    // There is no user-dirs file yet, so the fallback applies. The next check shows that the
    // lookup also creates that folder.
    EXPECT_EQ(DesktopFolder(), home + "/Desktop");
    EXPECT_TRUE(fs::is_directory(root_ / "home" / "Desktop"));
    std::ofstream(root_ / "home" / "cfg" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desk Top\"\n";
    // The same process now gets another folder, so the lookup must read the file again and not
    // keep its first result.
    EXPECT_EQ(DesktopFolder(), home + "/Desk Top");
    EXPECT_EQ(CreateDesktopNewFolder(), home + "/Desk Top/新規フォルダ");

    setenv("HOME", oldHome.c_str(), 1);
    // Unset and empty are different states, so the variable is removed if it was not there before.
    // The checks above use EXPECT, which lets the test run on to this point; a failed ASSERT would
    // return early and leave the changed environment to later tests.
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
#endif

} // namespace
} // namespace dv
