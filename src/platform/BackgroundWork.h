// Work of the program's own that may take long (writing a workbook of many rows) done on
// a worker thread while the user waits through Ui::WaitFor: the windows keep painting,
// the waiting window tells what is being done and its 中止 asks the work to stop.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/Ui.h"

namespace dv {

// Runs `work` on a worker thread and waits for it through ui.WaitFor, showing `text`
// (called on this thread). The work must touch no window, no Ui and nothing this thread
// may use meanwhile: it works on copies and on files of its own. It looks at `stop` often
// and returns early once it is set. When the user stops the wait, `stop` is set and the
// work is waited for to its end in a wait that says it is stopping. An exception
// of the work is thrown again here. False when the user stopped the work; the work has
// ended either way when this returns.
bool RunWhileWaiting(Ui& ui, UiOwner owner, const std::function<void(const std::atomic<bool>& stop)>& work,
                     const std::function<std::string()>& text);

// The same with the status bar's progress from 0 to 100 at `percent` (called on this
// thread with `text`), empty again when this returns. Work that ends shows where it ended
// (full when it is done) before the bar is emptied: the last look at it while it ran may
// stand well before its end.
bool RunWhileWaiting(Ui& ui, UiOwner owner, const std::function<void(const std::atomic<bool>& stop)>& work,
                     const std::function<std::string()>& text, const std::function<int()>& percent);

} // namespace dv
