// A window manager (openbox) on the test's display for as long as the object lives, so
// that windows get a title bar and borders as on a desktop: a size or a position that
// counts the frame, or forgets it, shows only then. The toolkit keeps the frame sizes it
// has seen for later windows, so such tests run in a process of their own (suite
// UnderAWindowManager).
#pragma once

#include <fstream>
#include <string>

#include <wx/process.h>
#include <wx/utils.h>

#include "support/GuiFixtures.h"

namespace dv::test {

class WindowManager {
public:
    WindowManager() {
        if (Running()) return; // one is there already: it is left alone
        // The shell becomes openbox (exec), so the id is openbox's own.
        pid_ = wxExecute("sh -c 'exec openbox --sm-disable >/dev/null 2>&1'", wxEXEC_ASYNC, new wxProcess());
        if (pid_ <= 0) return;
        // It runs once it has named its check window; on a loaded machine that may take
        // a while.
        WaitUntil([] { return Running(); });
        Pump();
    }
    ~WindowManager() {
        if (pid_ <= 0) return;
        wxProcess::Kill(pid_, wxSIGTERM, wxKILL_NOCHILDREN);
        WaitUntil([this] { return !Alive(pid_); });
        Pump();
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Whether a window manager runs on the display (it names its check window on the root).
    static bool Running() {
        wxArrayString out, err;
        if (wxExecute("xprop -root _NET_SUPPORTING_WM_CHECK", out, err, wxEXEC_SYNC | wxEXEC_NODISABLE) != 0)
            return false;
        for (const wxString& line : out)
            if (line.Contains("window id")) return true;
        return false;
    }

private:
    // Whether the process runs (a process that ended and is not reaped yet does not).
    static bool Alive(long pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        std::getline(stat, text);
        const size_t end = text.rfind(')');
        return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
    }

    long pid_ = 0;
};

} // namespace dv::test
