// What the X display server knows of the program's windows, asked of the server itself:
// the toolkit tells only what the program asked for, and a window manager does its part
// in moments of its own. Without X (another display system) nothing is known.
#pragma once

namespace dv::xwin {

// The X window of a toolkit widget (a GtkWidget*, as wxWindow::GetHandle gives it);
// 0 when the program does not run on X or the widget has no window yet.
unsigned long WindowOf(void* widget);

// Whether X window `w` has left the screen: unmapped, and no window manager holds it
// any more (it has taken its frame away and withdrawn its state). True for a window
// that no longer exists, and for 0.
bool Withdrawn(unsigned long w);

// Whether X window `w` is on the screen: mapped, and so is every window around it (a
// window manager's frame is mapped once the manager has placed the window).
bool Viewable(unsigned long w);

// Sends what the program asked of the server and waits for its answer: every event the
// server sent before it is then in the toolkit's queue.
void Sync();

// Sends what the program asked of the server, without waiting.
void Flush();

// Waits until the server sends the program something, or `ms` pass.
void WaitForServer(int ms);

} // namespace dv::xwin
