#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/evtloop.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>

#include "app/OstrelApp.h"
#include "platform/TempFiles.h"
#include "support/GuiFixtures.h"

namespace dv::test {
namespace {

struct EscapedExceptions : ViewWindow {
    void SetUp() override {
        ViewWindow::SetUp();
        OnLoopException = [] { return KeepRunningAfterException(); };
    }
    void TearDown() override {
        OnLoopException = nullptr;
        ViewWindow::TearDown();
    }
};

// A click whose handler throws, in the middle of a processing (its output open and
// the busy cursor on): the loop goes on to the next event, the output is dropped, the
// data stay loaded and unchanged, and the message says what failed.
TEST_F(EscapedExceptions, AHandlerThatThrowsLeavesTheProgramAndItsDataRunning) {
    Load("a,b\r\nc,d\r\n");
    const struct {
        std::function<void()> Throw;
        const char* Message;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, "メモリの確保に失敗しました"},
        {[] { throw std::runtime_error("broken"); }, "メモリの確保に失敗しました"},
        {[] {
             throw std::filesystem::filesystem_error(
                 "open", std::filesystem::path("/data/x.csv"),
                 std::make_error_code(std::errc::no_such_file_or_directory));
         },
         "/data/x.csv\nファイルのオープンに失敗しました"},
    };
    auto* button = new wxButton(frame, wxID_ANY, "run");
    const std::function<void()>* thrower = nullptr;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        wxBeginBusyCursor();
        (*thrower)();
    });
    for (const auto& c : cases) {
        thrower = &c.Throw;
        ui.Messages.clear();
        ASSERT_EQ(view->Store.BeginOutput(nullptr), 1);
        const std::string output = view->Store.OutputPath;
        wxGUIEventLoop loop;
        bool after = false;
        button->CallAfter([button] {
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->HandleWindowEvent(click);
        });
        frame->CallAfter([&] {
            after = true;
            loop.Exit();
        });
        loop.Run();
        EXPECT_TRUE(after) << c.Message;
        EXPECT_TRUE(ui.Saw(c.Message)) << c.Message;
        EXPECT_FALSE(wxIsBusy());
        EXPECT_EQ(view->Store.OutputFile, nullptr);
        FinishFileRemovals();
        EXPECT_FALSE(std::filesystem::exists(output));
        EXPECT_EQ(view->Store.RecordCount, 2);
        EXPECT_EQ(Record(1), "c,d");
    }
}

} // namespace
} // namespace dv::test
