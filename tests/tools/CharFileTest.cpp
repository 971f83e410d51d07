#include <gtest/gtest.h>

#include <sys/stat.h>

#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/FileStatus.h"
#include "support/FakeUi.h"
#include "tools/CharFile.h"
#include "tools/ToolFilesFixture.h"

namespace dv {
namespace {

using test::ToolFolder;

CharFileSettings Replace(std::string term, std::string by) {
    CharFileSettings s;
    s.Mode = 0;
    s.SearchTerm = std::move(term);
    s.Replacement = std::move(by);
    return s;
}

CharFileSettings Enclose(std::string left, std::string right, std::string by, int del) {
    CharFileSettings s;
    s.Mode = 1;
    s.LeftString = std::move(left);
    s.RightString = std::move(right);
    s.EnclosedReplacement = std::move(by);
    s.DeleteEnclosing = del;
    return s;
}

TEST(CharFile, FourProcessingsAndTheirCounts) {
    const std::string maru = Sjis(u8"。");
    const std::string so = Sjis(u8"ソ"); // 0x83 0x5C: a trail byte that is "\"
    CharFileSettings header;
    header.Mode = 2;
    header.Header = "H1\r\nH2";
    header.Footer = "F\r\n";
    CharFileSettings join;
    join.Mode = 3;
    struct Case {
        const char* Name;
        CharFileSettings Settings;
        std::string Input, Expected;
        int64_t Count;
    };
    const Case cases[] = {
        {"replace, LF lines and no final line end", Replace("ab", "X"), "abab\nc\\ab", "XX\r\nc\\X\r\n", 3},
        {"replace deletes, never inside a character", Replace("\\", ""), so + "\\\r\n", so + "\r\n", 1},
        {"quotes", Enclose("\"", "\"", "Q", 0), "a\"b\"c\"d\"\r\n", "a\"Q\"c\"d\"\r\n", 1},
        {"enclosing strings deleted", Enclose("<", ">", "", 1), "a<b>c\r\n", "ac\r\n", 1},
        {"enclosure over three lines", Enclose("<", ">", "Z", 0), "a<b\r\nmid\r\nc>d\r\ne\r\n",
         "a<Z>d\r\ne\r\n", 1},
        // An enclosure still open at the end leaves the text from its line on as it was.
        {"unclosed enclosure", Enclose("<", ">", "Z", 0), "x<y>z\r\na<b\r\nc\r\n", "x<Z>z\r\na<b\r\nc\r\n",
         1},
        {"header and footer lines", header, "body", "H1\r\nH2\r\nbody\r\nF\r\n", 0},
        {"line breaks only after the full stop", join, "a\r\nb" + maru + "\r\n\r\nc\r\nd",
         "ab" + maru + "\r\ncd\r\n", 4},
    };
    for (const Case& c : cases) {
        test::TestApp t;
        WorkStore store;
        ToolFolder dir("charfile");
        const std::string a = dir.Write("a.txt", c.Input);
        EXPECT_EQ(ProcessFilesInList(store, nullptr, c.Settings, {a}), c.Count) << c.Name;
        EXPECT_EQ(dir.Read("a.txt"), c.Expected) << c.Name;
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.txt"}) << c.Name;
    }
}

TEST(CharFile, FilesWithoutTheTargetAreNotTouchedAndTheUnclosedStateEndsWithTheFile) {
    test::TestApp t;
    WorkStore store;
    ToolFolder dir("charfile_skip");
    const std::string a = dir.Write("a.txt", "open<\n");
    const std::string b = dir.Write("b.txt", "b>\nno\n");
    const std::string c = dir.Write("c.txt", "x<1>\n");
    FileTimes old{};
    old.WriteSec = 1000000000;
    old.AccessSec = 1000000000;
    ASSERT_TRUE(WriteFileTimes(b, old));
    // a has only the left string, b only the right one: neither is rewritten, and
    // nothing of a carries into b.
    EXPECT_EQ(ProcessFilesInList(store, nullptr, Enclose("<", ">", "", 0), {a, b, c}), 1);
    EXPECT_EQ(dir.Read("a.txt"), "open<\n");
    EXPECT_EQ(dir.Read("b.txt"), "b>\nno\n");
    EXPECT_EQ(dir.Read("c.txt"), "x<>\r\n");
    FileTimes now;
    ASSERT_TRUE(ReadFileTimes(b, now));
    EXPECT_EQ(now.WriteSec, old.WriteSec);
}

TEST(CharFile, ARewrittenFileKeepsItsTimesModeAndLink) {
    test::TestApp t;
    WorkStore store;
    ToolFolder dir("charfile_keep");
    const std::string a = dir.Write("a.txt", "ab\r\n");
    FileTimes old{};
    old.WriteSec = 1200000000;
    old.AccessSec = 1200000001;
    ASSERT_TRUE(WriteFileTimes(a, old));
    ASSERT_EQ(::chmod(a.c_str(), 0604), 0);
    std::filesystem::create_symlink(a, dir.Root / "link.txt");
    EXPECT_EQ(ProcessFilesInList(store, nullptr, Replace("a", "z"), {dir.Path("link.txt")}), 1);
    FileTimes now; // before the test reads the file
    ASSERT_TRUE(ReadFileTimes(a, now));
    EXPECT_EQ(now.WriteSec, old.WriteSec);
    EXPECT_EQ(now.AccessSec, old.AccessSec);
    EXPECT_EQ(dir.Read("a.txt"), "zb\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Root / "link.txt"));
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
}

// A file of several names stays one file (every name shows the new text) and keeps its
// owner (where the system lets us: as root) and times.
TEST(CharFile, ARewrittenFileKeepsItsHardLinksAndOwner) {
    test::TestApp t;
    WorkStore store;
    ToolFolder dir("charfile_links");
    const std::string a = dir.Write("a.txt", "ab\r\n");
    std::filesystem::create_hard_link(a, dir.Root / "b.txt");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(a.c_str(), 4321, 4322), 0);
    }
    FileTimes old{};
    old.WriteSec = 1200000000;
    old.AccessSec = 1200000001;
    ASSERT_TRUE(WriteFileTimes(a, old));
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(a.c_str(), &before), 0);
    EXPECT_EQ(ProcessFilesInList(store, nullptr, Replace("a", "zz"), {a}), 1);
    EXPECT_EQ(dir.Read("b.txt"), "zzb\r\n");
    ASSERT_EQ(::stat(a.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mtim.tv_sec, old.WriteSec);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(CharFile, FailuresAskToGoOnAndLeaveTheSourceIntact) {
    test::TestApp t;
    WorkStore store;
    ToolFolder dir("charfile_fail");
    const std::string binary = dir.Write("bin.dat", std::string("ab\0c\r\n", 6));
    std::filesystem::create_directories(dir.Root / "ro");
    const std::string locked = dir.Write("ro/l.txt", "ab\r\n");
    const std::string good = dir.Write("g.txt", "ab\r\n");
    ASSERT_EQ(::chmod((dir.Root / "ro").c_str(), 0555), 0);
    const bool canWriteAnyway = ::geteuid() == 0;
    t.ui.QueueAnswer(mb::IdYes);                      // not a text file: go on
    if (!canWriteAnyway) t.ui.QueueAnswer(mb::IdYes); // folder takes no file: go on
    EXPECT_EQ(ProcessFilesInList(store, nullptr, Replace("a", "z"), {binary, locked, good}), 2);
    ::chmod((dir.Root / "ro").c_str(), 0755);
    EXPECT_TRUE(t.ui.Saw(binary + "\nテキストファイル以外のファイルは処理できません"));
    EXPECT_EQ(dir.Read("bin.dat"), std::string("ab\0c\r\n", 6));
    if (!canWriteAnyway) {
        EXPECT_TRUE(t.ui.Saw(locked + "\nファイルの作成に失敗"));
        EXPECT_EQ(dir.Read("ro/l.txt"), "ab\r\n");
        EXPECT_EQ(ToolFolder::Names(dir.Root / "ro"), std::vector<std::string>{"l.txt"});
    }
    EXPECT_EQ(dir.Read("g.txt"), "zb\r\n");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"bin.dat", "g.txt", "ro"}));

    // A file whose reading fails (/proc/self/mem opens, and its first read fails) is not
    // taken for one without the target: it is said to fail as a file that cannot be opened.
    const size_t shown = t.ui.Messages.size();
    EXPECT_EQ(FileHasTarget(nullptr, Replace("a", "z"), "/proc/self/mem"), 0);
    ASSERT_EQ(t.ui.Messages.size(), shown + 1);
    EXPECT_TRUE(t.ui.Messages.back().Text.ends_with("\nファイルのオープンに失敗しました"));

    // A vanished file in a header run stops it; answering No to a question stops too.
    CharFileSettings header;
    header.Mode = 2;
    header.Header = "h";
    EXPECT_EQ(ProcessFilesInList(store, nullptr, header, {dir.Path("gone.txt"), good}), -1);
    EXPECT_EQ(dir.Read("g.txt"), "zb\r\n");
    t.ui.QueueAnswer(mb::IdNo);
    EXPECT_EQ(ProcessFilesInList(store, nullptr, Replace("a", "z"), {binary, good}), -1);
}

