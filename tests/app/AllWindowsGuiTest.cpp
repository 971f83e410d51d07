// Every processing window as the dispatcher opens it, on data that suit it: each fits
// a 1366 x 768 screen, opens centred on the main window and shows its list headers
// whole; a list of files shows its columns within its width once files of a deep folder
// are dropped on it. Pictures of the largest dialogs are saved in the build folder
// (screens-1366-NN.png). Every dialog started with other values than it showed opens
// again with them, and its start stores them in its own profile section alone.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "app/Dispatcher.h"
#include "app/MainFrame.h"
#include "app/MainView.h"
#include "app/MenuDlg.h"
#include "app/ProcessingTable.h"
#include "common/AppState.h"
#include "common/StringTable.h"
#include "platform/Ascii.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "support/ProgramFolder.h"
#include "support/RecordingProfile.h"
#include "view/ChildView.h"
#include "view/ListCtrl.h"
#include "view/ShoriDlgFrame.h"

#include "ProcessingFixtures.h"

#ifndef SCREEN_SHOT_DIR
#define SCREEN_SHOT_DIR "."
#endif

namespace dv::test {
namespace {

// The screen every window must fit: its width, and its height less a title bar.
constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;
constexpr int kTitleBar = 24;

struct Opened {
    int Number = -1;
    std::string Title;
    wxRect Rect;
    bool Modal = false;
    wxRect Parent;                      // screen rectangle of its parent window
    std::vector<std::string> CutHeads;  // list column headers narrower than their texts
    std::vector<std::string> Misplaced; // captions beside the control below them
};

// Drops `files` on every list of the window that takes dropped files, as a user drops
// them from the desktop; returns the lists so filled.
std::set<wxListCtrl*> DropFilesOnLists(wxWindow* w, const wxArrayString& files) {
    std::set<wxListCtrl*> filled;
    if (files.empty()) return filled;
    for (wxWindow* child : w->GetChildren()) {
        filled.merge(DropFilesOnLists(child, files));
        auto* list = dynamic_cast<wxListCtrl*>(child);
        auto* target = list ? dynamic_cast<wxFileDropTarget*>(list->GetDropTarget()) : nullptr;
        if (!target || !list->InReportView()) continue;
        target->OnDropFiles(0, 0, files);
        filled.insert(list);
    }
    return filled;
}

// The headers of the window's report lists that are cut short: a shown column
// (width above 0) narrower than its text and the header's margins, or one that runs
// past the list's right edge while the list has no scroll bar to reach it. A list of
// dropped files (`fileLists`) must show every column within its width: its files' rows
// are read across.
std::vector<std::string> CutListHeaders(wxWindow* w, const std::set<wxListCtrl*>& fileLists = {}) {
    constexpr int kHeaderMargins = 8;
    std::vector<std::string> cut;
    for (wxWindow* child : w->GetChildren()) {
        for (const std::string& c : CutListHeaders(child, fileLists)) cut.push_back(c);
        auto* list = dynamic_cast<wxListCtrl*>(child);
        if (!list || !list->InReportView()) continue;
        const bool scrolls = list->HasScrollbar(wxHORIZONTAL) && !fileLists.count(list);
        for (int c = 0, right = 0; c < list->GetColumnCount(); ++c) {
            wxListItem head;
            head.SetMask(wxLIST_MASK_TEXT);
            list->GetColumn(c, head);
            const int width = list->GetColumnWidth(c);
            right += width;
            if (width > 0 && width < list->GetTextExtent(head.GetText()).x + kHeaderMargins)
                cut.push_back(Utf8FromWx(head.GetText()) + " " + std::to_string(width));
            else if (width > 0 && right > list->GetClientSize().x && !scrolls)
                cut.push_back(Utf8FromWx(head.GetText()) + " ends at " + std::to_string(right) + " of " +
                              std::to_string(list->GetClientSize().x));
        }
    }
    return cut;
}

// Controls that show a column of lines: lists and text areas, which a caption above
// them names.
bool ShowsLines(wxWindow* w) {
    if (dynamic_cast<wxListCtrl*>(w) || dynamic_cast<wxListBox*>(w) || dynamic_cast<wxStyledTextCtrl*>(w))
        return true;
    auto* text = dynamic_cast<wxTextCtrl*>(w);
    return text && text->IsMultiLine();
}

// The captions of the window that do not stand over the list or text area below them:
// a text right above one (its top at most 6 pixels below the text) stands at its left
// edge, over its middle or at its right edge, as a column's caption stands over its
// column; one that starts in the middle of its left half, say, or across the gap
// between two lists names neither.
std::vector<std::string> MisplacedCaptions(wxWindow* w) {
    constexpr int kBelow = 6, kSlack = 4;
    std::vector<std::string> misplaced;
    for (wxWindow* child : w->GetChildren()) {
        for (const std::string& m : MisplacedCaptions(child)) misplaced.push_back(m);
        auto* caption = dynamic_cast<wxStaticText*>(child);
        if (!caption || !caption->IsShown() || caption->GetLabel().empty()) continue;
        const wxRect c = caption->GetRect();
        bool over = false, placed = false;
        for (wxWindow* sibling : w->GetChildren()) {
            if (!sibling->IsShown() || !ShowsLines(sibling)) continue;
            const wxRect r = sibling->GetRect();
            const int gap = r.y - c.GetBottom() - 1;
            if (gap < 0 || gap > kBelow || c.x >= r.GetRight() || c.GetRight() <= r.x) continue;
            over = true;
            placed = placed || std::abs(c.x - r.x) <= kSlack ||
                     std::abs(c.x + c.width / 2 - (r.x + r.width / 2)) <= kSlack ||
                     std::abs(c.GetRight() - r.GetRight()) <= kSlack;
        }
        if (over && !placed)
            misplaced.push_back(Utf8FromWx(caption->GetLabel()) + " at " + std::to_string(c.x) + "," +
                                std::to_string(c.y));
    }
    return misplaced;
}

// Watches the top-level windows while a processing runs: each new window that shows is
// measured and closed again (a modal dialog is cancelled, a modeless one is closed).
class WindowCatcher : public wxTimer {
public:
    explicit WindowCatcher(wxWindow* main) : main_(main) {}
    int Number = -1;
    std::vector<Opened> Seen;
    std::set<int> Shoot;     // processing numbers whose first window is photographed
    wxArrayString DropFiles; // dropped on the lists that take files before they are measured

