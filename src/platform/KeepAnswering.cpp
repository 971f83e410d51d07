/*
 * Holds one service for the process and calls it from the thread that installed it, with at least
 * a period between calls; `serving` keeps a service from entering itself.
 */
#include "platform/KeepAnswering.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace dv {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<AnsweringService> service{nullptr};
std::thread::id serviceThread;
Clock::time_point lastServed;
bool serving = false;

} // namespace

bool AnsweringHere() {
    return service.load(std::memory_order_acquire) && std::this_thread::get_id() == serviceThread && !serving;
}

void KeepAnswering() {
    const AnsweringService s = service.load(std::memory_order_acquire);
    // `serving` belongs to the served thread: read there alone.
    if (!s || std::this_thread::get_id() != serviceThread || serving) return;
    const Clock::time_point now = Clock::now();
    if (now - lastServed < std::chrono::milliseconds(KeepAnsweringEveryMs)) return;
    struct Serving {
        Serving() { serving = true; }
        ~Serving() {
            serving = false;
            // Counted from the service's end: after one that took 100 ms, the work still gets 40
            // ms before the next.
            lastServed = Clock::now();
        }
    } const during;
    s();
}

AnsweringService SetAnsweringService(AnsweringService s) {
    serviceThread = std::this_thread::get_id();
    lastServed = Clock::now();
    // Exchanged last, so a thread that loads the new service also sees the thread and time stored
    // above.
    return service.exchange(s);
}

} // namespace dv
