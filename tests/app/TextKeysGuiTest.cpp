// The editing keys of a text box act on the box that has the focus, sent as the user
// presses them (through the display server): Ctrl+A and Ctrl+C copy its text, Ctrl+X cuts
// it, Ctrl+Z gives it back, Ctrl+V pastes. Every text box is tried: the ribbon's, those of
// a folded panel's popup, and each processing dialog's. The grid's own copy and paste act
// when the grid has the focus, and only then.
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/spinctrl.h>
#include <wx/textentry.h>
#include <wx/timectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Dispatcher.h"
#include "app/MainFrame.h"
#include "app/MyRibbonBar.h"
#include "app/ProcessingCombo.h"
#include "app/ProcessingTable.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "support/GuiFixtures.h"
#include "support/WindowManager.h"
#include "view/CellEditWnd.h"
#include "view/ChildView.h"
#include "view/ShoriDlgFrame.h"

#include "ProcessingFixtures.h"

namespace dv::test {
namespace {

// The text boxes under `parent` that the user can type in, in the order of the window
// tree: editable texts, combo boxes and spins, shown and enabled. A date or time
// picker's parts are the picker's own.
void CollectTextBoxes(wxWindow* parent, std::vector<wxWindow*>& out) {
    for (wxWindow* w : parent->GetChildren()) {
        if (w->IsTopLevel() || dynamic_cast<wxDatePickerCtrl*>(w) || dynamic_cast<wxTimePickerCtrl*>(w))
            continue;
        const bool usable = w->IsShownOnScreen() && w->IsEnabled();
        if (auto* spin = dynamic_cast<wxSpinCtrl*>(w)) {
            if (usable) out.push_back(spin);
            continue;
        }
        if (auto* entry = dynamic_cast<wxTextEntry*>(w)) {
            if (usable && entry->IsEditable()) out.push_back(w);
            continue;
        }
        CollectTextBoxes(w, out);
    }
}

std::string TextOf(wxWindow* box) {
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(box)) return Utf8FromWx(spin->GetTextValue());
    if (auto* entry = dynamic_cast<wxTextEntry*>(box)) return Utf8FromWx(entry->GetValue());
    return {};
}

std::string Clipboard() {
    wxTextDataObject data;
    wxClipboardLocker lock;
    if (!lock || !wxTheClipboard->GetData(data)) return "(no text)";
    return Utf8FromWx(data.GetText());
}

void SetClipboard(const std::string& text) {
    wxClipboardLocker lock;
    if (!!lock) wxTheClipboard->SetData(new wxTextDataObject(WxFromUtf8(text)));
}

// A name for a failure: the box's kind, id and the window it is in.
std::string BoxName(wxWindow* box, const std::string& where) {
    const char* kind = dynamic_cast<wxSpinCtrl*>(box)   ? "spin"
                       : dynamic_cast<wxComboBox*>(box) ? "combo box"
                                                        : "text";
    return where + ": " + kind + " " + std::to_string(box->GetId());
}

// Presses Ctrl with `key` (a lower-case letter) and waits for `done`; false when it
// does not come.
bool PressCtrl(char key, const std::function<bool()>& done) {
    return PressCtrlKey(key) && WaitUntil(done);
}

// Whether the whole text of `box` is selected, as Ctrl+A leaves it.
bool WholeTextSelected(wxWindow* box) {
    auto* entry = dynamic_cast<wxTextEntry*>(box);
    if (!entry) return true;
    long from = 0, to = 0;
    entry->GetSelection(&from, &to);
    return from == 0 && to == entry->GetLastPosition();
}

// The editing keys on one box, as a table of steps, each with what it must leave: the
// box's text copied, cut, pasted back, the paste undone and the undo taken back, so that
// the box ends as it was. A spin keeps the value it shows (its dialog may answer another
// one), a text box shows a text of its own. The first step that fails is named and the
// rest of the box's steps are left.
void TryEditingKeys(wxWindow* box, const std::string& where, std::ostringstream& failures) {
    auto* entry = dynamic_cast<wxTextEntry*>(box);
    if (entry) entry->ChangeValue(WxFromUtf8("語句abc"));
    SetClipboard("before");
    wxWindow* top = wxGetTopLevelParent(box);
    top->Raise();
    box->SetFocus();
    auto focused = [&] {
        for (wxWindow* f = wxWindow::FindFocus(); f; f = f->GetParent())
            if (f == box) return true;
        return false;
    };
    if (!WaitUntil(focused, 3000)) {
        failures << "\n" << BoxName(box, where) << ": does not take the focus";
        return;
    }
    if (!TakeTheKeyboard(box)) {
        failures << "\n" << BoxName(box, where) << ": its window never has the keyboard";
        return;
    }
    Pump(2);
    // As it shows with the focus (a dialog may answer the focus with another value).
    const std::string own = TextOf(box);
    // A text box takes another text too; a spin's dialog may refuse another value.
    const struct {
        const char* Keys;
        char First, Second;    // Ctrl with each; 0 for none
        const char* Clipboard; // put on the clipboard first, or nullptr
        bool TextBoxOnly;
        std::function<bool()> Done;
    } steps[] = {
        {"Ctrl+A Ctrl+C", 'a', 'c', nullptr, false, [&] { return Clipboard() == own; }},
        {"Ctrl+X", 'x', 0, nullptr, false, [&] { return TextOf(box).empty() && Clipboard() == own; }},
        {"Ctrl+V", 'v', 0, nullptr, false, [&] { return TextOf(box) == own; }},
        {"Ctrl+Z", 'z', 0, nullptr, false, [&] { return TextOf(box).empty(); }},
        {"Ctrl+Z again", 'z', 0, nullptr, false, [&] { return TextOf(box) == own; }},
        // Pasted over the whole text: one change to undo.
        {"Ctrl+A Ctrl+V of another text", 'a', 'v', "貼付け", true, [&] { return TextOf(box) == "貼付け"; }},
        {"Ctrl+Z after that paste", 'z', 0, nullptr, true, [&] { return TextOf(box) == own; }},
    };
    for (const auto& step : steps) {
        if (step.TextBoxOnly && !entry) break;
        if (step.Clipboard) SetClipboard(step.Clipboard);
        // The second key only once the first has acted: Ctrl+A selected the whole text.
        if (step.Second && !PressCtrl(step.First, [&] { return WholeTextSelected(box); })) {
            failures << "\n"
                     << BoxName(box, where) << ": after Ctrl+A of " << step.Keys << " the box shows \""
                     << TextOf(box) << "\" not selected whole";
            return;
        }
        const bool done = PressCtrl(step.Second ? step.Second : step.First, step.Done);
        if (!done) {
            failures << "\n"
                     << BoxName(box, where) << ": after " << step.Keys << " the box shows \"" << TextOf(box)
                     << "\", the clipboard holds \"" << Clipboard() << "\"";
            return;
        }
    }
}

struct TextKeys : ProcessingWindow {
    TextKeys() : ProcessingWindow("textkeys", 12) {}
};

TEST_F(TextKeys, EditingKeysActOnTheRibbonsTextBoxes) {
    Open(Data::Csv);
    CMyRibbonBar* ribbon = frame->RibbonBar();
    std::ostringstream failures;
    int tried = 0;
    // Each page at the window's width: its boxes whole.
    for (int i = 0; i < CMyRibbonBar::CategoryCount; ++i) {
        wxRibbonPage* page = ribbon->CategoryPage(i);
        ribbon->SetActivePage(page);
        Pump();
        std::vector<wxWindow*> boxes;
        CollectTextBoxes(page, boxes);
        for (wxWindow* box : boxes) {
            TryEditingKeys(box, std::string("page ") + CMyRibbonBar::CategoryNames[i], failures);
            ++tried;
        }
    }
    EXPECT_GE(tried, 2) << "the search boxes 語句1 and 語句2";

    EXPECT_TRUE(failures.str().empty()) << failures.str();
}

TEST_F(TextKeys, EditingKeysActOnEveryDialogsTextBoxes) {
    std::ostringstream failures;
    int number = -1, tried = 0;
    OnEachDialog step(frame, [&](CShoriDlgFrame& dlg) {
        std::vector<wxWindow*> boxes;
        CollectTextBoxes(&dlg, boxes);
        const std::string where = std::to_string(number + 1) + " " + Utf8FromWx(dlg.GetTitle());
        for (wxWindow* box : boxes) {
            TryEditingKeys(box, where, failures);
            ++tried;
        }
    });
    ui.UnqueuedAnswer = mb::IdNo;
    for (Data data : {Data::None, Data::Csv, Data::OneField}) {
        Open(data);
        for (const ProcessingEntry& e : ProcessingTable()) {
            if (DataFor(e.Pre) != data || !Dispatcher().HasRunner(e.Number)) continue;
            number = e.Number;
            if (data != Data::None) {
                view->Store.SelFirstRecord = 0;
                view->Store.SelLastRecord = view->Store.RecordCount - 1;
            }
            PrepareOpening(e.Number, *view);
            step.Start(20);
            frame->RunProcessing(e.Number);
            WaitUntil([&] { return !frame->ReadDataState().StringCountOpen; });
            step.Stop();
            Pump(2);
            EndOpening(*view);
        }
    }
    EXPECT_GE(tried, 100) << "the dialogs' text boxes";
    EXPECT_TRUE(failures.str().empty()) << failures.str();
}

// The boxes of a cell's edit: the editor over the cell and the multi-line box of
// 「テキストの編集」, shown modally as the view shows it. In each, the editing keys act,
// and characters typed are one change that Ctrl+Z takes back.
TEST_F(TextKeys, EditingKeysActOnTheCellEditsBoxes) {
    Open(Data::Csv);
    std::ostringstream failures;
    auto typing = [&](wxWindow* box, const std::string& where) {
        auto* entry = dynamic_cast<wxTextEntry*>(box);
        entry->SetInsertionPointEnd();
        const std::string before = TextOf(box);
        if (!TakeTheKeyboard(box)) {
            failures << "\n" << where << ": its window never has the keyboard";
            return;
        }
        wxUIActionSimulator().Text("xy");
        if (!WaitUntil([&] { return TextOf(box) == before + "xy"; }, 3000))
            failures << "\n" << where << ": typed \"xy\", the box shows \"" << TextOf(box) << "\"";
        else if (!PressCtrl('z', [&] { return TextOf(box) == before; }))
            failures << "\n" << where << ": after typing and Ctrl+Z the box shows \"" << TextOf(box) << "\"";
        TryEditingKeys(box, where, failures);
    };

    view->StartCellEdit(1, 1);
    Pump();
    auto* editor = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(8900, view));
    ASSERT_NE(editor, nullptr);
    typing(editor, "the editor over a cell");
    view->EndCellEdit();
    Pump();

