// A run's or an open's progress and its information text end with it, however it ends:
// nothing left on the status bar looks as if it were still running.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/Dispatcher.h"
#include "common/Message.h"
#include "common/ProgressScope.h"
#include "support/FileFaults.h"
#include "view/QuickFixture.h"
#include "view/ShoriSub.h"

namespace dv::test {
namespace {

class ProgressEndTest : public QuickTest {
protected:
    void SetUp() override { Dispatcher().DetachAll(); }
    void TearDown() override { Dispatcher().DetachAll(); }

    // The bar is empty and the information text cleared, after progress was shown.
    void ExpectBarCleared(const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(Ui().ProgressPos, 0);
        ASSERT_FALSE(Ui().StatusInfos.empty());
        EXPECT_EQ(Ui().StatusInfos.back(), "");
        EXPECT_EQ(AppObj().StatusInfoText, "");
        EXPECT_FALSE(ProgressScope::Running());
    }
    void ForgetBar() {
        Ui().StatusInfos.clear();
        Ui().ProgressPos = Ui().ProgressHigh = 0;
    }
};

// Processing 42 (copy the selected records n times) with the work disk full: the output
// fails while the bar is full and "レコード複写中..." is shown.
TEST_F(ProgressEndTest, FailedCopyOfRecordsOnAFullDisk) {
    std::vector<std::string> records;
    for (int i = 0; i < 400; ++i) records.push_back("record," + std::to_string(i));
    Load(records);
    Select(0, 399);
    ForgetBar();
    Answer({mb::IdYes, mb::IdOk});
    int done = -1;
    {
        FileSizeLimit full(20000); // the data are ~5 KB: twenty copies do not fit
        done = RunQuickOperation(S(), Target(), &Hooks, 3, 20);
    }
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(Ui().Messages.empty());
    EXPECT_GT(Ui().ProgressHigh, 50);
    EXPECT_NE(std::find(Ui().StatusInfos.begin(), Ui().StatusInfos.end(), "レコード複写中..."),
              Ui().StatusInfos.end());
    ExpectBarCleared("copy ×20, disk full");
    EXPECT_EQ(Records().size(), 400u);
}

// The commit's open refuses the output (a record over the record limit): the data stay.
TEST_F(ProgressEndTest, RefusedCommit) {
    Load({std::string(MaxRecordBytes - 1, 'x'), "b"});
    Mark({1});
    ForgetBar();
    Answer({mb::IdYes, mb::IdOk, mb::IdOk});
    // Serial numbers before every record: the first one grows over the limit.
    Hooks.FirstSerial = 1;
    EXPECT_EQ(RunQuickOperation(S(), Target(), &Hooks, 1, 0), 0);
    EXPECT_FALSE(Ui().Messages.empty());
    ExpectBarCleared("refused commit");
}

// A user's open that is refused (a file that is no text) and one that succeeds, each
// after a run that left nothing behind.
TEST_F(ProgressEndTest, RefusedAndSuccessfulOpens) {
    const struct {
        const char* What;
        std::string Bytes;
        int Result;
    } cases[] = {
        {"refused open", std::string("a\0b\0c\r\n", 7), 0},
        {"successful open", "a,b\r\nc,d\r\n", 1},
    };
    for (const auto& c : cases) {
        ForgetBar();
        Ui().SetProgressPos(100); // as a run before might have left it
        for (int i = 0; i < 3; ++i) Ui().QueueAnswer(mb::IdOk);
        EXPECT_EQ(S().OpenWorkingFile(nullptr, UserFile("o.csv", c.Bytes), 1, ""), c.Result) << c.What;
        ExpectBarCleared(c.What);
    }
}

// Through the dispatcher, a runner that stops on an exception half way, or that ends
// without clearing what it showed.
TEST_F(ProgressEndTest, DispatchedRunsEndingBadly) {
    DataState loaded;
    loaded.Loaded = true;
    loaded.FieldCount = 2;
    const struct {
        const char* What;
        bool Throws;
    } cases[] = {{"exception", true}, {"forgotten", false}};
    for (const auto& c : cases) {
        ForgetBar();
        Dispatcher().Attach(5, [&c](UiOwner) {
            InitProgress(1000);
            App().GetUi().SetStatusInfo("並べ替え中...");
            App().GetUi().SetProgressPos(100);
            if (c.Throws) throw std::runtime_error("stopped");
        });
        try {
            Dispatcher().RunProcessing(5, loaded);
        } catch (const std::runtime_error&) {
        }
        ExpectBarCleared(c.What);
    }
}

// A closing notice stays after the run; nested scopes clear at each end.
TEST_F(ProgressEndTest, ClosingNoticeStays) {
    ForgetBar();
    {
        ProgressScope outer("作成中...");
        {
            ProgressScope inner("オープン中...");
            Ui().SetProgressPos(70);
        }
        EXPECT_EQ(Ui().ProgressPos, 0);
        EXPECT_TRUE(ProgressScope::Running());
        ProgressScope::LeaveText("中止しました");
    }
    EXPECT_EQ(Ui().StatusInfos.back(), "中止しました");
    EXPECT_EQ(AppObj().StatusInfoText, "中止しました");
    EXPECT_FALSE(ProgressScope::Running());
}

} // namespace
} // namespace dv::test
