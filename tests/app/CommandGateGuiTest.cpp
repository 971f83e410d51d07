// One command at a time: what the user asks for while a command runs (a close, a drop, a
// ribbon command, keys) is acted on once after it, never inside it, at each kind of wait
// a command has: its work on the window's thread, the wait window of work elsewhere (the
// save to a workbook), an open, the repaint below a dialog that closed, a message.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "ProcessingFixtures.h"
#include "app/MainFrame.h"
#include "app/ShellDocument.h"
#include "platform/KeepAnswering.h"
#include "platform/WxUi.h"
#include "platform/XWindows.h"
#include "support/GuiFixtures.h"

// Last: the window system's headers define names that the program's headers use.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace dv::test {
namespace {

template <typename F> F Find(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// The server's test extension, on the toolkit's own connection: input as the user gives it.
struct FakeInput {
    Display* Dpy = Find<Display* (*)()>("gdk_x11_get_default_xdisplay")();
    int (*Key)(Display*, unsigned, Bool, unsigned long) = Find<decltype(Key)>("XTestFakeKeyEvent");
    int (*Button)(Display*, unsigned, Bool, unsigned long) = Find<decltype(Button)>("XTestFakeButtonEvent");
    int (*Motion)(Display*, int, int, int, unsigned long) = Find<decltype(Motion)>("XTestFakeMotionEvent");
    bool Usable() const { return Dpy && Key && Button && Motion; }
    void Press(KeySym key) const {
        const unsigned code = XKeysymToKeycode(Dpy, key);
        Key(Dpy, code, True, CurrentTime);
        Key(Dpy, code, False, CurrentTime);
        XSync(Dpy, False);
    }
};

// The window manager's close (WM_DELETE_WINDOW) sent to `window` from a connection of its own.
void SendClose(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &e);
    XSync(display, False);
    XCloseDisplay(display);
}

// Calls `step` once after `ms` on the toolkit's clock (a timer of no window's).
class After : public wxTimer {
public:
    After(int ms, std::function<void()> step) : step_(std::move(step)) { StartOnce(ms); }
    void Notify() override { step_(); }

private:
    std::function<void()> step_;
};

// The modal dialog on the screen, if any.
wxDialog* ModalDialog() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) return d;
    return nullptr;
}

constexpr int TestCommandId = 40990;

struct Gate : ProcessingWindow {
    Gate() : ProcessingWindow("gate", 200) {}

    bool running = false; // the command's wait is under way
    // What reached the program, and how much of it while the command ran.
    int closeQuestions = 0, dropQuestions = 0, commands = 0, keys = 0;
    int inside = 0;
    std::vector<std::string> insideWhat;
    std::string dropped;

