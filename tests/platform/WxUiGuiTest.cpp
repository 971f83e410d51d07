// The toolkit's side of Ui: the program's message box, with its picture, its Japanese
// buttons and a width that fits its text and caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "platform/Cp932.h"
#include "platform/Ui.h"
#include "platform/WxText.h"
#include "platform/WxUi.h"
#include "platform/WxWait.h"
#include "platform/XWindows.h"
#include "support/GuiFixtures.h"
#include "support/ScreenPixels.h"
#include "support/WindowManager.h"

namespace {

wxString LabelOf(wxWindow& dlg, int id) {
    auto* b = dynamic_cast<wxButton*>(dlg.FindWindow(id));
    return b ? b->GetLabel() : wxString();
}

TEST(WxUi, MessageBoxesShowTheirPictureAndJapaneseButtons) {
    const wxString yes = wxString::FromUTF8("はい(&Y)"), no = wxString::FromUTF8("いいえ(&N)"),
                   cancel = wxString::FromUTF8("キャンセル");
    struct Case {
        unsigned Flags;
        std::vector<std::pair<int, wxString>> Buttons;
        int Default, Escape;
        bool Picture;
    } cases[] = {
        {dv::mb::Ok | dv::mb::IconInformation, {{wxID_OK, "OK"}}, wxID_OK, wxID_OK, true},
        {dv::mb::Ok | dv::mb::IconError, {{wxID_OK, "OK"}}, wxID_OK, wxID_OK, true},
        {dv::mb::Ok | dv::mb::IconWarning, {{wxID_OK, "OK"}}, wxID_OK, wxID_OK, true},
        {dv::mb::Ok, {{wxID_OK, "OK"}}, wxID_OK, wxID_OK, false},
        {dv::mb::OkCancel | dv::mb::DefButton2,
         {{wxID_OK, "OK"}, {wxID_CANCEL, cancel}},
         wxID_CANCEL,
         wxID_CANCEL,
         false},
        {dv::mb::YesNo | dv::mb::IconQuestion, {{wxID_YES, yes}, {wxID_NO, no}}, wxID_YES, wxID_NONE, true},
        {dv::mb::YesNoCancel | dv::mb::IconQuestion | dv::mb::DefButton2,
         {{wxID_YES, yes}, {wxID_NO, no}, {wxID_CANCEL, cancel}},
         wxID_NO,
         wxID_CANCEL,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Flags);
        auto dlg = dv::MakeMessageDialog(nullptr, "本文", "Dravelton", c.Flags);
        EXPECT_EQ(dlg->Icon().IsOk(), c.Picture);
        if (c.Picture) {
            EXPECT_GE(dlg->Icon().GetWidth(), 16);
        }
        for (const auto& [id, label] : c.Buttons) {
            EXPECT_EQ(LabelOf(*dlg, id), label) << id;
        }
        for (int id : {wxID_OK, wxID_CANCEL, wxID_YES, wxID_NO}) {
            const bool shown = std::any_of(c.Buttons.begin(), c.Buttons.end(),
                                           [id](const auto& b) { return b.first == id; });
            EXPECT_EQ(dlg->FindWindow(id) != nullptr, shown) << id;
        }
        EXPECT_EQ(dlg->GetAffirmativeId(), c.Default);
        EXPECT_EQ(dlg->GetEscapeId(), c.Escape);
    }
}

TEST(WxUi, MessageBoxFitsItsTextAndCaption) {
    // A short text under a longer caption: the caption stays whole.
    auto shortText = dv::MakeMessageDialog(nullptr, "該当なし", "ドラベルトン　連続カウントの結果",
                                           dv::mb::Ok | dv::mb::IconInformation);
    wxClientDC dc(shortText.get());
    dc.SetFont(shortText->GetFont());
    EXPECT_GT(shortText->GetSize().x, dc.GetTextExtent(shortText->GetTitle()).x);

    // Lines that fit are never broken, whatever the toolkit would do with them.
    const std::string text = "指定されたファイルを開くことができません\n処理を中止します";
    auto plain = dv::MakeMessageDialog(nullptr, text, "Dravelton", dv::mb::Ok | dv::mb::IconError);
    EXPECT_EQ(plain->Lines(), wxString::FromUTF8(text));
    EXPECT_GT(plain->GetSize().x,
              dc.GetTextExtent(wxString::FromUTF8("指定されたファイルを開くことができません")).x);

    // A line wider than half the screen is broken after its comma, not inside a word.
    std::string longLine;
    for (int i = 0; i < 8; ++i) longLine += "レコードの長さが制限を超えたため、";
    longLine += "処理できません";
    auto wrapped = dv::MakeMessageDialog(nullptr, longLine, "Dravelton", dv::mb::Ok);
    wxArrayString lines = wxSplit(wrapped->Lines(), '\n', 0);
    ASSERT_GT(lines.size(), 1u);
    for (const wxString& l : lines)
        EXPECT_TRUE(l.EndsWith(wxString::FromUTF8("、")) || l.EndsWith(wxString::FromUTF8("ません"))) << l;
}

// Counts the releases of a key that reach the program's windows while it lives.
struct KeyReleases : wxEventFilter {
    int Key;
    int Count = 0;
    explicit KeyReleases(int key) : Key(wxToupper(key)) { wxEvtHandler::AddFilter(this); }
    ~KeyReleases() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_KEY_UP &&
            wxToupper(static_cast<wxKeyEvent&>(event).GetKeyCode()) == Key)
            ++Count;
        return Event_Skip;
    }
};

