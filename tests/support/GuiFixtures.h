// Shared helpers of the GUI tests: pumping the event loop, waiting on the screen, a folder for a test's
// files, a frame with the real grid view and its commands, and window pictures.
#pragma once

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "common/AppState.h"
#include "platform/XWindows.h"
#include "support/FakeUi.h"
#include "support/ScreenKeyboard.h"
#include "view/ChildView.h"
#include "view/ViewCommandsWx.h"

namespace dv::test {

// What the test application does with an exception that escaped an event handler
// while a loop runs: empty for the toolkit's default; a test may install the
// application's handling for its own duration.
extern std::function<bool()> OnLoopException;

// Lets the window system deliver its events: each round asks the display server for
// all it has sent (a round trip, however long a loaded machine takes over it), takes
// those events and waits 5 ms.
inline void Pump(int rounds = 20) {
    for (int i = 0; i < rounds; ++i) {
        xwin::Sync();
        wxYield();
        wxMilliSleep(5);
    }
}

// Presses the button `id` of `window` as a click does: its button event, sent to it.
inline void PressButton(wxWindow* window, int id) {
    wxWindow* button = window->FindWindow(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(button);
    button->ProcessWindowEvent(e);
}

// The limit of a wait on the screen: only a guard against a test that would hang, far
// beyond what the slowest machine takes.
inline constexpr int WaitLimitMs = 90000;

// Takes events until `done` holds; false when it still does not after `limitMs`. The
// wait ends with the event, not with a time that a loaded machine may miss.
inline bool WaitUntil(const std::function<bool()>& done, int limitMs = WaitLimitMs) {
    const wxLongLong start = wxGetLocalTimeMillis();
    while (!done()) {
        if (wxGetLocalTimeMillis() - start > limitMs) return false;
        xwin::Sync();
        wxYield();
        xwin::WaitForServer(5);
    }
    return true;
}

// Gives `window`'s top-level window the keyboard, as a click on it would, and waits until
// the display server sends the keys there; false when it does not within the limit. The
// toolkit names the focus inside a window as soon as it is asked, but a key sent before the
// server has moved its focus to the window goes elsewhere, and is lost. The window is given
// the keyboard again each second: one not yet on the screen cannot take it.
inline bool TakeTheKeyboard(wxWindow* window) {
    wxWindow* top = wxGetTopLevelParent(window);
    if (!top) return false;
    wxLongLong given = 0;
    return WaitUntil([&] {
        const unsigned long x = xwin::WindowOf(top->GetHandle());
        if (TakesTheKeys(x)) return true;
        if (wxGetLocalTimeMillis() - given >= 1000) {
            GiveTheKeys(x);
            given = wxGetLocalTimeMillis();
        }
        return false;
    });
}

// A fresh folder for a test's files, removed with it. (The work folder is already
// private to the test process.)
struct TempFolder {
    std::string Path;
    explicit TempFolder(const char* prefix) {
        Path = wxFileName::CreateTempFileName(prefix).utf8_string();
        std::remove(Path.c_str());
        wxFileName::Mkdir(wxString::FromUTF8(Path), 0700);
    }
    ~TempFolder() { wxFileName::Rmdir(wxString::FromUTF8(Path), wxPATH_RMDIR_RECURSIVE); }
};

// A frame holding the grid view with every view command installed.
struct ViewWindow : ::testing::Test {
    TempFolder folder{"viewwin"};
    wxFrame* frame = nullptr;
    CChildView* view = nullptr;
    FakeUi& ui = dynamic_cast<FakeUi&>(App().GetUi());

    void SetUp() override {
        App().FieldDelimiter = std::string(1, ',');
        frame = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(0, 0), wxSize(800, 600));
        view = new CChildView(frame);
        InstallViewCommands(*view);
        frame->Show();
        Pump();
    }
    void TearDown() override {
        frame->Destroy();
        Pump();
    }
    // Opens CP932 bytes as the data, unmodified.
    void Load(const std::string& bytes) {
        const std::string path = folder.Path + "/in.csv";
        std::ofstream(path, std::ios::binary) << bytes;
        ASSERT_EQ(view->Store.OpenWorkingFile(nullptr, path, 1, ""), 1);
        view->Store.Modified = 0;
        Pump();
    }
    std::string Record(int r) {
        std::string line;
        view->Store.ReadRecord(r, line);
        return line;
    }
};

// Copies `size` pixels of `from` at `at` into a PNG file.
inline void SaveDcPicture(wxDC& from, const wxPoint& at, const wxSize& size, const wxString& file) {
    wxBitmap bmp(size);
    wxMemoryDC mem(bmp);
    mem.Blit(0, 0, size.x, size.y, &from, at.x, at.y);
    mem.SelectObject(wxNullBitmap);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    bmp.ConvertToImage().SaveFile(file, wxBITMAP_TYPE_PNG);
}

// Saves what the screen shows in `rect` as a PNG file.
inline void SaveScreen(const wxRect& rect, const wxString& file) {
    for (wxWindow* w : wxTopLevelWindows) {
        w->Refresh();
        w->Update();
    }
    Pump(10);
    wxScreenDC screen;
    SaveDcPicture(screen, rect.GetPosition(), rect.GetSize(), file);
}

// Saves the window's own contents, painted afresh (not the screen there, which may still
// show a window closed before it), as a PNG file.
inline void SaveWindowPicture(wxWindow* w, const wxString& file) {
    w->Refresh();
    w->Update();
    Pump(10);
    wxWindowDC dc(w);
    SaveDcPicture(dc, wxPoint(0, 0), w->GetSize(), file);
}

} // namespace dv::test
