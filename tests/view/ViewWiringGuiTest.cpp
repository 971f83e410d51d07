// The grid view as its creator wires it: every item of the context menus and every
// accelerator reaches a command, the menu commands run their engines, and the
// display commands keep the ruler mode in the profile.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>

#include "common/AppState.h"
#include "common/ShoriNames.h"
#include "platform/Cp932.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "view/ChildView.h"
#include "view/ShoriDlgFrame.h"
#include "view/ViewCommandsWx.h"

namespace {

using dv::test::Pump;

// Command numbers of every leaf item of a menu and its sub-menus.
void CollectCommands(const wxMenu& menu, std::vector<int>& commands) {
    // Recurses depth first, so items come out in menu order and a command offered in several
    // places is listed each time. Separators are skipped because they carry no command. The
    // toolkit id of a leaf is turned back into the view's command number, the form in which the
    // tests compare.
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) continue;
        if (item->IsSubMenu())
            CollectCommands(*item->GetSubMenu(), commands);
        else
            commands.push_back(CChildView::CommandOfMenuItem(item->GetId()));
    }
}

struct WiredView : dv::test::ViewWindow {
    // The caller owns the menu, since it is never attached to a menu bar or window that would
    // delete it. Item pointers taken from it are valid only while the returned pointer lives.
    std::unique_ptr<wxMenu> Menu(ViewMenu which) {
        return std::unique_ptr<wxMenu>(view->BuildContextMenu(which, true));
    }
};

TEST_F(WiredView, EveryMenuItemAndAcceleratorReachesACommand) {
    Load("1,2\r\n3,4\r\n");
    // Items whose command does not exist yet, each with its reason.
    const std::set<int> unwired = {
        752, // "選択レコードを名前を付けて保存": has no command behind it; shown disabled
    };
    std::vector<int> commands;
    for (ViewMenu which : {ViewMenu::NoOpen, ViewMenu::View, ViewMenu::SelRecord, ViewMenu::SelField,
                           ViewMenu::Keta, ViewMenu::Rno, ViewMenu::BunkatuMode})
        CollectCommands(*Menu(which), commands);
    // Without a lower bound, menus that came back empty would let the loop below pass without
    // checking anything. The count includes repeats across menus.
    ASSERT_GT(commands.size(), 150u);
    for (int id : commands) {
        if (unwired.count(id)) {
            // Checked in this direction too, so an entry cannot stay on the list once its command
            // exists.
            EXPECT_FALSE(view->HasCommand(id)) << id << " is wired now: take it off the list";
            EXPECT_FALSE(view->IsCommandEnabled(id)) << id;
        } else {
            EXPECT_TRUE(view->HasCommand(id)) << "menu item " << id << " has no command";
        }
    }
    for (const CChildView::Accel& a : view->ViewAccel)
        EXPECT_TRUE(view->HasCommand(a.Command)) << "accelerator command " << a.Command;
}

TEST_F(WiredView, KanjiUnitAndEraDateItemsRunTheirQuickOperations) {
    Load("123456789,1997/1/5\r\n");
    // Command number and full label, with the mnemonic after the ampersand. The labels are
    // compared as UTF-8 bytes.
    const std::pair<int, const char*> items[] = {
        {617, "123456789 → 1億2345万6789円(&2)"},
        {618, "123456789 → 1億2345万7000(&3)"},
        {619, "123456789 → 1億2345万7000円(&4)"},
        {620, "123456789 → 1億2346万(&5)"},
        {810, "H9/1/1(&B)"},
        {811, "H09/01/01(&C)"},
        {812, "H9.1.1(&D)"},
        {813, "H09.01.01(&E)"},
        {814, "H9年1月1日(&F)"},
        {815, "H09年01月01日(&G)"},
        {816, "平成9年1月1日(&H)"},
    };
    auto menu = Menu(ViewMenu::SelField);
    for (const auto& [id, label] : items) {
        // FindItem also searches sub-menus, so the items may move between levels without breaking
        // this lookup.
        const wxMenuItem* item = menu->FindItem(CChildView::MenuItemId(id));
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->GetItemLabel().utf8_string(), label);
        EXPECT_TRUE(view->IsCommandEnabled(id)) << id;
    }

    // One record, field 1 marked: the single-record question, Yes keeps the record.
    view->Store.FieldMarks[0] = 1;
    view->Store.CurrentField = 0;
    view->ClickedCell = {0, 0};
    // The answer has to be queued before the command runs, because the question is asked inside
    // RunViewCommand.
    ui.QueueAnswer(dv::mb::IdYes);
    view->RunViewCommand(618);
    // 6789 is rounded to the nearest thousand, which gives 7000. The unmarked date field must stay
    // as it was.
    EXPECT_EQ(Record(0), dv::Sjis(u8"1億2345万7000") + ",1997/1/5");
    EXPECT_TRUE(ui.Saw("『漢字桁区切りを付加』(123456789 → 1億2345万7000)"));

    // Clears the mark on field 0 first, so that the era conversion has field 1 as its only target.
    view->Store.FieldMarks.fill(0);
    view->Store.FieldMarks[1] = 1;
    view->Store.CurrentField = 1;
    view->ClickedCell = {0, 1};
    ui.QueueAnswer(dv::mb::IdYes);
    view->RunViewCommand(812);
    // Builds on the result of the first command: field 0 keeps its converted text, and 1997
    // becomes year 9 of the era (1997 - 1988).
    EXPECT_EQ(Record(0), dv::Sjis(u8"1億2345万7000") + ",H9.1.5");
    EXPECT_EQ(ui.PendingAnswers(), 0u);
}

