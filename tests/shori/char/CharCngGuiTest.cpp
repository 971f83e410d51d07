// The multi-string replacement dialog as its user drives it: the two lists scroll
// together, the label counts lines, a loaded pair file fills both lists, a run replaces.
#include <gtest/gtest.h>

#include <wx/stc/stc.h>

#include "shori/char/BoxDelDlg.h"
#include "shori/char/CharCngDlg.h"
#include "support/GuiFixtures.h"

namespace dv::test {
namespace {

// Drives two modal dialogs through their own event loops: each test queues its steps with
// CallAfter, and ShowModal then blocks while those steps run. Press stands in for a click by
// handing a button event to the child with the given id, so its handler has finished when Press
// returns. The lambdas capture locals by reference, which holds because ShowModal returns before
// those locals go out of scope.
void Press(wxWindow* dialog, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(dialog->FindWindow(id));
    dialog->FindWindow(id)->ProcessWindowEvent(e);
}

using CharCngWindow = ViewWindow;

TEST_F(CharCngWindow, ListsScrollTogetherAndAFileFillsBoth) {
    Load("ab,xb\r\nbb,c\r\n");
    view->Store.SelFirstRecord = 0;
    view->Store.SelLastRecord = 1;
    view->Store.FieldMarks.fill(0);
    view->Store.FieldMarks[0] = 1;
    view->Store.CurrentField = 0;
    std::string pairs;
    for (int i = 0; i < 40; ++i) {
        pairs += std::to_string(100 + i);
        pairs += "\x14v\r\n";
    }
    const std::string path = folder.Path + "/p.cng";
    std::ofstream(path, std::ios::binary) << pairs;

    auto* dlg = new CCharCng(frame);
    dlg->CallAfter([&] {
        EXPECT_EQ(dlg->LineLabel()->GetLabel(), "(0/0)");
        ASSERT_EQ(dlg->LoadPairFile(path), 1);
        // The 40 breaks leave an empty line after the last one, so the count is 40 + 1 = 41.
        EXPECT_EQ(dlg->BeforeList()->GetLineCount(), 41); // each line ends with a break
        EXPECT_EQ(dlg->AfterList()->GetLineCount(), 41);
        EXPECT_EQ(dlg->LineLabel()->GetLabel(), "(1/41)");
        dlg->BeforeList()->SetFirstVisibleLine(20);
        Pump();
        EXPECT_EQ(dlg->AfterList()->GetFirstVisibleLine(), 20);
        EXPECT_EQ(dlg->LineLabel()->GetLabel(), "(21/41)");
        dlg->AfterList()->SetFirstVisibleLine(5);
        Pump();
        EXPECT_EQ(dlg->BeforeList()->GetFirstVisibleLine(), 5);

        dlg->SetListTexts("b\n", "X\n");
        Press(dlg, wxID_OK);
    });
    EXPECT_EQ(dlg->ShowModal(), wxID_OK);
    dlg->Destroy();
    EXPECT_EQ(Record(0), "ab,xb"); // the first method: only at the start of the field
    // The marked field "bb" loses just its leading b, giving "Xb"; "xb" in record 0 is in an
    // unmarked field.
    EXPECT_EQ(Record(1), "Xb,c");
    EXPECT_EQ(view->Store.UndoAvailable, 1);
}

TEST_F(CharCngWindow, EveryControlOfTheEnclosureDialogIsShown) {
    Load("(1),a\r\n");
    auto* dlg = new CBoxDel(frame);
    dlg->CallAfter([&] {
        const wxSize client = dlg->GetClientSize();
        for (int id : {1001, 1002, 1003, 1004, 1005, 1018, 1023, 1030, 1031}) {
            wxWindow* w = dlg->FindWindow(id);
            ASSERT_NE(w, nullptr) << id;
            const wxRect r(dlg->ScreenToClient(w->GetScreenPosition()), w->GetSize());
            EXPECT_TRUE(w->IsShown()) << id;
            EXPECT_TRUE(wxRect(client).Contains(r))
                << id << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        }
        // Ends the modal loop, without which ShowModal below would not return.
        dlg->EndModal(wxID_CANCEL);
    });
    dlg->ShowModal();
    dlg->Destroy();
}

} // namespace
} // namespace dv::test