    void SetUp() override {
        ProcessingWindow::SetUp();
        Open(Data::Csv);
        dropped = folder.Path + "/more.csv";
        std::ofstream(dropped, std::ios::binary) << "a,b\r\nc,d\r\n";
        ui.UnqueuedAnswer = mb::IdCancel; // the close's and the drop's questions: keep all as it is
        ui.OnMessage = [this](const RecordedMessage& m) {
            const bool close = m.Text.find("保存") != std::string::npos;
            const bool drop = m.Text.find("ファイルが、") != std::string::npos;
            closeQuestions += close;
            dropQuestions += drop;
            Note(close ? "the close's question" : drop ? "the drop's question" : m.Text);
        };
        frame->AttachCommand(TestCommandId, [this] {
            ++commands;
            Note("the command");
        });
        frame->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
            if (e.GetKeyCode() == WXK_F12) {
                ++keys;
                Note("a key");
            }
            e.Skip();
        });
    }
    void TearDown() override {
        ui.OnMessage = nullptr;
        ui.OnProgressPos = nullptr;
        ProcessingWindow::TearDown();
    }
    void Note(const std::string& what) {
        if (!running) return;
        ++inside;
        insideWhat.push_back(what);
    }

    // What the user asks for during the wait: a close, a drop, a ribbon command.
    void AskForEverything() {
        SendClose(xwin::WindowOf(frame->GetHandle()));
        wxTheApp->CallAfter([this] { view->OnDropFiles({dropped}); });
        frame->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, TestCommandId));
    }
    // Two keys typed to the main window as the command starts (a window of the command
    // that comes up meanwhile takes the keys typed to it).
    static void TypeKeys(const FakeInput& input) {
        input.Press(XK_F12);
        input.Press(XK_F12);
    }

    // Runs processing 5 as `wait` and checks what the user asked for meanwhile.
    void RunAndCheck(const char* name, const std::function<void(const FakeInput&)>& wait) {
        SCOPED_TRACE(name);
        const FakeInput input;
        ASSERT_TRUE(input.Usable());
        ASSERT_TRUE(TakeTheKeyboard(frame));
        view->Store.Modified = 1; // the close asks whether to save
        frame->Attach(5, [&](UiOwner) {
            running = true;
            TypeKeys(input);
            wait(input);
            running = false;
            view->Store.Modified = 1;
        });
        frame->RunProcessing(5);
        EXPECT_FALSE(running);
        // Each request, once, after the command.
        EXPECT_TRUE(
            WaitUntil([&] { return closeQuestions && dropQuestions && commands && keys >= 2; }, 20000))
            << "close " << closeQuestions << ", drop " << dropQuestions << ", command " << commands
            << ", keys " << keys;
        Pump();
        EXPECT_EQ(inside, 0) << "ran inside the command: " << ::testing::PrintToString(insideWhat);
        EXPECT_EQ(closeQuestions, 1);
        EXPECT_EQ(dropQuestions, 1);
        EXPECT_EQ(commands, 1);
        EXPECT_EQ(keys, 2);
        // The close was answered (Cancel): the window stays, with its data.
        EXPECT_TRUE(frame->IsShown());
        EXPECT_TRUE(view->Store.IsLoaded());
    }
};

// The message a command shows at its end (a count of what it did), answered No by the user.
void AnswerNo(CMainFrame* frame) {
    WxUi wx;
    After answer(600, [] {
        if (wxDialog* d = ModalDialog()) d->EndModal(wxID_NO);
    });
    // Its default is Yes: a Return typed before it appeared would answer Yes.
    EXPECT_EQ(wx.MessageBox(frame, "続けますか", "Dravelton", mb::YesNo | mb::IconQuestion), mb::IdNo);
}

TEST_F(Gate, WhatIsAskedDuringAProcessingsWorkIsDoneOnceAfterIt) {
    RunAndCheck("the work on the window's thread", [&](const FakeInput& input) {
        AskForEverything();
        input.Press(XK_Return);
        for (const wxLongLong start = wxGetLocalTimeMillis(); wxGetLocalTimeMillis() - start < 400;) {
            KeepAnswering();
            wxMilliSleep(2);
        }
        AnswerNo(frame);
    });
}

TEST_F(Gate, WhatIsAskedDuringTheWaitWindowIsDoneOnceAfterIt) {
    // As the save to a workbook waits for the office suite: the wait window shows after
    // its quiet time, and its loop runs while the user asks.
    RunAndCheck("the wait window", [&](const FakeInput&) {
        WxUi wx;
        const wxLongLong start = wxGetLocalTimeMillis();
        bool asked = false;
        EXPECT_TRUE(wx.WaitFor(
            frame,
            [&](int) {
                const wxLongLong now = wxGetLocalTimeMillis() - start;
                if (!asked && now > 500 && ModalDialog()) {
                    asked = true;
                    AskForEverything();
                }
                return asked && now > 1200;
            },
            [] { return std::string("作成中…"); }));
        EXPECT_TRUE(asked);
    });
}

