// The string-count survey window as its user drives it: a loaded list is counted; a list
// file that fails while read is said to have failed and changes nothing, even after the
// answer to empty the list first.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "shori/char/MojiCntWnd.h"
#include "support/GuiFixtures.h"

namespace dv::test {
namespace {

using MojiCntWindow = ViewWindow;

TEST_F(MojiCntWindow, ALoadedListIsCountedAndAFailedLoadChangesNothing) {
    Load("ab,b\r\nab\r\n");
    const std::string list = folder.Path + "/list.txt";
    std::ofstream(list, std::ios::binary) << "ab\rb\r\n";
    auto* window = new CMojiCnt(frame);
    ui.QueueOpenFiles({list});
    window->OnLoadSurveyStrings();
    EXPECT_EQ(window->SurveyStrings(), (std::vector<std::string>{"ab", "b"}));

    for (const int answer : {mb::IdNo, mb::IdYes}) { // add to the list, or empty it first
        SCOPED_TRACE(answer);
        const size_t shown = ui.Messages.size();
        ui.QueueAnswer(answer);
        ui.QueueOpenFiles({"/proc/self/mem"}); // it opens, and its first read fails
        window->OnLoadSurveyStrings();
        ASSERT_EQ(ui.Messages.size(), shown + 2); // the question, then the failure
        // The file, the system's reason, then the failure.
        EXPECT_EQ(ui.Messages.back().Text, "/proc/self/mem\n" + std::generic_category().message(EIO) +
                                               "\nファイルのオープンに失敗しました");
        EXPECT_EQ(window->SurveyStrings(), (std::vector<std::string>{"ab", "b"}));
    }
    window->Destroy();
}

} // namespace
} // namespace dv::test