    CTextDlg dlg(view);
    dlg.EditText = "a,b";
    bool ran = false;
    dlg.CallAfter([&] {
        Pump(4);
        typing(dlg.Edit(), "テキストの編集");
        ran = true;
        dlg.EndModal(wxID_CANCEL);
    });
    dlg.ShowModal();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(failures.str().empty()) << failures.str();
}

// The boxes of a cell's edit as the user reaches them, every step through the display
// server: a right-click on a field opens the view's menu, its key E opens
// 「テキストの編集」, and there Ctrl+End, "AB", Ctrl+Z and Ctrl+Y act as in any box (the
// command of a popup menu used to run while the toolkit still named the grid as the
// focus, and the keys of the dialog's box acted on nothing); so do the other editing
// keys. A double-click on a field opens the editor over it, which takes them too.
TEST_F(TextKeys, EditingKeysActInTheCellEditsAsTheUserOpensThem) {
    Open(Data::Csv);
    // Where the grid itself finds record 1's field 1 (its middle), and its text.
    wxPoint at(-1, -1);
    int right = -1;
    for (int y = 0; y < view->GetClientSize().y && at.y < 0; ++y)
        if (view->RowFromPoint(y) == 1) at.y = y + view->CharHeight / 2;
    for (int x = 0; x < view->GetClientSize().x && at.y >= 0; ++x)
        if (view->FieldFromPoint(x, at.y) == 1) {
            if (at.x < 0) at.x = x;
            right = x;
        }
    ASSERT_GE(at.x, 0) << "record 1's field 1 is not in sight";
    const wxPoint onCell = view->ClientToScreen(wxPoint((at.x + right) / 2, at.y));
    const std::string original = Cp932ToUtf8(view->Store.GetFieldOfRecord(1, 1));
    std::ostringstream failures;
    // The user's steps, each once the window it needs is there: E once the menu is up (it
    // has the keyboard then), the keys once the dialog is shown.
    bool menuOpen = false, dialogDone = false;
    wxString editLabel; // the label of the menu's item that opens 「テキストの編集」
    view->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        menuOpen = true;
        if (wxMenu* menu = e.GetMenu())
            for (const wxMenuItem* item : menu->GetMenuItems())
                if (item->GetItemLabel().Contains(W("フィールドテキストを編集")))
                    editLabel = item->GetItemLabel();
        e.Skip();
    });
    struct Steps : wxTimer {
        std::function<void()> Step;
        void Notify() override { Step(); }
    } steps;
    bool keyE = false;
    steps.Step = [&] {
        if (menuOpen && !keyE) {
            keyE = true;
            Pump(2);
            wxUIActionSimulator().Char('e');
            return;
        }
        CTextDlg* dlg = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<CTextDlg*>(w); d && d->IsModal() && d->IsShownOnScreen()) dlg = d;
        if (!dlg) return;
        steps.Stop();
        wxTextCtrl* box = dlg->Edit();
        const auto pressed = [&](const char* keys, const std::string& expected) {
            if (!WaitUntil([&] { return TextOf(box) == expected; }, 3000))
                failures << "\nテキストの編集: after " << keys << " the box shows \"" << TextOf(box)
                         << "\", not \"" << expected << "\"";
            return TextOf(box) == expected;
        };
        if (!TakeTheKeyboard(box)) {
            failures << "\nテキストの編集: its window never has the keyboard";
        } else if (pressed("opening", original)) {
            wxUIActionSimulator sim;
            sim.Char(WXK_END, wxMOD_CONTROL);
            Pump(4);
            sim.Text("AB");
            if (pressed("Ctrl+End AB", original + "AB")) {
                sim.Char('z', wxMOD_CONTROL);
                if (pressed("Ctrl+Z", original)) {
                    sim.Char('y', wxMOD_CONTROL);
                    if (pressed("Ctrl+Y", original + "AB")) TryEditingKeys(box, "テキストの編集", failures);
                }
            }
        }
        dialogDone = true;
        dlg->EndModal(wxID_CANCEL);
    };
    steps.Start(20);
    wxUIActionSimulator sim;
    sim.MouseMove(onCell);
    Pump(2);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(WaitUntil([&] { return dialogDone; }))
        << (menuOpen ? "no テキストの編集 after the key E in the view's menu"
                     : "no menu after a right-click on a field");
    // As the menu names it, with the mouse's way to it beside.
    EXPECT_TRUE(editLabel.StartsWith(W("このフィールドテキストを編集(&E)")) && editLabel.Contains("WClick"))
        << Utf8FromWx(editLabel);
    steps.Stop();
    Pump();

    sim.MouseMove(onCell);
    Pump(2);
    sim.MouseDblClick();
    wxTextCtrl* editor = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
        editor = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(8900, view));
        return editor != nullptr;
    })) << "no editor after a double-click on a field";
    if (editor && TakeTheKeyboard(editor)) {
        editor->SetInsertionPointEnd();
        sim.Text("AB");
        if (!WaitUntil([&] { return TextOf(editor) == original + "AB"; }, 3000))
            failures << "\nthe editor over a cell: typed AB, it shows \"" << TextOf(editor) << "\"";
        else if (!PressCtrl('z', [&] { return TextOf(editor) == original; }))
            failures << "\nthe editor over a cell: after AB and Ctrl+Z it shows \"" << TextOf(editor) << "\"";
        TryEditingKeys(editor, "the editor over a cell", failures);
    }
    view->EndCellEdit();
    Pump();
    EXPECT_TRUE(failures.str().empty()) << failures.str();
}