// The letter a button shows answers with it, as the desktop's message boxes do: はい(Y)
// to Y and いいえ(N) to N, with or without Alt. A key no button shows, or one held with
// Ctrl, answers nothing.
TEST(WxUi, MessageBoxesAnswerToTheLettersTheirButtonsShow) {
    struct Case {
        const char* What;
        unsigned Flags;
        int Key, Modifiers;
        int Answer; // wxID_NONE: the box stays open
    } cases[] = {
        {"Y", dv::mb::YesNo | dv::mb::IconQuestion, 'y', wxMOD_NONE, wxID_YES},
        {"N", dv::mb::YesNo | dv::mb::IconQuestion, 'n', wxMOD_NONE, wxID_NO},
        {"Shift+N", dv::mb::YesNo, 'n', wxMOD_SHIFT, wxID_NO},
        {"Alt+N", dv::mb::YesNo, 'n', wxMOD_ALT, wxID_NO},
        {"Y over the second default", dv::mb::YesNoCancel | dv::mb::DefButton2, 'y', wxMOD_NONE, wxID_YES},
        {"N with a cancel", dv::mb::YesNoCancel, 'n', wxMOD_NONE, wxID_NO},
        {"Ctrl+Y", dv::mb::YesNo, 'y', wxMOD_CONTROL, wxID_NONE},
        {"C beside キャンセル, which shows no letter", dv::mb::YesNoCancel, 'c', wxMOD_NONE, wxID_NONE},
        {"Y in an OK box", dv::mb::Ok, 'y', wxMOD_NONE, wxID_NONE},
        {"O beside OK", dv::mb::OkCancel, 'o', wxMOD_NONE, wxID_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto dlg = dv::MakeMessageDialog(nullptr, "本文", "Dravelton", c.Flags);
        wxWindow* box = dlg.get();
        dlg->CallAfter([box, &c] {
            auto* d = dynamic_cast<wxDialog*>(box);
            // Pressed as the user presses it, once the box has the keyboard.
            if (!dv::test::TakeTheKeyboard(box)) {
                ADD_FAILURE() << "the box never had the keyboard";
                d->EndModal(wxID_ABORT);
                return;
            }
            // The key taken: its release came (after its press), or it answered the box.
            KeyReleases released(c.Key);
            wxUIActionSimulator().Char(c.Key, c.Modifiers);
            EXPECT_TRUE(dv::test::WaitUntil([&] { return released.Count > 0 || !d->IsModal(); }))
                << "the key never came";
            if (d->IsModal()) d->EndModal(wxID_ABORT);
        });
        EXPECT_EQ(dlg->ShowModal(), c.Answer == wxID_NONE ? wxID_ABORT : c.Answer);
    }
}

// How many pixels of `rect` on the screen are not `colour`; -1 when it cannot be read.
int PixelsOtherThan(const wxRect& rect, const wxColour& colour) {
    const wxImage shot = dv::test::ScreenPixels(rect);
    if (!shot.IsOk()) return -1;
    int other = 0;
    for (int y = 0; y < shot.GetHeight(); ++y)
        for (int x = 0; x < shot.GetWidth(); ++x)
            other += shot.GetRed(x, y) != colour.Red() || shot.GetGreen(x, y) != colour.Green() ||
                     shot.GetBlue(x, y) != colour.Blue();
    return other;
}

// Where a window's inside stands on the screen (a dialog's own rectangle can still be
// the one asked for before the window manager placed it).
wxRect OnScreen(wxWindow& w) {
    return wxRect(w.ClientToScreen(wxPoint(0, 0)), w.GetClientSize());
}

// Waits until `w`'s inside shows `colour` all over on the screen.
bool PaintedAllOver(wxWindow& w, const wxColour& colour) {
    return dv::test::WaitUntil([&] { return PixelsOtherThan(OnScreen(w), colour) == 0; });
}

// A main window at the top left, red all over, on the screen; its red panel.
wxPanel* ShowRedMainWindow(const wxSize& size) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), size);
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(*wxRED);
    frame->Show();
    EXPECT_TRUE(PaintedAllOver(*panel, *wxRED)) << "the main window never showed red";
    return panel;
}

