/*
 * Tests the processing-dialog frame and the small dialogs by opening them, sending their controls
 * synthetic events and checking what follows. In the FrameTest cases a FakeLink stands in for the
 * main window: SetUp installs it, the dialogs call it, and its call log shows the order of a run's
 * steps. Tests that need a modal loop queue their clicks with CallAfter before ShowModal, while
 * the others call PrepareShow and work on a dialog that is never shown. HelpPanePlacement checks
 * the geometry on plain rectangles, and FrameOnStore runs a dialog against a real WorkStore and
 * temporary files.
 */
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "support/FakeUi.h"
#include "view/MainStore.h"
#include "view/ShoriDlgFrame.h"
#include "view/SmallDialogs.h"

namespace dv {
namespace {

// The cast is unchecked, so the application's UI must already be a test::FakeUi when this is
// called.
test::FakeUi& Ui() {
    return static_cast<test::FakeUi&>(App().GetUi());
}

// A grid view, a name table and help texts as the frame sees them.
struct FakeLink : ShoriFrameLink {
    // Returned by SetupTargetRange. With 3 the dialog opens; with -1 ShowModal returns wxID_CANCEL
    // and the dialog is not shown.
    int SetupResult = 3;
    bool HScroll = true;
    int FirstColumn = 2, MaxColumn = 9;
    bool CommitOk = true;
    bool Proven = true; // the store's proof of its working copy
    // The selection is zero-based and includes both ends: 4 to 6 is three records, 0 to 999 is all
    // 1000, and -1 for both means nothing is selected.
    int Records = 1000, SelFirst = -1, SelLast = -1;
    // Calls in the order they arrive. Tests compare the whole list, so they clear it between
    // steps, and a method that starts logging here changes those expectations.
    std::vector<std::string> Calls;

