// The narrowing delete dialog over the real grid view: two runs, then the dialog's
// own undo gives back the data of the first run.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "shori/record/LineDelGrepDlg.h"
#include "support/GuiFixtures.h"

namespace dv::test {
namespace {

// ProcessWindowEvent runs the button's handler before it returns, so the caller can read the
// result on its next line. A failed ASSERT leaves only Press, not the calling test.
void Press(wxWindow* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->IsEnabled());
    wxCommandEvent e(wxEVT_BUTTON, w->GetId());
    e.SetEventObject(w);
    w->ProcessWindowEvent(e);
}

using NarrowingDialog = ViewWindow;

TEST_F(NarrowingDialog, TwoRunsThenUndoInTheDialogGivesBackTheFirstResult) {
    Load("1,A\r\n2,B\r\n3,C\r\n4,D\r\n");
    Profile& p = App().GetProfile();
    // These go in before the dialog is made, which starts from them. Field 2 holds the letters, so
    // with the list A and DelOrLeave at 1 the first run takes out 1,A.
    p.WriteInt("LineDelGrep", "Field0", 2);
    p.WriteInt("LineDelGrep", "Joken0", 0);
    p.WriteString("LineDelGrep", "Goku0", "A");
    p.WriteInt("LineDelGrep", "DelOrLeave", 1);
    auto* dlg = new CLineDelGrep(frame);
    std::vector<std::string> afterFirst, afterSecond, afterUndo;
    // Queued here and run inside the modal loop of ShowModal below, which blocks until EndModal;
    // the locals captured by reference are therefore still alive.
    dlg->CallAfter([&] {
        Press(dlg->FindWindow(wxID_OK));
        for (int r = 0; r < view->Store.RecordCount; ++r) afterFirst.push_back(Record(r));
        auto* list = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1040));
        ASSERT_NE(list, nullptr);
        list->SetValue("B,C");
        Press(dlg->FindWindow(wxID_OK)); // the second run takes every record again
        for (int r = 0; r < view->Store.RecordCount; ++r) afterSecond.push_back(Record(r));
        EXPECT_TRUE(dlg->IsModal());
        // Takes back the second run alone: the three records of afterFirst return, not the four
        // loaded.
        Press(dlg->FindWindow(fid::UndoButton));
        for (int r = 0; r < view->Store.RecordCount; ++r) afterUndo.push_back(Record(r));
        EXPECT_FALSE(dlg->FindWindow(fid::UndoButton)->IsEnabled());
        EXPECT_TRUE(dlg->FindWindow(fid::RedoButton)->IsEnabled());
        dlg->EndModal(wxID_CANCEL);
    });
    dlg->ShowModal();
    dlg->Destroy();
    EXPECT_EQ(afterFirst, (std::vector<std::string>{"2,B", "3,C", "4,D"}));
    EXPECT_EQ(afterSecond, (std::vector<std::string>{"4,D"}));
    EXPECT_EQ(afterUndo, afterFirst);
}

} // namespace
} // namespace dv::test