// A wait window that closed is off the screen at once, the window below painted again,
// also when the program goes on working without taking events (the next file of a run):
// no picture of it stays with a 中止 that no longer answers.
void ClosedWaitWindowLeavesTheScreen() {
    wxPanel* panel = ShowRedMainWindow(wxSize(600, 400));
    wxWindow* frame = panel->GetParent();
    const wxRect area = panel->GetScreenRect();
    const wxRect middle(area.x + area.width / 2 - 10, area.y + area.height / 2 - 10, 20, 20); // under it
    ASSERT_EQ(PixelsOtherThan(middle, *wxRED), 0);
    dv::WxUi ui;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The second run inside an event loop, as a command runs.
        wxEventLoop loop;
        std::optional<wxEventLoopActivator> active;
        if (run == 1) active.emplace(&loop);
        // The work ends once the wait window stands on the screen (a guard ends it else).
        bool seen = false;
        const wxLongLong start = wxGetLocalTimeMillis();
        EXPECT_TRUE(ui.WaitFor(
            frame,
            [&](int maxWaitMs) {
                wxMilliSleep(std::min(maxWaitMs, 20));
                wxWindow* window = wxWindow::FindWindowByName(dv::WaitWindowName);
                if (window && window->IsShown() &&
                    PixelsOtherThan(middle, *wxRED) == middle.width * middle.height)
                    seen = true;
                return seen || wxGetLocalTimeMillis() - start > dv::test::WaitLimitMs;
            },
            [] { return std::string("作成中..."); }));
        EXPECT_TRUE(seen) << "the wait window never came on the screen";
        EXPECT_EQ(PixelsOtherThan(middle, *wxRED), 0) << "the closed wait window's picture stayed";
    }
    frame->Destroy();
}

TEST(WxUi, AClosedWaitWindowLeavesTheScreenAtOnce) {
    ClosedWaitWindowLeavesTheScreen();
}

// How many columns of two pictures of one row differ.
int Differing(const wxImage& a, const wxImage& b) {
    int n = 0;
    for (int x = 0; x < a.GetWidth(); ++x)
        n += a.GetRed(x, 0) != b.GetRed(x, 0) || a.GetGreen(x, 0) != b.GetGreen(x, 0) ||
             a.GetBlue(x, 0) != b.GetBlue(x, 0);
    return n;
}

