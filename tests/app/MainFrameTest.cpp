#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/process.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "app/AppSettings.h"
#include "app/Dispatcher.h"
#include "app/FakeDocument.h"
#include "app/MainFrame.h"
#include "app/MyRibbonBar.h"
#include "app/MyStatusBar.h"
#include "app/ProcessingCombo.h"
#include "common/AppState.h"
#include "common/Numbers.h"
#include "common/ShoriNames.h"
#include "common/StringTable.h"
#include "document/WorkStore.h"
#include "platform/InstanceLock.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "support/ScreenPixels.h"
#include "support/WindowManager.h"

namespace {

using dv::test::FakeDocument;
using dv::test::Pump;
using dv::test::SaveScreen;
using dv::test::WaitUntil;

// A main window over a document with three fields of data loaded.
CMainFrame* FrameWithData(FakeDocument& doc) {
    auto* frame = new CMainFrame();
    doc.State.Loaded = true;
    doc.State.FieldCount = 3;
    frame->AttachView(nullptr, &doc);
    return frame;
}

TEST(MainFrame, OpensWithRibbonTitleAndStatusPanes) {
    auto* frame = new CMainFrame();
    ASSERT_TRUE(frame->Created());
    frame->Show();
    Pump();
    EXPECT_EQ(frame->GetTitle().utf8_string(), dv::AppState::AppName());

    MyStatusBar* bar = frame->StatusBar();
    ASSERT_EQ(frame->GetStatusBar(), bar);
    EXPECT_EQ(bar->GetFieldsCount(), 13);
    EXPECT_STREQ(MyStatusBar::PaneLabel(MyStatusBar::ProgressPane), "プログレス");
    EXPECT_STREQ(MyStatusBar::PaneLabel(MyStatusBar::ModifiedPane), "更新の有無");
    wxRect progressRect;
    ASSERT_TRUE(bar->GetFieldRect(MyStatusBar::ProgressPane, progressRect));
    EXPECT_TRUE(progressRect.Contains(frame->Gauge()->GetRect().GetTopLeft()));
    EXPECT_EQ(frame->Gauge()->GetId(), 419);

    CMyRibbonBar* ribbon = frame->RibbonBar();
    ASSERT_EQ(ribbon->GetPageCount(), 8u);
    EXPECT_EQ(ribbon->GetPage(0)->GetLabel().utf8_string(), "ファイル");
    EXPECT_EQ(ribbon->CategoryPage(0)->GetLabel().utf8_string(), "ホーム");
    ASSERT_NE(ribbon->ProcessingCombo, nullptr);
    EXPECT_EQ(ribbon->ProcessingCombo->GetCount(), static_cast<unsigned>(dv::ShoriNameCount));
    EXPECT_EQ(ribbon->ProcessingCombo->GetString(5).utf8_string(), "≪処理 6≫　ソート");
    EXPECT_NE(ribbon->SearchTermCombo1, nullptr);
    EXPECT_NE(ribbon->SearchTermCombo2, nullptr);
    for (auto* c : ribbon->ColourButtons) ASSERT_NE(c, nullptr);
    EXPECT_EQ(ribbon->ColourButtonColour(597), dv::App().SelFieldCol);
    // Every processing command has its button.
    auto ids = ribbon->CommandIds();
    for (const auto& e : dv::ProcessingTable())
        EXPECT_NE(std::find(ids.begin(), ids.end(), e.CommandId), ids.end()) << e.IdName;

    // Example pane texts, as the view fills them, for the picture.
    const char* panes[] = {"00:00:01.250", "CSV", ",", "1,234", "1", "10", "5", "3", "120", "40", "*"};
    for (int i = 0; i < 11; ++i)
        bar->SetStatusText(wxString::FromUTF8(panes[i]), MyStatusBar::ElapsedTimePane + i);
    bar->SetInformation("レディ");
    frame->Gauge()->SetValue(40);
    ribbon->SetActivePage(ribbon->CategoryPage(0));
    Pump(40);
    SaveScreen(frame->GetScreenRect(), "MainFrame.png");
    // Drawing the information text keeps a copy of it for the view.
    EXPECT_EQ(dv::App().StatusInfoText, "レディ");
    // A hint wider than the information area stays on the bar's one line, cut with an
    // ellipsis to the area; the copy for the view is the whole text.
    frame->SetSize(wxSize(1366, 768));
    Pump(40);
    const int oneLine = bar->GetSize().y;
    const std::string hint = dv::LoadStringById(30012);
    bar->SetInformation(hint);
    Pump(40);
    wxRect info;
    ASSERT_TRUE(bar->GetFieldRect(MyStatusBar::InfoField, info));
    const wxString shown = bar->InformationShown();
    EXPECT_LE(bar->GetTextExtent(shown).x, info.width) << shown;
    wxString head;
    ASSERT_TRUE(shown.EndsWith("...", &head)) << shown;
    EXPECT_TRUE(wxString::FromUTF8(hint).StartsWith(head)) << shown;
    EXPECT_EQ(bar->GetSize().y, oneLine);
    EXPECT_EQ(dv::App().StatusInfoText, hint);
    bar->SetInformation("");
    Pump(40);
    EXPECT_EQ(bar->GetSize().y, oneLine);
    // The active category is stored with the ribbon.
    EXPECT_TRUE(ribbon->SetActivePage(ribbon->CategoryPage(2)));
    ribbon->StoreActiveCategory();
    EXPECT_EQ(dv::App().GetProfile().GetInt("Last", "Category", 0), 2);
    EXPECT_TRUE(ribbon->ActivateRibbonCategory("ホー"));
    EXPECT_EQ(ribbon->GetPage(ribbon->GetActivePage()), ribbon->CategoryPage(0));
    EXPECT_FALSE(ribbon->ActivateRibbonCategory("xyz"));

    // The search boxes show their histories, most recent first and selected.
    dv::Profile& profile = dv::App().GetProfile();
    profile.WriteString("SGoku1", "Goku1", "new");
    profile.WriteString("SGoku1", "Goku2", "old");
    ribbon->LoadSearchHistory();
    ASSERT_GE(ribbon->SearchTermCombo1->GetCount(), 2u);
    EXPECT_EQ(ribbon->SearchTermCombo1->GetString(0), "new");
    EXPECT_EQ(ribbon->SearchTermCombo1->GetValue(), "new");

    frame->OnDestroy();
    EXPECT_GT(dv::App().GetProfile().GetInt("Last", "SX", 0), 0);
    frame->Destroy();
    Pump();
}

TEST(MainFrame, ButtonsFollowTheDataStateAndTheirRunners) {
    dv::Dispatcher().DetachAll();
    auto* frame = new CMainFrame();
    FakeDocument doc;
    frame->AttachView(nullptr, &doc);
    CMyRibbonBar* ribbon = frame->RibbonBar();
    int sorted = 0;
    dv::Dispatcher().Attach(5, [&](dv::UiOwner) { ++sorted; });

    frame->RefreshCommandStates();
    EXPECT_FALSE(ribbon->IsButtonEnabled(318));   // sort: no data
    EXPECT_TRUE(ribbon->IsButtonEnabled(57601));  // open: no data
    EXPECT_FALSE(ribbon->IsButtonEnabled(33771)); // duplicates: nothing attached

    doc.State.Loaded = true;
    doc.State.FieldCount = 3;
    frame->RefreshCommandStates();
    EXPECT_TRUE(ribbon->IsButtonEnabled(318));
    EXPECT_FALSE(ribbon->IsButtonEnabled(57601));
    frame->ExecuteCommand(318);
    EXPECT_EQ(sorted, 1);
    // The processing list runs the item's number.
    ribbon->ProcessingCombo->SetSelection(5);
    frame->ExecuteCommand(361);
    EXPECT_EQ(sorted, 2);

    // The goal-phrase menus enable an entry as its button.
    dv::Dispatcher().Attach(44, [](dv::UiOwner) {});
    frame->RefreshCommandStates();
    auto enabled = [ribbon](wxMenu& menu, int command) {
        for (wxMenuItem* item : menu.GetMenuItems())
            if (ribbon->CommandOfMenuItem(item->GetId()) == command) return item->IsEnabled();
        ADD_FAILURE() << command << " is not in the menu";
        return false;
    };
    wxMenu goals;
    ASSERT_TRUE(ribbon->FillGroupMenu(352, goals)); // 変換
    EXPECT_TRUE(enabled(goals, 518));               // 行列逆転: attached, multi
    EXPECT_FALSE(enabled(goals, 33785));            // ＣＳＶ⇒ＴＸＴ: nothing attached
    wxMenu sort;
    ASSERT_TRUE(ribbon->FillGroupMenu(357, sort)); // 整形
    EXPECT_TRUE(enabled(sort, 318));

    // Multi-split mode: the switch is offered for one-field data only.
    doc.State.FieldCount = 1;
    frame->RefreshCommandStates();
    EXPECT_TRUE(ribbon->IsButtonEnabled(33790));
    frame->ExecuteCommand(33790);
    EXPECT_TRUE(doc.State.MultiSplitMode);
    frame->RefreshCommandStates();
    EXPECT_FALSE(ribbon->IsButtonEnabled(318));

    // Closing asks the document; a cancel keeps the window.
    doc.AllowClose = false;
    EXPECT_FALSE(frame->Close());
    EXPECT_EQ(doc.Closes, 1);
    doc.AllowClose = true;
    frame->Destroy();
    Pump();
    dv::Dispatcher().DetachAll();
}

TEST(MainFrame, ProcessingListRunsOnlyTheEntryChosenFromTheOpenList) {
    dv::Dispatcher().DetachAll();
    FakeDocument doc;
    CMainFrame* frame = FrameWithData(doc);
    frame->Show();
    std::vector<int> ran;
    for (int n : {5, 6, 7}) dv::Dispatcher().Attach(n, [&ran, n](dv::UiOwner) { ran.push_back(n); });
    frame->RefreshCommandStates();
    CProcessingCombo* combo = frame->RibbonBar()->ProcessingCombo;
    frame->RibbonBar()->SetActivePage(frame->RibbonBar()->CategoryPage(0));
    Pump();
    combo->SetSelection(4);
    combo->SetFocus();
    Pump();
    ASSERT_TRUE(dv::test::TakeTheKeyboard(combo));

    // Arrow keys and the wheel over the closed box run nothing.
    wxUIActionSimulator sim;
    sim.Char(WXK_DOWN);
    Pump();
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(combo->IsPopupShown()) << "the key opens the list";
    // The frame coming back to the front does not take the keys from the open list.
    frame->FocusViewUnlessTyping();
    Pump();
    ASSERT_TRUE(combo->IsPopupShown());
    // Moving through the open list runs nothing either; Enter runs the entry.
    sim.Char(WXK_DOWN);
    sim.Char(WXK_DOWN);
    Pump();
    EXPECT_TRUE(ran.empty());
    sim.Char(WXK_RETURN);
    Pump();
    EXPECT_EQ(ran, std::vector<int>{6});
    // The entry the box shows can be chosen again.
    combo->Popup();
    Pump();
    sim.Char(WXK_RETURN);
    Pump();
    EXPECT_EQ(ran, (std::vector<int>{6, 6}));

    // An entry without its command is grey and cannot be chosen (nothing runs, the
    // box goes back to the entry it showed).
    EXPECT_FALSE(combo->IsEntryEnabled(8));
    EXPECT_TRUE(combo->IsEntryEnabled(7));
    combo->SetSelection(8);
    wxCommandEvent chosen(wxEVT_COMBOBOX, combo->GetId());
    chosen.SetEventObject(combo);
    combo->ProcessWindowEvent(chosen);
    EXPECT_EQ(ran, (std::vector<int>{6, 6}));
    EXPECT_EQ(combo->GetSelection(), 6);
    frame->Destroy();
    Pump();
    dv::Dispatcher().DetachAll();
}

// The window opens where the last run left it, fitted into the work area as far as it
// must be: a place beyond the screen (a display no longer there) or a size larger than
// the area is brought inside, a size below the window's least one grows to it.
TEST(MainFrame, SavedPlacementIsFittedIntoTheWorkArea) {
    const wxRect panel(0, 28, 1366, 740); // a panel above
    const struct {
        const char* Name;
        wxRect Saved, Area, Expected;
    } cases[] = {
        {"inside", {100, 150, 900, 500}, panel, {100, 150, 900, 500}},
        {"over the right and bottom edges", {1000, 600, 900, 500}, panel, {466, 268, 900, 500}},
        {"under the panel", {50, 0, 900, 500}, panel, {50, 28, 900, 500}},
        {"larger than the area", {0, 0, 2000, 1200}, panel, {0, 28, 1366, 740}},
        {"on a display no longer there", {3000, 100, 800, 600}, panel, {566, 100, 800, 600}},
        {"below the least size", {10, 40, 200, 100}, panel, {10, 40, 640, 480}},
        {"an area below the least size", {10, 40, 800, 600}, {0, 0, 600, 400}, {0, 0, 600, 400}},
        {"a second display", {1500, 50, 800, 600}, {1366, 0, 1920, 1080}, {1500, 50, 800, 600}},
    };
    for (const auto& c : cases) EXPECT_EQ(CMainFrame::SavedWindowRect(c.Saved, c.Area), c.Expected) << c.Name;

    dv::Profile& profile = dv::App().GetProfile();
    dv::SaveWindowPlacement(profile, false, {120, 90, 120 + 900, 90 + 600});
    auto* frame = new CMainFrame();
    frame->Show();
    Pump();
    EXPECT_EQ(frame->GetRect(), wxRect(120, 90, 900, 600));
    frame->Destroy();
    Pump();
    EXPECT_EQ(profile.GetInt("Last", "SX", 0), 900) << "written again at its end";
}

TEST(MainFrame, FirstWindowFitsTheWorkArea) {
    const struct {
        int W, H, X, Y;
        wxRect Expected;
    } cases[] = {
        {1600, 1000, 0, 0, {200, 100, 1200, 800}},
        {1366, 740, 0, 28, {83, 28, 1200, 740}}, // a panel above: the height is what is left
        {1024, 600, 0, 0, {0, 0, 1024, 600}},
    };
    for (const auto& c : cases) EXPECT_EQ(CMainFrame::FirstWindowRect(c.W, c.H, c.X, c.Y), c.Expected) << c.W;
    // Nothing saved (a size of 0): the first window's place.
    dv::App().GetProfile().WriteInt("Last", "SX", 0);
    auto* frame = new CMainFrame();
    frame->Show();
    Pump();
    const wxRect area = wxDisplay(0u).GetClientArea();
    EXPECT_EQ(frame->GetRect(), CMainFrame::FirstWindowRect(area.width, area.height, area.x, area.y));
    frame->Destroy();
    Pump();
}

// Each figure pane holds the longest figure it can show, whatever its digits (a font's
// digits need not be of one width): the record lengths up to the longest record.
TEST(MainFrame, StatusPanesShowTheirLongestFiguresWhole) {
    auto* frame = new CMainFrame();
    frame->Show();
    Pump();
    MyStatusBar* bar = frame->StatusBar();
    const struct {
        int Field;
        int Most;
    } panes[] = {
        {MyStatusBar::RecordCountPane, std::numeric_limits<int>::max()},
        {MyStatusBar::SelFirstRecordPane, std::numeric_limits<int>::max()},
        {MyStatusBar::SelLastRecordPane, std::numeric_limits<int>::max()},
        {MyStatusBar::MostFieldsPane, dv::MaxFields},
        {MyStatusBar::FewestFieldsPane, dv::MaxFields},
        {MyStatusBar::LongestLinePane, dv::MaxRecordBytes},
        {MyStatusBar::ShortestLinePane, dv::MaxRecordBytes},
    };
    for (char digit = '0'; digit <= '9'; ++digit) {
        for (const auto& p : panes) {
            std::string text = dv::FormatGroupedNumber(p.Most);
            for (char& c : text)
                if (c >= '0' && c <= '9') c = digit;
            bar->SetStatusText(wxString::FromUTF8(text), p.Field);
        }
        bar->Refresh();
        bar->Update();
        Pump();
        for (const auto& p : panes)
            EXPECT_FALSE(bar->GetField(p.Field).IsEllipsized())
                << MyStatusBar::PaneLabel(p.Field) << " " << bar->GetStatusText(p.Field).utf8_string();
    }
    frame->Destroy();
    Pump();
}

// At the window's least size, with every pane filled, the information text of a search
// miss (shown whole) or a hint wider than the bar (cut) leaves the bar one line, and the
// elapsed time and the modified mark are drawn (the mark left of the size grip).
TEST(MainFrame, StatusBarKeepsOneLineAtTheLeastSize) {
    auto* frame = new CMainFrame();
    frame->Show();
    Pump();
    frame->SetSize(0, 0, 640, 480);
    Pump(40);
    MyStatusBar* bar = frame->StatusBar();
    const char* panes[] = {"00:00:01.250", "CSV", ",", "1,234", "1", "10", "5", "3", "120", "40", "*"};
    for (int i = 0; i < 11; ++i)
        bar->SetStatusText(wxString::FromUTF8(panes[i]), MyStatusBar::ElapsedTimePane + i);
    Pump(40);
    const int oneLine = bar->GetSize().y;
    // What a pane shows on the screen, with its text and without.
    auto differs = [&](int field) {
        wxRect r;
        if (!bar->GetFieldRect(field, r)) return false;
        r.SetPosition(bar->ClientToScreen(r.GetPosition()));
        const wxString text = bar->GetStatusText(field);
        bar->Update();
        Pump(10);
        const wxImage with = dv::test::ScreenPixels(r);
        bar->SetStatusText("", field);
        bar->Update();
        Pump(10);
        const wxImage without = dv::test::ScreenPixels(r);
        bar->SetStatusText(text, field);
        bar->Update();
        Pump(10);
        return with.IsOk() && without.IsOk() &&
               memcmp(with.GetData(), without.GetData(), 3 * r.width * r.height) != 0;
    };
    for (const std::string& text : {std::string("該当なし"), std::string(dv::LoadStringById(30012))}) {
        SCOPED_TRACE(text);
        bar->SetInformation(text);
        Pump(40);
        EXPECT_EQ(bar->GetSize().y, oneLine);
        wxRect info;
        ASSERT_TRUE(bar->GetFieldRect(MyStatusBar::InfoField, info));
        EXPECT_LE(bar->GetTextExtent(bar->InformationShown()).x, std::max(0, info.width));
        // A short text is whole; a longer one ends in an ellipsis.
        if (text == "該当なし")
            EXPECT_EQ(bar->InformationShown().utf8_string(), text);
        else
            EXPECT_TRUE(bar->InformationShown().EndsWith("...")) << bar->InformationShown();
        wxRect modified;
        ASSERT_TRUE(bar->GetFieldRect(MyStatusBar::ModifiedPane, modified));
        EXPECT_LE(modified.GetRight(), bar->GetClientSize().x);
        for (int field : {+MyStatusBar::ElapsedTimePane, +MyStatusBar::ModifiedPane}) {
            EXPECT_FALSE(bar->GetField(field).IsEllipsized()) << MyStatusBar::PaneLabel(field);
            EXPECT_TRUE(differs(field)) << MyStatusBar::PaneLabel(field) << " is not drawn";
        }
    }
    SaveScreen(frame->GetScreenRect(), "StatusBar640.png");
    frame->Destroy();
    Pump();
}

TEST(MainFrame, HomePanelsAreWholeAt1366Pixels) {
    auto* frame = new CMainFrame();
    frame->Show();
    Pump();
    frame->SetSize(0, 0, 1366, 740);
    CMyRibbonBar* ribbon = frame->RibbonBar();
    ribbon->SetActivePage(ribbon->CategoryPage(0));
    Pump(40);
    ASSERT_EQ(frame->GetSize().x, 1366);
    for (wxWindow* child : ribbon->CategoryPage(0)->GetChildren()) {
        if (auto* panel = dynamic_cast<wxRibbonPanel*>(child)) {
            EXPECT_FALSE(panel->IsMinimised()) << panel->GetLabel().utf8_string();
        }
    }
    SaveScreen(frame->GetScreenRect(), "RibbonHome1366.png");
    // On every page each panel ends within the page: none is behind the scroll arrows.
    for (int cat = 0; cat < CMyRibbonBar::CategoryCount; ++cat) {
        wxRibbonPage* page = ribbon->CategoryPage(cat);
        ribbon->SetActivePage(page);
        Pump(10);
        for (wxWindow* child : page->GetChildren()) {
            if (auto* panel = dynamic_cast<wxRibbonPanel*>(child)) {
                EXPECT_LE(panel->GetRect().GetRight(), page->GetClientSize().x)
                    << CMyRibbonBar::CategoryNames[cat] << " " << panel->GetLabel().utf8_string();
            }
        }
    }
    frame->Destroy();
    Pump();
}

// Waits for the frame's client area to take `width` (its size events delivered).
void WaitForClientWidth(wxFrame* frame, int width) {
    WaitUntil([&] { return frame->GetClientSize().x == width; });
    Pump(10);
}

// The page's scroll arrows are windows of the ribbon beside the page.
bool ScrollArrowShown(wxRibbonBar* ribbon) {
    for (wxWindow* child : ribbon->GetChildren())
        if (child->IsShown() && child->GetClassInfo()->GetClassName() == wxString("wxRibbonPageScrollButton"))
            return true;
    return false;
}

// On a 1366 x 768 screen under a window manager (which takes its frame from the window's
// width): in the first window every panel of the home page is whole and within the page;
// as the window narrows, down to the least size the frame allows, the panels fold one
// after the other, the search commands first: every panel stays within the page, whole
// or folded to its button, never cut in its box, and the page shows no scroll arrow.
TEST(UnderAWindowManager, HomePanelsFitTheFirstWindowAndFoldInANarrowerOne) {
    dv::test::WindowManager wm;
    ASSERT_TRUE(dv::test::WindowManager::Running()) << "openbox is needed (scripts/deps.sh)";
    auto* frame = new CMainFrame();
    frame->Show();
    // Framed once the window manager has taken it.
    WaitUntil([&] { return frame->GetSize() != frame->GetClientSize(); });
    ASSERT_EQ(frame->GetSize().x, 1200);
    CMyRibbonBar* ribbon = frame->RibbonBar();
    wxRibbonPage* home = ribbon->CategoryPage(0);
    ribbon->SetActivePage(home);
    Pump(40);
    const int frameWidth = frame->GetSize().x - frame->GetClientSize().x;
    int foldedAtLeast = 0; // at the last (least) width
    for (int width : {0, 1180, 1150, 1100, 1050, 1024, 1000, 800, 700, 640}) {
        SCOPED_TRACE(width ? std::to_string(width) + " pixels" : std::string("the first window"));
        if (width) {
            frame->SetSize(width, frame->GetSize().y);
            WaitForClientWidth(frame, width - frameWidth);
            ASSERT_EQ(frame->GetSize().x, width);
        }
        // The page's layout follows the window's size events: the state it settles in.
        struct State {
            bool Arrow = false, Outside = false, Cut = false, SearchOpsWhole = false;
            int Folded = 0;
        };
        auto read = [&] {
            State st;
            st.Arrow = ScrollArrowShown(ribbon);
            for (wxWindow* child : home->GetChildren()) {
                auto* panel = dynamic_cast<wxRibbonPanel*>(child);
                if (!panel) continue;
                const wxRect r = panel->GetRect();
                st.Outside |= r.GetLeft() < 0 || r.GetRight() > home->GetClientSize().x;
                if (panel->IsMinimised()) {
                    ++st.Folded;
                    continue;
                }
                // A whole panel holds each of its controls within its box.
                for (wxWindow* control : panel->GetChildren())
                    st.Cut |= control->GetRect().GetRight() > panel->GetClientSize().x;
                st.SearchOpsWhole |= panel->GetLabel() == wxString::FromUTF8("検索操作");
            }
            return st;
        };
        State st;
        WaitUntil([&] {
            // The window's idle time too, as the program's event loop gives it.
            wxTheApp->ProcessIdle();
            st = read();
            return !(st.Arrow || st.Outside || st.Cut || (!width && st.Folded));
        });
        EXPECT_FALSE(st.Arrow);
        EXPECT_FALSE(st.Outside) << "every panel within the page";
        EXPECT_FALSE(st.Cut) << "a whole panel holds its controls";
        if (!width) {
            std::string panels;
            for (wxWindow* child : home->GetChildren())
                if (auto* panel = dynamic_cast<wxRibbonPanel*>(child))
                    panels += panel->GetLabel().utf8_string() + " " + std::to_string(panel->GetSize().x) +
                              (panel->IsMinimised() ? " folded, " : ", ");
            EXPECT_EQ(st.Folded, 0) << "the first window holds every panel whole: " << panels << "page "
                                    << home->GetSize().x;
        }
        // The search commands are the first to fold.
        if (st.Folded > 0) {
            EXPECT_FALSE(st.SearchOpsWhole) << "検索操作 folds first";
        }
        foldedAtLeast = st.Folded;
        if (width == 1024 || width == 700)
            SaveScreen(frame->GetScreenRect(), wxString::Format("RibbonHome%d.png", width));
    }
    EXPECT_GT(foldedAtLeast, 1) << "at the least size several panels are folded";
    frame->Destroy();
    Pump();
}

// At any width the frame allows, down to its least size, the status bar's panes stand
// within it: the modified mark "*" is whole at the right edge, and the record count
// shows whole (the progress pane, the empty panes and the wide figure panes give way).
TEST(MainFrame, StatusPanesGiveWayAndKeepTheModifiedMarkInSight) {
    auto* frame = new CMainFrame();
    frame->Show();
    Pump();
    MyStatusBar* bar = frame->StatusBar();
    // The panes of loaded data with no record selected: the two selection panes empty.
    bar->SetStatusText("*", MyStatusBar::ModifiedPane);
    bar->SetStatusText("1,234,567", MyStatusBar::RecordCountPane);
    bar->SetStatusText("00:00:00.019", MyStatusBar::ElapsedTimePane);
    bar->SetStatusText("CSV", MyStatusBar::FileTypePane);
    bar->SetStatusText(",", MyStatusBar::DelimiterPane);
    bar->SetStatusText("12", MyStatusBar::MostFieldsPane);
    bar->SetStatusText("3", MyStatusBar::FewestFieldsPane);
    bar->SetStatusText("150", MyStatusBar::LongestLinePane);
    bar->SetStatusText("20", MyStatusBar::ShortestLinePane);
    wxRect whole;
    ASSERT_TRUE(bar->GetFieldRect(MyStatusBar::ModifiedPane, whole));
    for (int width : {1200, 1024, 800, 700, 640, 500}) {
        SCOPED_TRACE(width);
        frame->SetSize(width, 480);
        const int expected = std::max(width, frame->GetMinSize().x);
        WaitUntil([&] { return bar->GetClientSize().x == frame->GetClientSize().x; });
        WaitForClientWidth(frame, expected);
        ASSERT_EQ(frame->GetSize().x, expected) << "the frame keeps its least width";
        bar->Refresh();
        bar->Update();
        Pump(5);
        wxRect mark;
        ASSERT_TRUE(bar->GetFieldRect(MyStatusBar::ModifiedPane, mark));
        EXPECT_EQ(mark.width, whole.width);
        EXPECT_LE(mark.GetRight(), bar->GetClientSize().x);
        EXPECT_FALSE(bar->GetField(MyStatusBar::ModifiedPane).IsEllipsized());
        for (int pane = MyStatusBar::ProgressPane; pane < MyStatusBar::FieldCount; ++pane) {
            wxRect r;
            ASSERT_TRUE(bar->GetFieldRect(pane, r));
            EXPECT_LE(r.GetRight(), bar->GetClientSize().x) << MyStatusBar::PaneLabel(pane);
        }
        // The empty panes give their room first: the record count and the time keep
        // their digits.
        for (int pane : {MyStatusBar::RecordCountPane, MyStatusBar::ElapsedTimePane})
            EXPECT_FALSE(bar->GetField(pane).IsEllipsized()) << MyStatusBar::PaneLabel(pane);
        // The progress control stays in its pane.
        wxRect progress;
        ASSERT_TRUE(bar->GetFieldRect(MyStatusBar::ProgressPane, progress));
        EXPECT_TRUE(progress.Contains(frame->Gauge()->GetRect()));
    }
    frame->Destroy();
    Pump();
}

// The widths the panes take for a bar's width: the natural ones where there is room,
// then the progress pane gives way, then the figure panes: empty ones and the room beyond
// each text first, then the other texts before the record count's; never the elapsed
// time or the modified mark. The information area keeps its least width.
TEST(MainFrame, PaneWidthsGiveWayInOrder) {
    using S = MyStatusBar;
    //                                 info progress time type delim count first last most fewest long short
    //                                 mark
    const std::vector<int> natural = {-1, 250, 100, 40, 30, 110, 110, 110, 50, 50, 60, 60, 40};
    const std::vector<int> least = {50, 40, 100, 40, 30, 50, 50, 50, 50, 50, 50, 50, 40};
    // A record count of 90 pixels, two empty selection panes, short figures elsewhere.
    const std::vector<int> needed = {0, 0, 100, 30, 20, 90, 0, 0, 20, 20, 30, 30, 20};
    auto sum = [](const std::vector<int>& w) {
        int s = 0;
        for (size_t i = 1; i < w.size(); ++i) s += w[i];
        return s;
    };
    for (const std::vector<int>& text : {needed, natural}) {
        EXPECT_EQ(S::FitPaneWidths(natural, least, text, 1200), natural);
        for (int room : {1000, 850, 800, 640, 560, 420, 300}) {
            SCOPED_TRACE(testing::Message() << room << (&text == &natural ? " every pane full" : ""));
            const std::vector<int> w = S::FitPaneWidths(natural, least, text, room);
            const int panes = room - least[0];
            EXPECT_EQ(w[0], -1);
            EXPECT_EQ(w.back(), natural.back()) << "the modified mark keeps its width";
            EXPECT_EQ(w[S::ElapsedTimePane], natural[S::ElapsedTimePane])
                << "the elapsed time keeps its width";
            EXPECT_EQ(sum(w), std::min(panes, sum(natural)));
            for (size_t i = 1; i < w.size(); ++i) EXPECT_GE(w[i], 0) << i;
            if (panes >= sum(natural) - (natural[1] - least[1])) {
                for (size_t i = 2; i < w.size(); ++i)
                    EXPECT_EQ(w[i], natural[i]) << "the progress pane gives way first";
            }
            // Each text stays whole while the room allows it: no pane gives of its text
            // while another has room beyond its own.
            int texts = least[S::ProgressPane] + natural.back();
            for (int i = S::ElapsedTimePane; i < S::ModifiedPane; ++i) texts += text[i];
            if (panes >= texts) {
                for (int i = S::ElapsedTimePane; i < S::ModifiedPane; ++i) EXPECT_GE(w[i], text[i]) << i;
            }
            // The record count keeps its digits while another figure pane has any width.
            bool othersLeft = false;
            for (int i = S::FileTypePane; i < S::ModifiedPane; ++i)
                othersLeft |= i != S::RecordCountPane && w[i] > 0;
            if (othersLeft) {
                EXPECT_GE(w[S::RecordCountPane], text[S::RecordCountPane]);
            }
        }
    }
}

TEST(MainFrame, EachLookChangesTheColoursAndKeepsTheTextsReadable) {
    auto* frame = new CMainFrame();
    frame->Show();
    Pump();
    auto contrast = [](const wxColour& a, const wxColour& b) {
        return std::abs(a.GetLuminance() - b.GetLuminance());
    };
    std::set<std::string> ribbons;
    for (int look : {206, 207, 215, 216, 217, 218, 219}) {
        frame->OnApplicationLook(look);
        MyStatusBar* bar = frame->StatusBar();
        EXPECT_GT(contrast(bar->GetBackgroundColour(), bar->GetForegroundColour()), 0.5) << look;
        EXPECT_GT(contrast(bar->GetBackgroundColour(), bar->InformationTextColour()), 0.5) << look;
        wxRibbonArtProvider* art = frame->RibbonBar()->GetArtProvider();
        wxColour main, highlight, text;
        art->GetColourScheme(&main, &highlight, &text);
        ribbons.insert(main.GetAsString(wxC2S_HTML_SYNTAX).utf8_string());
        EXPECT_GT(contrast(art->GetColour(wxRIBBON_ART_PANEL_LABEL_COLOUR), main), 0.4) << look;
    }
    EXPECT_EQ(ribbons.size(), 7u) << "every look looks different";
    EXPECT_EQ(dv::App().GetProfile().GetInt("Workspace", "ApplicationLook", 0), 219);
    frame->Destroy();
    Pump();
}

// The recent-file menu shows each name as the title does: names in CP932 bytes (ソ and 表
// end in a 0x5C byte) readable, a name in bytes of no known code with stand-in marks, an
// "&" as it is, never an empty label; each item's help is its whole path.
TEST(MainFrame, RecentFileMenuShowsNamesAsTheTitleDoes) {
    auto* frame = new CMainFrame();
    ASSERT_TRUE(frame->Created());
    const struct {
        std::string Path, Shown; // the path's bytes; the name as shown (UTF-8)
    } files[] = {
        {"/d/\x83\x65\x83\x58\x83\x67.csv", "テスト.csv"},
        {"/d/\x95\x5C.csv", "表.csv"},
        {"/d/\x94\x5C.csv", "能.csv"},
        {"/d/\x97\x5C\x92\xE8\x95\x5C.csv", "予定表.csv"},
        {"/d/\x83\x5C\x81\x5B\x83\x67.csv", "ソート.csv"},
        {"/d/\xFF\xFE.csv", "\xEF\xBF\xBD\xEF\xBF\xBD.csv"},
        {"/d/R&D.csv", "R&D.csv"}, // "&" shown, not taken for a mnemonic
    };
    for (const auto& f : files) frame->AddRecentFile(f.Path);
    wxMenu menu;
    frame->UpdateRecentFileMenu(menu);
    ASSERT_GE(menu.GetMenuItemCount(), std::size(files));
    for (size_t i = 0; i < std::size(files); ++i) {
        const auto& f = files[std::size(files) - 1 - i]; // the most recent first
        SCOPED_TRACE(f.Shown);
        const wxMenuItem* item = menu.FindItemByPosition(i);
        const std::string number = std::to_string(i + 1);
        EXPECT_EQ(item->GetItemLabel().utf8_string().substr(0, number.size() + 2), "&" + number + " ");
        EXPECT_EQ(item->GetItemLabelText().utf8_string(), number + " " + f.Shown);
        EXPECT_EQ(item->GetHelp().utf8_string(), "/d/" + f.Shown);
    }
    frame->Destroy();
    Pump();
}

TEST(MainFrame, StringCountWindowHidesTheCategoriesAndTakesTheClose) {
    dv::Dispatcher().DetachAll();
    FakeDocument doc;
    CMainFrame* frame = FrameWithData(doc);
    int created = 0;
    frame->AttachStringCountWindow([&](wxWindow* parent) {
        ++created;
        return new wxFrame(parent, wxID_ANY, "count");
    });
    dv::App().FieldAlign = 1;
    frame->RunProcessing(39);
    EXPECT_EQ(dv::App().StringCountOpen, 1);
    EXPECT_EQ(dv::App().FieldAlign, 0);
    EXPECT_FALSE(frame->RibbonBar()->IsPageShown(0));
    // While it is open, the data commands are refused and the close only hides it.
    frame->RefreshCommandStates();
    EXPECT_FALSE(frame->CommandState(318).first);
    EXPECT_FALSE(frame->Close());
    EXPECT_EQ(dv::App().StringCountOpen, 0);
    EXPECT_TRUE(frame->RibbonBar()->IsPageShown(0));
    EXPECT_EQ(doc.Closes, 0);
    frame->RunProcessing(39);
    EXPECT_EQ(created, 1);
    frame->StringCountWindowClosed();
    frame->Destroy();
    Pump();
    dv::Dispatcher().DetachAll();
}

// Closed at once (before the window system has shown it) or closed a second time, the
// string-count window ends hidden, as the state says.
TEST(MainFrame, StringCountWindowClosedStaysHidden) {
    dv::Dispatcher().DetachAll();
    FakeDocument doc;
    CMainFrame* frame = FrameWithData(doc);
    wxWindow* window = nullptr;
    frame->AttachStringCountWindow(
        [&](wxWindow* parent) { return window = new wxFrame(parent, wxID_ANY, "count"); });
    struct Case {
        const char* Name;
        bool PumpBeforeClose;
        bool CloseTwice;
    };
    for (const Case& c : {Case{"closed at once", false, false}, Case{"closed once shown", true, false},
                          Case{"closed twice", true, true}}) {
        frame->RunProcessing(39);
        if (c.PumpBeforeClose) Pump();
        frame->StringCountWindowClosed();
        if (c.CloseTwice) {
            window->Show(); // shown again behind the state's back
            frame->StringCountWindowClosed();
        }
        Pump();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->IsShown()) << c.Name;
        EXPECT_EQ(dv::App().StringCountOpen, 0) << c.Name;
        EXPECT_TRUE(frame->RibbonBar()->IsPageShown(0)) << c.Name;
    }
    frame->Destroy();
    Pump();
    dv::Dispatcher().DetachAll();
}