// With the grid focused, Ctrl+C copies the records chosen and Ctrl+V offers to paste (the
// grid's clipboard goes through the program's Ui); with the focus on the processing list,
// neither key reaches the grid.
TEST_F(TextKeys, GridsCopyAndPasteActOnlyWhenItHasTheFocus) {
    Open(Data::Csv);
    view->Store.SelFirstRecord = 0;
    view->Store.SelLastRecord = 1;
    view->Refresh();
    ui.Clipboard.clear();
    ui.ClipboardHasText = false;
    view->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == view; }, 3000));
    ASSERT_TRUE(TakeTheKeyboard(view));
    EXPECT_TRUE(PressCtrl('c', [&] { return ui.ClipboardHasText; })) << "Ctrl+C on the grid";
    EXPECT_EQ(std::count(ui.Clipboard.begin(), ui.Clipboard.end(), '\n'), 2) << ui.Clipboard;
    size_t asked = ui.Messages.size();
    ui.QueueAnswer(mb::IdNo);
    EXPECT_TRUE(PressCtrl('v', [&] { return ui.Messages.size() > asked; })) << "Ctrl+V on the grid asks";

    CProcessingCombo* list = frame->RibbonBar()->ProcessingCombo;
    frame->RibbonBar()->SetActivePage(frame->RibbonBar()->CategoryPage(0));
    Pump();
    ui.Clipboard.clear();
    ui.ClipboardHasText = false;
    list->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() != view; }, 3000));
    asked = ui.Messages.size();
    EXPECT_FALSE(PressCtrl('c', [&] { return ui.ClipboardHasText; })) << "Ctrl+C on the processing list";
    EXPECT_FALSE(PressCtrl('v', [&] { return ui.Messages.size() > asked; }))
        << "Ctrl+V on the processing list";
}