// The status bar's progress as the screen shows it: for each column of the bar's
// row that its empty and its full pictures show differently, whether it shows the full
// one; empty when the screen cannot be read.
std::vector<bool> FilledColumns(const wxRect& row, const wxImage& empty, const wxImage& full) {
    const wxImage shot = dv::test::ScreenPixels(row);
    std::vector<bool> filled;
    if (!shot.IsOk()) return filled;
    const auto apart = [](const wxImage& a, const wxImage& b, int x) {
        return std::abs(a.GetRed(x, 0) - b.GetRed(x, 0)) + std::abs(a.GetGreen(x, 0) - b.GetGreen(x, 0)) +
               std::abs(a.GetBlue(x, 0) - b.GetBlue(x, 0));
    };
    for (int x = 0; x < row.width; ++x)
        if (apart(empty, full, x) > 0) filled.push_back(apart(shot, full, x) < apart(shot, empty, x));
    return filled;
}

// Each position given to the status bar's progress is on the screen as it is given,
// though the program goes on working without taking events (a run on the window's
// thread, the bar emptied as the run ends): a bar never stops short of where it went.
TEST(WxUi, AProgressPositionIsOnTheScreenWhenItIsGiven) {
    dv::WxUi ui;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(700, 300));
    wxStatusBar* bar = frame->CreateStatusBar(2);
    const int widths[] = {-1, 400};
    bar->SetStatusWidths(2, widths);
    auto* gauge =
        new wxGauge(bar, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    frame->Show();
    wxRect field;
    ASSERT_TRUE(bar->GetFieldRect(1, field));
    gauge->SetSize(field.Deflate(2));
    // Once the server shows it.
    const unsigned long xid = dv::xwin::WindowOf(frame->GetHandle());
    ASSERT_TRUE(dv::test::WaitUntil([&] { return gauge->IsShownOnScreen() && dv::xwin::Viewable(xid); }));
    dv::test::Pump(10);
    ui.AttachFrame(frame, gauge);
    ui.SetProgressRange(0, 100);

    // The gauge, empty and full, once the window has taken its events; the look may draw
    // the bar as a thin line: its row is the one where the two differ most.
    const wxRect area = gauge->GetScreenRect();
    const auto settled = [&](int pos) {
        ui.SetProgressPos(pos);
        wxImage last;
        for (int same = 0; same < 10;) {
            dv::test::Pump(2);
            const wxImage now = dv::test::ScreenPixels(area);
            if (!now.IsOk()) return now;
            same = last.IsOk() && memcmp(now.GetData(), last.GetData(),
                                         static_cast<size_t>(area.width * area.height) * 3) == 0
                       ? same + 1
                       : 0;
            last = now;
        }
        return last;
    };
    const wxImage empty = settled(0), full = settled(100);
    ASSERT_TRUE(empty.IsOk() && full.IsOk()) << "the screen cannot be read";
    int barY = 0, most = 0;
    for (int y = 0; y < area.height; ++y) {
        const int differ = Differing(empty.GetSubImage(wxRect(0, y, area.width, 1)),
                                     full.GetSubImage(wxRect(0, y, area.width, 1)));
        if (differ > most) barY = y, most = differ;
    }
    const wxRect row(area.x, area.y + barY, area.width, 1);
    const wxImage emptyRow = empty.GetSubImage(wxRect(0, barY, area.width, 1)),
                  fullRow = full.GetSubImage(wxRect(0, barY, area.width, 1));
    settled(0);
    const size_t columns = FilledColumns(row, emptyRow, fullRow).size();
    ASSERT_GT(columns, 100u) << "the full bar looks as the empty one does";

    // Positions given one after the other, no event taken between them: where a run's
    // bar went, its end, and empty again.
    for (const int pos : {37, 28, 64, 100, 0, 50, 0}) {
        SCOPED_TRACE(pos);
        ui.SetProgressPos(pos);
        const std::vector<bool> shown = FilledColumns(row, emptyRow, fullRow);
        ASSERT_EQ(shown.size(), columns);
        const auto drawn = static_cast<size_t>(std::count(shown.begin(), shown.end(), true));
        const size_t expected = columns * static_cast<size_t>(pos) / 100;
        EXPECT_LE(drawn > expected ? drawn - expected : expected - drawn, columns / 50 + 2)
            << drawn << " of " << columns << " columns filled on the screen";
    }
    frame->Destroy();
}

