#include <gtest/gtest.h>

#include <map>

#include "common/Message.h"
#include "common/StringTable.h"
#include "support/FakeUi.h"

namespace dv {
namespace {

TEST(Message, PrefixPrecedesTheTableTextAndTheCaptionIsTheAppName) {
    test::TestApp t;
    t.ui.QueueAnswer(mb::IdNo);
    int r = MessageBoxById(nullptr, "abc.csv\n", 30009, mb::YesNo | mb::IconQuestion);
    EXPECT_EQ(r, mb::IdNo);
    ASSERT_EQ(t.ui.Messages.size(), 1u);
    EXPECT_EQ(t.ui.Messages[0].Text, std::string("abc.csv\n") + LoadStringById(30009));
    EXPECT_EQ(t.ui.Messages[0].Caption, AppState::AppName());
    EXPECT_EQ(t.ui.Messages[0].Flags, mb::YesNo | mb::IconQuestion);
}

TEST(Message, UnknownNumberShowsNothing) {
    test::TestApp t;
    EXPECT_EQ(MessageBoxById(nullptr, "x", 1, mb::Ok), 0);
    EXPECT_TRUE(t.ui.Messages.empty());
}

TEST(StringTable, EveryNumberIsDefinedOnce) {
    std::map<int, int> count;
    for (const auto& e : StringTableEntries()) ++count[e.Id];
    for (const auto& [id, n] : count) EXPECT_EQ(n, 1) << "string " << id << " is defined " << n << " times";
}

TEST(Progress, StepIsAHundredthOfTheCountAtLeastOneAndTheBarStartsEmpty) {
    const struct {
        int Count, Step;
    } cases[] = {{0, 1}, {-5, 1}, {99, 1}, {100, 1}, {199, 1}, {250, 2}, {1'000'000, 10'000}};
    for (const auto& c : cases) {
        test::TestApp t;
        t.ui.ProgressPos = 57;
        EXPECT_EQ(InitProgress(c.Count), c.Step) << c.Count;
        EXPECT_EQ(t.ui.ProgressLower, 0);
        EXPECT_EQ(t.ui.ProgressUpper, 100);
        EXPECT_EQ(t.ui.ProgressPos, 0);
    }
}

TEST(ProcessingTime, ShowsHoursOfTheDayMinutesSecondsAndMilliseconds) {
    const struct {
        TimerReading Start, Now;
        const char* Text;
    } cases[] = {
        {{1000, 5000}, {1000, 5000}, "00:00:00.000"},
        {{1000, 5000}, {1000 + 3725, 5000 + 3725042}, "01:02:05.042"},
        {{1000, 5000}, {1000 + 25 * 3600, 5000 + 25 * 3600 * 1000 + 7}, "01:00:00.007"},
        {{0, 0}, {59 * 60 + 59, 3599999}, "00:59:59.999"},
        // A short open that crosses a second boundary of the wall clock is no second long.
        {{1000, 7900}, {1001, 8000}, "00:00:00.100"},
        // The tick counter wraps around; the difference still counts.
        {{0, 0xFFFFFF00u}, {1, 0x64u}, "00:00:00.356"},
        {{0, 0xFFFFFF00u}, {2, 0x64u + 1000}, "00:00:01.356"},
        // The wall clock set back changes nothing.
        {{5000, 0}, {4000, 250}, "00:00:00.250"},
    };
    for (const auto& c : cases) {
        test::TestApp t;
        TimerReading now = c.Start;
        t.app.ClockSource = [&now] { return now; };
        t.app.StartProcessingClock();
        now = c.Now;
        t.app.StatusInfoText = "更新中...";
        ShowProcessingTime(t.app);
        EXPECT_EQ(t.ui.Panes[static_cast<size_t>(StatusPane::ElapsedTime)], c.Text);
        EXPECT_TRUE(t.app.StatusInfoText.empty());
        ASSERT_FALSE(t.ui.StatusInfos.empty());
        EXPECT_EQ(t.ui.StatusInfos.back(), "");
        EXPECT_TRUE(t.ui.Messages.empty());
    }
}

} // namespace
} // namespace dv