// The search boxes of the home page folded into their panel's popup: the popup stays
// open while one of them has the focus, and the keys act on it. The window grows while a
// box there has the focus: the popup closes and the boxes come back into the page whole.
TEST(UnderAWindowManager, FoldedSearchBoxesTakeTheEditingKeys) {
    WindowManager wm;
    ASSERT_TRUE(WindowManager::Running()) << "openbox is needed (scripts/deps.sh)";
    auto* frame = new CMainFrame();
    ASSERT_TRUE(frame->Created());
    CChildView* view = CreateMainView(*frame);
    frame->Show();
    WaitUntil([&] { return frame->GetSize() != frame->GetClientSize(); });
    view->SetFocus();
    CMyRibbonBar* ribbon = frame->RibbonBar();
    std::ostringstream failures;
    ribbon->SetActivePage(ribbon->CategoryPage(0));
    frame->SetSize(800, 600);
    wxRibbonPanel* folded = nullptr;
    WaitUntil([&] {
        wxTheApp->ProcessIdle();
        folded = nullptr;
        for (wxWindow* child : ribbon->CategoryPage(0)->GetChildren())
            if (auto* panel = dynamic_cast<wxRibbonPanel*>(child);
                panel && panel->IsMinimised() && wxGetTopLevelParent(ribbon->SearchTermCombo1) == frame &&
                ribbon->SearchTermCombo1->GetParent() == panel)
                folded = panel;
        return folded != nullptr;
    });
    ASSERT_NE(folded, nullptr) << "the search boxes' panel folds at 800 pixels";
    // A click on the grid brings the window to the front; one on the folded panel opens
    // the popup.
    wxUIActionSimulator sim;
    sim.MouseMove(view->GetScreenRect().GetTopLeft() + wxPoint(200, 200));
    Pump(2);
    sim.MouseClick();
    WaitUntil([&] { return wxGetActiveWindow() == frame; }, 5000);
    Pump();
    sim.MouseMove(folded->GetScreenRect().GetTopLeft() + wxPoint(folded->GetSize().x / 2, 20));
    Pump(2);
    sim.MouseClick();
    ASSERT_TRUE(WaitUntil(
        [&] { return folded->GetExpandedPanel() && folded->GetExpandedPanel()->IsShownOnScreen(); }, 5000))
        << "no popup after a click on the folded panel";
    Pump();
    std::vector<wxWindow*> boxes;
    if (folded->GetExpandedPanel()) CollectTextBoxes(folded->GetExpandedPanel(), boxes);
    EXPECT_EQ(boxes.size(), 2u) << "語句1 and 語句2 in the popup";
    for (wxWindow* box : boxes) {
        TryEditingKeys(box, "the folded search panel's popup", failures);
        EXPECT_TRUE(folded->GetExpandedPanel()) << "the popup stays open while its box has the focus";
        if (!folded->GetExpandedPanel()) break;
    }
    frame->SetSize(1200, 700);
    EXPECT_TRUE(WaitUntil([&] {
        wxTheApp->ProcessIdle();
        return !folded->GetExpandedPanel() && !folded->IsMinimised() &&
               ribbon->SearchTermCombo1->IsShownOnScreen();
    }));
    Pump();

    EXPECT_TRUE(failures.str().empty()) << failures.str();
    frame->Destroy();
    Pump();
}

} // namespace
} // namespace dv::test