    // Only number 6 has a name. For 200 the result is empty, and the dialog keeps the caption
    // given to its constructor.
    std::string ProcessingName(int n) override { return n == 6 ? "テスト処理" : ""; }
    // The text uses CR LF line ends, while the tests expect the pane to hold plain LF, so the
    // conversion is covered too.
    std::string HelpText(int number) override {
        return "処理説明 " + std::to_string(number) + "\r\n1 対象レコード\r\n";
    }
    // Fills the range field as a side effect, as the frame expects of its link. ChangeValue sends
    // no text event, and a dialog without that field is passed over.
    int SetupTargetRange(wxWindow* dlg) override {
        if (auto* t = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(fid::TargetRecords)))
            t->ChangeValue(wxString::FromUTF8("1 ～ 1,000"));
        return SetupResult;
    }
    bool ViewHasHorizontalScrollBar() override { return HScroll; }
    int FirstVisibleColumn() override { return FirstColumn; }
    int MaxFirstColumn() override { return MaxColumn; }
    void SetFirstVisibleColumn(int c) override { FirstColumn = c; }
    void RedrawGrid() override { Calls.push_back("redraw"); }
    int RecordCount() override { return Records; }
    int SelFirstRecord() override { return SelFirst; }
    int SelLastRecord() override { return SelLast; }
    void SetSelRecords(int f, int l) override { SelFirst = f, SelLast = l; }
    bool BeginOutput(wxWindow*) override { return Calls.push_back("begin"), true; }
    // Logs only a refusal, so a normal run's list goes from "begin" straight to "commit" or "drop"
    // with no entry for the proof.
    bool ProveData(wxWindow*) override { return Proven ? true : (Calls.push_back("refused"), false); }
    bool CommitOutput(wxWindow*, int) override { return Calls.push_back("commit"), CommitOk; }
    void DropOutput() override { Calls.push_back("drop"); }
    void SetModified() override { Calls.push_back("modified"); }
    void RecalcLayout() override { Calls.push_back("recalc"); }
    void ShowProcessingTime() override { Calls.push_back("time"); }
    bool Data = true;
    bool HasData() override { return Data; }
    std::string DocumentPath() override { return "/home/u/data/sales/list.csv"; }
    bool CanUndo = false, CanRedo = false;
    // Models a history one step deep: a nonzero argument undoes, leaving only redo available, and
    // zero redoes, leaving only undo.
    void UndoRedo(wxWindow*, int undo) override {
        CanUndo = !undo;
        CanRedo = undo;
    }
    bool UndoAvailable() override { return CanUndo; }
    bool RedoAvailable() override { return CanRedo; }
};

// A processing dialog as the commands write them: options, own controls, engine call.
class CTestDlg : public CShoriDlgFrame {
public:
    bool WorkerOk = true;
    int Runs = 0;
    std::string Result;
    std::function<void(CTestDlg&)> AfterRun; // what the command does once its run is over
    // The extra bits are ORed into the feature set, so one class serves tests that need UndoRedo
    // or UnitSwitch as well. Id 1100 is how the tests find the checkbox.
    explicit CTestDlg(unsigned extra = 0)
        : CShoriDlgFrame(
              nullptr, wxString::FromUTF8("テスト"),
              {.Section = "TestDlg",
               .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton | extra,
               .TargetMode = Target::Setup}) {
        option_ = new wxCheckBox(this, 1100, wxString::FromUTF8("空白を無視する"));
        Body()->Add(option_, 0, wxALL, 4);
    }

protected:
    bool InitShori() override {
        option_->SetValue(App().GetProfile().GetInt(Section(), "Ignore", 0) != 0);
        return true;
    }
    // The option is stored before the run starts, so it is kept even when the worker fails.
    void OnStart() override {
        App().GetProfile().WriteInt(Section(), "Ignore", option_->GetValue() ? 1 : 0);
        // The comma expression counts the run before giving its result, so failed runs count too:
        // one failure and one success leave Runs at 2. The text put in ResultMessage is what the
        // frame shows after a successful run.
        RunShori([this] {
            App().ResultMessage = Result;
            return ++Runs, WorkerOk;
        });
        if (AfterRun) AfterRun(*this);
    }

private:
    wxCheckBox* option_;
};

// Saves a picture of the dialog's client area next to the test binary, for a person to look at.
void SaveScreenshot(wxWindow* w, const char* name) {
    // Gives the window about 100 ms in five slices and handles pending events in each, so that it
    // is laid out and painted before its pixels are copied.
    for (int i = 0; i < 5; ++i) {
        wxMilliSleep(20);
        wxYield();
    }
    w->Update();
    wxClientDC dc(w);
    const wxSize size = w->GetClientSize();
    wxBitmap bmp(size);
    wxMemoryDC mem(bmp);
    mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    // The bitmap must be released from the memory DC before it is saved, because wxWidgets does
    // not allow other use of a bitmap while it is selected.
    mem.SelectObject(wxNullBitmap);
    bmp.SaveFile(name, wxBITMAP_TYPE_PNG);
}

// Sends the control's event directly instead of moving a pointer. The handler has finished when
// Click returns, and a disabled control is reached as well, which the scroll test uses. A null
// window fails the test but leaves only this function.
void Click(wxWindow* w) {
    ASSERT_NE(w, nullptr);
    if (auto* cb = dynamic_cast<wxCheckBox*>(w)) {
        // SetValue sends no event, so the box is toggled first and the event is then sent by hand
        // with the new state, as a real click would do.
        cb->SetValue(!cb->GetValue());
        wxCommandEvent e(wxEVT_CHECKBOX, cb->GetId());
        e.SetEventObject(cb);
        e.SetInt(cb->GetValue());
        cb->ProcessWindowEvent(e);
        return;
    }
    wxCommandEvent e(wxEVT_BUTTON, w->GetId());
    e.SetEventObject(w);
    w->ProcessWindowEvent(e);
}

class FrameTest : public ::testing::Test {
protected:
    // Number 6 is zero-based and appears as 7 in captions and help text. RemBtm 1 makes the help
    // pane open below the dialog. Messages live in the shared UI object, so those of earlier tests
    // are cleared.
    void SetUp() override {
        SetShoriFrameLink(&link);
        App().CurrentShoriNo = 6;
        App().RemBtm = 1;
        Ui().Messages.clear();
    }
    // The link is a member of the fixture, so the frame's pointer to it must be withdrawn before
    // the fixture is destroyed.
    void TearDown() override {
        SetShoriFrameLink(nullptr);
        App().CurrentShoriNo = -1;
    }
    FakeLink link;
};

TEST_F(FrameTest, OpensWithCaptionTogglesThePaneAndCloses) {
    auto* dlg = new CTestDlg();
    // Set near the end of the queued lambda. An ASSERT inside the lambda leaves only the lambda,
    // so this flag proves that its checks ran through.
    bool checked = false;
    // The lambda waits in the event queue until ShowModal's loop runs it. Capturing locals by
    // reference works because ShowModal does not return before then.
    dlg->CallAfter([&] {
        EXPECT_TRUE(dlg->IsShown());
        EXPECT_EQ(dlg->GetTitle().utf8_string(), "≪処理 7≫　テスト処理");
        EXPECT_EQ(dynamic_cast<wxTextCtrl*>(dlg->FindWindow(fid::TargetRecords))->GetValue().utf8_string(),
                  "1 ～ 1,000");
        const wxSize s0 = dlg->OpeningSize();
        auto* pane = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(fid::HelpPane));
        ASSERT_NE(pane, nullptr);
        EXPECT_FALSE(pane->IsShown());
        // Without the pane the dialog cannot be sized.
        EXPECT_EQ(dlg->GetMinSize(), s0);
        EXPECT_EQ(dlg->GetMaxSize(), s0);

        Click(dlg->FindWindow(fid::HelpToggle)); // pane below
        EXPECT_TRUE(pane->IsShown());
        EXPECT_EQ(pane->GetValue().utf8_string(), "処理説明 7\n1 対象レコード\n");
        EXPECT_EQ(dlg->GetSize(), wxSize(s0.x, s0.y + 320));
        EXPECT_EQ(dlg->GetMinSize(), s0);
        // wxDefaultSize as maximum means no upper limit, so with the pane open the user can
        // enlarge the dialog but not shrink it below its opening size.
        EXPECT_EQ(dlg->GetMaxSize(), wxDefaultSize);
        EXPECT_GT(pane->GetPosition().y, dlg->FindWindow(1100)->GetPosition().y);
        SaveScreenshot(dlg, "frame_pane_below.png");

        Click(dlg->FindWindow(fid::HelpPosition)); // to the right, padded to 40 lines
        EXPECT_EQ(App().RemBtm, 0);
        // Moving the pane to the right doubles the width and takes back the 320 pixels of height
        // added for the pane below.
        EXPECT_EQ(dlg->GetSize(), wxSize(2 * s0.x, s0.y));
        // The help text brings two line breaks of its own, so 38 more are needed to reach 40.
        EXPECT_EQ(pane->GetValue().Freq('\n'), 40);
        EXPECT_GT(pane->GetPosition().x, dlg->FindWindow(1100)->GetPosition().x);
        SaveScreenshot(dlg, "frame_pane_right.png");

        dlg->SetSize(wxSize(2 * s0.x + 50, s0.y + 60)); // the user enlarges it
        Click(dlg->FindWindow(fid::HelpToggle));        // hidden: opening size again
        EXPECT_FALSE(pane->IsShown());
        EXPECT_EQ(dlg->GetSize(), s0);
        checked = true;
        Click(dlg->FindWindow(wxID_CANCEL));
    });
    EXPECT_EQ(dlg->ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(checked);
    EXPECT_EQ(App().RemBtm, 0); // the side stays for later dialogs
    // A top-level window is released with Destroy, not delete, so that events still pending for it
    // do not reach a freed object.
    dlg->Destroy();
}

// The dialog with its help pane on a 1366 x 768 screen less a title bar: grown only as
// far as the screen allows, moved in from its edges, and on the other side when the
// side asked for leaves the pane too little room.
TEST(HelpPanePlacement, TheDialogStaysOnTheWorkArea) {
    const wxRect screen(0, 0, 1366, 744);
    // Right is the side asked for and WantRight the side expected; they differ in the rows where
    // the pane has to change sides.
    struct Case {
        const char* What;
        wxRect Opening;
        bool Right;
        wxRect Work;
        wxRect Want;
        bool WantRight;
    };
    // Below adds 320 to the height, right doubles the width, and the work area caps both: 400 +
    // 320 = 720 fits, 490 + 320 = 810 is cut to 744, and 2 x 700 = 1400 is cut to 1366. The dialog
    // then moves just far enough to fit, so x 600 becomes 0. On the second display the left limit
    // is 1366, not 0.
    const Case cases[] = {
        {"small, below, room to spare", {300, 10, 700, 400}, false, screen, {300, 10, 700, 720}, false},
        {"small, right, moved left", {600, 100, 700, 400}, true, screen, {0, 100, 1366, 400}, true},
        {"below, moved up, pane cut short", {300, 200, 700, 490}, false, screen, {300, 0, 700, 744}, false},
        {"wide, right, pane cut short", {149, 10, 1068, 724}, true, screen, {0, 10, 1366, 724}, true},
        {"tall, below: no room, goes right", {149, 10, 1068, 724}, false, screen, {0, 10, 1366, 724}, true},
        {"very wide, right: no room, goes below",
         {70, 150, 1220, 444},
         true,
         screen,
         {70, 0, 1220, 744},
         false},
        {"neither side useful: the larger pane",
         {10, 10, 1174, 600},
         true,
         screen,
         {10, 0, 1174, 744},
         false},
        {"larger than the screen: kept at its corner",
         {-20, -5, 1400, 800},
         true,
         screen,
         {0, 0, 1400, 800},
         true},
        {"second display to the right",
         {1500, 50, 600, 400},
         true,
         {1366, 0, 1024, 744},
         {1366, 50, 1024, 400},
         true},
    };
    // The side changes when the room left is small. At 1068 x 724 only 20 pixels remain below but
    // 298 at the right; at 1220 x 444 it is 146 at the right against 300 below. At 1174 x 600
    // neither is roomy, and below wins by area: 1174 x 144 exceeds 192 x 600.
    for (const Case& c : cases) {
        const HelpPanePlace got = PlaceHelpPane(c.Opening, c.Right, c.Work);
        EXPECT_EQ(got.Rect, c.Want) << c.What << ": " << got.Rect.x << "," << got.Rect.y << " "
                                    << got.Rect.width << "x" << got.Rect.height;
        EXPECT_EQ(got.Right, c.WantRight) << c.What;
    }
}

TEST_F(FrameTest, StartRunsTheEngineThroughTheOutputProtocol) {
    auto* dlg = new CTestDlg();
    dlg->WorkerOk = false;
    dlg->CallAfter([&] {
        Click(dlg->FindWindow(1100));
        Click(dlg->FindWindow(wxID_OK)); // the worker fails: output dropped, dialog stays
        EXPECT_TRUE(dlg->IsModal());
        // After a failed worker there is no commit, no elapsed time and no modified mark, so the
        // document stays as it was.
        EXPECT_EQ(link.Calls, (std::vector<std::string>{"begin", "drop"}));
        link.Calls.clear();
        dlg->WorkerOk = true;
        dlg->Result = "3件";
        Click(dlg->FindWindow(wxID_OK));
    });
    EXPECT_EQ(dlg->ShowModal(), wxID_OK);
    EXPECT_EQ(dlg->Runs, 2);
    // The order matters: the document is marked modified only after the commit has succeeded, and
    // the grid is redrawn last, from the new data.
    EXPECT_EQ(link.Calls, (std::vector<std::string>{"begin", "commit", "time", "modified", "redraw"}));
    EXPECT_EQ(App().GetProfile().GetInt("TestDlg", "Ignore", 0), 1);
    ASSERT_FALSE(Ui().Messages.empty());
    EXPECT_EQ(Ui().Messages.back().Caption, "処理結果");
    EXPECT_EQ(Ui().Messages.back().Text, "3件");
    dlg->Destroy();
}

TEST_F(FrameTest, AMessageAfterTheRunComesWhileTheDialogIsStillShown) {
    // A dialog hidden by the end of its run but kept alive under a message box left the
    // window manager's frame sizes wrong: the next dialog opened at the top-left, cut short.
    auto* dlg = new CTestDlg();
    bool shownAtMessage = false;
    // RunShori has already returned here, and the dialog is still modal and visible. It is hidden
    // only once the whole start handler has finished.
    dlg->AfterRun = [&](CTestDlg& d) {
        shownAtMessage = d.IsShown() && d.IsModal();
        MessageBoxById(static_cast<wxWindow*>(&d), "3", 30066, mb::IconInformation);
    };
    dlg->CallAfter([dlg] { Click(dlg->FindWindow(wxID_OK)); });
    EXPECT_EQ(dlg->ShowModal(), wxID_OK);
    EXPECT_TRUE(shownAtMessage);
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(Ui().Messages.size(), 1u);
    dlg->Destroy();
}

TEST_F(FrameTest, RunChoicesStayOpenReadOnlyNothingToChangeAndALostCommit) {
    using Outcome = CShoriDlgFrame::WorkerOutcome;
    auto* dlg = new CTestDlg(CShoriDlgFrame::UndoRedo);
    dlg->CallAfter([&] {
        // Stay open: the step after the commit, the layout recomputed, undo enabled.
        link.CanUndo = true;
        // With StayOpen the log has no "redraw"; the layout is recomputed instead, after the
        // AfterCommit step. RunShori returns true only for a run that was committed.
        EXPECT_TRUE(dlg->RunShori([] { return Outcome::Done; },
                                  {.StayOpen = true,
                                   .Recalc = true,
                                   .AfterCommit = [&] { link.Calls.push_back("after"); },
                                   .BeforeCommit = {}}));
        EXPECT_TRUE(dlg->IsModal());
        EXPECT_EQ(link.Calls,
                  (std::vector<std::string>{"begin", "commit", "time", "modified", "after", "recalc"}));
        // CanUndo was set after the dialog had opened, so an enabled button shows that the run
        // itself refreshed the undo state.
        EXPECT_TRUE(dlg->FindWindow(fid::UndoButton)->IsEnabled());
        // Nothing to change: the output is dropped and no message follows.
        link.Calls.clear();
        EXPECT_FALSE(dlg->RunShori([] { return Outcome::NothingToChange; }, {}));
        EXPECT_EQ(link.Calls, (std::vector<std::string>{"begin", "drop"}));
        // A declined step before the commit drops the output; the dialog stays open.
        link.Calls.clear();
        CShoriDlgFrame::RunOptions declined;
        declined.BeforeCommit = [] { return false; };
        EXPECT_FALSE(dlg->RunShori([] { return Outcome::Done; }, declined));
        EXPECT_EQ(link.Calls, (std::vector<std::string>{"begin", "drop"}));
        EXPECT_TRUE(dlg->IsModal());
        // A read-only run: no output at all, the elapsed time after success only.
        link.Calls.clear();
        EXPECT_TRUE(dlg->RunReadOnly([] { return true; }));
        EXPECT_FALSE(dlg->RunReadOnly([] { return false; }));
        EXPECT_EQ(link.Calls, (std::vector<std::string>{"time"}));
        EXPECT_TRUE(Ui().Messages.empty());
        // A read-only run over a working copy the store refuses as changed does not run.
        link.Calls.clear();
        link.Proven = false;
        bool ran = false;
        // The assignment is also the worker's result, so a worker started by mistake would both
        // set the flag and make the run succeed.
        EXPECT_FALSE(dlg->RunReadOnly([&] { return ran = true; }));
        EXPECT_FALSE(ran);
        EXPECT_EQ(link.Calls, (std::vector<std::string>{"refused"}));
        link.Proven = true;
        // A commit whose re-open lost the data closes the dialog.
        link.CommitOk = false;
        link.Data = false;
        CShoriDlgFrame::RunOptions stay;
        stay.StayOpen = true;
        // StayOpen is overruled here, since there is no data left to work on. Nothing clicks
        // Cancel in this test, so ShowModal returning wxID_CANCEL shows that the frame closed
        // itself.
        EXPECT_FALSE(dlg->RunShori([] { return Outcome::Done; }, stay));
    });
    EXPECT_EQ(dlg->ShowModal(), wxID_CANCEL);
    dlg->Destroy();
}

TEST_F(FrameTest, RefusedTargetRangeCancelsWithoutShowingAndOtherNumbersKeepTheCaption) {
    link.SetupResult = -1;
    auto* dlg = new CTestDlg();
    EXPECT_EQ(dlg->ShowModal(), wxID_CANCEL);
    EXPECT_FALSE(dlg->IsShown());
    dlg->Destroy();

    link.SetupResult = 3;
    App().CurrentShoriNo = 200;
    auto* other = new CTestDlg();
    // PrepareShow does the work that comes before showing, such as caption and target range,
    // without entering a modal loop.
    EXPECT_TRUE(other->PrepareShow());
    EXPECT_EQ(other->GetTitle().utf8_string(), "テスト");
    other->Destroy();
}

TEST_F(FrameTest, ViewScrollUnitSwitchWheelAndOutputFolder) {
    link.HScroll = false;
    auto* dlg = new CTestDlg(CShoriDlgFrame::UnitSwitch);
    // Stored before PrepareShow so that the dialog opens in byte mode.
    App().GetProfile().WriteInt("TestDlg", "ByteMoji", 1);
    ASSERT_TRUE(dlg->PrepareShow());
    EXPECT_FALSE(dlg->FindWindow(fid::ScrollLeft)->IsEnabled());
    auto* unit = dynamic_cast<wxStaticText*>(dlg->FindWindow(fid::UnitLabel));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetLabel().utf8_string(), "　バイト単位処理　");
    Click(dlg->FindWindow(fid::UnitButton));
    EXPECT_EQ(unit->GetLabel().utf8_string(), "　文字単位処理　");
    // The default passed here is 1, so the check passes only if the click really wrote 0.
    EXPECT_EQ(App().GetProfile().GetInt("TestDlg", "ByteMoji", 1), 0);