// A FIFO, a folder or a missing file in the list is named with the system's reason in every
// mode: those that look for the target first (0, 1) ask to go on, the others stop.
TEST(CharFile, AFileThatCannotBeReadIsNamedWithTheReason) {
    test::TestApp t;
    t.ui.UnqueuedAnswer = mb::IdYes;
    WorkStore store;
    ToolFolder dir("charfile_unread");
    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directories(dir.Root / "folder");
    const std::string notRegular = NativeFile::NotRegular;
    const std::pair<std::string, std::string> kinds[] = {
        {dir.Path("fifo"), notRegular},
        {dir.Path("folder"), std::generic_category().message(EISDIR)},
        {dir.Path("gone.txt"), std::generic_category().message(ENOENT)},
    };
    CharFileSettings header;
    header.Mode = 2;
    header.Header = "h";
    CharFileSettings join;
    join.Mode = 3;
    const CharFileSettings modes[] = {Replace("a", "z"), Enclose("<", ">", "", 0), header, join};
    for (const CharFileSettings& mode : modes) {
        for (const auto& [path, reason] : kinds) {
            SCOPED_TRACE(std::to_string(mode.Mode) + " " + path);
            t.ui.Messages.clear();
            ProcessFilesInList(store, nullptr, mode, {path});
            ASSERT_FALSE(t.ui.Messages.empty());
            EXPECT_EQ(t.ui.Messages[0].Text, path + "\n" + reason + "\nファイルのオープンに失敗しました");
        }
    }
}