    void Notify() override {
        // A window to be photographed is left to paint for a few ticks first.
        if (waiting_) {
            if (--ticks_ > 0) return;
            wxWindow* w = std::exchange(waiting_, nullptr);
            SaveWindowPicture(w, wxString::Format("%s/screens-1366-%d.png",
                                                  FromProgramFolder(SCREEN_SHOT_DIR), shotNumber_));
            CloseWindow(w);
            return;
        }
        for (wxWindow* w : wxTopLevelWindows) {
            if (w == main_ || !w->IsShown() || seen_.count(w)) continue;
            auto* dlg = dynamic_cast<wxDialog*>(w);
            // A modeless window (the string-count window) is kept and may show again
            // later: it is measured once.
            if (!(dlg && dlg->IsModal()) && !modeless_.insert(w).second) continue;
            seen_.insert(w);
            auto* tlw = dynamic_cast<wxTopLevelWindow*>(w);
            Opened o;
            o.Number = Number;
            o.Title = tlw ? Utf8FromWx(tlw->GetTitle()) : std::string();
            o.Rect = w->GetScreenRect();
            o.Modal = dlg && dlg->IsModal();
            if (w->GetParent()) o.Parent = w->GetParent()->GetScreenRect();
            const std::set<wxListCtrl*> fileLists = DropFilesOnLists(w, DropFiles);
            o.CutHeads = CutListHeaders(w, fileLists);
            o.Misplaced = MisplacedCaptions(w);
            Seen.push_back(o);
            if (Shoot.erase(Number)) {
                waiting_ = w;
                shotNumber_ = Number;
                ticks_ = 10;
                return;
            }
            CloseWindow(w);
            return;
        }
    }
    // Windows closed since the last run may be created anew at the same address.
    void Forget() { seen_.clear(); }

private:
    static void CloseWindow(wxWindow* w) {
        auto* dlg = dynamic_cast<wxDialog*>(w);
        if (dlg && dlg->IsModal())
            dlg->EndModal(wxID_CANCEL);
        else
            w->Close();
    }

    wxWindow* main_;
    wxWindow* waiting_ = nullptr;
    int shotNumber_ = -1, ticks_ = 0;
    std::set<wxWindow*> seen_, modeless_;
};

struct AllWindows : ProcessingWindow {
    AllWindows() : ProcessingWindow("allwindows", 30) {}
    void SetUp() override {
        ProcessingWindow::SetUp();
        ui.UnqueuedAnswer = mb::IdNo; // a question before a window (run? save?) is declined
    }
    // All records and two fields as the target, kept as the next dialog's range.
    void SelectTarget() {
        view->Store.SelFirstRecord = 0;
        view->Store.SelLastRecord = view->Store.RecordCount - 1;
        view->Store.FieldMarks.fill(0);
        for (int f = 0; f < std::min(view->Store.FieldCount, 2); ++f)
            view->Store.FieldMarks[static_cast<size_t>(f)] = 1;
        view->Store.CurrentField = 0;
    }
};

TEST_F(AllWindows, EveryProcessingWindowFitsTheSmallScreenAndOpensCentred) {
    WindowCatcher catcher(frame);
    catcher.Shoot = {20, 36, 62, 64};
    // Files as a user keeps them, some folders down, with Japanese names.
    const std::string deep = folder.Path + "/売上データ/2026年12月集計/";
    std::filesystem::create_directories(deep);
    for (const char* name : {"支店別売上一覧.csv", "顧客マスタ.csv", "商品コード対応表.txt"}) {
        std::ofstream(deep + name, std::ios::binary) << "1,a\r\n";
        catcher.DropFiles.Add(WxFromUtf8(deep + name));
    }
    catcher.Start(50);
    std::set<int> ran;
    for (Data data : {Data::None, Data::Csv, Data::Tsv, Data::OneField}) {
        Open(data);
        for (const ProcessingEntry& e : ProcessingTable()) {
            if (DataFor(e.Pre) != data || !Dispatcher().HasRunner(e.Number)) continue;
            if (data != Data::None) SelectTarget();
            catcher.Number = e.Number;
            catcher.Forget();
            PrepareOpening(e.Number, *view);
            frame->RunProcessing(e.Number);
            Pump(4);
            ran.insert(e.Number);
            // A modeless window stays until the catcher closes it.
            WaitUntil([&] { return !frame->ReadDataState().StringCountOpen; });
            EndOpening(*view);
            // Each window closed is hidden, whatever the processing did before.
            for (wxWindow* w : wxTopLevelWindows)
                EXPECT_TRUE(w == frame || !w->IsShown()) << "still shown after " << e.Number;
        }
    }
    catcher.Stop();

    const wxRect main = frame->GetScreenRect();
    const wxRect screen = wxDisplay(frame).GetClientArea();
    std::set<int> withWindow;
    std::ostringstream report;
    for (const Opened& o : catcher.Seen) {
        withWindow.insert(o.Number);
        report << o.Number << " " << o.Title << " " << o.Rect.width << "x" << o.Rect.height << " at "
               << o.Rect.x << "," << o.Rect.y << "\n";
        EXPECT_LE(o.Rect.width, kScreenWidth) << o.Number << " " << o.Title;
        EXPECT_LE(o.Rect.height, kScreenHeight - kTitleBar) << o.Number << " " << o.Title;
        for (const std::string& head : o.CutHeads)
            ADD_FAILURE() << o.Number << " " << o.Title << ": header cut short: " << head;
        for (const std::string& caption : o.Misplaced)
            ADD_FAILURE() << o.Number << " " << o.Title << ": caption not over its control: " << caption;
        // Centred on the main window, unless the screen's edge moved it.
        const wxPoint c = o.Rect.GetPosition() + o.Rect.GetSize() / 2;
        const wxRect owner = o.Parent.IsEmpty() ? main : o.Parent; // the window it was opened on
        const wxPoint m = owner.GetPosition() + owner.GetSize() / 2;
        if (screen.Contains(wxRect(m - o.Rect.GetSize() / 2, o.Rect.GetSize()))) {
            EXPECT_NEAR(c.x, m.x, 2) << o.Number << " " << o.Title;
            EXPECT_NEAR(c.y, m.y, 2) << o.Number << " " << o.Title;
        }
    }
    // A window that stays open while the user works on the grid (the random data, run
    // column after column) leaves most of the grid in sight.
    const std::map<int, wxSize> besideGrid = {{20, {800, 560}}};
    for (const Opened& o : catcher.Seen)
        if (auto limit = besideGrid.find(o.Number); limit != besideGrid.end()) {
            EXPECT_LE(o.Rect.width, limit->second.x) << o.Number << " " << o.Title;
            EXPECT_LE(o.Rect.height, limit->second.y) << o.Number << " " << o.Title;
        }
    std::ofstream(FromProgramFolder(SCREEN_SHOT_DIR) + "/all-windows.txt") << report.str();
    // Every processing with a window of its own was opened and measured; those without
    // one only ask before they run, run at once or need a file chosen first.
    std::set<int> without;
    for (int n : ran)
        if (!withWindow.count(n)) without.insert(n);
    std::ostringstream missing;
    for (int n : without) missing << n << " ";
    EXPECT_GE(withWindow.size(), 80u) << "without a window: " << missing.str();
}

// A dialog of records and fields opened with nothing selected and nothing kept asks
// whether to take every record and field; No leaves the data untouched and shows no dialog.
TEST_F(AllWindows, TargetQuestionComesBeforeADialogTakesEverything) {
    ui.UnqueuedAnswer.reset();
    Open(Data::Csv);
    Profile& p = App().GetProfile();
    p.WriteString("Last", "SelRecord", "");
    p.WriteString("Last", "SelField", "");
    view->Store.SelFirstRecord = view->Store.SelLastRecord = -1;
    view->Store.FieldMarks.fill(0);
    view->Store.CurrentField = -1;
    WindowCatcher catcher(frame);
    catcher.Start(50);
    constexpr int kChangeType = 21;
    const size_t before = ui.Messages.size();
    ui.QueueAnswer(mb::IdNo);
    catcher.Number = kChangeType;
    frame->RunProcessing(kChangeType);
    Pump(4);
    ASSERT_EQ(ui.Messages.size(), before + 1);
    EXPECT_EQ(ui.Messages.back().Text, LoadStringById(30322));
    EXPECT_TRUE(catcher.Seen.empty()) << "declined: no dialog";
    EXPECT_EQ(view->Store.SelFirstRecord, -1);
    EXPECT_EQ(view->Store.FieldMarks[0], 0);
    EXPECT_EQ(p.GetString("Last", "SelRecord", ""), "");

    ui.QueueAnswer(mb::IdYes);
    frame->RunProcessing(kChangeType);
    Pump(4);
    catcher.Stop();
    ASSERT_EQ(catcher.Seen.size(), 1u);
    EXPECT_EQ(view->Store.SelFirstRecord, 0);
    EXPECT_EQ(view->Store.SelLastRecord, view->Store.RecordCount - 1);
    EXPECT_EQ(view->Store.FieldMarks[4], 1);
    EXPECT_NE(p.GetString("Last", "SelField", ""), "");
}

// Runs a step on the first processing dialog that shows modally, once.
class OnDialog : public wxTimer {
public:
    explicit OnDialog(std::function<void(CShoriDlgFrame&)> step) : step_(std::move(step)) {}
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dlg = dynamic_cast<CShoriDlgFrame*>(w); dlg && dlg->IsModal() && dlg->IsShown()) {
                Stop();
                step_(*dlg);
                dlg->EndModal(wxID_CANCEL);
                return;
            }
    }

private:
    std::function<void(CShoriDlgFrame&)> step_;
};

