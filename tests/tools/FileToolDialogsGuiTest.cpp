#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "common/AppState.h"
#include "platform/Profile.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "tools/FieldEditExDlg.h"
#include "tools/FileSepaDlg.h"
#include "tools/FileSepaExtDlg.h"
#include "tools/FileSepaMltDlg.h"
#include "tools/FileUnionDlg.h"

namespace dv {
namespace {

test::FakeUi& Ui() {
    return static_cast<test::FakeUi&>(App().GetUi());
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Row(wxListCtrl* list, long row, int from) {
    std::vector<std::string> cells;
    for (int c = from; c < list->GetColumnCount(); ++c)
        cells.push_back(list->GetItemText(row, c).utf8_string());
    return cells;
}

// Rows of 5, 5 and 7 fields; a file dropped twice is listed once. Swap and move act on
// the selected row and colour it; a remembered order goes to the checked rows of its
// field count; the start rewrites only reordered rows.
TEST(FieldEditExDialog, ReorderRememberApplyAndRewrite) {
    test::TempFolder dir("fieldeditex");
    const std::string a = dir.Path + "/a.csv", b = dir.Path + "/b.csv", c = dir.Path + "/c.csv";
    std::ofstream(a, std::ios::binary) << "1,2,3,4,5\r\nx1,x2,x3,x4,x5\r\n";
    std::ofstream(b, std::ios::binary) << "1,2,3,4,5\r\n";
    std::ofstream(c, std::ios::binary) << "1,2,3,4,5,6,7\r\n";
    Ui().Messages.clear();
    App().GetProfile().WriteInt("FieldEditEx", "OrgNokosu", 0);
    CFieldEditEx dlg(nullptr);
    ASSERT_TRUE(dlg.PrepareShow());
    dlg.OnDropped({a, b, c, a});
    CMyListCtrl* list = dlg.List();
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetColumnCount(), 9);
    EXPECT_EQ(Row(list, 0, 2), (std::vector<std::string>{"1_1", "2_2", "3_3", "4_4", "5_5", "", ""}));

    dlg.OnSwap(); // nothing selected
    EXPECT_TRUE(Ui().Saw("ファイル（行）が選択されていません"));
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    dlg.Edit(1009)->ChangeValue("4");
    dlg.Edit(1025)->ChangeValue("2");
    dlg.OnMove();
    EXPECT_EQ(Row(list, 0, 2), (std::vector<std::string>{"1_1", "4_4", "2_2", "3_3", "5_5", "", ""}));
    EXPECT_EQ(list->GetItemBackgroundColour(0), wxColour(196, 238, 254));
    dlg.Edit(1001)->ChangeValue("9");
    dlg.Edit(1007)->ChangeValue("1");
    dlg.OnSwap();
    EXPECT_TRUE(Ui().Saw("指定された列位置は、存在する列数を超えています"));
    dlg.OnRemember();
    list->CheckItem(1, true);
    list->CheckItem(2, true);
    dlg.OnApply();
    EXPECT_EQ(Row(list, 1, 2), (std::vector<std::string>{"1_1", "4_4", "2_2", "3_3", "5_5", "", ""}));
    EXPECT_FALSE(dlg.Rows()[2].IsRowReordered());

    wxCommandEvent start(wxEVT_BUTTON, wxID_OK);
    dlg.ProcessWindowEvent(start);
    EXPECT_TRUE(Ui().Saw("2個のファイルの列位置の編集を完了しました"));
    EXPECT_EQ(ReadAll(a), "1,4,2,3,5\r\nx1,x4,x2,x3,x5\r\n");
    EXPECT_EQ(ReadAll(b), "1,4,2,3,5\r\n");
    EXPECT_EQ(ReadAll(c), "1,2,3,4,5,6,7\r\n");
}

// The shared list handlers: rows move with all their columns, numbers stay in order,
// a double click deletes and renumbers; dropped folders are passed over.
TEST(FileUnionDialog, ListHandlersKeepRowsWhole) {
    test::TempFolder dir("unionlist");
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) std::ofstream(dir.Path + "/" + n) << n << "\r\n";
    CFileUnionExt dlg(nullptr);
    ASSERT_TRUE(dlg.PrepareShow());
    dlg.OnDropped({dir.Path + "/a.txt", dir.Path, dir.Path + "/b.txt", dir.Path + "/c.txt"});
    wxListCtrl* list = dlg.List();
    ASSERT_EQ(list->GetItemCount(), 3);
    list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    dlg.OnMoveRowUp();
    dlg.OnMoveRowUp();
    dlg.OnMoveRowUp(); // already first: nothing
    EXPECT_EQ(dlg.ListedPaths(),
              (std::vector<std::string>{dir.Path + "/c.txt", dir.Path + "/a.txt", dir.Path + "/b.txt"}));
    EXPECT_EQ(Row(list, 0, 0), (std::vector<std::string>{"1", "1", "1", dir.Path + "/c.txt"}));
    dlg.OnListDoubleClick(1);
    EXPECT_EQ(Row(list, 1, 0), (std::vector<std::string>{"2", "1", "1", dir.Path + "/b.txt"}));
}

// A file too short to split leaves no file set, and the start does nothing then.
TEST(FileSepaDialog, AFailedSetLeavesNoFile) {
    test::TempFolder dir("sepa");
    std::ofstream(dir.Path + "/ok.bin", std::ios::binary) << "abcdef";
    std::ofstream(dir.Path + "/one.bin", std::ios::binary) << "a";
    Ui().Messages.clear();
    CFileSepa dlg(nullptr);
    ASSERT_TRUE(dlg.PrepareShow());
    ASSERT_TRUE(dlg.SetTargetFile(dir.Path + "/ok.bin"));
    EXPECT_EQ(dlg.SplitPosition, 3u);
    dlg.Step(1025); // 16 on: not within the file
    EXPECT_EQ(dlg.SplitPosition, 3u);
    dlg.PositionEdit()->ChangeValue("1,234");
    dlg.TakeTypedPosition();
    EXPECT_EQ(dlg.SplitPosition, 5u);
    EXPECT_FALSE(dlg.SetTargetFile(dir.Path + "/one.bin"));
    EXPECT_TRUE(Ui().Saw("2バイト未満のファイルは処理できません"));
    EXPECT_EQ(dlg.MaxPosition, 0u);
    EXPECT_FALSE(dlg.FindWindow(wxID_OK)->IsEnabled());
}

// The splits by lines and by columns refuse files too small for them and keep the file
// set before; a file that is taken sets the per-file spin within 2 … n / 2.
TEST(FileSplitDialogs, SmallFilesRefusedAndSpinsInRange) {
    test::TempFolder dir("splitdlg");
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir.Path + "/" + name, std::ios::binary) << bytes;
        return dir.Path + "/" + name;
    };
    const std::string one = write("one.csv", "a,b\r\n");
    const std::string narrow = write("narrow.csv", "a\r\nb\r\n");
    const std::string three = write("three.csv", "a,b,c\r\nd\r\ne\r\n");
    Ui().Messages.clear();
    CFileSepaMlt mlt(nullptr);
    ASSERT_TRUE(mlt.PrepareShow());
    ASSERT_TRUE(mlt.SetTargetFile(three));
    EXPECT_EQ(mlt.LinesSpin()->GetMax(), 2); // 3 lines: the range 2 … 2, never 0
    EXPECT_EQ(mlt.LinesSpin()->GetValue(), 2);
    EXPECT_FALSE(mlt.SetTargetFile(one));
    EXPECT_TRUE(Ui().Saw("レコード数が、2以上でないと処理できません"));
    EXPECT_EQ(mlt.TargetPath, three);

    CFileSepaExt ext(nullptr);
    ASSERT_TRUE(ext.PrepareShow());
    EXPECT_FALSE(ext.SetTargetFile(narrow));
    EXPECT_TRUE(Ui().Saw("フィールド数が、2以上でないと処理できません"));
    EXPECT_FALSE(ext.SetTargetFile(dir.Path + "/missing.csv"));
    EXPECT_TRUE(Ui().Saw("\nファイルのオープンに失敗しました"));
    ASSERT_TRUE(ext.SetTargetFile(three));
    EXPECT_EQ(ext.MaxFieldCount, 3);
    EXPECT_EQ(ext.Spin(1)->GetMax(), 2);
    EXPECT_EQ(ext.Spin(3)->GetMax(), 3);
}

