// The view commands in a real grid window: a cell edited in place and committed, the
// edit moved with TAB, and clipboard text pasted as new data.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "common/AppState.h"
#include "platform/Cp932.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "view/CellEditWnd.h"
#include "view/ChildView.h"
#include "view/SearchList.h"
#include "view/SmallDialogs.h"
#include "view/ViewCommandsWx.h"

namespace {

using dv::test::Pump;
using dv::test::TakeTheKeyboard;
using dv::test::WaitUntil;

struct ViewCommandsWindow : dv::test::ViewWindow {
    // Looked up anew at each call, since the edit box exists only while a cell is being edited: a
    // null result means no edit is open, and a pointer kept from an earlier edit would dangle.
    wxTextCtrl* Editor() { return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(8900, view)); }
};

TEST_F(ViewCommandsWindow, EditACellInPlaceAndCommitIt) {
    Load("a,b,c\r\nd,e,f\r\n");
    // StartCellEdit is a callable member that has to be set before it can be called, hence the
    // check first.
    ASSERT_TRUE(view->StartCellEdit);
    // Record and field both count from 0, so this opens "e" in the second line.
    view->StartCellEdit(1, 1);
    Pump();
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(view->EditRecord, 1);
    EXPECT_EQ(Editor()->GetValue(), "e");
    // ChangeValue sends no text event, so the commit has to take the text from the box itself.
    Editor()->ChangeValue(wxString::FromUTF8("東京\n都"));
    view->EndCellEdit();
    Pump();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(view->EditRecord, -1);
    EXPECT_EQ(Record(1), "d," + dv::Sjis(u8"東京 都") + ",f"); // the line break became a blank
    EXPECT_EQ(view->Store.RecordCount, 2);
    EXPECT_EQ(view->Store.Modified, 1);
    EXPECT_EQ(view->Store.UndoAvailable, 1);
    view->Store.UndoRedo(nullptr, 1);
    EXPECT_EQ(Record(1), "d,e,f");

    // An edit left unchanged writes nothing.
    view->Store.UndoAvailable = 0;
    view->StartCellEdit(0, 0);
    Pump();
    view->EndCellEdit();
    Pump();
    // The flag was cleared by hand before this edit, so a 1 here could only come from a write by
    // EndCellEdit.
    EXPECT_EQ(view->Store.UndoAvailable, 0);
}

TEST_F(ViewCommandsWindow, TabWritesTheCellAndMovesTheEdit) {
    Load("a,b\r\nc,d\r\n");
    view->StartCellEdit(0, 1);
    Pump();
    ASSERT_NE(Editor(), nullptr);
    Editor()->ChangeValue("B");
    // The simulator types into whichever window has the keyboard, so the edit box must hold it
    // before TAB is sent.
    Editor()->SetFocus();
    Pump();
    ASSERT_TRUE(TakeTheKeyboard(Editor()));
    wxUIActionSimulator sim;
    sim.Char(WXK_TAB);
    WaitUntil([&] { return view->EditRecord == 1; });
    EXPECT_EQ(Record(0), "a,B");
    // Field 1 is the last of its record, so TAB goes on to field 0 of the next record.
    EXPECT_EQ(view->EditRecord, 1);
    EXPECT_EQ(view->EditField, 0);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->GetValue(), "c");
    view->EndCellEdit();
    Pump();
}

