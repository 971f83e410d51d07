// The field order editor as its user drives it: the column order of the sample grid
// is the order the engine writes.
#include <gtest/gtest.h>

#include <wx/grid.h>

#include "shori/field/FieldEditDlg.h"
#include "support/GuiFixtures.h"

namespace dv::test {
namespace {

void Press(wxWindow* dialog, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(dialog->FindWindow(id));
    dialog->FindWindow(id)->ProcessWindowEvent(e);
}

using FieldEditWindow = ViewWindow;

TEST_F(FieldEditWindow, TheGridsColumnOrderIsTheRecordsNewOrder) {
    Load("a,b,c\r\nd,e\r\nf,g,h\r\n");
    view->Store.SelFirstRecord = view->Store.SelLastRecord = -1;
    ui.Messages.clear();
    auto* dlg = new CFieldEdit(frame);
    dlg->CallAfter([&] {
        wxGrid* grid = dlg->SampleGrid();
        ASSERT_EQ(grid->GetNumberRows(), 3);
        EXPECT_EQ(grid->GetCellValue(1, 2), "");
        Press(dlg, wxID_OK); // nothing moved
        EXPECT_TRUE(ui.Saw("位置編集がありません"));
        EXPECT_TRUE(dlg->IsModal());
        grid->SetColPos(2, 0); // field 3 dragged to the front
        Pump(2);
        Press(dlg, wxID_OK);
    });
    EXPECT_EQ(dlg->ShowModal(), wxID_OK);
    dlg->Destroy();
    EXPECT_EQ(Record(0), "c,a,b");
    EXPECT_EQ(Record(1), ",d,e");
    EXPECT_EQ(Record(2), "h,f,g");
    EXPECT_EQ(view->Store.UndoAvailable, 1);
}

} // namespace
} // namespace dv::test
