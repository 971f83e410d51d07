#include "platform/BackgroundWork.h"

#include <chrono>
#include <future>

namespace dv {

bool RunWhileWaiting(Ui& ui, UiOwner owner, const std::function<void(const std::atomic<bool>& stop)>& work,
                     const std::function<std::string()>& text) {
    std::atomic<bool> stop{false};
    std::future<void> done = std::async(std::launch::async, [&] { work(stop); });
    auto ended = [&](int maxWaitMs) {
        return done.wait_for(std::chrono::milliseconds(maxWaitMs)) == std::future_status::ready;
    };
    const bool finished = ui.WaitFor(owner, ended, text);
    if (!finished) {
        stop = true;
        // A step the work cannot break off (closing a file) may take a while yet: the
        // window stays alive meanwhile, also when the user stops this wait again.
        while (!ended(0) && !ui.WaitFor(owner, ended, [] { return std::string("中止しています..."); })) {
        }
    }
    done.get();
    return finished;
}

bool RunWhileWaiting(Ui& ui, UiOwner owner, const std::function<void(const std::atomic<bool>& stop)>& work,
                     const std::function<std::string()>& text, const std::function<int()>& percent) {
    struct Emptied {
        Ui& Bar;
        ~Emptied() { Bar.SetProgressPos(0); }
    } const emptied{ui};
    ui.SetProgressRange(0, 100);
    ui.SetProgressPos(0);
    const bool finished = RunWhileWaiting(ui, owner, work, [&] {
        ui.SetProgressPos(percent());
        return text();
    });
    if (finished) ui.SetProgressPos(percent());
    return finished;
}

} // namespace dv