// The help pane, below or to the right, of a small and of a wide dialog: the dialog
// grows by the pane but stays wholly on the screen, the pane gives up room (it
// scrolls) while the dialog's own controls keep theirs, and hiding the pane gives the
// dialog its opening size back.
TEST_F(AllWindows, HelpPaneKeepsTheDialogOnTheScreen) {
    constexpr int kUsefulPane = 150;  // the pane's narrow side, at least
    constexpr int kRoomForPane = 200; // less room on the side asked for: the other side
    struct Case {
        int Number;
        bool Right;
    };
    const Case cases[] = {{20, false}, {20, true}, {64, false}, {64, true}};
    Open(Data::Csv);
    const wxRect screen = wxDisplay(frame).GetClientArea();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Number << (c.Right ? " right" : " below"));
        App().RemBtm = c.Right ? 0 : 1;
        SelectTarget();
        bool checked = false;
        OnDialog step([&](CShoriDlgFrame& dlg) {
            auto* toggle = dynamic_cast<wxCheckBox*>(dlg.FindWindow(fid::HelpToggle));
            auto* pane = dlg.FindWindow(fid::HelpPane);
            auto* cancel = dlg.FindWindow(wxID_CANCEL);
            ASSERT_TRUE(toggle && pane && cancel);
            const wxSize opening = dlg.OpeningSize();
            const wxRect cancelBefore = cancel->GetRect();
            const wxPoint placeBefore = dlg.GetPosition();
            wxCommandEvent e;
            toggle->SetValue(true);
            dlg.OnToggleHelpPane(e);
            Pump(4);
            const wxRect shown = dlg.GetScreenRect();
            EXPECT_TRUE(screen.Contains(shown))
                << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
            EXPECT_TRUE(pane->IsShown());
            const wxRect p = pane->GetRect();
            EXPECT_GE(std::min(p.width, p.height), kUsefulPane) << p.width << "x" << p.height;
            // On the side asked for, beside or below the dialog's own controls; on the
            // other side when the screen leaves no useful room on that one.
            const bool roomAsked = c.Right ? screen.width - opening.x >= kRoomForPane
                                           : screen.height - opening.y >= kRoomForPane;
            if (c.Right == roomAsked)
                EXPECT_GE(p.x, cancelBefore.GetRight());
            else
                EXPECT_GE(p.y, cancelBefore.GetBottom());
            EXPECT_EQ(cancel->GetRect(), cancelBefore);
            EXPECT_GE(shown.width, opening.x);
            EXPECT_GE(shown.height, opening.y);

            toggle->SetValue(false);
            dlg.OnToggleHelpPane(e);
            Pump(4);
            EXPECT_FALSE(pane->IsShown());
            EXPECT_EQ(dlg.GetRect(), wxRect(placeBefore, opening)); // back where it stood
            EXPECT_TRUE(screen.Contains(dlg.GetScreenRect()));
            checked = true;
        });
        step.Start(50);
        frame->RunProcessing(c.Number);
        step.Stop();
        Pump(4);
        EXPECT_TRUE(checked);
    }
    App().RemBtm = 1;
}

