#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

#include "common/AppState.h"
#include "common/Desktop.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "tools/FileRenameDlg.h"
#include "tools/SearchFileDlg.h"
#include "view/ListCtrl.h"

namespace dv {
namespace {

test::FakeUi& Ui() {
    return static_cast<test::FakeUi&>(App().GetUi());
}

// A cancel pressed while a search runs is only a stop request: it is asked about
// before the next file. No goes on and writes the result; Yes ends with no result.
TEST(SearchFileDialog, CancelDuringASearchAsksBeforeTheNextFile) {
    test::TempFolder dir("searchstop");
    SetDesktopFolderOverride(dir.Path);
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) std::ofstream(dir.Path + "/" + n) << "xTx\r\n";
    for (int answer : {mb::IdNo, mb::IdYes}) {
        std::filesystem::remove(dir.Path + "/Result.txt");
        Ui().Messages.clear();
        CSearchFile dlg(nullptr);
        ASSERT_TRUE(dlg.PrepareShow());
        for (const char* n : {"a.txt", "b.txt", "c.txt"}) AddFileToList(dlg.List(), dir.Path + "/", n);
        static_cast<wxTextCtrl*>(dlg.FindWindow(1001))->SetValue("T");
        // The cancel arrives while the first file is searched.
        dlg.GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_BUTTON, wxID_CANCEL));
        Ui().QueueAnswer(answer);
        if (answer == mb::IdNo) Ui().QueueAnswer(mb::IdNo); // do not show the result
        wxCommandEvent start(wxEVT_BUTTON, wxID_OK);
        dlg.ProcessWindowEvent(start);
        ASSERT_FALSE(Ui().Messages.empty());
        EXPECT_EQ(Ui().Messages[0].Text, "途中終了してもよろしいですか");
        EXPECT_EQ(std::filesystem::exists(dir.Path + "/Result.txt"), answer == mb::IdNo);
        EXPECT_TRUE(dlg.MayClose);
        EXPECT_EQ(Ui().PendingAnswers(), 0u);
    }
    SetDesktopFolderOverride("");
}

// The list shows the rename list: a rule and its undo reach the provisional column, and
// the start renames the files on disk.
TEST(FileRenameDialog, RulesShowInTheListAndApply) {
    test::TempFolder dir("renamedlg");
    for (const char* n : {"a.txt", "b.txt"}) std::ofstream(dir.Path + "/" + n) << n;
    Ui().Messages.clear();
    App().GetProfile().WriteInt("FileRename", "ExtToo", 0);
    App().GetProfile().WriteInt("FileRename", "SelOnly", 0);
    CFileRename dlg(nullptr);
    ASSERT_TRUE(dlg.PrepareShow());
    dlg.AddFilesToRenameList(dir.Path, {"a.txt", "b.txt"});
    Ui().QueueAnswer(mb::IdNo); // the same file again: stop adding
    dlg.AddFilesToRenameList(dir.Path, {"A.TXT"});
    ASSERT_EQ(dlg.List()->GetItemCount(), 2);
    dlg.ChangeNameCase(true);
    EXPECT_EQ(dlg.List()->GetItemText(1, 2).utf8_string(), "B.txt");
    dlg.OnUndoNames();
    EXPECT_EQ(dlg.List()->GetItemText(1, 2).utf8_string(), "b.txt");
    dlg.OnRedoNames();
    Ui().QueueAnswer(mb::IdYes); // apply
    wxCommandEvent start(wxEVT_BUTTON, wxID_OK);
    dlg.ProcessWindowEvent(start);
    EXPECT_TRUE(Ui().Saw("処理正常終了"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path + "/A.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path + "/B.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path + "/a.txt"));
}

} // namespace
} // namespace dv
