// Every processing window as the dispatcher opens it, on data that suit it: each fits
// a 1366 x 768 screen, opens centred on the main window and shows its list headers
// whole; a list of files shows its columns within its width once files of a deep folder
// are dropped on it. Pictures of the largest dialogs are saved in the build folder
// (screens-1366-NN.png).
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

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
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "support/ProgramFolder.h"
#include "view/ChildView.h"
#include "view/ListCtrl.h"
#include "view/ShoriDlgFrame.h"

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

// The data a processing needs before it opens.
enum class Data { None, Csv, Tsv, OneField };

Data DataFor(Precondition p) {
    switch (p) {
    case Precondition::None:
    case Precondition::NoDataOpen:
    case Precondition::NoDataBatch:
    case Precondition::FileStrings:
        return Data::None;
    case Precondition::TsvMulti:
        return Data::Tsv;
    case Precondition::Single:
    case Precondition::TxtToCsv:
        return Data::OneField;
    default:
        return Data::Csv;
    }
}

struct AllWindows : ::testing::Test {
    TempFolder folder{"allwindows"};
    CMainFrame* frame = nullptr;
    CChildView* view = nullptr;
    FakeUi& ui = dynamic_cast<FakeUi&>(App().GetUi());

    void SetUp() override {
        frame = new CMainFrame();
        ASSERT_TRUE(frame->Created());
        view = CreateMainView(*frame);
        frame->SetSize(40, 20, 1200, 700);
        frame->Show();
        Pump();
        ui.UnqueuedAnswer = mb::IdNo; // a question before a window (run? save?) is declined
    }
    void TearDown() override {
        ui.UnqueuedAnswer.reset();
        CloseData();
        frame->Destroy();
        Pump();
    }
    void CloseData() {
        if (view && view->IsLoaded()) {
            view->Modified = 0;
            frame->Document()->CloseWithPrompt(frame, false);
            Pump();
        }
    }
    void Open(Data data) {
        CloseData();
        if (data == Data::None) return;
        std::string text;
        for (int r = 1; r <= 30; ++r) {
            if (data == Data::OneField)
                text += "ABC" + std::to_string(r) + " 東京都千代田区 03-1234-5678\r\n";
            else if (data == Data::Tsv)
                text += std::to_string(r) + "\t山田太郎\t東京都\t100-0001\t03-1234-5678\r\n";
            else
                text += std::to_string(r) + ",山田太郎,東京都,100-0001,03-1234-5678\r\n";
        }
        const std::string path = folder.Path + (data == Data::Csv   ? "/data.csv"
                                                : data == Data::Tsv ? "/data.tsv"
                                                                    : "/data.txt");
        std::ofstream(path, std::ios::binary) << Utf8ToCp932(text);
        ASSERT_TRUE(frame->Document()->OpenWorkingFile(frame, path));
        Pump();
    }
    // All records and two fields as the target, kept as the next dialog's range.
    void SelectTarget() {
        view->SelFirstRecord = 0;
        view->SelLastRecord = view->RecordCount - 1;
        view->FieldMarks.fill(0);
        for (int f = 0; f < std::min(view->FieldCount, 2); ++f) view->FieldMarks[static_cast<size_t>(f)] = 1;
        view->CurrentField = 0;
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
            frame->RunProcessing(e.Number);
            Pump(4);
            ran.insert(e.Number);
            // A modeless window stays until the catcher closes it.
            WaitUntil([&] { return !frame->ReadDataState().StringCountOpen; });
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
    view->SelFirstRecord = view->SelLastRecord = -1;
    view->FieldMarks.fill(0);
    view->CurrentField = -1;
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
    EXPECT_EQ(view->SelFirstRecord, -1);
    EXPECT_EQ(view->FieldMarks[0], 0);
    EXPECT_EQ(p.GetString("Last", "SelRecord", ""), "");

    ui.QueueAnswer(mb::IdYes);
    frame->RunProcessing(kChangeType);
    Pump(4);
    catcher.Stop();
    ASSERT_EQ(catcher.Seen.size(), 1u);
    EXPECT_EQ(view->SelFirstRecord, 0);
    EXPECT_EQ(view->SelLastRecord, view->RecordCount - 1);
    EXPECT_EQ(view->FieldMarks[4], 1);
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

} // namespace
} // namespace dv::test