// ---- every processing dialog opens again with what it was started with ----

// The controls of a dialog that hold a value the user chooses: check boxes, radio
// buttons, spins, editable texts, choices, sliders, date and time pickers, in the
// order of the window tree. The frame's own controls (help pane, target range, output
// folder) are left out; lists are the dialogs' own business.
void CollectValueControls(wxWindow* parent, std::vector<wxWindow*>& out) {
    static const std::set<int> frameIds = {fid::HelpToggle, fid::HelpPane, fid::TargetRecords,
                                           fid::TargetFields, fid::OutputFolder};
    for (wxWindow* w : parent->GetChildren()) {
        if (w->IsTopLevel()) continue;
        if (!frameIds.count(w->GetId())) {
            auto* text = dynamic_cast<wxTextCtrl*>(w);
            if (dynamic_cast<wxCheckBox*>(w) || dynamic_cast<wxRadioButton*>(w) ||
                dynamic_cast<wxSpinCtrl*>(w) || dynamic_cast<wxChoice*>(w) || dynamic_cast<wxComboBox*>(w) ||
                dynamic_cast<wxSlider*>(w) || dynamic_cast<wxDatePickerCtrl*>(w) ||
                dynamic_cast<wxTimePickerCtrl*>(w) || (text && text->IsEditable()))
                out.push_back(w);
        }
        if (!dynamic_cast<wxSpinCtrl*>(w) && !dynamic_cast<wxComboBox*>(w) &&
            !dynamic_cast<wxDatePickerCtrl*>(w))
            CollectValueControls(w, out);
    }
}

// Digits with group separators read as the digits alone ("1,000" is "1000").
std::string Shown(const wxString& text) {
    std::string s = Utf8FromWx(text);
    std::string digits;
    for (char c : s)
        if (c != ',') digits += c;
    const bool number = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
    return number ? digits : s;
}

std::string ValueOf(wxWindow* w) {
    if (auto* c = dynamic_cast<wxCheckBox*>(w)) return c->GetValue() ? "on" : "off";
    if (auto* r = dynamic_cast<wxRadioButton*>(w)) return r->GetValue() ? "chosen" : "not chosen";
    if (auto* s = dynamic_cast<wxSpinCtrl*>(w)) return std::to_string(s->GetValue());
    if (auto* c = dynamic_cast<wxComboBox*>(w)) return Shown(c->GetValue());
    if (auto* c = dynamic_cast<wxChoice*>(w)) return Shown(c->GetStringSelection());
    if (auto* s = dynamic_cast<wxSlider*>(w)) return std::to_string(s->GetValue());
    if (auto* d = dynamic_cast<wxDatePickerCtrl*>(w)) return Utf8FromWx(d->GetValue().FormatISODate());
    if (auto* t = dynamic_cast<wxTimePickerCtrl*>(w)) return Utf8FromWx(t->GetValue().FormatISOTime());
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) return Shown(t->GetValue());
    return {};
}

// The control as a failure names it: its kind, its id and its label, or the caption
// before it.
std::string ControlName(wxWindow* w) {
    std::string kind = dynamic_cast<wxCheckBox*>(w)         ? "check box"
                       : dynamic_cast<wxRadioButton*>(w)    ? "radio button"
                       : dynamic_cast<wxSpinCtrl*>(w)       ? "spin"
                       : dynamic_cast<wxComboBox*>(w)       ? "combo box"
                       : dynamic_cast<wxChoice*>(w)         ? "choice"
                       : dynamic_cast<wxSlider*>(w)         ? "slider"
                       : dynamic_cast<wxDatePickerCtrl*>(w) ? "date"
                       : dynamic_cast<wxTimePickerCtrl*>(w) ? "time"
                                                            : "text";
    std::string label = Utf8FromWx(w->GetLabel());
    if (label.empty() || dynamic_cast<wxTextCtrl*>(w) || dynamic_cast<wxComboBox*>(w)) {
        label.clear();
        for (wxWindow* sibling : w->GetParent()->GetChildren()) {
            if (sibling == w) break;
            if (auto* caption = dynamic_cast<wxStaticText*>(sibling)) label = Utf8FromWx(caption->GetLabel());
        }
        if (label.empty())
            if (auto* box = dynamic_cast<wxStaticBox*>(w->GetParent())) label = Utf8FromWx(box->GetLabel());
    }
    return kind + " " + std::to_string(w->GetId()) + (label.empty() ? "" : " \"" + label + "\"");
}

template <typename Event> void Send(wxWindow* w, Event& e) {
    e.SetEventObject(w);
    e.SetId(w->GetId());
    w->GetEventHandler()->ProcessEvent(e);
}