    Click(dlg->FindWindow(fid::ScrollLeft)); // column 2 - 4 stops at 0
    EXPECT_EQ(link.FirstColumn, 0);
    link.FirstColumn = 7;
    Click(dlg->FindWindow(fid::ScrollRight)); // 7 + 4 stops at the last column 9
    EXPECT_EQ(link.FirstColumn, 9);

    // Ctrl+wheel changes the pane's text size only while the pane shows.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_controlDown = true;
    wheel.m_wheelRotation = 120; // away from the user: smaller
    dlg->FilterHelpPaneWheel(wheel);
    // The pane is still hidden, so the wheel must leave the size at its default of 12.
    EXPECT_EQ(App().GetProfile().GetInt("Last", "fontRemSize", 12), 12);
    Click(dlg->FindWindow(fid::HelpToggle));
    dlg->FilterHelpPaneWheel(wheel);
    EXPECT_EQ(App().GetProfile().GetInt("Last", "fontRemSize", 12), 11);
    // The size stays within 8 and 30: a step beyond either end leaves it unchanged.
    EXPECT_EQ(HelpFontSizeAfterWheel(8, 120), 8);
    EXPECT_EQ(HelpFontSizeAfterWheel(30, -120), 30);
    // The profile is shared by the tests, so the changed size is removed again.
    App().GetProfile().DeleteValue("Last", "fontRemSize");
    dlg->Destroy();

