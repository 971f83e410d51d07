// The sort dialog in the window: a click on a column header opens the key menu, key 1
// is chosen there, and the start sorts the data.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/menu.h>

#include "shori/common/SortKeyHeaderWx.h"
#include "shori/record/Sort2Dlg.h"
#include "support/GuiFixtures.h"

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
    view->SelFirstRecord = 0;
    view->SelLastRecord = 2;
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

} // namespace
} // namespace dv::test
