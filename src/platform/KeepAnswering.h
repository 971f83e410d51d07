// Long work on the window's thread keeps the window answering: between its steps the
// display server's questions (a window manager's ping) are answered and what was
// uncovered is painted, while the user's input, a close and a drop wait until the work
// has ended, so nothing acts on the data under a running command.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace dv {

// How long the window may go without being served while work runs on its thread.
inline constexpr int KeepAnsweringEveryMs = 40;

// Called often by long work on the window's thread (at each progress step, every few
// thousand records, comparisons or blocks): cheap, it serves the window at most every
// KeepAnsweringEveryMs. On another thread, without a service, or inside the service
// itself it does nothing.
void KeepAnswering();

// True on the thread that KeepAnswering serves, outside the service itself: a wait there
// is a wait of the window.
bool AnsweringHere();

// Waits on `changed` under `lock` until done() holds. On the served thread it wakes every
// half period to serve the window, the lock released meanwhile: the window answers while
// its thread waits for another (a write going to the disk, workers that wait for a
// processor on a loaded machine).
template <class Done>
void WaitAnswering(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, Done done) {
    if (!AnsweringHere()) {
        changed.wait(lock, done);
        return;
    }
    while (!changed.wait_for(lock, std::chrono::milliseconds(KeepAnsweringEveryMs / 2), done)) {
        lock.unlock();
        KeepAnswering();
        lock.lock();
    }
}

// The service of the window (the GUI's); null removes it. It is called on the thread that
// installed it. Returns the service installed before.
using AnsweringService = void (*)();
AnsweringService SetAnsweringService(AnsweringService service);

} // namespace dv
