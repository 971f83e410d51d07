// The item-count dialog over the real grid view: a run fills the list, a header click
// sorts it with the total row kept last, a second run with the other method rebuilds
// the columns, and the drag-out file holds what the list shows.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>

#include "common/AppState.h"
#include "platform/Cp932.h"
#include "shori/record/CountingDlg.h"
#include "support/GuiFixtures.h"
#include "view/ListCtrl.h"

namespace dv::test {
namespace {

void Press(wxWindow* w) {
    ASSERT_NE(w, nullptr);
    wxCommandEvent e(wxEVT_BUTTON, w->GetId());
    e.SetEventObject(w);
    w->ProcessWindowEvent(e);
}

std::vector<std::string> Column(wxListCtrl* list, int column) {
    std::vector<std::string> out;
    for (long r = 0; r < list->GetItemCount(); ++r) out.push_back(list->GetItemText(r, column).utf8_string());
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using CountingDialog = ViewWindow;

TEST_F(CountingDialog, RunSortRunAgainAndDragOut) {
    // Class in field 1, count value in field 2: a has 9 records, b 10, c 100.
    std::string data;
    auto add = [&](const char* cls, int n, const char* value) {
        for (int i = 0; i < n; ++i) data += std::string(cls) + "," + value + "\r\n";
    };
    add("a", 9, "x");
    add("b", 10, "y");
    add("c", 100, "x");
    Load(data);
    view->Store.CurrentField = 0;
    view->Store.FieldMarks.fill(0);
    view->Store.FieldMarks[0] = view->Store.FieldMarks[1] = 1;
    Profile& p = App().GetProfile();
    p.WriteInt("Counting", "Houhou", 1);
    p.WriteInt("Counting", "AsNum", 1);

    auto* dlg = new CCounting(frame);
    dlg->CallAfter([&] {
        wxListCtrl* list = dlg->List();
        Press(dlg->FindWindow(wxID_OK));
        EXPECT_TRUE(dlg->IsModal());          // stays open after a run
        EXPECT_EQ(list->GetColumnCount(), 4); // No, class, x, y
        EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"a", "b", "c", "合計"}));
        EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"9", "0", "100", "109"}));

        // Descending by the x column, as numbers: 100, 9, 0; the total stays last.
        dlg->SortByHeader(2);
        dlg->SortByHeader(2);
        EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"100", "9", "0", "109"}));
        EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"1", "2", "3", "4"}));

        dlg->DragOut(false);
        const std::string csv = Cp932ToUtf8(ReadFile(DragListPath()));
        EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "No,分類項目,x,y");
        EXPECT_NE(csv.find("4,合計,109,10\r\n"), std::string::npos);

        // Method 1 now: exactly three columns.
        dynamic_cast<wxRadioButton*>(dlg->FindWindow(1033))->SetValue(true);
        Press(dlg->FindWindow(wxID_OK));
        EXPECT_EQ(list->GetColumnCount(), 3);
        EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"9", "10", "100", "119"}));
        dlg->EndModal(wxID_CANCEL);
    });
    dlg->ShowModal();
    dlg->Destroy();
}

} // namespace
} // namespace dv::test