// Each split reads its stored choices by its own rule (by columns: a code out of range
// reads as the nearest radio; by lines: any code but the first's reads as the second)
// and every start writes them back in its own codes under the same names, before the
// question of the file count; a split that goes ahead writes that many files into the
// chosen folder and keeps it.
TEST(FileSplitDialogs, SettingsKeepTheirCodesAndTheStartSplits) {
    test::TempFolder dir("splitsettings");
    const std::string data = dir.Path + "/data.csv";
    std::ofstream(data, std::ios::binary) << "a,b,c,d\r\n1,2,3,4\r\n5,6\r\n7,8,9\r\n";
    struct Case {
        bool byColumns;
        int sepaType, folder; // stored
        int mode, place;      // radios that show them
        int writtenSepaType, writtenFolder;
        bool run;
        int files;
    };
    const Case cases[] = {
        {true, -3, 7, 0, 1, 0, 1, false, 2}, {true, 5, -1, 2, 0, 2, 0, false, 1},
        {true, 1, 1, 1, 1, 1, 1, true, 2},   {false, -1, 0, 1, 1, 1, 2, false, 2},
        {false, 0, 1, 0, 0, 0, 1, false, 2}, {false, 0, 2, 0, 1, 0, 2, true, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const char* section = c.byColumns ? "CFileSepaExt" : "FileSepaMlt";
        Profile& p = App().GetProfile();
        p.WriteInt(section, "SepaType", c.sepaType);
        p.WriteInt(section, "Folder", c.folder);
        p.WriteInt(section, "AddLast", 1);
        p.WriteString(section, "FolderPath", "");
        std::unique_ptr<CFileSepaBase> dlg;
        if (c.byColumns)
            dlg = std::make_unique<CFileSepaExt>(nullptr);
        else
            dlg = std::make_unique<CFileSepaMlt>(nullptr);
        ASSERT_TRUE(dlg->PrepareShow());
        EXPECT_TRUE(dlg->Mode(c.mode)->GetValue());
        EXPECT_EQ(dlg->Folder().Selected(), c.place);
        ASSERT_TRUE(dlg->SetTargetFile(data));
        const std::string out = dir.Path + "/out" + std::to_string(n++);
        ASSERT_TRUE(std::filesystem::create_directory(out));
        dlg->Folder().SetFolderText(out);
        dlg->Mode(c.mode)->SetValue(true);
        p.WriteInt(section, "AddLast", 7); // written again in the second mode only
        Ui().Messages.clear();
        Ui().QueueAnswer(c.run ? mb::IdYes : mb::IdNo); // the count of files
        if (c.run) Ui().QueueAnswer(mb::IdNo);          // the folder not shown
        wxCommandEvent start(wxEVT_BUTTON, wxID_OK);
        dlg->ProcessWindowEvent(start);
        EXPECT_TRUE(Ui().Saw("ファイル数 : " + std::to_string(c.files) + "個 になります"));
        EXPECT_EQ(dlg->FileCount, c.files);
        EXPECT_EQ(p.GetInt(section, "SepaType", -9), c.writtenSepaType);
        EXPECT_EQ(p.GetInt(section, "Folder", -9), c.writtenFolder);
        EXPECT_EQ(dlg->FolderMode, c.writtenFolder);
        EXPECT_EQ(p.GetInt(section, "AddLast", -9), c.mode == 1 ? 1 : 7);
        EXPECT_EQ(p.GetString(section, "FolderPath", ""), c.run && c.place == 1 ? out : "");
        const auto written = std::distance(std::filesystem::directory_iterator(out), {});
        EXPECT_EQ(written, c.run ? c.files : 0);
        EXPECT_EQ(Ui().PendingAnswers(), 0u);
    }
}

// Every name up to ".ALL999" taken: the last one is replaced only after the user agreed.
TEST(FileUnionDialog, TheLastCandidateIsReplacedOnlyWhenAgreed) {
    test::TempFolder dir("unionall");
    const std::string a = dir.Path + "/a.csv", b = dir.Path + "/b.csv";
    std::ofstream(a, std::ios::binary) << "1\r\n";
    std::ofstream(b, std::ios::binary) << "2\r\n";
    std::ofstream(dir.Path + "/a.ALL", std::ios::binary) << "old";
    for (int n = 2; n <= 999; ++n)
        std::ofstream(dir.Path + "/a.ALL" + std::to_string(n), std::ios::binary) << "old";
    Ui().Messages.clear();
    CFileUnion dlg(nullptr);
    ASSERT_TRUE(dlg.PrepareShow());
    dlg.AddUnionFiles({a, b});
    wxCommandEvent start(wxEVT_BUTTON, wxID_OK);
    Ui().QueueAnswer(mb::IdNo); // do not replace a.ALL999
    dlg.ProcessWindowEvent(start);
    ASSERT_EQ(Ui().Messages.size(), 1u);
    EXPECT_EQ(Ui().Messages[0].Text,
              dir.Path + "/a.ALL999\n同名のファイルが存在します。上書きしてもよろしいですか");
    EXPECT_EQ(ReadAll(dir.Path + "/a.ALL999"), "old");

    Ui().QueueAnswer(mb::IdYes); // replace
    Ui().QueueAnswer(mb::IdYes); // go on
    Ui().QueueAnswer(mb::IdNo);  // do not show the folder
    dlg.ProcessWindowEvent(start);
    EXPECT_EQ(ReadAll(dir.Path + "/a.ALL999"), "1\r\n2\r\n");
    EXPECT_EQ(Ui().PendingAnswers(), 0u);
}

} // namespace
} // namespace dv