    // Undo inside the dialog: afterwards redo is offered and undo is not.
    link.CanUndo = true;
    auto* undo = new CTestDlg(CShoriDlgFrame::UndoRedo);
    ASSERT_TRUE(undo->PrepareShow());
    EXPECT_TRUE(undo->FindWindow(fid::UndoButton)->IsEnabled());
    EXPECT_FALSE(undo->FindWindow(fid::RedoButton)->IsEnabled());
    // The click flips the link's two flags, and the dialog must ask for them again to set both
    // buttons.
    Click(undo->FindWindow(fid::UndoButton));
    EXPECT_FALSE(undo->FindWindow(fid::UndoButton)->IsEnabled());
    EXPECT_TRUE(undo->FindWindow(fid::RedoButton)->IsEnabled());
    undo->Destroy();

    auto* files = new CShoriDlgFrame(nullptr, "files", {});
    auto* folder = files->AddOutputFolderRow(new wxBoxSizer(wxVERTICAL), 1020);
    folder->ChangeValue("/nonexistent/out");
    Click(files->FindWindow(1020));
    EXPECT_TRUE(Ui().Saw("/nonexistent/out\nフォルダが見つかりません"));
    folder->ChangeValue("/tmp");
    Click(files->FindWindow(1020));
    EXPECT_EQ(Ui().OpenedWithDesktop.back(), "/tmp");
    files->Destroy();
}

