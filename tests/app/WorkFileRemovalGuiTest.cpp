// The work files of closed data go on the removing thread: the window takes its events
// while a disk slow to give back the room of large files removes them, at a close and at
// the exit. The removals are made slow through the removal hook: at a close, each lasts
// until the window has answered more events (the window's thread waiting on one would
// never let it end), at the exit a fixed time.
#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/MainView.h"
#include "document/WorkStore.h"
#include "platform/InstanceLock.h"
#include "platform/TempFiles.h"
#include "support/GuiFixtures.h"

namespace dv::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto SlowRemoval = std::chrono::milliseconds(300);

struct WorkFileRemoval : ViewWindow {
    std::atomic<int> removed{0}, onWindowThread{0};
    // While on, a removal waits for three ticks of the window (`ticks`), at most 10 s;
    // `starved` counts those that waited in vain.
    std::atomic<bool> waitForTicks{false};
    std::atomic<int> ticks{0}, starved{0};

    void SetUp() override {
        ViewWindow::SetUp();
        std::string data;
        for (int i = 0; i < 2000; ++i) data += std::to_string(i) + ",abc,def\r\n";
        Load(data);
        // Two processings: an undo level, and a spare that the second commit leaves.
        for (const char* text : {"x,y", "p,q"}) {
            ASSERT_EQ(view->Store.BeginOutput(nullptr), 1);
            view->Store.OutputFile->WriteLine(text);
            ASSERT_EQ(view->Store.CommitOutput(nullptr, 0), 1);
        }
        view->Store.Modified = 0;
        ASSERT_GE(WorkFiles().size(), 4u);
        SetRemoveFileHook([this](const std::string&) {
            if (wxIsMainThread()) ++onWindowThread;
            ++removed;
            if (!waitForTicks) {
                std::this_thread::sleep_for(SlowRemoval);
                return;
            }
            const int start = ticks.load();
            const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
            while (ticks.load() < start + 3 && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (ticks.load() < start + 3) ++starved;
        });
    }
    void TearDown() override {
        FinishFileRemovals();
        SetRemoveFileHook({});
        ViewWindow::TearDown();
    }
    static std::vector<std::string> WorkFiles() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(WorkFolderPath()))
            names.push_back(e.path().filename().string());
        return names;
    }
};

// A close: the window answers a 10 ms timer while each file is removed, and the longest
// time between two of its events, from the close until the last file is gone, stays near
// the longest of the same timer without a close, measured just before on the same machine
// (the machine's load stretches both alike; a window waiting on a removal would wait
// 10 s).
TEST_F(WorkFileRemoval, TheWindowAnswersWhileTheFilesOfClosedDataAreRemoved) {
    waitForTicks = true;
    wxTimer tick(frame);
    Clock::time_point last;
    Clock::duration longest{};
    std::function<bool()> done;
    wxGUIEventLoop* running = nullptr;
    frame->Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
        ++ticks;
        if (done() && running) running->Exit();
    });
    // The baseline: as many ticks as the close takes at least (three a file, four files).
    const int baselineTicks = 12;
    {
        wxGUIEventLoop loop;
        running = &loop;
        done = [&] { return ticks.load() >= baselineTicks; };
        frame->CallAfter([&] {
            last = Clock::now();
            tick.Start(10);
        });
        loop.Run();
        tick.Stop();
    }
    const Clock::duration baseline = longest;
    longest = {};
    bool closed = false;
    {
        wxGUIEventLoop loop;
        running = &loop;
        done = [&] { return closed && FileRemovalsFinished(0); };
        frame->CallAfter([&] {
            last = Clock::now();
            closed = view->Store.CloseWithPrompt(nullptr, 0) == 1;
            tick.Start(10);
        });
        loop.Run();
        tick.Stop();
    }
    EXPECT_TRUE(closed);
    EXPECT_GE(removed.load(), 4);
    EXPECT_EQ(onWindowThread.load(), 0);
    EXPECT_EQ(starved.load(), 0);
    const double seconds = std::chrono::duration<double>(longest).count(),
                 usual = std::chrono::duration<double>(baseline).count();
    EXPECT_LT(seconds, 4 * usual + 0.3) << "without a close: " << usual << " s";
    EXPECT_EQ(WorkFiles(), std::vector<std::string>());
}

// The exit: the store's files and the leftovers of the run go on the removing thread,
// and the exit waits for them through the wait that shows what it waits for.
TEST_F(WorkFileRemoval, TheExitWaitsForTheRemovalsWithProgress) {
    // The program's own work folder, whose leftovers its exit sweeps.
    InstanceLock program;
    ASSERT_EQ(program.Acquire(AppState::AppName()), InstanceLock::Result::Held) << program.Reason();
    ViewDocument document(*view);
    ui.WaitTexts.clear();
    document.CloseWorkingFile();
    EXPECT_TRUE(FileRemovalsFinished(0));
    EXPECT_GE(removed.load(), 4);
    EXPECT_EQ(onWindowThread.load(), 0);
    ASSERT_FALSE(ui.WaitTexts.empty());
    EXPECT_NE(ui.WaitTexts.front().find("作業ファイルを削除中"), std::string::npos) << ui.WaitTexts.front();
    EXPECT_EQ(WorkFiles(), std::vector<std::string>());
}

} // namespace
} // namespace dv::test
