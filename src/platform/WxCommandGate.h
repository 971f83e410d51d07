// One command at a time. Every way work starts (a command, a processing, a key, a click,
// a drop, the window's close, a start-up open, a call queued for a window) asks this gate.
// While a command runs, the user's input to the program's windows and the windows'
// closes are held, in their order, and delivered once the command has ended; a request
// that reaches the program meanwhile anyway (a drop, a command posted to a window, a call
// queued for it) is held as work to do once after the command, each through the gate
// again. Nothing of the kind is dispatched by a loop nested in the command (the wait
// window, a message, the repaint below a closed dialog, the serve of KeepAnswering).
//
// Input held during a run never answers a question asked at its end: the question's
// window is newer than the input, which waits in its line until the question has been
// answered.
#pragma once

#include <functional>

class wxWindow;

namespace dv {

// True while a command runs on the window's thread.
bool CommandRunning();

// Held by whatever runs a command, for as long as it runs. Scopes nest: the command ends
// with the outermost, and then what was held is delivered, in order.
class CommandScope {
public:
    CommandScope();
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;
};

// Asked by an entry before it starts work: true when it may start now (no command runs,
// or the call is the running command's own, made by its code rather than by a loop nested
// in it). Otherwise `later` is held, to be called once after the command, and false is
// returned: the caller does nothing now.
bool MayStartNow(std::function<void()> later);

// While it lives, work runs on the window's thread that takes no events (a wait for
// work on another thread): the input to the program's windows is held even under a
// modal window of its own.
class WorkOnThisThread {
public:
    WorkOnThisThread();
    ~WorkOnThisThread();
    WorkOnThisThread(const WorkOnThisThread&) = delete;
    WorkOnThisThread& operator=(const WorkOnThisThread&) = delete;
};

// Takes every event the display server has sent that the toolkit has not dispatched yet:
// input and closes are held in the gate's line, the others are put back for the event
// loop in their order. For the loops that serve the windows without dispatching their
// handlers. `allWindows`: while work runs, the input of every window is held (else a
// dialog that waits for the user under a command keeps its own).
void TakeDisplayEvents(bool allWindows);

// Before a question (a modal window) is shown: the input given before it appears is
// held with the rest of the line while a command runs or input waits, never its answer.
void TakeInputBeforeQuestion();

// The gate on the toolkit's events, installed while it lives (the main window holds one).
class CommandGateScope {
public:
    CommandGateScope();
    ~CommandGateScope();
    CommandGateScope(const CommandGateScope&) = delete;
    CommandGateScope& operator=(const CommandGateScope&) = delete;
};

} // namespace dv
