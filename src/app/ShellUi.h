// The program's Ui: the wx implementation, with the status texts routed to the
// panes of the main window's status bar.
#pragma once

#include <wx/weakref.h>

#include "app/MyStatusBar.h"
#include "platform/WxUi.h"

class ShellUi : public dv::WxUi {
public:
    void AttachStatusBar(MyStatusBar* bar) { bar_ = bar; }
    void SetStatusInfo(const std::string& text) override;
    void SetStatusPane(dv::StatusPane pane, const std::string& text) override;

private:
    // Forgotten when the bar is destroyed with its frame.
    wxWeakRef<MyStatusBar> bar_;
};