// Gives the control a value other than the one it shows, as the user would, with the
// event its change sends. A radio button chooses the next one of its group (each group
// once). False when the control has no other value.
bool ChangeValue(wxWindow* w, std::set<wxRadioButton*>& groups) {
    if (auto* c = dynamic_cast<wxCheckBox*>(w)) {
        c->SetValue(!c->GetValue());
        wxCommandEvent e(wxEVT_CHECKBOX);
        e.SetInt(c->GetValue());
        Send(w, e);
        return true;
    }
    if (auto* r = dynamic_cast<wxRadioButton*>(w)) {
        if (!groups.insert(r->GetFirstInGroup()).second) return false;
        wxRadioButton* chosen = r->GetFirstInGroup();
        while (chosen && !chosen->GetValue()) chosen = chosen->GetNextInGroup();
        if (!chosen) chosen = r->GetLastInGroup();
        for (wxRadioButton* next = chosen->GetNextInGroup() ? chosen->GetNextInGroup() : r->GetFirstInGroup();
             next != chosen; next = next->GetNextInGroup() ? next->GetNextInGroup() : r->GetFirstInGroup()) {
            if (!next->IsEnabled() || !next->IsShownOnScreen()) continue;
            next->SetValue(true);
            wxCommandEvent e(wxEVT_RADIOBUTTON);
            e.SetInt(1);
            Send(next, e);
            return true;
        }
        return false;
    }
    if (auto* s = dynamic_cast<wxSpinCtrl*>(w)) {
        if (s->GetMin() >= s->GetMax()) return false;
        s->SetValue(s->GetValue() < s->GetMax() ? s->GetValue() + 1 : s->GetValue() - 1);
        wxSpinEvent e(wxEVT_SPINCTRL);
        e.SetPosition(s->GetValue());
        Send(w, e);
        return true;
    }
    if (auto* c = dynamic_cast<wxComboBox*>(w)) {
        if (c->GetCount() > 1) {
            c->SetSelection((c->GetSelection() + 1) % static_cast<int>(c->GetCount()));
        } else if (c->IsEditable()) {
            c->SetValue(c->GetValue() + "7");
        } else {
            return false;
        }
        wxCommandEvent e(wxEVT_COMBOBOX);
        e.SetInt(c->GetSelection());
        Send(w, e);
        return true;
    }
    if (auto* c = dynamic_cast<wxChoice*>(w)) {
        if (c->GetCount() < 2) return false;
        c->SetSelection((c->GetSelection() + 1) % static_cast<int>(c->GetCount()));
        wxCommandEvent e(wxEVT_CHOICE);
        e.SetInt(c->GetSelection());
        Send(w, e);
        return true;
    }
    if (auto* s = dynamic_cast<wxSlider*>(w)) {
        if (s->GetMin() >= s->GetMax()) return false;
        s->SetValue(s->GetValue() < s->GetMax() ? s->GetValue() + 1 : s->GetValue() - 1);
        wxCommandEvent e(wxEVT_SLIDER);
        e.SetInt(s->GetValue());
        Send(w, e);
        return true;
    }
    if (auto* d = dynamic_cast<wxDatePickerCtrl*>(w)) {
        d->SetValue(d->GetValue() + wxDateSpan::Day());
        wxDateEvent e(d, d->GetValue(), wxEVT_DATE_CHANGED);
        Send(w, e);
        return true;
    }
    if (auto* t = dynamic_cast<wxTimePickerCtrl*>(w)) {
        t->SetValue(t->GetValue() + wxTimeSpan::Minute());
        wxDateEvent e(t, t->GetValue(), wxEVT_TIME_CHANGED);
        Send(w, e);
        return true;
    }
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) {
        // A number one higher, another text one character longer.
        const std::string shown = Shown(t->GetValue());
        const bool number = !shown.empty() && shown.size() < 9 &&
                            std::all_of(shown.begin(), shown.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        t->SetValue(number ? wxString(std::to_string(std::stoi(shown) + 1)) : t->GetValue() + "7");
        return true;
    }
    return false;
}

// Puts back the value a control showed (`value` as ValueOf gave it), with its event.
void RestoreValue(wxWindow* w, const std::string& value) {
    if (ValueOf(w) == value) return;
    if (auto* r = dynamic_cast<wxRadioButton*>(w)) {
        if (value != "chosen") return; // the chosen one of the group is put back
        r->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON);
        e.SetInt(1);
        Send(w, e);
    } else if (dynamic_cast<wxCheckBox*>(w)) {
        std::set<wxRadioButton*> none;
        ChangeValue(w, none);
    } else if (auto* s = dynamic_cast<wxSpinCtrl*>(w)) {
        s->SetValue(std::stoi(value));
        wxSpinEvent e(wxEVT_SPINCTRL);
        e.SetPosition(s->GetValue());
        Send(w, e);
    } else if (auto* c = dynamic_cast<wxComboBox*>(w)) {
        c->SetValue(WxFromUtf8(value));
        wxCommandEvent e(wxEVT_COMBOBOX);
        e.SetInt(c->GetSelection());
        Send(w, e);
    } else if (auto* c = dynamic_cast<wxChoice*>(w)) {
        c->SetStringSelection(WxFromUtf8(value));
        wxCommandEvent e(wxEVT_CHOICE);
        e.SetInt(c->GetSelection());
        Send(w, e);
    } else if (auto* s = dynamic_cast<wxSlider*>(w)) {
        s->SetValue(std::stoi(value));
        wxCommandEvent e(wxEVT_SLIDER);
        e.SetInt(s->GetValue());
        Send(w, e);
    } else if (auto* t = dynamic_cast<wxTextCtrl*>(w)) {
        t->SetValue(WxFromUtf8(value));
    }
    // Date and time pickers keep the changed value: their checks take any date.
}

// The view's link with the run's output held back: a dialog's run stops where its
// engine would begin the output, after the dialog has stored its options, and the data
// stay as they were for the dialog's next opening.
class HeldOutputLink : public ShoriFrameLink {
public:
    explicit HeldOutputLink(ShoriFrameLink& base) : b_(base) {}
    bool Began = false;

    std::string ProcessingName(int n) override { return b_.ProcessingName(n); }
    std::string HelpText(int n) override { return b_.HelpText(n); }
    int SetupTargetRange(wxWindow* d) override { return b_.SetupTargetRange(d); }
    int ShowTargetRecords(wxWindow* d) override { return b_.ShowTargetRecords(d); }
    int ShowTargetFields(wxWindow* d, int forbidAll) override { return b_.ShowTargetFields(d, forbidAll); }
    void OnTargetAllRecords(wxWindow* d) override { b_.OnTargetAllRecords(d); }
    void OnTargetFromSecondRecord(wxWindow* d) override { b_.OnTargetFromSecondRecord(d); }
    void SelectAllFieldsForDialog(wxWindow* d) override { b_.SelectAllFieldsForDialog(d); }
    bool ViewHasHorizontalScrollBar() override { return b_.ViewHasHorizontalScrollBar(); }
    int FirstVisibleColumn() override { return b_.FirstVisibleColumn(); }
    int MaxFirstColumn() override { return b_.MaxFirstColumn(); }
    void SetFirstVisibleColumn(int c) override { b_.SetFirstVisibleColumn(c); }
    void RedrawGrid() override { b_.RedrawGrid(); }
    void ShowRecordAtOffset(int64_t offset, int column) override { b_.ShowRecordAtOffset(offset, column); }
    int RecordCount() override { return b_.RecordCount(); }
    int SelFirstRecord() override { return b_.SelFirstRecord(); }
    int SelLastRecord() override { return b_.SelLastRecord(); }
    void SetSelRecords(int first, int last) override { b_.SetSelRecords(first, last); }
    std::string DocumentPath() override { return b_.DocumentPath(); }
    void UndoRedo(wxWindow* owner, int undo) override { b_.UndoRedo(owner, undo); }
    bool UndoAvailable() override { return b_.UndoAvailable(); }
    bool RedoAvailable() override { return b_.RedoAvailable(); }
    bool BeginOutput(wxWindow*) override {
        Began = true;
        return false;
    }
    bool CommitOutput(wxWindow* owner, int redetect) override { return b_.CommitOutput(owner, redetect); }
    void DropOutput() override { b_.DropOutput(); }
    void SetModified() override { b_.SetModified(); }
    void ShowProcessingTime() override { b_.ShowProcessingTime(); }
    void RecalcLayout() override { b_.RecalcLayout(); }
    bool HasData() override { return b_.HasData(); }
    void SelectSingleField(int field) override { b_.SelectSingleField(field); }
    int EstablishSingleTargetField(int saved) override { return b_.EstablishSingleTargetField(saved); }
    void OnCurrentFieldSpin(int field) override { b_.OnCurrentFieldSpin(field); }
    void OnMarkFieldSpin(int field) override { b_.OnMarkFieldSpin(field); }
    int CurrentField() override { return b_.CurrentField(); }
    bool FieldMarked(int field) override { return b_.FieldMarked(field); }
    int FieldCount() override { return b_.FieldCount(); }

private:
    ShoriFrameLink& b_;
};