// The end of a run: the plain messages when every file was gone through; when files were
// passed over (the user went on after a failure) or left by a stop, what was done and how
// many files were and were not processed, never 処理正常終了 or 該当なし.
TEST(CharFile, TheEndSaysWhenFilesWerePassedOverOrTheRunStopped) {
    CharFileSettings header;
    header.Mode = 2;
    header.Header = "h";
    const struct {
        const char* Name;
        CharFileSettings Settings;
        std::vector<std::string> Files; // "bin": not a text file, "gone": no such file, "no": no "a"
        std::vector<int> Answers;
        int64_t Result;
        int Done, PassedOver;
        std::string End;
    } cases[] = {
        {"all replaced", Replace("a", "z"), {"a1", "no"}, {}, 1, 2, 0, "1件の置換を実行しました"},
        {"nothing found", Replace("q", "z"), {"a1"}, {}, 0, 1, 0, "該当なし"},
        {"headers added", header, {"a1"}, {}, 0, 1, 0, "処理正常終了"},
        {"one passed over",
         Replace("a", "z"),
         {"bin", "a1"},
         {mb::IdYes},
         1,
         1,
         1,
         "1件の置換を実行しました\n処理したファイル : 1個（処理しなかったファイル : 1個）\n"
         "処理しなかったファイルがあります"},
        {"stopped after one",
         Replace("a", "z"),
         {"a1", "bin", "a2"},
         {mb::IdNo},
         -1,
         1,
         2,
         "1件の置換を実行しました\n処理したファイル : 1個（処理しなかったファイル : 2個）\n"
         "処理しなかったファイルがあります"},
        {"headers stopped by a vanished file",
         header,
         {"a1", "gone", "a2"},
         {},
         -1,
         1,
         2,
         "処理したファイル : 1個（処理しなかったファイル : 2個）\n処理しなかったファイルがあります"},
        {"stopped at the first",
         Replace("a", "z"),
         {"bin", "a1"},
         {mb::IdNo},
         -1,
         0,
         2,
         "0件の置換を実行しました\n処理したファイル : 0個（処理しなかったファイル : 2個）\n"
         "処理しなかったファイルがあります"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TestApp t;
        WorkStore store;
        ToolFolder dir("charfile_end");
        std::vector<std::string> paths;
        for (const std::string& f : c.Files)
            paths.push_back(f == "gone"  ? dir.Path(f)
                            : f == "bin" ? dir.Write(f, std::string("ab\0c\r\n", 6))
                            : f == "no"  ? dir.Write(f, "xy\r\n")
                                         : dir.Write(f, "ab\r\n"));
        for (int answer : c.Answers) t.ui.QueueAnswer(answer);
        CharFileRun run;
        EXPECT_EQ(ProcessFilesInList(store, nullptr, c.Settings, paths, &run), c.Result);
        EXPECT_EQ(run.Done, c.Done);
        EXPECT_EQ(run.PassedOver, c.PassedOver);
        EXPECT_EQ(t.ui.PendingAnswers(), 0u);
        t.ui.Messages.clear();
        ShowCharFileEnd(nullptr, c.Settings.Mode, run);
        ASSERT_EQ(t.ui.Messages.size(), 1u);
        EXPECT_EQ(t.ui.Messages[0].Text, c.End);
        EXPECT_EQ(t.ui.Messages[0].Flags & mb::IconMask,
                  c.PassedOver ? unsigned(mb::IconWarning) : unsigned(mb::IconInformation));
    }
}

TEST(CharFile, UserDefinedCharactersAreReplacedInTheOutputOnly) {
    test::TestApp t;
    WorkStore store;
    ToolFolder dir("charfile_gaiji");
    // A lead byte of that range without a trail byte is no such character: the comma
    // after it stays.
    const std::string input = "a\xF0\x40"
                              "b\xF0,d\r\n";
    const std::string a = dir.Write("a.txt", input);
    t.ui.QueueAnswer(mb::IdYes); // replace the user-defined characters
    EXPECT_EQ(ProcessFilesInList(store, nullptr, Replace("b", "c"), {a}), 1);
    EXPECT_EQ(dir.Read("a.txt"), "a" + Sjis(u8"　") + "c\xF0,d\r\n");
}

} // namespace
} // namespace dv
