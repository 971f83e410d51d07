// The window's service while work runs on its thread (see KeepAnswering.h).
#pragma once

namespace dv {

// Takes what the display server has sent: its questions are answered as they are read
// (a window manager's ping), the input and the closes wait in the command gate's line
// (WxCommandGate.h) in their order, every other event (a drop, a resize) is put back for
// the event loop to take once the work has ended, and the windows paint what needs
// painting. Calls no handler but the windows' painting, and runs no timer or idle work.
void ServeWindowWhileBusy();

// The same for a wait that is not the work itself (a window leaving the screen): a
// dialog that waits for the user under a command keeps its own input.
void ServeWindows();

// Installs ServeWindowWhileBusy as the service of KeepAnswering on this thread while it
// lives (the main window holds one).
class KeepAnsweringScope {
public:
    KeepAnsweringScope();
    ~KeepAnsweringScope();
    KeepAnsweringScope(const KeepAnsweringScope&) = delete;
    KeepAnsweringScope& operator=(const KeepAnsweringScope&) = delete;

private:
    void (*before_)() = nullptr;
};

} // namespace dv
