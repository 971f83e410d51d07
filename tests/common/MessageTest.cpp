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
}

TEST(Message, UnknownNumberShowsNothing) {
    test::TestApp t;
    EXPECT_EQ(MessageBoxById(nullptr, "x", 1, mb::Ok), 0);
    EXPECT_TRUE(t.ui.Messages.empty());
}

TEST(StringTable, NoNumberHasTwoTexts) {
    std::map<int, std::string> seen;
    for (const auto& e : StringTableEntries()) {
        auto [it, fresh] = seen.emplace(e.Id, e.Text);
        EXPECT_TRUE(fresh || it->second == e.Text) << "string " << e.Id << " has two texts";
    }
}

} // namespace
} // namespace dv