TEST_F(ViewCommandsWindow, DoubleClickPutsTheCaretUnderThePointerAndTypingInserts) {
    Load(dv::Sjis(u8"1,東京都,港区\r\n2,大阪府,北区\r\n"));
    // The pointer position below is worked out from the character columns of unaligned fields, so
    // alignment is switched off before the layout is computed.
    dv::App().FieldAlign = 0;
    view->RecalcLayout();
    view->SetFocus();
    // Just inside 京, the second character of field 1, which starts at column 2.
    const int ruler = dv::App().DspKeta > 1 ? view->CharHeight : 0;
    // "1," fills columns 0 and 1, 東 columns 2 and 3, and 京 columns 4 and 5. Four and a half widths
    // therefore hit the left half of 京, and the caret goes before it, at position 1. A ruler line,
    // when shown, pushes the first record down by one character height.
    const wxPoint at(view->Grid.RnoWidth + 3 + view->Grid.CharWidth * 4 + view->Grid.CharWidth / 2,
                     3 + ruler + view->CharHeight / 2);
    wxUIActionSimulator sim;
    // The simulator takes screen coordinates, while the point was computed inside the view.
    sim.MouseMove(view->ClientToScreen(at));
    Pump();
    sim.MouseDblClick();
    WaitUntil([&] { return Editor() != nullptr; });
    Pump();
    ASSERT_NE(Editor(), nullptr);
    long from = -1, to = -1;
    Editor()->GetSelection(&from, &to);
    EXPECT_EQ(from, to) << "nothing is selected";
    EXPECT_EQ(Editor()->GetInsertionPoint(), 1);
    ASSERT_TRUE(TakeTheKeyboard(Editor()));
    sim.Char('X', wxMOD_SHIFT);
    // Waiting for a change and not for the expected text lets a wrong result end the wait and be
    // reported by the next line.
    WaitUntil([&] { return Editor()->GetValue() != wxString::FromUTF8("東京都"); });
    EXPECT_EQ(Editor()->GetValue(), wxString::FromUTF8("東X京都"));

    // TAB moves the edit: the next cell's text is not selected either.
    sim.Char(WXK_TAB);
    WaitUntil([&] { return view->EditField == 2 && Editor() != nullptr; });
    Pump();
    EXPECT_EQ(Record(0), dv::Sjis(u8"1,東X京都,港区"));
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(view->EditField, 2);
    Editor()->GetSelection(&from, &to);
    EXPECT_EQ(from, to);
    sim.Char('Y');
    // 港区 has two characters. An inserted Y makes three; had the text been selected, Y would have
    // replaced it and left one.
    WaitUntil([&] { return Editor()->GetValue().length() != 2; });
    EXPECT_NE(Editor()->GetValue(), "Y");
    EXPECT_EQ(Editor()->GetValue().length(), 3u);
    view->EndCellEdit();
    Pump();
}

TEST_F(ViewCommandsWindow, SmallDialogsAreCentredAndHaveNoBlankButtons) {
    // A frame away from the screen's corner and larger than usual dialogs makes centring on the
    // frame distinguishable from a default position.
    frame->SetSize(100, 50, 900, 700);
    Pump();
    std::vector<std::unique_ptr<wxDialog>> dialogs;
    // The dialogs are never shown: place and labels must be right after construction. The local
    // pointers delete them before the fixture takes down their parent view.
    dialogs.emplace_back(new dv::CTextDlg(view));
    dialogs.emplace_back(new dv::CRecMentDlg(view));
    dialogs.emplace_back(new dv::CDateDlg(view));
    dialogs.emplace_back(new dv::CTextInsDlg(view));
    const wxPoint middle = frame->GetScreenRect().GetPosition() + frame->GetSize() / 2;
    for (const auto& dlg : dialogs) {
        const wxString title = dlg->GetTitle();
        const wxRect r = dlg->GetScreenRect();
        // Halving odd sizes loses a pixel, so a difference of up to 2 is accepted.
        EXPECT_LE(std::abs(r.x + r.width / 2 - middle.x), 2) << title;
        EXPECT_LE(std::abs(r.y + r.height / 2 - middle.y), 2) << title;
        for (wxWindow* child : dlg->GetChildren()) {
            if (auto* button = dynamic_cast<wxButton*>(child)) {
                EXPECT_FALSE(button->GetLabel().empty()) << title << " button " << button->GetId();
            }
        }
    }
}

