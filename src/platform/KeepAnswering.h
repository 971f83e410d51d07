// Long work on the window's thread keeps the window answering: between its steps the
// display server's questions (a window manager's ping) are answered and what was
// uncovered is painted, while the user's input, a close and a drop wait until the work
// has ended, so nothing acts on the data under a running command.
#pragma once

namespace dv {

// How long the window may go without being served while work runs on its thread.
inline constexpr int KeepAnsweringEveryMs = 40;

// Called often by long work on the window's thread (at each progress step, every few
// thousand records, comparisons or blocks): cheap, it serves the window at most every
// KeepAnsweringEveryMs. On another thread, without a service, or inside the service
// itself it does nothing.
void KeepAnswering();

// The service of the window (the GUI's); null removes it. It is called on the thread that
// installed it. Returns the service installed before.
using AnsweringService = void (*)();
AnsweringService SetAnsweringService(AnsweringService service);

} // namespace dv
