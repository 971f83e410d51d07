// The look-alike correction as its user drives it: the survey fills the preview, a
// jump shows a hit without touching the target range, and an unchecked row stays.
#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/stattext.h>

#include "shori/char/GoNinsikiDlg.h"
#include "support/GuiFixtures.h"

namespace dv::test {
namespace {

void Press(wxWindow* dialog, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(dialog->FindWindow(id));
    dialog->FindWindow(id)->ProcessWindowEvent(e);
}

// A record with a long middle field, so that a jump has to scroll.
std::string Rec(const char* first, const char* last) {
    std::string r = first;
    r += ',';
    r.append(120, 'x');
    r += ',';
    r += last;
    return r;
}

using GoNinsikiWindow = ViewWindow;

TEST_F(GoNinsikiWindow, SurveyJumpAndStart) {
    std::string bytes;
    for (int i = 0; i < 80; ++i) bytes += Rec(i == 70 ? "1O5" : "105", "2O") + "\r\n";
    Load(bytes);
    view->Store.SelFirstRecord = 0;
    view->Store.SelLastRecord = view->Store.RecordCount - 1;
    view->Store.FieldMarks.fill(0);
    view->Store.FieldMarks[0] = view->Store.FieldMarks[2] = 1;
    App().GetProfile().WriteInt("GoNinsiki", "Type", 0);
    auto* dlg = new CGoNinsiki(frame);
    dlg->CallAfter([&] {
        Press(dlg, 1017);
        wxListCtrl* preview = dlg->PreviewList();
        ASSERT_EQ(preview->GetItemCount(), 81); // 2O in every record, 1O5 in record 71
        EXPECT_EQ(dlg->CountLabel()->GetLabel(), "(81)");
        EXPECT_EQ(preview->GetItemText(0, 0), "2O");
        // Record 71's hit: row 71 in file order (record, field, row, position).
        EXPECT_EQ(preview->GetItemText(70, 0), "1O5");
        dlg->JumpToPreviewHit(70);
        Pump(2);
        EXPECT_GT(view->Geometry().TopRecord, 40);
        EXPECT_EQ(view->Store.SelFirstRecord, 0);
        EXPECT_EQ(view->Store.SelLastRecord, 79);
        preview->CheckItem(0, false);
        Press(dlg, wxID_OK);
    });
    EXPECT_EQ(dlg->ShowModal(), wxID_OK);
    dlg->Destroy();
    EXPECT_EQ(Record(0), Rec("105", "2O"));
    EXPECT_EQ(Record(1), Rec("105", "20"));
    EXPECT_EQ(Record(70), Rec("105", "20"));
}

} // namespace
} // namespace dv::test