TEST_F(WiredView, ProcessingDialogTakesItsCaptionAndTargetRangeFromTheView) {
    Load("a,1\r\nb,2\r\nc,3\r\n");
    // Record and field indices count from 0 while the dialog shows them from 1, so index 1 is
    // expected as "2" in both boxes.
    view->Store.SelFirstRecord = view->Store.SelLastRecord = 1;
    view->Store.FieldMarks[1] = 1;
    view->Store.CurrentField = 1;
    // Also counted from 0: number 5 appears as 6 in the caption.
    dv::App().CurrentShoriNo = 5;
    using Frame = dv::CShoriDlgFrame;
    // The caption "own" is passed in so that the title check below proves it was replaced.
    auto* dlg = new Frame(frame, "own",
                          {.Section = "WiringTest",
                           .Features = Frame::RecordRange | Frame::FieldRange | Frame::AllFieldsButton,
                           .TargetMode = Frame::Target::Setup});
    ASSERT_TRUE(dlg->PrepareShow());
    EXPECT_EQ(dlg->GetTitle().utf8_string(), "≪処理 6≫　ソート");
    auto text = [&](int id) {
        return dynamic_cast<wxTextCtrl*>(dlg->FindWindow(id))->GetValue().utf8_string();
    };
    EXPECT_EQ(text(dv::fid::TargetRecords), "2");
    EXPECT_EQ(text(dv::fid::TargetFields), "2");

    // The all-records button asks, then selects every record of the view.
    ui.QueueAnswer(dv::mb::IdYes);
    wxCommandEvent click(wxEVT_BUTTON, dv::fid::AllRecords);
    click.SetEventObject(dlg->FindWindow(dv::fid::AllRecords));
    // Sends the click straight to the button; its handlers run before the call returns, so the
    // selection can be checked at once.
    dlg->FindWindow(dv::fid::AllRecords)->ProcessWindowEvent(click);
    EXPECT_EQ(view->Store.SelFirstRecord, 0);
    EXPECT_EQ(view->Store.SelLastRecord, 2);
    EXPECT_EQ(text(dv::fid::TargetRecords), "1 ～ 3"); // the line end is not drawn in a one-line box
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    dlg->Destroy();

    // Numbers beyond the name table keep the dialog's own caption.
    EXPECT_EQ(dv::FrameLink().ProcessingName(90), dv::Cp932ToUtf8(dv::ShoriNameTable()[90]));
    // The count is one past the last valid index, so it is the first number without a name.
    EXPECT_EQ(dv::FrameLink().ProcessingName(dv::ShoriNameCount), "");
    EXPECT_EQ(dv::FrameLink().ProcessingName(-1), "");
    // Resets the shared application state to a number that has no name, as just checked.
    dv::App().CurrentShoriNo = -1;

    // A view that goes takes its link with it.
    delete view;
    view = nullptr;
    // The same number supplied the dialog's caption while the view existed.
    EXPECT_EQ(dv::FrameLink().ProcessingName(5), "");
}

TEST_F(WiredView, RulerCommandsKeepTheRulerKindInTheProfile) {
    Load("a,b\r\n");
    // The default of -1 tells a missing entry from a stored 0, which is a real ruler mode.
    auto stored = [] { return dv::App().GetProfile().GetInt("Last", "DspKeta", -1); };
    // The order matters, since hiding is a toggle that depends on the mode before it: 2 goes to 0
    // and back to 2, and 3 goes to 1. The hidden value thus still remembers which ruler was shown.
    const struct {
        int command, dspKeta;
    } steps[] = {
        {ID_KETA_BYTE, 2}, {ID_KETA_HIDE, 0}, {ID_KETA_HIDE, 2}, {ID_KETA_FIELD, 3}, {ID_KETA_HIDE, 1}};
    for (const auto& step : steps) {
        view->RunViewCommand(step.command);
        EXPECT_EQ(dv::App().DspKeta, step.dspKeta) << step.command;
        EXPECT_EQ(stored(), step.dspKeta) << step.command;
    }
    // Second toggle from 1: the field ruler returns as 3, not the byte ruler.
    view->RunViewCommand(ID_KETA_HIDE);
    EXPECT_EQ(stored(), 3);
}

TEST_F(WiredView, HintsThatAreNoKeysStayVisibleInTheLabels) {
    Load("a,b\r\n");
    // The toolkit reads text after a tab as an accelerator. "Ctrl + R" is therefore set off by two
    // spaces and stays plain label text, whereas F7 follows a tab.
    const struct {
        ViewMenu menu;
        int command;
        const char* label;
    } items[] = {
        {ViewMenu::SelField, 660, "合致判定(&0)"},
        {ViewMenu::SelField, 683, "合致判定(&1)  空白・ハイフン・（）無視"},
        {ViewMenu::SelField, 779, "東京都 → 13,東京都(&0)  [別フィールド]"},
        {ViewMenu::View, 577, "すべてのレコードを選択(&R)  Ctrl + R"},
        {ViewMenu::Keta, 606, "バイト単位(&B)\tF7"}, // a key: the toolkit shows it
    };
    for (const auto& it : items) {
        auto menu = Menu(it.menu);
        const wxMenuItem* item = menu->FindItem(CChildView::MenuItemId(it.command));
        ASSERT_NE(item, nullptr) << it.command;
        EXPECT_EQ(item->GetItemLabel().utf8_string(), it.label);
    }
}

} // namespace
