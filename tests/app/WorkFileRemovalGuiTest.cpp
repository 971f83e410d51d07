// The work files of closed data go on the removing thread: the window takes its events
// while a disk slow to give back the room of large files removes them, at a close and at
// the exit. The removals are made slow through the removal hook.
#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/MainView.h"
#include "document/WorkStore.h"
#include "platform/TempFiles.h"
#include "support/GuiFixtures.h"

namespace dv::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto SlowRemoval = std::chrono::milliseconds(300);

struct WorkFileRemoval : ViewWindow {
    std::atomic<int> removed{0}, onWindowThread{0};

    void SetUp() override {
        ViewWindow::SetUp();
        std::string data;
        for (int i = 0; i < 2000; ++i) data += std::to_string(i) + ",abc,def\r\n";
        Load(data);
        // Two processings: an undo level, and a spare that the second commit leaves.
        for (const char* text : {"x,y", "p,q"}) {
            ASSERT_EQ(view->BeginOutput(nullptr), 1);
            view->OutputFile->WriteLine(text);
            ASSERT_EQ(view->CommitOutput(nullptr, 0), 1);
        }
        view->Modified = 0;
        ASSERT_GE(WorkFiles().size(), 4u);
        SetRemoveFileHook([this](const std::string&) {
            if (wxIsMainThread()) ++onWindowThread;
            ++removed;
            std::this_thread::sleep_for(SlowRemoval);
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

// A close: the longest time between two events of a 10 ms timer, from the close until
// the last file is gone, stays under 0.1 s.
TEST_F(WorkFileRemoval, TheWindowAnswersWhileTheFilesOfClosedDataAreRemoved) {
    wxGUIEventLoop loop;
    wxTimer tick(frame);
    Clock::time_point last = Clock::now();
    Clock::duration longest{};
    bool closed = false;
    frame->Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
        if (closed && FileRemovalsFinished(0)) loop.Exit();
    });
    frame->CallAfter([&] {
        last = Clock::now();
        closed = view->CloseWithPrompt(nullptr, 0) == 1;
        tick.Start(10);
    });
    loop.Run();
    tick.Stop();
    EXPECT_TRUE(closed);
    EXPECT_GE(removed.load(), 4);
    EXPECT_EQ(onWindowThread.load(), 0);
    EXPECT_LT(std::chrono::duration<double>(longest).count(), 0.1);
    EXPECT_EQ(WorkFiles(), std::vector<std::string>());
}

// The exit: the store's files and the leftovers of the run go on the removing thread,
// and the exit waits for them through the wait that shows what it waits for.
TEST_F(WorkFileRemoval, TheExitWaitsForTheRemovalsWithProgress) {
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