TEST_F(Gate, WhatIsAskedDuringAnOpenIsDoneOnceAfterIt) {
    const std::string big = folder.Path + "/big.csv";
    {
        std::ofstream out(big, std::ios::binary);
        for (int i = 0; i < 300000; ++i) out << i << ",abcdefghij,klmnopqrst," << i * 7 << "\r\n";
    }
    RunAndCheck("the open", [&](const FakeInput&) {
        bool asked = false;
        view->Store.Modified = 0; // the open closes the data without a question
        ui.OnProgressPos = [&](int) {
            if (asked) return;
            asked = true;
            AskForEverything();
            // The open's next steps serve the window.
            xwin::Sync();
        };
        EXPECT_TRUE(frame->Document()->OpenWorkingFile(frame, big));
        ui.OnProgressPos = nullptr;
        EXPECT_TRUE(asked);
    });
}

TEST_F(Gate, WhatIsAskedAsADialogLeavesTheScreenIsDoneOnceAfterIt) {
    // The windows below a closed dialog are repainted before the work after it goes on.
    RunAndCheck("the repaint below a dialog", [&](const FakeInput&) {
        WxUi wx;
        wxDialog dialog(frame, wxID_ANY, "dialog", wxDefaultPosition, wxSize(400, 300));
        After end(300, [&] {
            AskForEverything();
            dialog.EndModal(wxID_OK);
        });
        dialog.ShowModal();
    });
}

TEST_F(Gate, WhatIsAskedBeforeAMessageOfTheCommandShowsIsDoneOnceAfterIt) {
    RunAndCheck("a message", [&](const FakeInput& input) {
        AskForEverything();
        input.Press(XK_Return);
        AnswerNo(frame);
    });
}

// The user's clicks and keys keep their order through a run: a press, then a motion with
// the button down, then the release, reach the grid in that order after it.
TEST_F(Gate, InputGivenDuringARunReachesTheWindowInItsOrder) {
    const FakeInput input;
    ASSERT_TRUE(input.Usable());
    Pump();
    std::vector<std::string> seen;
    const auto note = [&](const char* what) {
        return [&seen, what](wxMouseEvent& e) {
            seen.push_back(what);
            e.Skip();
        };
    };
    view->Bind(wxEVT_LEFT_DOWN, note("press"));
    view->Bind(wxEVT_MOTION, note("motion"));
    view->Bind(wxEVT_LEFT_UP, note("release"));
    const wxPoint at = view->ClientToScreen(wxPoint(200, 200));
    input.Motion(input.Dpy, -1, at.x, at.y, CurrentTime);
    XSync(input.Dpy, False);
    Pump();
    seen.clear();
    frame->Attach(5, [&](UiOwner) {
        input.Button(input.Dpy, 1, True, CurrentTime);
        XSync(input.Dpy, False);
        for (int i = 0; i < 20; ++i) {
            KeepAnswering();
            wxMilliSleep(5);
        }
        input.Motion(input.Dpy, -1, at.x + 30, at.y + 40, CurrentTime);
        XSync(input.Dpy, False);
        for (int i = 0; i < 20; ++i) {
            KeepAnswering();
            wxMilliSleep(5);
        }
        input.Button(input.Dpy, 1, False, CurrentTime);
        XSync(input.Dpy, False);
        EXPECT_TRUE(seen.empty()) << "reached the grid during the run: " << seen.front();
    });
    frame->RunProcessing(5);
    ASSERT_TRUE(WaitUntil([&] { return std::count(seen.begin(), seen.end(), "release") > 0; }, 20000));
    Pump();
    // Motions may be merged, and the motion to the starting point may come late (the
    // display holds a last motion back); the press comes before the motion with the
    // button down, the release last.
    const auto press = std::find(seen.begin(), seen.end(), "press");
    ASSERT_NE(press, seen.end()) << ::testing::PrintToString(seen);
    EXPECT_NE(std::find(press, seen.end(), "motion"), seen.end())
        << "the motion with the button down came before the press: " << ::testing::PrintToString(seen);
    EXPECT_EQ(seen.back(), "release") << ::testing::PrintToString(seen);
}

} // namespace
} // namespace dv::test