// What a start stored: each value it wrote or removed, by "section/name", with the
// value the profile then holds ("(removed)" for none).
using Stored = std::map<std::string, std::string>;

// Every processing dialog, opened through the dispatcher as the user opens it, is given
// what its start needs (its row of StartNeedsByProcessing: a file, a list of files, a
// sort key, a formula, a filter), gets in each of its controls a value other than the
// one it shows and is started (its run held back before it would change the data): the
// start stores the dialog's options in its own profile section and nowhere else. Opened
// again and given again what it does not keep, the dialog shows what it was started
// with: started again as it opened, it stores the same values. (A control the dialog
// does not keep, a text of an option not chosen, say, stores nothing and may show
// another value.) A start refused for a value puts back the changed control whose
// putting back ends the refusal; a start refused again as the dialog opened fails.
// Every dialog of the processing table is compared so, but the few listed with the
// reason why they cannot be.
TEST_F(AllWindows, EveryDialogOpensAgainWithWhatItWasStartedWith) {
    auto& profile = dynamic_cast<RecordingProfile&>(App().GetProfile());
    ShoriFrameLink& viewLink = FrameLink();
    HeldOutputLink held(viewLink);
    SetShoriFrameLink(&held);
    // What a tool's run writes beside the desktop goes into the test's folder.
    const DesktopIn desktop(folder.Path);
    bool flushed = false, recording = false;
    std::set<std::pair<std::string, std::string>> written;
    profile.KeepOldValues(); // the tests after this one find the profile as it was
    profile.OnFlush = [&] { flushed = true; };
    profile.OnWrite = [&](const std::string& section, const std::string& name) {
        if (recording) written.insert({section, name});
    };

    // Puts `c` (with the rest of its radio group) back to `values`.
    auto putBack = [](wxWindow* c, const std::vector<wxWindow*>& controls,
                      const std::vector<std::string>& values) {
        auto* radio = dynamic_cast<wxRadioButton*>(c);
        for (size_t i = 0; i < controls.size(); ++i) {
            auto* other = dynamic_cast<wxRadioButton*>(controls[i]);
            if (controls[i] == c || (radio && other && other->GetFirstInGroup() == radio->GetFirstInGroup()))
                RestoreValue(controls[i], values[i]);
        }
    };
    // One click of the start button: the text of the refusal ("" when not refused);
    // `ran`: whether the start went on to its run (the profile flushed before it, the
    // output begun, or the dialog closed).
    auto click = [&](CShoriDlgFrame& dlg, bool& ran) {
        const size_t messages = ui.Messages.size();
        flushed = held.Began = false;
        recording = true;
        wxCommandEvent e(wxEVT_BUTTON);
        Send(dlg.FindWindow(wxID_OK), e);
        recording = false;
        std::string refusal;
        for (size_t m = messages; m < ui.Messages.size(); ++m)
            if (ui.Messages[m].Flags & mb::IconError) refusal = ui.Messages[m].Text;
        ran = flushed || held.Began || !dlg.IsModal();
        return ran ? std::string() : refusal;
    };
    // Starts the dialog. A start refused for a value puts a changed control back to
    // what it showed at the opening: the one whose putting back ends that refusal, tried
    // from the last changed. False when no putting back ends it (`refused` holds its
    // text). `stored`: what the starts wrote, and what the steps before them since
    // `written` was emptied.
    std::string refused;
    auto start = [&](CShoriDlgFrame& dlg, const std::vector<wxWindow*>& controls,
                     const std::vector<std::string>& before, std::vector<wxWindow*>& changed, Stored& stored,
                     bool& ran) {
        std::vector<std::string> after;
        for (wxWindow* c : controls) after.push_back(ValueOf(c));
        std::string refusal = click(dlg, ran);
        while (!refusal.empty()) {
            bool ended = false;
            for (size_t k = changed.size(); k-- > 0 && !ended;) {
                putBack(changed[k], controls, before);
                const std::string next = click(dlg, ran);
                if (next != refusal) {
                    changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(k));
                    refusal = next;
                    ended = true;
                } else {
                    putBack(changed[k], controls, after);
                }
            }
            if (!ended) break;
        }
        stored.clear();
        for (const auto& [section, name] : written) {
            const std::string value = profile.GetString(section, name, "\x01");
            stored[AsciiLower(section) + "/" + AsciiLower(name)] = value == "\x01" ? "(removed)" : value;
        }
        refused = refusal;
        return refusal.empty();
    };

    struct Started {
        std::string Name, Section;
        std::vector<std::string> Controls, Values;
        std::vector<bool> Enabled; // as the start found them: a disabled one's value is not taken
        Stored First;
        bool Done = false;
        // The grid's field the dialog took as its own at its opening (-1: none), and
        // the spins that showed it then (their index in Controls).
        int OpenedField = -1;
        std::vector<size_t> FieldSpins;
    };
    std::map<int, Started> started;
    int number = -1;
    // The round of starts: the first changes every control; each after it changes the
    // controls whose place among those it can change has bit (round - 1) set, so that of
    // any two controls one is changed and the other not in some round, and a control
    // that shows another's setting shows a value other than it was started with.
    int round = 0, changeable = 0;
    // Dialogs that show some control otherwise than it was started with, or refuse a start
    // again as they open, because they keep that value only in some starts or not at all,
    // as they are meant to: each with the reason. `Controls`: the ids of the only controls
    // that may show otherwise, the dialog's other controls being compared in every round;
    // none: the dialog is compared in the first round alone.
    struct ByDesign {
        std::set<int> Controls;
        std::string Reason;
    };
    const std::map<int, ByDesign> otherwiseByDesign = {
        {7,
         {{},
          "the date and the time bounds are stored only by a start of their own condition; a start "
          "refused for both bounds cleared (told with an information icon) keeps the condition "
          "stored before the refusal, not the options stored after it"}},
        {19, {{1003}, "the replacement text is stored only by a start of the replacing action"}},
        {47, {{1002}, "the text put in place of the run is stored only when putting it is checked"}},
        {55,
         {{1001},
          "the text put in place of the deleted characters is stored only when putting it is checked"}},
        {90,
         {{1025, 1028, 1033, 1036, 1041, 1111, 1112, 1113, 1121, 1118, 1119, 1120, 1122,
           1114, 1115, 1116, 1123, 1124, 1117, 1040, 1043, 1045, 1048, 1047, 1050},
          "the dates' settings are stored only by a start that makes dates, the times' only by one that "
          "makes times"}},
        {64,
         {{1068, 1071, 1072, 1073, 1084, 1086, 1087, 1091, 1011, 1003, 1004, 1054, 1056, 1060, 1062, 1010},
          "the condition panel shows condition 1 at each opening: a start with another condition chosen "
          "stored the panel as that condition"}},
        {49,
         {{},
          "the given record is not kept (each opening gives record 1): a start on the fields holding the "
          "string in another record is refused when started again as it opens"}},
        {28,
         {{},
          "the name-field spins are not kept (each opening shows 0), and moving one, as each start here "
          "does to give the name a field, chooses the name from the first record"}},
        {1028,
         {{},
          "the name-field spins are not kept (each opening shows 0), and moving one, as each start here "
          "does to give the name a field, chooses the name from the first record"}},
    };
    // The controls (their place in the dialog) that did not show again what the first
    // round started them with: values the dialog does not keep, or keeps held to a range.
    std::set<size_t> unkept;
    std::unique_ptr<StartFiles> files; // what the row's start is given
    // The step right before a start (a survey, rules applied) belongs to the start:
    // what it stores is recorded with the start's own.
    const auto beforeStart = [&](CShoriDlgFrame& dlg) {
        written.clear();
        const auto needs = StartNeedsByProcessing().find(number);
        recording = true;
        if (needs != StartNeedsByProcessing().end() && needs->second.BeforeStart)
            needs->second.BeforeStart(dlg);
        recording = false;
    };
    // The first opening: what its start needs given, every control changed, then started.
    OnEachDialog changing(frame, [&](CShoriDlgFrame& dlg) {
        Started& s = started[number];
        s = Started{};
        s.Name = std::to_string(number) + " " + Utf8FromWx(dlg.GetTitle()) + " [" + dlg.Section() + "]";
        s.Section = dlg.Section();
        // The opening found no current field: one now is the dialog's saved field.
        s.OpenedField = view->Store.CurrentField;
        GiveStartNeeds(number, dlg, *files, true);
        wxWindow* button = dlg.FindWindow(wxID_OK);
        if (!button || !button->IsEnabled()) return; // shows only, or its start still lacks a file
        std::vector<wxWindow*> controls;
        CollectValueControls(&dlg, controls);
        std::vector<std::string> before;
        for (wxWindow* c : controls) before.push_back(ValueOf(c));
        std::set<wxRadioButton*> groups;
        std::vector<wxWindow*> changed;
        int place = 0;
        for (wxWindow* c : controls) {
            if (!c->IsEnabled() || !c->IsShownOnScreen()) continue;
            const bool now = round == 0 || ((place >> (round - 1)) & 1);
            ++place;
            if (now && ChangeValue(c, groups)) changed.push_back(c);
        }
        if (round == 0) changeable = place;
        if (round > 0) s.Name += " (changed in part, round " + std::to_string(round) + ")";
        if (auto* unit = round == 0 ? dlg.FindWindow(fid::UnitButton) : nullptr) {
            wxCommandEvent e(wxEVT_BUTTON);
            Send(unit, e);
        }
        beforeStart(dlg);
        bool ran = false;
        const size_t messages = ui.Messages.size();
        if (!start(dlg, controls, before, changed, s.First, ran)) {
            s.Name += ": refused (" + (ui.Messages.size() > messages ? ui.Messages.back().Text : "") + ")";
            return;
        }
        // A start that neither runs nor stores anything needs what its row does not give.
        if (!ran && s.First.empty()) return;
        s.Done = true;
        for (size_t i = 0; i < controls.size(); ++i)
            if (s.OpenedField >= 0 && dynamic_cast<wxSpinCtrl*>(controls[i]) &&
                before[i] == std::to_string(s.OpenedField + 1))
                s.FieldSpins.push_back(i);
        for (wxWindow* c : controls) {
            s.Controls.push_back(ControlName(c));
            s.Values.push_back(ValueOf(c));
            s.Enabled.push_back(c->IsEnabled() && c->IsShownOnScreen());
        }
        // What the start stored outside the dialog's own section, by section.
        std::map<std::string, std::string> foreign;
        for (const auto& [key, value] : s.First) {
            const size_t slash = key.find('/');
            const std::string section = key.substr(0, slash);
            if (s.Section.empty() || section != AsciiLower(s.Section))
                foreign[section].append(" ").append(key, slash + 1).append("=").append(value);
        }
        for (const auto& [section, values] : foreign)
            ADD_FAILURE() << s.Name << ": the start stored into section [" << section
                          << "], not its own:" << values;
        // (A dialog without a section keeps nothing.)
        if (!changed.empty() && s.First.empty() && !s.Section.empty())
            ADD_FAILURE() << s.Name << ": the start stored nothing, with " << changed.size()
                          << " control(s) changed";
    });
    // The second opening: shows what the first start took, and stores the same again.
    std::set<int> compared;
    std::string refusedAgain;
    OnEachDialog again(frame, [&](CShoriDlgFrame& dlg) {
        const Started& s = started[number];
        const auto design = otherwiseByDesign.find(number);
        // A dialog that takes one field of the grid as its own (a key field, shown by a
        // spin) takes the one it was started with, not the grid's nor one saved before.
        if (!s.FieldSpins.empty() && view->Store.CurrentField >= 0 &&
            std::none_of(s.FieldSpins.begin(), s.FieldSpins.end(), [&](size_t i) {
                return s.Values[i] == std::to_string(view->Store.CurrentField + 1);
            }))
            ADD_FAILURE() << s.Name << ": opened again, it takes field " << view->Store.CurrentField + 1
                          << " as its own, which none of its field spins was started with ("
                          << s.Controls[s.FieldSpins[0]] << ": " << s.Values[s.FieldSpins[0]]
                          << "): its start does not save the field";
        std::vector<wxWindow*> controls;
        CollectValueControls(&dlg, controls);
        ASSERT_EQ(controls.size(), s.Values.size()) << s.Name << ": other controls when opened again";
        std::vector<std::string> shown;
        std::string differing;
        std::string showsAnother; // controls kept in the first round that show another value now
        for (size_t i = 0; i < controls.size(); ++i) {
            shown.push_back(ValueOf(controls[i]));
            if (shown.back() == s.Values[i]) continue;
            const std::string line =
                "\n  " + s.Controls[i] + ": \"" + shown.back() + "\", started with \"" + s.Values[i] + "\"";
            differing += line;
            if (round == 0)
                unkept.insert(i);
            else if (!unkept.count(i) && s.Enabled[i] && controls[i]->IsEnabled() &&
                     !(design != otherwiseByDesign.end() &&
                       design->second.Controls.count(controls[i]->GetId())))
                showsAnother += line;
        }
        // What it does not keep is given again.
        GiveStartNeeds(number, dlg, *files, false);
        beforeStart(dlg);
        std::vector<wxWindow*> none;
        Stored second;
        bool ran = false;
        // Refused as it opened, it fails below; what the start stored before its refusal
        // is compared.
        if (!start(dlg, controls, shown, none, second, ran))
            refusedAgain += "\n  " + s.Name + ": " + refused + differing;
        compared.insert(number);
        std::string lost;
        for (const auto& [key, value] : s.First) {
            const auto again = second.find(key);
            if (!ran && again == second.end()) continue; // not reached before the refusal
            if (again == second.end() || again->second != value) {
                lost.append(" ").append(key).append("=").append(value).append(" (now ");
                lost.append(again == second.end() ? std::string("nothing") : again->second).append(")");
            }
        }
        if (!lost.empty())
            ADD_FAILURE() << s.Name
                          << ": opened again and started, it stores other values than at its start:" << lost
                          << "\nnot shown again by one of these controls:" << differing;
        // Every control shows the setting it saves, as its list declares it: one that
        // shows another setting's value (or none) shows other than it was started with.
        else if (!showsAnother.empty() && (ran || refusedAgain.find(s.Name) == std::string::npos))
            ADD_FAILURE()
                << s.Name
                << ": each control shows the setting it saves, and opened again after a start with "
                   "only some controls changed, these show another value than they were started with "
                   "(each kept its value when all were changed: it shows another control's setting):"
                << showsAnother;
    });

    ui.UnqueuedAnswer = mb::IdNo;
    for (Data data : {Data::None, Data::Csv, Data::Tsv, Data::OneField}) {
        Open(data);
        for (const ProcessingEntry& e : ProcessingTable()) {
            if (DataFor(e.Pre) != data || !Dispatcher().HasRunner(e.Number)) continue;
            number = e.Number;
            files = std::make_unique<StartFiles>(folder.Path, number, ui);
            const auto needs = StartNeedsByProcessing().find(number);
            ui.UnqueuedAnswer =
                needs != StartNeedsByProcessing().end() && needs->second.Yes ? mb::IdYes : mb::IdNo;
            // All records, the first two fields marked and no current field, so that a
            // dialog's saved field shows rather than the grid's. The second opening finds
            // the fields marked as the first left them.
            if (data != Data::None) SelectTarget();
            changeable = 0;
            unkept.clear();
            const auto design = otherwiseByDesign.find(number);
            const int rounds = design != otherwiseByDesign.end() && design->second.Controls.empty() ? 1 : 64;
            for (round = 0; round < rounds && (round == 0 || (1 << (round - 1)) < changeable); ++round) {
                bool done = true;
                for (OnEachDialog* step : {&changing, &again}) {
                    view->Store.CurrentField = -1;
                    PrepareOpening(e.Number, *view);
                    step->Start(20);
                    frame->RunProcessing(e.Number);
                    // A modeless window stays until the step closes it.
                    WaitUntil([&] { return !frame->ReadDataState().StringCountOpen; });
                    step->Stop();
                    Pump(2);
                    const auto s = started.find(number);
                    if (s == started.end() || !s->second.Done) { // no dialog to start
                        done = false;
                        break;
                    }
                }
                if (!done || changeable < 2) break;
            }
            EndOpening(*view);
        }
    }
    SetShoriFrameLink(&viewLink);
    profile.OnFlush = nullptr;
    profile.OnWrite = nullptr;
    profile.PutBackOldValues();

    // Every processing dialog is compared but those that cannot be, each for its reason.
    const std::map<int, std::string> cannot = {
        {1, "it opens after a file is chosen, and its start opens the new file as the data"},
        {35, "no start: it shows the digests of the files given to it"},
        {46, "no start: it lists the folder chosen in it"},
        {71, "no start: it shows the files of the folder chosen in it"},
    };
    for (const DialogRow& r : kDialogs) {
        if (!Dispatcher().HasRunner(r.Number)) continue;
        const auto s = started.find(r.Number);
        const std::string name =
            s != started.end() ? s->second.Name : std::to_string(r.Number) + " " + r.Class;
        if (cannot.count(r.Number))
            EXPECT_FALSE(compared.count(r.Number))
                << name << " is compared: it is no longer one that cannot be (" << cannot.at(r.Number) << ")";
        else if (s == started.end())
            ADD_FAILURE() << name << ": its dialog did not open";
        else if (!compared.count(r.Number))
            ADD_FAILURE() << name << ": not started, so not compared; its start needs what the test does not "
                          << "give (StartNeedsByProcessing in ProcessingFixtures.h)";
    }
    if (!refusedAgain.empty()) ADD_FAILURE() << "refused when started again as they opened:" << refusedAgain;
}

} // namespace
} // namespace dv::test
