// The sort dialog in the window: a click on a column header opens the key menu, key 1
// is chosen there, and the start sorts the data.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "platform/Cp932.h"
#include "shori/common/SortKeyHeaderWx.h"
#include "shori/record/Sort2Dlg.h"
#include "support/GuiFixtures.h"
#include "support/ScreenPixels.h"

namespace dv::test {
namespace {

using SortDialogTest = ViewWindow;

void Click(wxWindow* w) {
    ASSERT_NE(w, nullptr);
    wxCommandEvent e(wxEVT_BUTTON, w->GetId());
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

TEST_F(SortDialogTest, HeaderClickKeyOneAndStart) {
    Load("b,2\r\na,3\r\nc,1\r\n");
    view->Store.SelFirstRecord = 0;
    view->Store.SelLastRecord = 2;
    App().GetProfile().WriteInt("Sort2Dlg", "KeyField0", 0);
    auto* dlg = new CSort2Dlg(frame);
    SortKeyHeader* list = dlg->SampleList();
    std::vector<std::string> menuState;
    list->ChooseFromMenu = [&](wxMenu& menu, const wxPoint&) {
        // The column is no key yet: "指定しない" checked, direction and type disabled.
        menuState.push_back(menu.IsChecked(sortmenu::None) ? "none" : "key");
        menuState.push_back(menu.IsEnabled(sortmenu::Ascending) ? "enabled" : "disabled");
        return sortmenu::Key1;
    };
    dlg->CallAfter([&] {
        EXPECT_EQ(list->GetColumnCount(), 2);
        EXPECT_EQ(list->GetItemCount(), 3);
        wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
        click.SetEventObject(list);
        click.m_col = 1;
        list->GetEventHandler()->ProcessEvent(click);
        wxListItem col;
        col.SetMask(wxLIST_MASK_IMAGE);
        list->GetColumn(1, col);
        EXPECT_EQ(col.GetImage(), 1) << "key 1 ascending";
        // The one-character column is widened to show its key's picture, and a drag
        // narrower than that springs back.
        EXPECT_GE(list->GetColumnWidth(1), list->MarkerWidth(1));
        list->SetColumnWidth(1, 8);
        wxListEvent drag(wxEVT_LIST_COL_END_DRAG, list->GetId());
        drag.SetEventObject(list);
        drag.m_col = 1;
        list->GetEventHandler()->ProcessEvent(drag);
        Pump();
        EXPECT_GE(list->GetColumnWidth(1), list->MarkerWidth(1));
        ui.QueueAnswer(mb::IdYes);
        Click(dlg->FindWindow(wxID_OK));
    });
    EXPECT_EQ(dlg->ShowModal(), wxID_OK);
    dlg->Destroy();
    EXPECT_EQ(menuState, (std::vector<std::string>{"none", "disabled"}));
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back().Text,
              "対象レコード : 全レコード\nソートキー : 1個\n以上の設定でソート処理を開始してよろしいですか");
    EXPECT_EQ(Record(0), "c,1");
    EXPECT_EQ(Record(1), "b,2");
    EXPECT_EQ(Record(2), "a,3");
    EXPECT_EQ(App().GetProfile().GetInt("Sort2Dlg", "KeyField0", 0), 2);
}

// Where the screen shows the header's column borders: the pixels of a row below the
// texts that differ from the header's background.
std::vector<int> BordersOnScreen(wxWindow* header) {
    const wxImage shot = ScreenPixels(header->GetScreenRect());
    const int y = shot.GetHeight() * 4 / 5;
    const wxColour background(shot.GetRed(2, y), shot.GetGreen(2, y), shot.GetBlue(2, y));
    std::vector<int> borders;
    for (int x = 0; x < shot.GetWidth() - 1; ++x)
        if (wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)) != background)
            borders.push_back(x);
    return borders;
}

// Where the columns below the header end.
std::vector<int> ColumnEnds(wxListCtrl* list) {
    std::vector<int> ends;
    for (int c = 0, x = 0; c < list->GetColumnCount(); ++c) {
        x += list->GetColumnWidth(c);
        ends.push_back(x - 1);
    }
    return ends;
}

// The key columns of the sample list as the user sets them with the mouse: the header
// on the screen stays in line with the columns below it, and a key's column dragged
// narrower than its marker springs back.
TEST_F(SortDialogTest, KeyColumnsKeepTheirMarkersInLineOnTheScreen) {
    Load(Sjis(u8"1,山田太郎,東京都,100-0001\r\n2,佐藤花子,大阪府,530-0001\r\n"));
    view->Store.SelFirstRecord = 0;
    view->Store.SelLastRecord = 1;
    App().GetProfile().WriteInt("Sort2Dlg", "KeyField0", 0);
    auto* dlg = new CSort2Dlg(frame);
    SortKeyHeader* list = dlg->SampleList();
    wxWindow* header = nullptr;
    for (wxWindow* child : list->GetChildren())
        if (child->GetName() == "wxlistctrlcolumntitles") header = child;
    ASSERT_NE(header, nullptr);
    wxUIActionSimulator sim;
    // The header on the screen in line with the columns, once painted.
    const auto inLine = [&] {
        return WaitUntil([&] { return BordersOnScreen(header) == ColumnEnds(list); });
    };
    dlg->CallAfter([&] {
        EXPECT_TRUE(inLine()) << "opened";
        // Key 1 on the one-character column 1 widens it.
        list->ChooseFromMenu = [](wxMenu&, const wxPoint&) { return sortmenu::Key1; };
        sim.MouseMove(header->ClientToScreen(wxPoint(5, header->GetSize().y / 2)));
        Pump(5);
        sim.MouseClick();
        if (!WaitUntil([&] { return list->ClickedColumn() == 0; })) {
            ADD_FAILURE() << "the click on the header never came";
            dlg->EndModal(wxID_CANCEL);
            return;
        }
        EXPECT_GE(list->GetColumnWidth(0), list->MarkerWidth(0));
        EXPECT_TRUE(inLine()) << "key 1 set";
        // Its right border dragged to 10 pixels.
        const int border = list->GetColumnWidth(0);
        sim.MouseMove(header->ClientToScreen(wxPoint(border, 5)));
        Pump(5);
        sim.MouseDown();
        Pump(5);
        for (int x = border - 10; x >= 10; x -= 10) {
            sim.MouseMove(header->ClientToScreen(wxPoint(x, 5)));
            Pump(2);
        }
        sim.MouseUp();
        // The drag ends as the header lets the mouse go.
        EXPECT_TRUE(WaitUntil([] { return !wxWindow::GetCapture() && !wxGetMouseState().LeftIsDown(); }));
        Pump(5);
        EXPECT_GE(list->GetColumnWidth(0), list->MarkerWidth(0)) << "the key's column springs back";
        EXPECT_TRUE(inLine()) << "narrowed";
        dlg->EndModal(wxID_CANCEL);
    });
    dlg->ShowModal();
    dlg->Destroy();
}

} // namespace
} // namespace dv::test
