/*
 * Checks the program's settings helpers: printer defaults, window placement, colours, search and
 * recent-file histories, command-line files, settings write-back and the removal of line breaks
 * from a file. Each test builds a test::TestApp, either itself or through the LineBreakRemoval
 * fixture, and the calls work on its profile, its app state or its fake user interface. Functions
 * that are handed nothing of it, such as CollectCommandLineFiles and RemoveLineBreaksToFile, still
 * report into its ui.Messages, so it must exist before they are called. Expected values come from
 * reading the profile back, from the app state or from the bytes of files on disk.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/AppSettings.h"
#include "app/Dispatcher.h"
#include "common/StringTable.h"
#include "support/FakeUi.h"
#include "support/FileFaults.h"

namespace dv {
namespace {

TEST(AppSettings, PrinterDefaultsAndWindowPlacement) {
    test::TestApp t;
    EXPECT_EQ(ReadPrinterDefaults(t.profile).PaperSize, 9);
    // A stored orientation of 3 is not accepted and reads as 1, whereas 2 below is returned as
    // stored.
    t.profile.WriteInt("Insatu", "Orientation", 3);
    EXPECT_EQ(ReadPrinterDefaults(t.profile).Orientation, 1);
    t.profile.WriteInt("Insatu", "Orientation", 2);
    EXPECT_EQ(ReadPrinterDefaults(t.profile).Orientation, 2);

    // A negative corner is stored as 0, but the size is still taken from the rectangle as given:
    // 1000 - (-8) = 1008 wide and 700 - (-4) = 704 high. Reading it back puts the right edge at 0
    // + 1008, so the window keeps its size and moves onto the screen.
    SaveWindowPlacement(t.profile, true, {-8, -4, 1000, 700});
    EXPECT_EQ(t.profile.GetInt("Last", "Zoomed", 0), 1);
    EXPECT_EQ(t.profile.GetInt("Last", "PX", -1), 0);
    EXPECT_EQ(t.profile.GetInt("Last", "PY", -1), 0);
    EXPECT_EQ(t.profile.GetInt("Last", "SX", 0), 1008);
    EXPECT_EQ(t.profile.GetInt("Last", "SY", 0), 704);
    WindowPlacement w = ReadWindowPlacement(t.profile);
    EXPECT_TRUE(w.Zoomed && w.HasRect);
    EXPECT_EQ(w.Rect.Right, 1008);
}

TEST(AppSettings, ColourCommandsStoreTheChosenColour) {
    struct Case {
        int Id;
        Colour Chosen;
        Colour AppState::*Member;
        const char* Value;
        Colour Stored;
        bool Redraw;
    };
    // What is stored can differ from what was chosen. NoColour stays as it is for 708 but turns
    // into a fixed colour for 600 (black) and 601 (white), and white given to 605 becomes
    // 0xF7F7F7. Redraw is the result expected from ApplyColourCommand.
    const Case cases[] = {
        {742, 0x123456, &AppState::BkCol, "BkCol", 0x123456, true},
        {708, NoColour, &AppState::TextCol, "TextCol", NoColour, true}, // automatic kept as -1
        {600, NoColour, &AppState::SepaCol, "SepaCol", 0x000000, true},
        {601, NoColour, &AppState::KaigyoCol, "KaigyoCol", 0xFFFFFF, true},
        {605, 0xFFFFFF, &AppState::KetaCol, "KetaCol", 0xF7F7F7, false}, // ruler hidden: no redraw
        {641, 0x00FF00, &AppState::RnoBkCol, "RnoBkCol", 0x00FF00, true},
    };
    for (const auto& c : cases) {
        // A new app and profile for each row, so that a value stored by one command cannot satisfy
        // the check of another.
        test::TestApp t;
        t.app.DspKeta = 1;
        EXPECT_EQ(ApplyColourCommand(t.app, c.Id, c.Chosen), c.Redraw) << c.Id;
        EXPECT_EQ(t.app.*c.Member, c.Stored) << c.Id;
        // The default 7 matches no expected colour, so a command that set the member without
        // writing the profile would fail here.
        EXPECT_EQ(t.profile.GetInt("Last", c.Value, 7), c.Stored) << c.Id;
    }
    test::TestApp t;
    // With DspKeta at 2 instead of 1, the same command 605 asks for a redraw; the answer depends
    // on the display state as well as on the id.
    t.app.DspKeta = 2;
    EXPECT_TRUE(ApplyColourCommand(t.app, 605, 0x0000FF));
    EXPECT_FALSE(ApplyColourCommand(t.app, 554, 0x0000FF)); // not a colour command

    // The selection colours derive from the two chosen ones.
    t.app.SelLineCol = 0xFFFFFF;
    // The shadow takes 0x40 from each channel, so 0x404040 gives 0. The field's line colour is the
    // mean of the chosen colour and SelLineCol, rounded down: (0xFF + 0x40) / 2 = 0x9F in each
    // channel.
    ApplyColourCommand(t.app, 597, 0x404040);
    EXPECT_EQ(t.app.SelFieldShadowCol, 0x000000);
    EXPECT_EQ(t.app.SelFieldLineCol, 0x9F9F9F);
    // Changing the other source colour derives the mean again, from the 0x404040 kept from the
    // call before: (0x40 + 0x00) / 2 = 0x20. These calls share one app, so their order matters.
    ApplyColourCommand(t.app, 598, 0x000000);
    EXPECT_EQ(t.app.SelFieldLineCol, 0x202020);
    EXPECT_EQ(t.app.SelShadowLineCol, 0x000000);
    // Channels below 64 become 0 in the shadow; black or automatic give grey.
    ApplyColourCommand(t.app, 597, 0x3F80C0);
    // Channel by channel: 0x3F is below 0x40 and stops at 0 instead of wrapping round, 0x80
    // becomes 0x40 and 0xC0 becomes 0x80.
    EXPECT_EQ(t.app.SelFieldShadowCol, 0x004080);
    for (Colour chosen : {Colour(0), NoColour}) {
        ApplyColourCommand(t.app, 597, chosen);
        EXPECT_EQ(t.app.SelFieldShadowCol, 0x808080) << chosen;
    }
}

std::string Term(int i) {
    std::string t = "t";
    t += std::to_string(i);
    return t;
}

// The first `count` terms of a box, newest first. resize also pads with empty strings, so an
// expected "" at the end means that no term stands there, not that an empty one was necessarily
// stored.
std::vector<std::string> Terms(Profile& p, int box, int count) {
    auto all = ReadSearchHistory(p, box);
    all.resize(count);
    return all;
}

TEST(SearchHistory, TermMovesToTheTop) {
    test::TestApp t;
    // Added from t10 down to t1, so that the last one added, t1, is on top and the list reads in
    // ascending order.
    for (int i = 10; i >= 1; --i) AddSearchHistory(t.profile, 0, Term(i));
    EXPECT_EQ(Terms(t.profile, 0, 3), (std::vector<std::string>{"t1", "t2", "t3"}));
    // A term already in the list is moved, not added again: t5 leaves its place between t4 and t6,
    // and the count stays at ten, which the empty eleventh entry shows.
    AddSearchHistory(t.profile, 0, "t5");
    EXPECT_EQ(Terms(t.profile, 0, 11),
              (std::vector<std::string>{"t5", "t1", "t2", "t3", "t4", "t6", "t7", "t8", "t9", "t10", ""}));
    // The other box keeps its own history.
    EXPECT_EQ(Terms(t.profile, 1, 1), std::vector<std::string>{""});
}

TEST(SearchHistory, HundredTermsDropTheOldest) {
    test::TestApp t;
    // Fills the history with t1 on top and t100 as the oldest. One more term then pushes out t100,
    // which leaves t99 last.
    for (int i = 100; i >= 1; --i) AddSearchHistory(t.profile, 1, Term(i));
    AddSearchHistory(t.profile, 1, "new");
    auto all = ReadSearchHistory(t.profile, 1);
    EXPECT_EQ(all.front(), "new");
    EXPECT_EQ(all[1], "t1");
    EXPECT_EQ(all.back(), "t99");
}

TEST(SearchHistory, EmptyTermIsReplacedByTheNextTerm) {
    test::TestApp t;
    AddSearchHistory(t.profile, 0, "a");
    AddSearchHistory(t.profile, 0, "b");
    AddSearchHistory(t.profile, 0, "");
    EXPECT_EQ(Terms(t.profile, 0, 3), (std::vector<std::string>{"", "b", "a"}));
    // The empty term on top gives its place to "c". Had it been pushed down like an ordinary term,
    // the list would read "c", "", "b", "a".
    AddSearchHistory(t.profile, 0, "c");
    EXPECT_EQ(Terms(t.profile, 0, 4), (std::vector<std::string>{"c", "b", "a", ""}));
    // The drop-down list shows each value once.
    EXPECT_EQ(SearchHistoryItems(t.profile, 0), (std::vector<std::string>{"c", "b", "a", ""}));
}

TEST(SearchHistory, ClearEmptiesBothHistories) {
    test::TestApp t;
    AddSearchHistory(t.profile, 0, "a");
    AddSearchHistory(t.profile, 1, "b");
    ClearSearchHistory(t.profile);
    EXPECT_EQ(Terms(t.profile, 0, 2), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Terms(t.profile, 1, 1), std::vector<std::string>{""});
}

TEST(CommandLine, EachArgumentIsOneWholePath) {
    test::TestApp t;
    auto isDir = [](const std::string& p) { return p == "/data/folder"; };
    // The folder is left out, and neither the space inside a path nor the one at its end splits or
    // trims it.
    auto files = CollectCommandLineFiles(nullptr, {"/data/a b.csv", "/data/folder", "/other/c.csv "}, isDir);
    EXPECT_EQ(files, (std::vector<std::string>{"/data/a b.csv", "/other/c.csv "}));
    auto rel = CollectCommandLineFiles(nullptr, {"x.csv"}, isDir);
    ASSERT_EQ(rel.size(), 1u);
    EXPECT_EQ(std::filesystem::path(rel[0]), std::filesystem::current_path() / "x.csv");
    EXPECT_TRUE(t.ui.Messages.empty());
}

// The toolkit drops an argument it cannot convert in the locale: every argument that is
// not ASCII reaches it as a stand-in and comes back as the bytes it was, in its place,
// after the toolkit has taken out its own options. A relative name copied from Windows
// (CP932 bytes) is made absolute byte for byte.
TEST(CommandLine, ArgumentsComeBackAsTheBytesGiven) {
    test::TestApp t;
    const std::string cp932 = "\x83\x65\x83\x58\x83\x67.csv"; // テスト.csv
    // The escape byte and the "0" are separate literals because a hex escape takes every hex digit
    // that follows; written together they would form one number too large for a char. This
    // argument and the empty one must also survive the round trip.
    const std::vector<std::string> given = {"a.csv",
                                            cp932,
                                            "--class",
                                            "X",
                                            "/d/ユーザー.csv",
                                            "\x1B"
                                            "0",
                                            ""};
    const auto passed = ToolkitArguments(given);
    for (const auto& a : passed)
        for (unsigned char c : a) EXPECT_LT(c, 0x80) << a;
    // The toolkit takes "--class X" out.
    std::vector<std::string> left = passed;
    // Entries 2 and 3 are "--class" and "X", which works because ToolkitArguments keeps the
    // arguments' order and positions. ArgumentsBack must then match the five that are left to
    // their originals even though their positions have shifted.
    left.erase(left.begin() + 2, left.begin() + 4);
    EXPECT_EQ(ArgumentsBack(given, left), (std::vector<std::string>{"a.csv", cp932, "/d/ユーザー.csv",
                                                                    "\x1B"
                                                                    "0",
                                                                    ""}));
    auto files = CollectCommandLineFiles(nullptr, {cp932}, [](const std::string&) { return false; });
    ASSERT_EQ(files.size(), 1u);
    // Compared as strings, since the name's bytes must come through unconverted.
    EXPECT_EQ(files[0], std::filesystem::current_path().string() + "/" + cp932);
}

TEST(CommandLine, MoreThanAThousandFilesKeepTheFirstThousand) {
    test::TestApp t;
    std::vector<std::string> args;
    // Five paths too many: 0 to 999 are kept, and the user gets one message for the whole excess,
    // not one for each file.
    for (int i = 0; i < 1005; ++i) args.push_back("/d/" + std::to_string(i) + ".csv");
    auto files = CollectCommandLineFiles(nullptr, args, [](const std::string&) { return false; });
    EXPECT_EQ(files.size(), 1000u);
    EXPECT_EQ(files.back(), "/d/999.csv");
    ASSERT_EQ(t.ui.Messages.size(), 1u);
    EXPECT_EQ(t.ui.Messages[0].Text, LoadStringById(30112));
}

// The record's write-back writes a member only when it differs from what the record last
// read or wrote: a value another run saved meanwhile stays until this run changes it.
TEST(SettingsWriteBack, WritesOnlyTheMembersThatChanged) {
    test::TestApp t;
    SettingsWriteBack writeBack;
    // Takes the values that later writes are compared with. The two profile writes that follow
    // stand for another run's saves, made after this point.
    writeBack.Load(t.app);
    t.profile.WriteInt("Last", "And", 2);
    t.profile.WriteString("SYS", "CommaRep", "#");
    writeBack.Write(t.app);
    EXPECT_EQ(t.profile.GetInt("Last", "And", -1), 2);
    EXPECT_EQ(t.profile.GetString("SYS", "CommaRep", ""), "#");
    EXPECT_FALSE(t.profile.Has("Last", "FontSize"));
    t.app.SearchCombineMode = 1;
    t.app.CommaRep = ";";
    writeBack.Write(t.app);
    EXPECT_EQ(t.profile.GetInt("Last", "And", -1), 1);
    EXPECT_EQ(t.profile.GetString("SYS", "CommaRep", ""), ";");
    // The member still holds 1, the value last written, so the next Write sees no change and
    // leaves the 3 alone, although profile and member now differ.
    t.profile.WriteInt("Last", "And", 3);
    writeBack.Write(t.app);
    EXPECT_EQ(t.profile.GetInt("Last", "And", -1), 3);
}

TEST(RecentFiles, OpenedFilesGoToTheTopAndARemovalClosesTheGap) {
    test::TestApp t;
    std::vector<std::string> paths;
    const auto path = [](int i) { return std::string("/d/f").append(std::to_string(i)) + ".csv"; };
    for (int i = 16; i >= 0; --i) AddRecentFile(t.profile, path(i));
    for (int i = 0; i < 16; ++i) paths.push_back(path(i));
    EXPECT_EQ(ReadRecentFiles(t.profile), paths); // the 17th fell off
    AddRecentFile(t.profile, path(5));
    RemoveRecentFile(t.profile, path(2));
    // Repeats both operations on the expected list. With f5 moved to the top, f2 has shifted from
    // index 2 to index 3, which is why the last erase uses 3.
    paths.erase(paths.begin() + 5);
    paths.insert(paths.begin(), path(5));
    paths.erase(paths.begin() + 3);
    EXPECT_EQ(ReadRecentFiles(t.profile), paths);
    // Fifteen files are left after the removal, so no sixteenth entry may remain in the profile.
    EXPECT_FALSE(t.profile.Has("Recent File List", "File16"));
    EXPECT_EQ(RecentFileMenuText(2, "/d/x y.csv"), "&3 x y.csv");
    // An ampersand marks a menu's access key, so each one in the file name is doubled to show as
    // itself. The folder is dropped, and the number shown is the index plus one.
    EXPECT_EQ(RecentFileMenuText(0, "/d&e/R&D &&.csv"), "&1 R&&D &&&&.csv");
}

// Gives each test an empty folder of its own, named after the fixture's address, and a fresh
// TestApp. The folder is removed with all its contents afterwards, so tests may leave their files
// behind.
class LineBreakRemoval : public testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("dv_nr_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    test::TestApp t;
};

TEST_F(LineBreakRemoval, WritesEveryByteButCrAndLf) {
    auto in = dir / "work.txt", out = dir / "out.txt";
    std::ofstream(in, std::ios::binary) << "ab\r\ncd\r\nef\r\n";
    ASSERT_TRUE(RemoveLineBreaksToFile(nullptr, in.string(), out.string()));
    std::ifstream f(out, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(got, "abcdef");
    EXPECT_EQ(t.ui.ProgressPos, 0);
    EXPECT_TRUE(t.ui.Messages.empty());
}

// Lone CRs and LFs go too, also where a CR LF straddles the 1 MiB read block, and an
// existing file is replaced whole.
TEST_F(LineBreakRemoval, DropsLoneAndStraddlingBreaksOverManyBlocks) {
    auto in = dir / "work.txt", out = dir / "out.txt";
    // Must equal the block size that RemoveLineBreaksToFile reads, or the pair placed below no
    // longer straddles two blocks. The text runs to at least two and a half blocks, so the last
    // read is a partial one.
    const size_t block = size_t{1} << 20;
    std::string text;
    for (size_t i = 0; text.size() < 2 * block + block / 2; ++i)
        text += "rec" + std::to_string(i) + std::string(i % 50, 'x') +
                (i % 7 == 0    ? "\r"
                 : i % 11 == 0 ? "\n"
                               : "\r\n");
    text.replace(block - 1, 2, "\r\n"); // a CR LF whose CR is the first block's last byte
    // Built after the replacement above, which overwrites two characters of the text; built
    // earlier, it would still contain them.
    std::string want;
    for (char c : text)
        if (c != '\r' && c != '\n') want += c;
    std::ofstream(in, std::ios::binary) << text;
    std::ofstream(out, std::ios::binary) << "old text";
    ASSERT_TRUE(RemoveLineBreaksToFile(nullptr, in.string(), out.string()));
    std::ifstream f(out, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(f)), {}), want);
}

TEST_F(LineBreakRemoval, UnwritableTargetIsReported) {
    auto in = dir / "work.txt";
    std::ofstream(in, std::ios::binary) << "ab\r\n";
    // The folder "missing" is never created, so creating the file fails with ENOENT, the reason
    // expected in the message.
    std::string out = (dir / "missing" / "out.txt").string();
    EXPECT_FALSE(RemoveLineBreaksToFile(nullptr, in.string(), out));
    ASSERT_EQ(t.ui.Messages.size(), 1u);
    // The system's reason stands on a line of its own after the path.
    EXPECT_EQ(t.ui.Messages[0].Text,
              out + "\n" + std::generic_category().message(ENOENT) + "\nファイルの作成に失敗");
}

// A write that fails (as on a full disk) is reported and leaves the chosen file as it was.
TEST_F(LineBreakRemoval, AFailedWriteLeavesTheOldFile) {
    auto in = dir / "work.txt", out = dir / "out.txt";
    std::ofstream(in, std::ios::binary) << std::string(20000, 'x');
    std::ofstream(out, std::ios::binary) << "old";
    {
        // The output would need 20000 bytes, as the input has no line breaks to drop, so writing
        // fails at 8192. The limit is set only after both files are prepared, since the input
        // itself is larger than it allows, and its scope ends before the results are read.
        test::FileSizeLimit limit(8192);
        EXPECT_FALSE(RemoveLineBreaksToFile(nullptr, in.string(), out.string()));
    }
    std::ifstream f(out, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(f)), {}), "old");
    EXPECT_TRUE(t.ui.Saw(out.string() + "\n"));
    // Just work.txt and out.txt: the failed attempt may leave no partial file in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
}

} // namespace
} // namespace dv