// The message box on the screen (the server has it mapped where the window manager
// placed it); null when none came.
wxDialog* ShownMessageBox() {
    wxDialog* shown = nullptr;
    dv::test::WaitUntil([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* box = dynamic_cast<dv::MessageDialogWx*>(w);
                box && box->IsModal() && box->IsShownOnScreen() &&
                dv::xwin::Viewable(dv::xwin::WindowOf(box->GetHandle())))
                shown = box;
        return shown != nullptr;
    });
    dv::test::Pump(2);
    return shown;
}

// Where the message box stands, once it is painted over `below`; then はい by its key,
// once it has the keyboard. A box that takes no answer is a failure, and is ended so
// that the test goes on.
wxRect AnswerYes(const wxColour& below) {
    wxDialog* box = ShownMessageBox();
    if (!box) return {};
    // Where it stands once painted (read again each time: the window manager may still
    // move it after it came on the screen).
    wxRect where;
    const bool painted = dv::test::WaitUntil([&] {
        where = OnScreen(*box);
        return PixelsOtherThan(where, below) >= where.GetWidth() * where.GetHeight() / 4;
    });
    EXPECT_TRUE(painted) << "the message box never showed at " << where.x << "," << where.y << " "
                         << where.width << "x" << where.height << ": " << PixelsOtherThan(where, below)
                         << " pixels other than below";
    if (dv::test::TakeTheKeyboard(box)) {
        wxUIActionSimulator().Char('y');
        EXPECT_TRUE(dv::test::WaitUntil([box] { return !box->IsModal(); })) << "the key did not answer";
    } else {
        ADD_FAILURE() << "the message box never had the keyboard";
    }
    if (box->IsModal()) box->EndModal(wxID_YES);
    return painted ? where : wxRect();
}

