#include <gtest/gtest.h>

#include <wx/listctrl.h>

#include "app/MenuDlg.h"
#include "app/PropertyDlg.h"
#include "common/AppState.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"

namespace dv::test {
namespace {

wxMouseEvent Mouse(wxEventType type, wxWindow* w, wxPoint p) {
    wxMouseEvent e(type);
    e.SetEventObject(w);
    e.SetPosition(p);
    e.m_x = p.x;
    e.m_y = p.y;
    return e;
}

TEST(MenuDialog, MiddleOfThePictureChoosesTheProcessingShown) {
    CMenuDlg dlg(nullptr);
    ASSERT_EQ(dlg.Current, 0);
    dlg.CallAfter([&dlg] {
        const wxRect area = dlg.PictureArea();
        const wxPoint middle(dlg.GetClientSize().x / 2, area.y + area.height / 2);
        wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, &dlg, middle);
        dlg.ProcessWindowEvent(down);
    });
    dlg.ShowModal();
    EXPECT_EQ(dlg.Result, 0);
}

TEST(MenuDialog, SplitterDragIsStoredWithinItsLimits) {
    {
        CMenuDlg dlg(nullptr);
        dlg.Show();
        Pump();
        const int s = dlg.SplitterY();
        wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, &dlg, wxPoint(50, s));
        dlg.ProcessWindowEvent(down);
        EXPECT_TRUE(dlg.Dragging);
        wxMouseEvent up = Mouse(wxEVT_LEFT_UP, &dlg, wxPoint(50, 0));
        dlg.ProcessWindowEvent(up);
        EXPECT_EQ(dlg.HLine, 20);
        // The right third steps to the next processing.
        const wxRect area = dlg.PictureArea();
        const int y = area.y + area.height / 2;
        if (y > 50 && y < dlg.SplitterY() - 40) {
            wxMouseEvent next = Mouse(wxEVT_LEFT_DOWN, &dlg, wxPoint(dlg.GetClientSize().x * 5 / 6, y));
            dlg.ProcessWindowEvent(next);
            EXPECT_EQ(dlg.Current, 1);
        }
    }
    EXPECT_EQ(App().GetProfile().GetInt("MenuDlg", "HLine", 0), 20);
    EXPECT_EQ(App().GetProfile().GetString("MenuDlg", "RemText", ""), "16777215");
    App().GetProfile().WriteInt("MenuDlg", "HLine", 66);
}

using PropertyWindow = ViewWindow;

TEST_F(PropertyWindow, CountsFillTheListsOnce) {
    Load("a,b\r\nc\r\na,b,c,d\r\n");
    CPropertyDlg dlg(frame, *view);
    dlg.Show();
    dlg.CompleteCounts();
    // "," three times first; then a, b, c as they first appear with their counts.
    ASSERT_EQ(dlg.Occurrences()->GetItemCount(), 5);
    EXPECT_EQ(dlg.Occurrences()->GetItemText(0, 1), ",");
    EXPECT_EQ(dlg.Occurrences()->GetItemText(0, 0), "     4");
    ASSERT_EQ(dlg.Histogram()->GetItemCount(), 4);
    EXPECT_EQ(dlg.Histogram()->GetItemText(1, 0), "2");
    EXPECT_EQ(dlg.Histogram()->GetItemText(1, 1), "1");
    EXPECT_EQ(dlg.Histogram()->GetItemText(2, 1), "0");
    EXPECT_EQ(dlg.Measures()->GetItemText(5, 2), "1");
    dlg.Hide();
}

} // namespace
} // namespace dv::test
