// The random data dialog over the real grid view: a run fills the field and the
// dialog stays open; its undo and redo buttons take the run back and forth; a
// refused option leaves the data alone.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "shori/field/RandDlg.h"
#include "support/GuiFixtures.h"

namespace dv::test {
namespace {

using RandDialog = ViewWindow;

void Press(wxWindow* dlg, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(dlg->FindWindow(id));
    dlg->FindWindow(id)->ProcessWindowEvent(e);
}

TEST_F(RandDialog, StaysOpenAfterARunWithUndoAndRedo) {
    Load("a,b\r\nc,d\r\ne,f\r\n");
    auto* dlg = new CRandDlg(frame);
    dlg->CallAfter([&] {
        dynamic_cast<wxSpinCtrl*>(dlg->FindWindow(1046))->SetValue(1);
        dynamic_cast<wxRadioButton*>(dlg->FindWindow(1082))->SetValue(true); // right of field 1
        dlg->SelectMakeData(RandNumbers);
        dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1054))->ChangeValue("7");
        dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1056))->ChangeValue("7");
        Press(dlg, wxID_OK);
        EXPECT_TRUE(dlg->IsModal());
        EXPECT_EQ(Record(0), "a,7,b");
        EXPECT_EQ(Record(2), "e,7,f");
        EXPECT_EQ(view->Modified, 1);
        EXPECT_TRUE(dlg->FindWindow(fid::UndoButton)->IsEnabled());
        EXPECT_FALSE(dlg->FindWindow(fid::RedoButton)->IsEnabled());
        // The spin now reaches the added field.
        EXPECT_EQ(dynamic_cast<wxSpinCtrl*>(dlg->FindWindow(1046))->GetMax(), 3);

        Press(dlg, fid::UndoButton);
        EXPECT_EQ(Record(0), "a,b");
        EXPECT_TRUE(dlg->FindWindow(fid::RedoButton)->IsEnabled());
        Press(dlg, fid::RedoButton);
        EXPECT_EQ(Record(1), "c,7,d");

        // No address item checked: refused with its leading text, nothing changes.
        dlg->SelectMakeData(RandAddresses);
        for (int id : {1026, 1074, 1077, 1078, 476})
            dynamic_cast<wxCheckBox*>(dlg->FindWindow(id))->SetValue(false);
        Press(dlg, wxID_OK);
        EXPECT_TRUE(ui.Saw("住所の項目にチェックがありません"));
        EXPECT_EQ(Record(1), "c,7,d");
        dlg->EndModal(wxID_CANCEL);
    });
    dlg->ShowModal();
    dlg->Destroy();
}

} // namespace
} // namespace dv::test
