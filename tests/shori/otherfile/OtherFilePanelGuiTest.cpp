// The other-file set-up of the key-matching dialogs on a real window: a file set by a
// drop (a folder before it passed over), the key column following the other-file spin,
// and a run started from the dialog.
#include <gtest/gtest.h>

#include <wx/dnd.h>
#include <wx/spinctrl.h>

#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "shori/otherfile/LineDelExtDlg.h"
#include "shori/otherfile/TailAddDlg.h"
#include "support/GuiFixtures.h"
#include "view/ListCtrl.h"

namespace dv::test {
namespace {

using OtherFilePanelGui = ViewWindow;

TEST_F(OtherFilePanelGui, DroppedFileIsPreviewedAndTheKeyColumnFollowsTheSpin) {
    Load(Sjis(u8"001,鈴木\r\n002,佐藤\r\n003,田中\r\n"));
    const std::string other = folder.Path + "/other.csv";
    std::ofstream(other, std::ios::binary) << Sjis(u8"x,001\ny,003\n");

    auto* dlg = new CLineDelExt(frame);
    ASSERT_TRUE(dlg->PrepareShow());
    dlg->Show();
    Pump();
    auto* preview = dynamic_cast<CPreviewListCtrl*>(dlg->FindWindow(ofid::Preview));
    ASSERT_NE(preview, nullptr);
    auto* drop = dynamic_cast<wxFileDropTarget*>(preview->GetDropTarget());
    ASSERT_NE(drop, nullptr);
    wxArrayString dropped;
    dropped.Add(wxString::FromUTF8(folder.Path)); // a folder is passed over
    dropped.Add(wxString::FromUTF8(other));
    EXPECT_TRUE(drop->OnDropFiles(0, 0, dropped));
    EXPECT_EQ(dlg->Panel().Path(), other);
    EXPECT_EQ(dlg->Panel().OtherFieldCount(), 2);
    EXPECT_EQ(preview->GetItemCount(), 2);
    EXPECT_EQ(App().GetProfile().GetString("LineDelExt", "Another", ""), other);
    // A file that is not ".csv" is refused with the preview's message; the set file stays.
    const std::string text = folder.Path + "/other.txt";
    std::ofstream(text, std::ios::binary) << "a,b\n";
    wxArrayString refused;
    refused.Add(wxString::FromUTF8(text));
    drop->OnDropFiles(0, 0, refused);
    EXPECT_TRUE(ui.Saw("CSVファイル以外のファイルはセットできません"));
    EXPECT_EQ(dlg->Panel().Path(), other);

    // The second other-file spin moved to 2: column 2 is the key column.
    auto* spin = dynamic_cast<wxSpinCtrl*>(dlg->FindWindow(1007));
    ASSERT_NE(spin, nullptr);
    spin->SetValue(2);
    wxSpinEvent moved(wxEVT_SPINCTRL, spin->GetId());
    moved.SetEventObject(spin);
    moved.SetPosition(2);
    spin->GetEventHandler()->ProcessEvent(moved);
    EXPECT_EQ(preview->DrawKeyColumnHighlight(0, 0), nullptr);
    EXPECT_NE(preview->DrawKeyColumnHighlight(0, 1), nullptr);
    // And it is painted so: the rows' background, drawn into a picture, has the key
    // column's colour at a corner of the cell.
    wxWindow* rows = nullptr;
    for (wxWindow* child : preview->GetChildren())
        if (child->GetName() != "wxlistctrlcolumntitles") rows = child;
    ASSERT_NE(rows, nullptr);
    wxBitmap picture(rows->GetClientSize());
    {
        wxMemoryDC dc(picture);
        wxEraseEvent erase(rows->GetId(), &dc);
        erase.SetEventObject(rows);
        rows->GetEventHandler()->ProcessEvent(erase);
    }
    wxRect cell;
    ASSERT_TRUE(preview->GetSubItemRect(0, 1, cell));
    cell.Offset(-rows->GetPosition());
    const wxImage image = picture.ConvertToImage();
    const wxPoint corner(cell.GetRight() - 3, cell.GetBottom() - 3);
    EXPECT_EQ(wxColour(image.GetRed(corner.x, corner.y), image.GetGreen(corner.x, corner.y),
                       image.GetBlue(corner.x, corner.y)),
              FromRef(App().ListKeyColumnBk));

    // Data key 1 against other key 2, delete when found: records 001 and 003 go.
    auto* data = dynamic_cast<wxSpinCtrl*>(dlg->FindWindow(1001));
    ASSERT_NE(data, nullptr);
    data->SetValue(1);
    wxCommandEvent start(wxEVT_BUTTON, wxID_OK);
    dlg->GetEventHandler()->ProcessEvent(start);
    EXPECT_EQ(view->Store.RecordCount, 1);
    EXPECT_EQ(Record(0), Sjis(u8"002,佐藤"));
    dlg->Destroy();
    Pump();
}

// The range buttons of the field-adding dialog also set its own range, which its run uses.
TEST_F(OtherFilePanelGui, RangeButtonsKeepTheAddingDialogsOwnRange) {
    Load(Sjis(u8"a,1\r\nb,2\r\nc,3\r\n"));
    view->Store.SelFirstRecord = view->Store.SelLastRecord = 2;
    auto* dlg = new CTailAdd(frame);
    ASSERT_TRUE(dlg->PrepareShow());
    EXPECT_EQ(dlg->FirstRecord, 2);
    ui.QueueAnswer(mb::IdYes);
    wxCommandEvent second(wxEVT_BUTTON, fid::FromSecondRecord);
    dlg->GetEventHandler()->ProcessEvent(second);
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    EXPECT_EQ(dlg->FirstRecord, 1);
    EXPECT_EQ(dlg->LastRecord, 2);
    dlg->Destroy();
    Pump();
}

} // namespace
} // namespace dv::test
