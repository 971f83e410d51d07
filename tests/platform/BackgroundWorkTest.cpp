// Work done on a worker thread while the user waits: it has ended when the wait returns,
// a stop reaches it through its flag, a step it cannot break off is waited for in the
// window however often the user stops again, and its exception reaches the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/BackgroundWork.h"
#include "support/FakeUi.h"

namespace dv::test {
namespace {

using namespace std::chrono_literals;

TEST(RunWhileWaiting, EndsStopsAndWaitsForWhatCannotBeBrokenOff) {
    const struct {
        const char* Name;
        int StopsBeforeRelease; // waits the user stops before the work may end; -1: none
        bool Finished;
    } cases[] = {
        {"runs to its end", -1, true},
        {"stopped", 0, false},
        {"stopped three times during a step it cannot break off", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeUi ui;
        std::atomic<bool> release{c.StopsBeforeRelease <= 0}, sawStop{false}, ended{false};
        int waits = 0;
        ui.Waiter = [&](UiOwner, const std::function<bool(int)>& poll, const std::function<std::string()>&) {
            if (c.StopsBeforeRelease < 0) {
                while (!poll(100)) {
                }
                return true;
            }
            if (++waits >= c.StopsBeforeRelease) release = true;
            return false;
        };
        const bool finished = RunWhileWaiting(
            ui, nullptr,
            [&](const std::atomic<bool>& stop) {
                // A step that does not look at the flag until it is released, and a
                // fallback so that a caller that stops waiting fails the test, not hangs.
                for (auto until = std::chrono::steady_clock::now() + 30s;
                     !release && std::chrono::steady_clock::now() < until;)
                    std::this_thread::sleep_for(1ms);
                while (c.StopsBeforeRelease >= 0 && !stop) std::this_thread::sleep_for(1ms);
                sawStop = stop.load();
                ended = true;
            },
            [] { return std::string("work"); });
        EXPECT_EQ(finished, c.Finished);
        EXPECT_TRUE(ended);
        EXPECT_EQ(sawStop, !c.Finished);
        if (c.StopsBeforeRelease > 0) {
            EXPECT_GE(waits, c.StopsBeforeRelease);
        }
    }
}

TEST(RunWhileWaiting, TheWorksExceptionReachesTheCaller) {
    FakeUi ui;
    EXPECT_THROW(RunWhileWaiting(
                     ui, nullptr, [](const std::atomic<bool>&) { throw std::runtime_error("broken"); },
                     [] { return std::string(); }),
                 std::runtime_error);
}

} // namespace
} // namespace dv::test