TEST_F(ViewCommandsWindow, PasteClipboardTextAsNewData) {
    // Lines end in LF only and the last has no line end, yet it must still count as the third
    // record.
    ui.Clipboard = "x,y\ny,z\n1,2";
    ui.ClipboardHasText = true;
    ui.QueueAnswer(dv::mb::IdYes); // "このテキストを貼り付けてもよろしいですか"
    view->RunViewCommand(499);
    Pump();
    ASSERT_TRUE(view->Store.IsLoaded());
    EXPECT_EQ(view->Store.RecordCount, 3);
    EXPECT_EQ(Record(2), "1,2");
    // Pasted data get a placeholder name, and Modified is set because they have not been saved.
    EXPECT_TRUE(view->Store.DocumentPath.ends_with("Untitled.csv"));
    EXPECT_EQ(view->Store.Modified, 1);
    view->Store.Modified = 0;
    ui.ClipboardHasText = false;
}

// The hit list is sized before it is shown: its grid must still fill it once shown, and
// follow every later size.
TEST_F(ViewCommandsWindow, HitListGridFillsTheWindowAfterShowAndResize) {
    Load("key,1\r\nx,2\r\nkey,3\r\n");
    auto* list = new dv::CSearchList(frame, view);
    // The hits must be collected before FillHitGrid makes rows from them. The result 1 means
    // success and is not the number of hits.
    ASSERT_EQ(dv::CollectSearchHits(view->Store, "key", list->Grid()->Hits), 1);
    list->FillHitGrid();
    list->Show();
    Pump(40);
    EXPECT_EQ(list->Grid()->GetSize(), list->GetClientSize());
    // Two equal but tiny sizes would pass the comparison above, so a real width is asked for as
    // well.
    EXPECT_GT(list->Grid()->GetSize().x, 100);
    // Each step is added to the size left by the one before: the list first grows, then shrinks by
    // part of that.
    for (const wxSize grow : {wxSize(180, 120), wxSize(-120, -60)}) {
        list->SetSize(list->GetSize() + grow);
        Pump(40);
        EXPECT_EQ(list->Grid()->GetSize(), list->GetClientSize()) << grow.x;
        // The rows are drawn across the whole grid: its columns fill its width.
        const wxPropertyGridPageState* columns = list->Grid()->GetState();
        EXPECT_EQ(list->Grid()->GetMarginWidth() + columns->GetColumnWidth(0) + columns->GetColumnWidth(1),
                  list->Grid()->GetClientSize().x)
            << grow.x;
    }
    // The list is a window made with new and is released through Destroy; the Pump after it lets a
    // delayed deletion take place before the test ends.
    list->Destroy();
    Pump();
}

// A hit line wider than the list (its context reaches 80 bytes each side) scrolls
// sideways to its end, and Escape closes the list as its close box does.
TEST_F(ViewCommandsWindow, HitListScrollsSidewaysAndEscapeClosesIt) {
    dv::App().HitLen = 1;
    // 100 characters on each side are more than the context taken, so the hit line reaches its
    // full length both ways.
    std::string data(100, 'a');
    data += "key";
    data.append(100, 'b');
    Load(data + "\r\nx\r\n");
    auto* list = new dv::CSearchList(frame, view);
    ASSERT_EQ(dv::CollectSearchHits(view->Store, "key", list->Grid()->Hits), 1);
    list->FillHitGrid();
    list->Show();
    // The list is shown directly here, so the flag is set by hand; otherwise the check for 0 after
    // Escape would prove nothing.
    dv::App().SearchListVisible = 1;
    for (int i = 0; i < 2000 && !list->IsShownOnScreen(); ++i) Pump(1);
    Pump(40);
    dv::CHitGridCtrl* grid = list->Grid();
    wxPGProperty* hit = grid->GetPropertyByName("hit1");
    ASSERT_NE(hit, nullptr);
    // The text is measured in the grid's own font, as another one would give a width that cannot
    // be compared with the column.
    wxClientDC dc(grid);
    dc.SetFont(grid->GetFont());
    const int lineWidth = dc.GetTextExtent(hit->GetValueAsString()).x;
    ASSERT_GT(lineWidth, grid->GetClientSize().x) << "the line is wider than the list";
    EXPECT_GE(grid->GetState()->GetColumnWidth(1), lineWidth) << "the hit column holds the whole line";
    EXPECT_GE(grid->GetVirtualSize().x, grid->GetSplitterPosition() + lineWidth);
    EXPECT_TRUE(grid->HasScrollbar(wxHORIZONTAL));
    // Scrolled to its end, the line's end is in sight.
    grid->Scroll(grid->GetVirtualSize().x, 0);
    Pump();
    int x = 0, y = 0;
    // This turns the end of the line from a position in the whole scrolled area into one in the
    // visible window, where it must not lie past the right edge.
    grid->CalcScrolledPosition(grid->GetSplitterPosition() + lineWidth, 0, &x, &y);
    EXPECT_LE(x, grid->GetClientSize().x);

    // Escape in the grid reaches the list as its key, before the grid's own keys.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    // The event is built by hand and handed to the list with the grid as its source, so the test
    // does not depend on which window has the keyboard.
    escape.SetEventObject(grid);
    escape.m_keyCode = WXK_ESCAPE;
    list->GetEventHandler()->ProcessEvent(escape);
    for (int i = 0; i < 2000 && list->IsShown(); ++i) Pump(1);
    EXPECT_FALSE(list->IsShown());
    EXPECT_EQ(dv::App().SearchListVisible, 0);
    // Closing only hides the list: its grid can still be read here, and Destroy is still needed
    // below.
    EXPECT_EQ(grid->Hits.HitCount, 1) << "the hits stay";
    list->Destroy();
    Pump();
}