TEST_F(FrameTest, NumberEntryClampsItsInput) {
    // Mode 1 accepts 1 up to the record count, here 1000; mode 3 accepts 0 to 5,000,000. "1,234"
    // is read as 1234 and cut to 1000, so the comma does not end the number, and text without
    // digits gives the lower limit.
    struct Case {
        int Mode;
        std::string Typed;
        int Result;
    } cases[] = {
        {1, "99999", 1000}, {1, "0", 1}, {1, "-5", 1}, {1, "1,234", 1000},
        {1, "abc", 1},      {3, "0", 0}, {3, "7", 7},  {3, "9999999", 5000000},
    };
    for (const auto& c : cases) {
        CRecMentDlg dlg(nullptr);
        dlg.EntryMode = c.Mode;
        ASSERT_TRUE(dlg.PrepareShow());
        dlg.Edit()->ChangeValue(c.Typed);
        ASSERT_TRUE(dlg.TransferDataFromWindow());
        EXPECT_EQ(dlg.EntryResult, c.Result) << c.Mode << " " << c.Typed;
    }
    // Copy count: 5,000,000 / 3 selected records.
    link.SelFirst = 4, link.SelLast = 6;
    CRecMentDlg copies(nullptr);
    copies.EntryMode = 2;
    ASSERT_TRUE(copies.PrepareShow());
    // Records 4 to 6 are three, and 5,000,000 / 3 is rounded down so that the copies cannot exceed
    // the total.
    EXPECT_EQ(copies.EntryMaximum, 1666666);
    EXPECT_EQ(copies.GetTitle().utf8_string(), "≪処理 7≫　テスト処理");
    EXPECT_EQ(dynamic_cast<wxStaticText*>(copies.FindWindow(1029))->GetLabel().utf8_string(),
              "(1～1,666,666)");
    // Nothing selected: No cancels before showing, Yes takes all records.
    link.SelFirst = link.SelLast = -1;
    // The answer is queued first because the question comes up inside ShowModal, before the dialog
    // is visible. A No must also leave the selection alone.
    Ui().QueueAnswer(mb::IdNo);
    CRecMentDlg refused(nullptr);
    refused.EntryMode = 2;
    EXPECT_EQ(refused.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(link.SelFirst, -1);
    Ui().QueueAnswer(mb::IdYes);
    CRecMentDlg all(nullptr);
    all.EntryMode = 2;
    ASSERT_TRUE(all.PrepareShow());
    EXPECT_EQ(link.SelFirst, 0);
    EXPECT_EQ(link.SelLast, 999);
    // All 1000 records are now selected, so the limit is 5,000,000 / 1000 = 5000.
    EXPECT_EQ(all.EntryMaximum, 5000);
}

TEST_F(FrameTest, TextInsertAndDateDialogs) {
    EXPECT_EQ(CTextInsDlg::FileNameForInsert("/home/u/data/sales/list.csv"), "list.csv");
    EXPECT_EQ(CTextInsDlg::FolderNameForInsert("/home/u/data/sales/list.csv"), "sales");
    // Only the last folder's name is wanted, not its path; a file directly under the root has
    // none, which gives an empty string.
    EXPECT_EQ(CTextInsDlg::FolderNameForInsert("/list.csv"), "");
    EXPECT_EQ(CTextInsDlg::FileNameForInsert("list.csv"), "list.csv");

    // The profile holds the text as CP932 bytes, so it is encoded here, and the constructor must
    // decode it for the edit field.
    App().GetProfile().WriteString("TextIns", "Text", Sjis(u8"前"));
    CTextInsDlg ins(nullptr);
    EXPECT_EQ(ins.Edit()->GetValue().utf8_string(), "前");
    Click(ins.FindWindow(1018));
    // The folder name comes from the link's DocumentPath and replaces the stored text rather than
    // being added to it.
    EXPECT_EQ(ins.Edit()->GetValue().utf8_string(), "sales");
    ins.TransferDataFromWindow();
    EXPECT_EQ(App().GetProfile().GetString("TextIns", "Text", ""), "sales");

    EXPECT_EQ(CDateDlg::ParseYmd("20240229"), wxDateTime(29, wxDateTime::Feb, 2024));
    // 2023 has no 29 February, and the next string has only seven digits; both must give an
    // invalid date, not a corrected one.
    EXPECT_FALSE(CDateDlg::ParseYmd("20230229").IsValid());
    EXPECT_FALSE(CDateDlg::ParseYmd("2024022").IsValid());
    App().GetProfile().WriteString("DateDlg", "YMD", "20240229");
    CDateDlg date(nullptr);
    date.TransferDataFromWindow();
    EXPECT_EQ(date.SelectedDate, wxDateTime(29, wxDateTime::Feb, 2024));
}

// A processing dialog over the real store: upper-cases the target records' ASCII
// letters. It is written the way the commands are: options, controls, engine call.
class CUpperDlg : public CShoriDlgFrame {
public:
    explicit CUpperDlg(wxWindow* parent)
        : CShoriDlgFrame(parent, "Upper",
                         {.Section = "UpperDlg",
                          .Features = FontButton | ViewScroll | UndoRedo | RecordRange,
                          .TargetMode = Target::RecordsOnly}) {
        skipFirst_ = new wxCheckBox(this, 1100, "skip the first record");
        Body()->Add(skipFirst_, 0, wxALL, 4);
    }

protected:
    bool InitShori() override {
        skipFirst_->SetValue(App().GetProfile().GetInt(Section(), "SkipFirst", 0) != 0);
        return true;
    }
    void OnStart() override {
        const int skip = skipFirst_->GetValue() ? 1 : 0;
        App().GetProfile().WriteInt(Section(), "SkipFirst", skip);
        // The worker reads the working copy from its start and writes the complete result to the
        // output file. The working copy itself is not edited, which lets a failed run be dropped.
        RunShori([skip] {
            WorkStore& store = *MainStore();
            store.WorkingFile->Seek(0);
            std::string line;
            for (int i = 0; store.WorkingFile->ReadLine(line); ++i) {
                if (i >= skip)
                    for (char& c : line)
                        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
                // Skipped records are written as well, unchanged; a record not written here would
                // be missing from the result.
                store.OutputFile->WriteLine(line);
            }
            return true;
        });
    }

private:
    wxCheckBox* skipFirst_;
};

TEST(FrameOnStore, RunsItsEngineThroughTheStoreAndUndoesInTheDialog) {
    namespace fs = std::filesystem;
    // The process id in the folder name keeps test programs running at the same time apart.
    const fs::path root = fs::temp_directory_path() / ("dv-frame-" + std::to_string(::getpid()));
    fs::create_directories(root / "run");
    // Set before the store is created, so that temporary files placed by TMPDIR land under the
    // folder removed at the end.
    setenv("TMPDIR", (root / "run").c_str(), 1);
    const std::string file = (root / "d.csv").string();
    // The temporary stream is closed at the end of this statement, so the data is on file before
    // the store opens it.
    std::ofstream(file, std::ios::binary) << "a,b\r\nc,d\r\n";
    {
        // The inner scope destroys the store before its folder is removed.
        WorkStore store;
        ASSERT_EQ(store.OpenWorkingFile(nullptr, file, 1, ""), 1);
        // MainStore returns a reference to the global pointer. It is set before the first dialog
        // is built and reset before the store goes out of scope, so that it never points to a dead
        // object.
        MainStore() = &store;
        App().GetProfile().WriteInt("UpperDlg", "SkipFirst", 1);

        auto* dlg = new CUpperDlg(nullptr);
        dlg->CallAfter([dlg] { Click(dlg->FindWindow(wxID_OK)); });
        EXPECT_EQ(dlg->ShowModal(), wxID_OK);
        dlg->Destroy();
        std::string r0, r1;
        ASSERT_TRUE(store.ReadRecord(0, r0) && store.ReadRecord(1, r1));
        // With SkipFirst set, record 0 passes through as "a,b" and only record 1 is upper-cased,
        // from "c,d" to "C,D".
        EXPECT_EQ(r0 + "|" + r1, "a,b|C,D");
        EXPECT_EQ(store.Modified, 1);

        // The next dialog offers undo, and undoing there offers redo.
        auto* again = new CUpperDlg(nullptr);
        ASSERT_TRUE(again->PrepareShow());
        EXPECT_TRUE(again->FindWindow(fid::UndoButton)->IsEnabled());
        Click(again->FindWindow(fid::UndoButton));
        EXPECT_FALSE(again->FindWindow(fid::UndoButton)->IsEnabled());
        EXPECT_TRUE(again->FindWindow(fid::RedoButton)->IsEnabled());
        // Reads the record from the store again, so the check covers the data itself and not just
        // the button states.
        ASSERT_TRUE(store.ReadRecord(1, r1));
        EXPECT_EQ(r1, "c,d");
        again->Destroy();
        MainStore() = nullptr;
    }
    fs::remove_all(root);
}

} // namespace
} // namespace dv