// A question answered, or a dialog closed, and work follows that takes no events (a
// run on the UI thread, the load after an open's questions): the picture of the
// question is gone at once, the window below painted again where it stood, whether a
// message box or any other dialog closed, over the main window or over a dialog.
void AnsweredQuestionsLeaveTheScreen() {
    auto* frame = static_cast<wxFrame*>(ShowRedMainWindow(wxSize(900, 600))->GetParent());
    dv::WxUi ui;
    ui.AttachFrame(frame, nullptr);
    const std::string question = "作成される個別ファイル 13個\n処理を継続しますか";
    const unsigned yesNo = dv::mb::YesNo | dv::mb::IconQuestion;

    // Over the main window (the distribution's count, the second question of an open).
    wxRect stood;
    wxTheApp->CallAfter([&] { stood = AnswerYes(*wxRED); });
    EXPECT_EQ(ui.MessageBox(frame, question, "Dravelton", yesNo), dv::mb::IdYes);
    ASSERT_FALSE(stood.IsEmpty()) << "no message box came";
    EXPECT_EQ(PixelsOtherThan(stood.Intersect(OnScreen(*frame)), *wxRED), 0)
        << "the answered question's picture stayed";

    // Over a dialog (the sort's question over its dialog), and then the dialog itself.
    wxDialog dialog(frame, wxID_ANY, "sort", wxDefaultPosition, wxSize(600, 400));
    auto* inside = new wxPanel(&dialog);
    inside->SetBackgroundColour(*wxBLUE);
    dialog.CentreOnParent();
    wxRect dialogStood;
    dialog.CallAfter([&] {
        EXPECT_TRUE(PaintedAllOver(dialog, *wxBLUE)) << "the dialog never showed blue";
        stood = {};
        wxTheApp->CallAfter([&] { stood = AnswerYes(*wxBLUE); });
        EXPECT_EQ(
            ui.MessageBox(&dialog, "以上の設定でソート処理を開始してよろしいですか", "Dravelton", yesNo),
            dv::mb::IdYes);
        EXPECT_FALSE(stood.IsEmpty()) << "no message box came";
        // Only where the question stood over the dialog (a window manager may place it
        // partly over the dialog's title bar, which is the manager's to paint).
        EXPECT_EQ(PixelsOtherThan(stood.Intersect(OnScreen(*inside)), *wxBLUE), 0)
            << "the question's picture stayed on the dialog";
        dialogStood = OnScreen(dialog);
        dialog.EndModal(wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(PixelsOtherThan(dialogStood, *wxRED), 0) << "the closed dialog's picture stayed";

    // A popup without a frame over the main window (a folded ribbon panel's), hidden as
    // a command chosen in it starts.
    auto* popup = new wxFrame(frame, wxID_ANY, "popup", wxPoint(500, 100), wxSize(300, 200),
                              wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT | wxBORDER_NONE);
    auto* green = new wxPanel(popup);
    green->SetBackgroundColour(*wxGREEN);
    popup->Show();
    EXPECT_TRUE(PaintedAllOver(*green, *wxGREEN)) << "the popup never showed green";
    const wxRect popupStood = OnScreen(*popup).Intersect(OnScreen(*frame));
    dv::HideAndRepaintBelow(*popup);
    EXPECT_EQ(PixelsOtherThan(popupStood, *wxRED), 0) << "the hidden popup's picture stayed";
    popup->Destroy();
    frame->Destroy();
}

TEST(WxUi, AnsweredQuestionsLeaveTheScreenAtOnce) {
    AnsweredQuestionsLeaveTheScreen();
}

TEST(UnderAWindowManager, AnsweredQuestionsLeaveTheScreenAtOnce) {
    dv::test::WindowManager wm;
    ASSERT_TRUE(dv::test::WindowManager::Running()) << "openbox is needed (scripts/deps.sh)";
    AnsweredQuestionsLeaveTheScreen();
}

// The same where a window manager frames the wait window and takes it off the screen.
TEST(UnderAWindowManager, AClosedWaitWindowLeavesTheScreenAtOnce) {
    dv::test::WindowManager wm;
    ASSERT_TRUE(dv::test::WindowManager::Running()) << "openbox is needed (scripts/deps.sh)";
    ClosedWaitWindowLeavesTheScreen();
}

// A message that names no owner (an engine's, which knows no window) stands over the
// window the user works in: the modal dialog in front, or the main window without one.
TEST(WxUi, AMessageWithoutOwnerStandsOverTheDialogInFront) {
    wxFrame frame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(900, 600));
    frame.Show();
    dv::WxUi ui;
    ui.AttachFrame(&frame, nullptr);
    // The parent of the message box the next MessageBox shows, which it ends.
    wxWindow* parent = nullptr;
    const auto answerAndNote = [&parent] {
        wxTheApp->CallAfter([&parent] {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* box = dynamic_cast<dv::MessageDialogWx*>(w); box && box->IsModal()) {
                    parent = box->GetParent();
                    box->EndModal(wxID_OK);
                }
        });
    };
    answerAndNote();
    ui.MessageBox(nullptr, "該当なし", "Dravelton", dv::mb::Ok);
    EXPECT_EQ(parent, &frame);

    wxDialog dialog(&frame, wxID_ANY, "search", wxPoint(500, 300), wxSize(400, 300));
    dialog.CallAfter([&] {
        answerAndNote();
        ui.MessageBox(nullptr, "指定されたファイルを開くことができません", "Dravelton", dv::mb::Ok);
        dialog.EndModal(wxID_OK);
    });
    parent = nullptr;
    dialog.ShowModal();
    EXPECT_EQ(parent, &dialog);
}

// Waits until a shown window stands where the window manager put it (the server has it
// on the screen, in its frame, and the toolkit has given its inside a size); where its
// inside stands then.
wxRect Settled(wxTopLevelWindow& w) {
    const unsigned long xid = dv::xwin::WindowOf(w.GetHandle());
    EXPECT_TRUE(dv::test::WaitUntil([&] {
        return w.IsShownOnScreen() && dv::xwin::Viewable(xid) && w.GetClientSize().x > 10 &&
               w.GetClientSize().y > 10;
    })) << "the window never came on the screen";
    dv::test::Pump(2);
    return OnScreen(w);
}

std::string Text(const wxRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// A window manager takes the frame of a closed window away (its frame's extents read 0);
// the toolkit would take that for the frame of every later window of its kind, and the
// next dialog would open at the screen's corner, cut short to its frame. Each dialog opens
// centred over the main window at its own size, however many closed before it, and the
// notice it shows as it opens stands centred over it.
TEST(UnderAWindowManager, DialogsOpenCentredAndWholeAfterOthersClosed) {
    dv::test::WindowManager wm;
    ASSERT_TRUE(dv::test::WindowManager::Running()) << "openbox is needed (scripts/deps.sh)";
    wxFrame frame(nullptr, wxID_ANY, "main", wxPoint(100, 50), wxSize(900, 600));
    frame.Show();
    const wxRect main = Settled(frame);
    dv::WxUi ui;
    ui.AttachFrame(&frame, nullptr);
    const auto apart = [](const wxRect& a, const wxRect& b) {
        const int dx = (a.x + a.width / 2) - (b.x + b.width / 2),
                  dy = (a.y + a.height / 2) - (b.y + b.height / 2);
        return std::max(std::abs(dx), std::abs(dy));
    };
    // Every other round a dialog given its size as it is made (テキストの編集), centred
    // before anything else sizes it.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const bool givenSize = round % 2 == 1;
        wxDialog dialog(&frame, wxID_ANY, "dialog", wxDefaultPosition,
                        givenSize ? wxSize(500, 300) : wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        // Fitted to its content, centred and held at its size, as a processing dialog is
        // while its help is hidden.
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(500, 300);
        dialog.SetSizer(sizer);
        if (!givenSize) dialog.Fit();
        dialog.CentreOnParent();
        if (!givenSize) {
            dialog.SetMinSize(dialog.GetSize());
            dialog.SetMaxSize(dialog.GetSize());
        }
        wxRect notice, stood;
        dialog.CallAfter([&] {
            // Inside the notice's own loop: the notice is the modal message box.
            wxTheApp->CallAfter([&] {
                for (wxWindow* w : wxTopLevelWindows)
                    if (auto* box = dynamic_cast<dv::MessageDialogWx*>(w); box && box->IsModal()) {
                        notice = Settled(*box);
                        box->EndModal(wxID_OK);
                    }
            });
            ui.MessageBox(&dialog, "CSVファイルからXMLファイルを作成するときは、", "Dravelton",
                          dv::mb::Ok | dv::mb::IconInformation);
            stood = Settled(dialog);
            dialog.EndModal(wxID_OK);
        });
        dialog.ShowModal();
        if (!givenSize) {
            EXPECT_EQ(stood.GetSize(), wxSize(500, 300)) << Text(stood);
        }
        EXPECT_LE(apart(stood, main), 20) << "dialog " << Text(stood) << ", main window " << Text(main);
        EXPECT_LE(apart(notice, stood), 20) << "notice " << Text(notice) << ", dialog " << Text(stood);
    }
}

// Paths cross the GUI edge through the toolkit's file-name conversion: every byte comes
// back, whether the path went in through WxFromPath or the toolkit handed it over as its
// file chooser does, and a message that holds such a path shows it instead of nothing.
TEST(PathsAtTheEdge, EveryByteComesBack) {
    const std::string paths[] = {
        "/tmp/テスト.csv",
        "/tmp/\x83\x65\x83\x58\x83\x67.csv", // テスト.csv in CP932
        "/tmp/\x95\x5C/a\\b.csv",            // 表 (95 5C) and a backslash
        "/tmp/\xff\x80\xc0.csv",             // bytes of no encoding
        "/tmp/\xF4\x80\x82\x83.csv",         // UTF-8 of a private-use character
    };
    for (const auto& p : paths) {
        EXPECT_EQ(dv::PathFromWx(dv::WxFromPath(p)), p) << dv::ShownText(p);
        EXPECT_TRUE(dv::WxCarriesPath(p)) << dv::ShownText(p);
        EXPECT_EQ(dv::PathFromWx(wxString(p.c_str(), *wxConvFileName)), p) << dv::ShownText(p);
    }
    EXPECT_EQ(dv::WxFromUtf8("開けません\n/tmp/\x83\x65\x83\x58\x83\x67.csv").utf8_string(),
              "開けません\n/tmp/テスト.csv");
}

} // namespace