TEST_F(ViewCommandsWindow, HitListShowsTheChosenHitInTheView) {
    std::string data;
    // Records 7, 57, 107 and 157 hold the term, so the third hit is record 107 and the fourth 157.
    for (int r = 0; r < 200; ++r) data += (r % 50 == 7 ? "key," : "x,") + std::to_string(r) + "\r\n";
    Load(data);
    // Without term 1 the list refuses.
    view->RunViewCommand(653);
    EXPECT_TRUE(ui.Saw("検索語句がセットされていません"));

    auto* list = new dv::CSearchList(frame, view);
    ASSERT_EQ(dv::CollectSearchHits(view->Store, "key", list->Grid()->Hits), 1);
    list->FillHitGrid();
    list->Show();
    Pump();
    ASSERT_EQ(list->Grid()->Hits.HitCount, 4);
    wxPGProperty* third = list->Grid()->GetPropertyByName("hit3");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetLabel(), "3");
    EXPECT_EQ(third->GetValueAsString(), wxString::FromUTF8("【key】,107"));
    // Selecting the row is separate from showing it: ShowSelectedHit then takes the selected hit
    // to the view, where its record becomes the selection.
    list->Grid()->SelectProperty(third);
    list->Grid()->ShowSelectedHit();
    Pump();
    EXPECT_EQ(view->Store.SelFirstRecord, 107);
    EXPECT_EQ(view->Store.SelLastRecord, 107);

    // A double-click on a hit's text, not only on its number, shows that hit.
    wxPGProperty* fourth = list->Grid()->GetPropertyByName("hit4");
    const wxRect row = list->Grid()->GetPropertyRect(fourth, fourth);
    // 30 pixels right of the splitter lies in the text column, clear of the hit number on the
    // left.
    const wxPoint text(list->Grid()->GetSplitterPosition() + 30, row.y + row.height / 2);
    wxUIActionSimulator sim;
    // The row's rectangle is relative to the grid's panel, so the panel converts it to screen
    // coordinates.
    sim.MouseMove(list->Grid()->GetPanel()->ClientToScreen(text));
    Pump();
    sim.MouseDblClick();
    WaitUntil([&] { return view->Store.SelFirstRecord != 107; });
    Pump();
    EXPECT_EQ(view->Store.SelFirstRecord, 157);
    // A property grid can open an editor for a chosen value; here the rows must stay plain text
    // even after the double-click.
    EXPECT_EQ(list->Grid()->GetEditorControl(), nullptr) << "no edit box";
    list->Destroy();
    Pump();
}

} // namespace
