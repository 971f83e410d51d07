// Where the display server sends the keys, asked of the server itself: the toolkit names a
// focus as soon as it is asked for one, before the server has moved its own.
#pragma once

namespace dv::test {

// Whether the server sends the keys to X window `w`: they go to its focus window, or to
// the window under the pointer where that one is inside the focus window (a focus on the
// root, or following the pointer); true where that window is `w` or inside it.
bool TakesTheKeys(unsigned long w);

// Gives X window `w` the keyboard now, as a window manager does on a click. (The toolkit's
// own request carries the time of the last input it saw and is ignored by the server when
// the focus moved since, as it does when a window that had it is destroyed.)
void GiveTheKeys(unsigned long w);

// Presses Ctrl with the letter `key` where the server sends the keys: both pressed and
// released in one batch of requests, waited for once, so that the server does not hold
// them down while the test waits for its turn on a loaded machine (a key held past the
// server's repeat delay repeats: a paste or an undo twice). False without the server's
// test extension.
bool PressCtrlKey(char key);

} // namespace dv::test
