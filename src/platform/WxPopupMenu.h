// A popup menu whose chosen command runs once the menu is gone.
#pragma once

#include <functional>

class wxMenu;

namespace dv {

// Shows `menu` through `popup` (a window's or an event's PopupMenu) and runs the command
// chosen in it, as the menu would have sent it, only once `popup` has returned. While a
// popup menu call runs, the toolkit names the window that opened the menu as the one
// with the keyboard (wxWindow::FindFocus), also for every dialog a command of the menu
// shows in the meantime: the editing keys of that dialog's text boxes would act on
// nothing, and focus checks would answer for the wrong window.
void PopupMenuThenRun(wxMenu& menu, const std::function<void()>& popup);

} // namespace dv
