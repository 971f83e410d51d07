// The field totals dialog over the real grid view: a run fills the list and the dialog
// stays open with the data, their modified mark and the undo level as they were.
#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/spinctrl.h>

#include "platform/Cp932.h"
#include "shori/field/FieldTotalDlg.h"
#include "support/GuiFixtures.h"

namespace dv::test {
namespace {

using FieldTotalDialog = ViewWindow;

TEST_F(FieldTotalDialog, RunFillsTheListAndLeavesTheDataAlone) {
    Load(Sjis(u8"東京,3\r\n大阪,4\r\n東京,5\r\n"));
    const int undo = view->Store.UndoAvailable;
    auto* dlg = new CFieldTotal(frame);
    dlg->CallAfter([&] {
        dynamic_cast<wxSpinCtrl*>(dlg->FindWindow(1001))->SetValue(1); // key 1: field 1
        dynamic_cast<wxSpinCtrl*>(dlg->FindWindow(1007))->SetValue(2); // sum 1: field 2
        wxCommandEvent start(wxEVT_BUTTON, wxID_OK);
        dlg->FindWindow(wxID_OK)->ProcessWindowEvent(start);
        EXPECT_TRUE(dlg->IsModal());
        wxListCtrl* list = dlg->ResultList();
        ASSERT_EQ(list->GetItemCount(), 2);
        EXPECT_EQ(list->GetItemText(0, 1).utf8_string(), "大阪");
        EXPECT_EQ(list->GetItemText(1, 1).utf8_string(), "東京");
        EXPECT_EQ(list->GetItemText(1, 6).utf8_string(), "2");
        EXPECT_EQ(list->GetItemText(1, 7).utf8_string(), "8");
        EXPECT_EQ(view->Store.Modified, 0);
        EXPECT_EQ(view->Store.UndoAvailable, undo);
        EXPECT_EQ(view->Store.RecordCount, 3);
        EXPECT_EQ(Record(2), Sjis(u8"東京,5"));
        dlg->EndModal(wxID_CANCEL);
    });
    dlg->ShowModal();
    dlg->Destroy();
}

} // namespace
} // namespace dv::test
