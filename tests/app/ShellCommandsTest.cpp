/*
 * Drives the shell's save, open, recent-file and split commands against an in-memory document and
 * recent list, with a scripted user interface in place of real dialogs. Answers and paths are
 * queued before the call that will consume them, and the questions and choosers that come up are
 * recorded for checking afterwards. Those records accumulate within one test, so later message
 * counts include earlier calls. The status-bar tests need none of this: they fill a plain data
 * struct and check the text or scroll target computed from it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/FakeDocument.h"
#include "app/ShellCommands.h"
#include "app/StatusTips.h"
#include "common/StringTable.h"
#include "support/FakeUi.h"

namespace dv {
namespace {

// Keeps the newest path at index 0. An index outside the list reads as an empty string, but Remove
// does no such check and needs a valid index.
class FakeRecent : public RecentFileList {
public:
    std::vector<std::string> Paths;
    std::string Entry(int index) override {
        return index >= 0 && index < static_cast<int>(Paths.size()) ? Paths[index] : std::string();
    }
    void Add(const std::string& path) override {
        // Dropping an equal path before the insert keeps the list free of duplicates, so adding a
        // known file again moves it to the front.
        std::erase(Paths, path);
        Paths.insert(Paths.begin(), path);
    }
    void Remove(int index) override { Paths.erase(Paths.begin() + index); }
};

struct Shell {
    test::TestApp t;
    test::FakeDocument doc;
    FakeRecent recent;
};

TEST(FileSave, DataWithoutAFileAskForANameFirst) {
    Shell s;
    s.doc.Path = "/tmp/Untitled.csv";
    // Answering No must leave the data unsaved and still marked as modified.
    s.t.ui.QueueAnswer(mb::IdNo);
    FileSave(nullptr, s.doc, s.recent);
    EXPECT_TRUE(s.doc.Saved.empty());
    EXPECT_TRUE(s.doc.Modified);
    EXPECT_EQ(s.t.ui.Messages[0].Text, LoadStringById(30100));

    // One save consumes both entries: Yes to the question, then the path for the chooser that
    // follows.
    s.t.ui.QueueAnswer(mb::IdYes);
    s.t.ui.QueuePath("/data/named.csv");
    FileSave(nullptr, s.doc, s.recent);
    EXPECT_EQ(s.doc.Saved, std::vector<std::string>{"/data/named.csv"});
    EXPECT_EQ(s.doc.Path, "/data/named.csv");
    EXPECT_FALSE(s.doc.Modified);
    EXPECT_EQ(s.recent.Entry(0), "/data/named.csv");

    // A file of its own is saved in place without a question.
    s.doc.Modified = true;
    FileSave(nullptr, s.doc, s.recent);
    EXPECT_EQ(s.doc.Saved.back(), "/data/named.csv");
    // The two messages are the questions of the first two saves; the third save added none.
    EXPECT_EQ(s.t.ui.Messages.size(), 2u);
}

TEST(FileCommands, ChoosersTakeTheJapaneseTitlesAndFilter) {
    Shell s;
    s.doc.State.Loaded = true;
    s.doc.Path = "/tmp/Untitled.csv";
    // FileSave reaches its chooser only after a Yes to the question about unnamed data. No path is
    // queued, so the document keeps its untitled name through FileSaveAs and the third chooser
    // still appears.
    s.t.ui.QueueAnswer(mb::IdYes);
    FileOpen(nullptr, s.doc, s.recent);
    FileSaveAs(nullptr, s.doc, s.recent);
    FileSave(nullptr, s.doc, s.recent);
    const char* titles[] = {"ファイルを指定", "保存するファイルを指定", "保存するファイルを指定"};
    // Must stop the test on a mismatch, because the loop below indexes Choosers by the position of
    // each title.
    ASSERT_EQ(s.t.ui.Choosers.size(), std::size(titles));
    for (size_t i = 0; i < std::size(titles); ++i) {
        const auto& c = s.t.ui.Choosers[i];
        EXPECT_EQ(c.Title, titles[i]);
        ASSERT_EQ(c.Filters.size(), 1u) << i;
        EXPECT_EQ(c.Filters[0].Label, "すべてのファイル");
        EXPECT_EQ(c.Filters[0].Patterns, "*.*");
    }
}

TEST(RecentFile, MissingFileAsksToRemoveTheEntry) {
    Shell s;
    s.recent.Paths = {"/no/such/file.csv", "/no/other.csv"};
    s.t.ui.QueueAnswer(mb::IdNo);
    EXPECT_FALSE(OpenRecentFile(nullptr, s.doc, s.recent, RecentFileFirstId));
    EXPECT_EQ(s.recent.Paths.size(), 2u);
    EXPECT_EQ(s.t.ui.Messages[0].Text, "/no/such/file.csv\n" + std::string(LoadStringById(30018)));
    s.t.ui.QueueAnswer(mb::IdYes);
    // Removing the entry still counts as not opened, so the result is false after Yes as well as
    // after No.
    EXPECT_FALSE(OpenRecentFile(nullptr, s.doc, s.recent, RecentFileFirstId));
    EXPECT_EQ(s.recent.Paths, std::vector<std::string>{"/no/other.csv"});
    EXPECT_TRUE(s.doc.Opened.empty());
}

TEST(RecentFile, LoadedDataAreClosedFirstAndACancelOpensNothing) {
    Shell s;
    auto file = std::filesystem::temp_directory_path() / "dv_recent_test.csv";
    // The file has to exist, or the missing-file question would come up instead. The temporary
    // stream closes at the end of this statement, so the content is on disk before the open.
    std::ofstream(file) << "a,b\r\n";
    s.recent.Paths = {"/x/older.csv", file.string()};
    s.doc.State.Loaded = true;
    s.doc.AllowClose = false;
    // The command id is the first id plus the list index, so +1 addresses the second entry.
    EXPECT_FALSE(OpenRecentFile(nullptr, s.doc, s.recent, RecentFileFirstId + 1));
    EXPECT_TRUE(s.doc.Opened.empty());
    s.doc.AllowClose = true;
    EXPECT_TRUE(OpenRecentFile(nullptr, s.doc, s.recent, RecentFileFirstId + 1));
    EXPECT_EQ(s.doc.Opened, std::vector<std::string>{file.string()});
    EXPECT_EQ(s.doc.Path, file.string());
    EXPECT_EQ(s.recent.Entry(0), file.string()); // moved to the top
    std::filesystem::remove(file);
}

TEST(TxtToCsvStep, OutsideTheSplitModeOnlyOffersIt) {
    Shell s;
    int dialogs = 0;
    s.t.ui.QueueAnswer(mb::IdYes);
    TxtToCsvStep(nullptr, s.doc, [&](UiOwner) { ++dialogs; });
    // Yes only switches the mode on; the dialog callback waits for the next call, which finds the
    // mode already set.
    EXPECT_TRUE(s.doc.State.MultiSplitMode);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(s.t.ui.Messages[0].Text, LoadStringById(30016));
    TxtToCsvStep(nullptr, s.doc, [&](UiOwner) { ++dialogs; });
    EXPECT_EQ(dialogs, 1);
}

TEST(StatusTips, DescribeThePanes) {
    PaneData d;
    d.FieldCount = 4;
    d.Delimiter = "|";
    d.RecordCount = 1234;
    // Leading zeros are dropped from each part: 01:02:03.045 reads as 1, 2, 3 and 45. An empty
    // time gives no tip at all.
    EXPECT_EQ(StatusPaneTip(ElapsedTimePane, d, "01:02:03.045", ""),
              "【処理時間】\n処理に要した時間を\n表示します\n1時間2分3秒45ミリ秒");
    EXPECT_EQ(StatusPaneTip(ElapsedTimePane, d, "", ""), "");
    EXPECT_EQ(StatusPaneTip(FileTypePane, d, "", ""),
              "【ファイル種別】\n現在セットされているファイル種別は、\nTAB区切りファイルです");
    EXPECT_EQ(StatusPaneTip(DelimiterPane, d, "", ""),
              "【フィールド区切り文字】\n現在セットされているファイルのフィールド区切り文字は、「|」です\n"
              "ビューの右クリックメニューから変更することができます");
    EXPECT_EQ(StatusPaneTip(RecordCountPane, d, "", ""),
              "【レコード数】\n現在セットされている\nファイルのレコード数:1234");
    EXPECT_EQ(StatusPaneTip(SelLastRecordPane, d, "", ""),
              "【選択終了レコード】\n選択レコードがありません。");
    EXPECT_EQ(StatusPaneTip(InfoField, d, "", "info"), "info");
    EXPECT_EQ(StatusPaneTip(ProgressPane, d, "", "info"), "");
    // With a single field the tip says there is no delimiter, even though Delimiter still holds
    // "|".
    d.FieldCount = 1;
    EXPECT_EQ(StatusPaneTip(DelimiterPane, d, "", ""),
              "【フィールド区切り文字】\n現在セットされているファイルにはフィールド区切りがありません。");
}

TEST(StatusTips, DoubleClickBringsTheRecordIntoView) {
    PaneData d;
    d.RecordCount = 100;
    d.VisibleRows = 20;
    // No selection: scrolls to the first record.
    PaneJump j = PaneDoubleClick(SelFirstRecordPane, d);
    EXPECT_TRUE(j.Scroll);
    EXPECT_EQ(j.TopRecord, 0);
    EXPECT_FALSE(j.Select);
    d.SelLastRecord = 99;
    // 89 is 99 less half of the 20 visible rows, so the selection's end lands mid-view.
    EXPECT_EQ(PaneDoubleClick(SelLastRecordPane, d).TopRecord, 89);
    // A record pane selects that record; with fewer records than rows the view stays at the top.
    d.ShortestLineRecord = 7;
    j = PaneDoubleClick(ShortestLinePane, d);
    EXPECT_TRUE(j.Select);
    EXPECT_EQ(j.Record, 7);
    EXPECT_EQ(j.TopRecord, 7);
    d.RecordCount = 10;
    j = PaneDoubleClick(ShortestLinePane, d);
    EXPECT_EQ(j.TopRecord, 0);
    // The same double-click scrolled when there were 100 records; now all 10 fit in the 20 rows
    // and nothing needs to move.
    EXPECT_FALSE(PaneDoubleClick(SelFirstRecordPane, d).Scroll);
}

} // namespace
} // namespace dv
