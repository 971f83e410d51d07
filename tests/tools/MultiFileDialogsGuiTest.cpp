#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

#include "common/AppState.h"
#include "common/Desktop.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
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

} // namespace
} // namespace dv