// The window names of the display, as xwininfo lists them.
wxString WindowNames() {
    wxArrayString out, err;
    if (wxExecute("xwininfo -root -tree", out, err, wxEXEC_SYNC | wxEXEC_NODISABLE) != 0) return {};
    wxString all;
    for (const auto& line : out) all += line + "\n";
    return all;
}

int CountOccurrences(const wxString& text, const wxString& part) {
    int n = 0;
    for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The real program under the same display: it starts with a generated file from its
// command line and shows it in its title; it holds the single-instance lock, and a
// second start is refused with a message instead of opening a second window.
TEST(Program, StartsWithTheFileAndRefusesASecondStart) {
    const wxString exe = wxFileName("../dravelton").GetAbsolutePath();
    if (!wxFileName::FileExists(exe)) GTEST_SKIP() << "program not built";
    wxString home = wxFileName::CreateTempFileName("dvhome");
    wxRemoveFile(home);
    ASSERT_TRUE(wxFileName::Mkdir(home, 0700, wxPATH_MKDIR_FULL));
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env["HOME"] = home;
    env.env["XDG_CONFIG_HOME"] = home + "/.config";
    env.env["TMPDIR"] = home;
    const wxString runtime = home + "/run";
    ASSERT_TRUE(wxFileName::Mkdir(runtime, 0700));
    env.env["XDG_RUNTIME_DIR"] = runtime;
    // A generated file on the command line, with a blank in its name.
    const wxString data = home + "/a b.csv";
    wxFile(data, wxFile::write).Write("a,b\r\n1,2\r\n");
    const wxScopedCharBuffer exeArg = exe.utf8_str(), dataArg = data.utf8_str();
    const char* const argv[] = {exeArg.data(), dataArg.data(), nullptr};
    long pid = wxExecute(const_cast<char**>(argv), wxEXEC_ASYNC, new wxProcess(), &env);
    ASSERT_GT(pid, 0);
    // Wait for the program's lock in the runtime folder, then ask as a second start would.
    const wxString lockFile = runtime + "/" + wxString::FromUTF8(dv::AppState::AppName()) + ".lock";
    WaitUntil([&] { return wxFileName::FileExists(lockFile); });
    {
        wxString oldRuntime;
        const bool hadRuntime = wxGetEnv("XDG_RUNTIME_DIR", &oldRuntime);
        wxSetEnv("XDG_RUNTIME_DIR", runtime);
        dv::InstanceLock second;
        EXPECT_EQ(second.Acquire(dv::AppState::AppName()), dv::InstanceLock::Result::Running);
        if (hadRuntime)
            wxSetEnv("XDG_RUNTIME_DIR", oldRuntime);
        else
            wxUnsetEnv("XDG_RUNTIME_DIR");
    }

    const bool canList = !WindowNames().empty();
    if (canList) {
        // The main window's title is the file's name once the file is open.
        wxString names;
        WaitUntil([&] {
            names = WindowNames();
            return names.Contains("\"a b.csv\"");
        });
        EXPECT_TRUE(names.Contains("\"a b.csv\"")) << names.utf8_string();

        // A second start shows the refusal (a message box with the program's name) and
        // opens no second main window.
        const wxString caption = "\"" + wxString::FromUTF8(dv::AppState::AppName()) + "\"";
        const int before = CountOccurrences(names, caption);
        long second = wxExecute(const_cast<char**>(argv), wxEXEC_ASYNC, new wxProcess(), &env);
        ASSERT_GT(second, 0);
        WaitUntil([&] {
            names = WindowNames();
            return CountOccurrences(names, caption) > before;
        });
        EXPECT_GT(CountOccurrences(names, caption), before) << names.utf8_string();
        EXPECT_EQ(CountOccurrences(names, "\"a b.csv\""), 1);
        wxProcess::Kill(second, wxSIGKILL);
    }
    wxProcess::Kill(pid, wxSIGTERM);
    Pump(20);
    wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
    if (!canList) GTEST_SKIP() << "xwininfo not available: title and second start not checked";
}

// A home folder in which nothing can be made (read-only, or here no folder at all) and
// no runtime folder: the program still starts, with its lock on its work folder. (Its
// settings are kept elsewhere here; a start without a settings folder says so first, as
// names-at-start.sh shows.)
TEST(Program, StartsWhereTheHomeFolderCannotBeWritten) {
    const wxString exe = wxFileName("../dravelton").GetAbsolutePath();
    if (!wxFileName::FileExists(exe)) GTEST_SKIP() << "program not built";
    if (WindowNames().empty()) GTEST_SKIP() << "xwininfo not available";
    wxString work = wxFileName::CreateTempFileName("dvwork");
    wxRemoveFile(work);
    ASSERT_TRUE(wxFileName::Mkdir(work, 0700, wxPATH_MKDIR_FULL));
    // HOME below a plain file: no folder or file can ever be made there.
    wxFile(work + "/plain", wxFile::write).Write("x");
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env["HOME"] = work + "/plain/home";
    env.env["XDG_CONFIG_HOME"] = work + "/config";
    env.env.erase("XDG_RUNTIME_DIR");
    env.env["TMPDIR"] = work;
    const wxString data = work + "/home test.csv";
    wxFile(data, wxFile::write).Write("a,b\r\n1,2\r\n");
    const wxScopedCharBuffer exeArg = exe.utf8_str(), dataArg = data.utf8_str();
    const char* const argv[] = {exeArg.data(), dataArg.data(), nullptr};
    long pid = wxExecute(const_cast<char**>(argv), wxEXEC_ASYNC, new wxProcess(), &env);
    ASSERT_GT(pid, 0);
    wxString names;
    WaitUntil([&] {
        names = WindowNames();
        return names.Contains("\"home test.csv\"");
    });
    EXPECT_TRUE(names.Contains("\"home test.csv\"")) << names.utf8_string();
    // It holds the lock on its work folder: a second start there would be refused.
    {
        wxString oldTemp, oldRuntime;
        const bool hadTemp = wxGetEnv("TMPDIR", &oldTemp),
                   hadRuntime = wxGetEnv("XDG_RUNTIME_DIR", &oldRuntime);
        wxSetEnv("TMPDIR", work);
        wxUnsetEnv("XDG_RUNTIME_DIR");
        dv::InstanceLock second;
        EXPECT_EQ(second.Acquire(dv::AppState::AppName()), dv::InstanceLock::Result::Running)
            << second.Reason();
        hadTemp ? wxSetEnv("TMPDIR", oldTemp) : wxUnsetEnv("TMPDIR");
        if (hadRuntime) wxSetEnv("XDG_RUNTIME_DIR", oldRuntime);
    }
    wxProcess::Kill(pid, wxSIGKILL);
    Pump(20);
    wxFileName::Rmdir(work, wxPATH_RMDIR_RECURSIVE);
}

} // namespace
