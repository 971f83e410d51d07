/*
 * Checks which processing commands may run or be enabled in a given state of the data, and what
 * the dispatcher records and shows when they are asked for. Small builders make the states, each
 * changing one or two values of a simpler one. The fixture gives every table entry a runner that
 * only notes its number, so a test sees from that list, the outcome, the messages and the stored
 * number what a call did. The last test checks the frame commands' rules directly, without the
 * dispatcher.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/Dispatcher.h"
#include "app/ProcessingTable.h"
#include "common/ShoriNames.h"
#include "common/StringTable.h"
#include "support/FakeUi.h"

namespace dv {
namespace {

DataState NoData() {
    return {};
}
// Three fields are what set this state apart from the one-field text of Txt, which is built from
// it. A change here also reaches Tsv, StringCount and, through Txt, MultiSplit.
DataState Csv(int selected = 0) {
    DataState s;
    s.Loaded = true;
    s.FieldCount = 3;
    s.SelectedFields = selected;
    return s;
}
DataState Tsv() {
    DataState s = Csv();
    s.Delimiter = "|";
    return s;
}
DataState Txt() {
    DataState s = Csv();
    s.FieldCount = 1;
    return s;
}
// Built on Txt because the mode belongs to one-field data, so commands that need several fields
// are refused here for that reason too.
DataState MultiSplit() {
    DataState s = Txt();
    s.MultiSplitMode = true;
    return s;
}
DataState StringCount() {
    DataState s = Csv();
    s.StringCountOpen = true;
    return s;
}
DataState Editing(DataState s) {
    s.Editing = true;
    return s;
}

class DispatcherTest : public testing::Test {
protected:
    void SetUp() override {
        Dispatcher().DetachAll();
        // The number is copied into the runner because the loop variable is gone when the runner
        // is called.
        for (const auto& e : ProcessingTable())
            Dispatcher().Attach(e.Number, [this, n = e.Number](UiOwner) { ran.push_back(n); });
    }
    // The runners hold a pointer to this fixture, so they must be detached before it is destroyed.
    void TearDown() override { Dispatcher().DetachAll(); }

    test::TestApp t;
    std::vector<int> ran;
};

TEST(ProcessingTable, HoldsEveryNumberOnceWithItsOwnCommand) {
    std::set<int> numbers, commands;
    for (const auto& e : ProcessingTable()) {
        // insert reports false in second for a value already in the set, so a duplicate fails at
        // its own row.
        EXPECT_TRUE(numbers.insert(e.Number).second) << e.Number;
        EXPECT_TRUE(commands.insert(e.CommandId).second) << e.IdName;
    }
    // A row per processing name at its index, then the variants.
    EXPECT_EQ(numbers.size(), static_cast<size_t>(ShoriNameCount + 2));
    // Code may index the table by number only below ShoriNameCount; the variants 1003 and 1028
    // have to be found by search.
    for (int n = 0; n < ShoriNameCount; ++n) EXPECT_EQ(ProcessingTable()[n].Number, n);
    EXPECT_TRUE(numbers.count(1003) && numbers.count(1028));
    EXPECT_EQ(FindProcessingByCommand(33771)->Number, 6); // ID_JUUFUKU_SHORI
    // The title shows the number plus one, so processing 5 is titled 6.
    EXPECT_EQ(ProcessingTitle(5), "≪処理 6≫　ソート");
    EXPECT_STREQ(ProcessingName(ShoriNameCount), "");
}

struct Case {
    int Number;
    DataState State;
    int Message; // 0: the runner ran
    const char* Note;
};

TEST_F(DispatcherTest, PreconditionMatrix) {
    // The rows also fix the order of the checks. Processing 10 without data gives 30334, not
    // 30052, so the selection is tested before the data, while 3 and 1003 without data give 30052,
    // so there the data is tested before the delimiter.
    const Case cases[] = {
        {5, NoData(), 30052, "sort without data"},
        {5, MultiSplit(), 30079, "sort in multi-split mode"},
        {5, StringCount(), 30079, "sort while the string-count window is open"},
        {5, Csv(), 0, "sort on CSV"},
        {8, Csv(), 30079, "record length on CSV"},
        {8, Txt(), 0, "record length on text"},
        {9, Txt(), 30079, "multi on text"},
        {10, Csv(1), 30334, "field join with one selected field"},
        {10, NoData(), 30334, "field join without data asks for fields first"},
        {10, Txt(), 30334, "field join on text without selection"},
        {10, Csv(2), 0, "field join with two fields"},
        {3, Tsv(), 30079, "CSV to text on TAB data"},
        {3, Csv(), 0, "CSV to text on CSV"},
        {3, NoData(), 30052, "CSV to text without data"},
        {1003, Csv(), 30079, "TSV to text on CSV"},
        {1003, Tsv(), 0, "TSV to text on TAB data"},
        {1003, NoData(), 30052, "TSV to text without data"},
        {24, Csv(), 30079, "batch open with data"},
        {24, NoData(), 0, "batch open without data"},
        {1, Csv(), 30333, "insert line breaks with data"},
        {1, NoData(), 0, "insert line breaks without data"},
        {18, NoData(), 0, "file strings without data"},
        {18, MultiSplit(), 30079, "file strings in multi-split mode"},
        {18, Csv(), 0, "file strings on CSV"},
        {4, MultiSplit(), 0, "TXT to CSV in multi-split mode"},
        {4, Txt(), 0, "TXT to CSV on text"},
        {4, Csv(), 30079, "TXT to CSV on CSV"},
        {4, NoData(), 30052, "TXT to CSV without data"},
        {2, MultiSplit(), 0, "remove line breaks ignores the mode"},
        {2, NoData(), 30052, "remove line breaks without data"},
        {26, NoData(), 0, "file tools need no data"},
        {1028, Txt(), 30079, "CSV to XML on text"},
        {39, StringCount(), 30079, "string count while open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Note);
        // All cases share one fixture, so messages and runs of the case before would otherwise be
        // counted again.
        t.ui.Messages.clear();
        ran.clear();
        auto outcome = Dispatcher().RunProcessing(c.Number, c.State);
        // The number is stored for refused commands as well. The default -9 is no processing
        // number, so a missing entry fails the check.
        EXPECT_EQ(t.profile.GetInt("Last", "ShoriNo", -9), c.Number);
        if (c.Message == 0) {
            EXPECT_EQ(outcome, ProcessingDispatcher::Outcome::Ran);
            EXPECT_EQ(ran, std::vector<int>{c.Number});
            EXPECT_TRUE(t.ui.Messages.empty());
        } else {
            EXPECT_EQ(outcome, ProcessingDispatcher::Outcome::Refused);
            EXPECT_TRUE(ran.empty());
            // Fatal, because the checks below read element 0.
            ASSERT_EQ(t.ui.Messages.size(), 1u);
            std::string expected =
                std::string(c.Message == 30334 ? "フィールドが" : "") + LoadStringById(c.Message);
            EXPECT_EQ(t.ui.Messages[0].Text, expected);
            EXPECT_EQ(t.ui.Messages[0].Flags, mb::IconError);
        }
    }
}

TEST_F(DispatcherTest, RecordsTheNumberEvenWhenNothingRuns) {
    // Set to nonzero values first, so that the zero checked below shows that the run cleared the
    // size.
    t.app.DialogMinSize = {1, 2, 3, 4};
    // SetUp gave each table entry a runner, so 95 gets NoRunner because the table does not hold
    // it.
    EXPECT_EQ(Dispatcher().RunProcessing(95, Csv()), ProcessingDispatcher::Outcome::NoRunner);
    EXPECT_EQ(t.app.CurrentShoriNo, 95);
    EXPECT_EQ(t.profile.GetInt("Last", "ShoriNo", -1), 95);
    EXPECT_EQ(t.app.DialogMinSize.Right, 0);

    // A refused command is still recorded, so that the repeat command offers it again.
    Dispatcher().RunProcessing(5, NoData());
    EXPECT_EQ(t.profile.GetInt("Last", "ShoriNo", -1), 5);

    // Attaching a null runner replaces the one from SetUp and leaves the number without any.
    Dispatcher().Attach(6, nullptr);
    EXPECT_EQ(Dispatcher().RunProcessing(6, Csv()), ProcessingDispatcher::Outcome::NoRunner);
}

TEST_F(DispatcherTest, InPlaceEditAndMinusOneDoNothing) {
    // The stored 7 must survive both calls. Ignored differs from NoRunner and Refused in this:
    // neither the profile nor CurrentShoriNo is touched.
    t.profile.WriteInt("Last", "ShoriNo", 7);
    EXPECT_EQ(Dispatcher().RunProcessing(5, Editing(Csv())), ProcessingDispatcher::Outcome::Ignored);
    EXPECT_EQ(Dispatcher().RunProcessing(-1, Csv()), ProcessingDispatcher::Outcome::Ignored);
    EXPECT_EQ(t.profile.GetInt("Last", "ShoriNo", -1), 7);
    EXPECT_EQ(t.app.CurrentShoriNo, -1);
    EXPECT_TRUE(ran.empty());
}

TEST_F(DispatcherTest, CsvToXmlRunsUnderTheRecordsToFilesNumber) {
    int seen = -1;
    // The runner reads the number while it runs. CurrentShoriNo is 28 there, yet the profile keeps
    // 1028, so a repeat finds the variant again. The other variant, 1003, keeps its own number in
    // both places.
    Dispatcher().Attach(1028, [&](UiOwner) { seen = t.app.CurrentShoriNo; });
    Dispatcher().RunProcessing(1028, Csv());
    EXPECT_EQ(seen, 28);
    EXPECT_EQ(t.profile.GetInt("Last", "ShoriNo", -1), 1028);
    Dispatcher().Attach(1003, [&](UiOwner) { seen = t.app.CurrentShoriNo; });
    Dispatcher().RunProcessing(1003, Tsv());
    EXPECT_EQ(seen, 1003);
}

bool Enabled(int number, const DataState& s) {
    // The result of the search is dereferenced unchecked, so the number must be one the table
    // holds.
    return Dispatcher().IsCommandEnabled(*FindProcessing(number), s);
}

TEST_F(DispatcherTest, RibbonEnablingRules) {
    // Without data only the commands that need none are enabled.
    for (const auto& e : ProcessingTable()) {
        // The expectation comes from each row's rule, so a new row is covered without a change
        // here, but a new rule that needs no data must be added to this list.
        bool expected = e.Rule == EnableRule::Always || e.Rule == EnableRule::NoData ||
                        e.Rule == EnableRule::Files || e.Rule == EnableRule::FileStrings;
        EXPECT_EQ(Enabled(e.Number, NoData()), expected) << e.IdName;
    }
    // One-field text: record length and TXT to CSV, no multi command.
    EXPECT_TRUE(Enabled(8, Txt()));
    EXPECT_TRUE(Enabled(4, Txt()));
    for (const auto& e : ProcessingTable()) {
        if (e.Rule == EnableRule::Multi) {
            EXPECT_FALSE(Enabled(e.Number, Txt())) << e.IdName;
        }
    }
    // CSV against TAB data.
    EXPECT_TRUE(Enabled(3, Csv()));
    EXPECT_TRUE(Enabled(1028, Csv()));
    EXPECT_FALSE(Enabled(1003, Csv()));
    EXPECT_FALSE(Enabled(3, Tsv()));
    EXPECT_FALSE(Enabled(1028, Tsv()));
    EXPECT_TRUE(Enabled(1003, Tsv()));
    // Two selected fields.
    EXPECT_FALSE(Enabled(10, Csv(1)));
    EXPECT_FALSE(Enabled(43, Csv(1)));
    EXPECT_TRUE(Enabled(10, Csv(2)));
    EXPECT_TRUE(Enabled(43, Csv(2)));
    // The string-count window: its button is checked and disabled, ready commands too.
    EXPECT_FALSE(Enabled(39, StringCount()));
    EXPECT_TRUE(IsChecked(FindProcessing(39)->Rule, StringCount()));
    EXPECT_FALSE(IsChecked(FindProcessing(39)->Rule, Csv()));
    EXPECT_FALSE(Enabled(5, StringCount()));
    EXPECT_TRUE(Enabled(26, StringCount()));
    // Multi-split mode: TXT to CSV stays enabled; remove line breaks follows "ready".
    EXPECT_TRUE(Enabled(4, MultiSplit()));
    // Enabling and running differ here: the matrix above shows that RunProcessing still runs 2 in
    // this mode, although its button is disabled.
    EXPECT_FALSE(Enabled(2, MultiSplit()));
    EXPECT_FALSE(Enabled(18, MultiSplit()));
    // In-place edit disables even the file tools; append files stays enabled.
    EXPECT_FALSE(Enabled(26, Editing(Csv())));
    EXPECT_FALSE(Enabled(18, Editing(Csv())));
    // For 18 the edit matters only together with loaded data; without data it stays enabled.
    EXPECT_TRUE(Enabled(18, Editing(NoData())));
    EXPECT_TRUE(Enabled(0, Editing(Csv())));
    EXPECT_FALSE(Enabled(4, Editing(Txt())));
    // A command with nothing attached is disabled.
    Dispatcher().Attach(5, nullptr);
    EXPECT_FALSE(Enabled(5, Csv()));
}

TEST(FrameCommands, EnablingRules) {
    // Only the rule and the state decide here, so no runner has to be attached. The id must be a
    // known frame command, as the search result is used unchecked.
    auto enabled = [](int id, const DataState& s) { return IsEnabled(FindFrameCommand(id)->Rule, s); };
    // The multi-split switch only for one-field data, also while the mode is on.
    EXPECT_TRUE(enabled(33790, Txt()));
    // The mode leaves the field count at 1, so the switch stays available to turn the mode off
    // again.
    EXPECT_TRUE(enabled(33790, MultiSplit()));
    EXPECT_FALSE(enabled(33790, Csv()));
    EXPECT_FALSE(enabled(33790, Tsv()));
    EXPECT_FALSE(enabled(33790, Editing(Txt())));
    // Cell display and the ruler need ready data; the processing list a closed window.
    EXPECT_TRUE(enabled(704, Csv()));
    EXPECT_FALSE(enabled(704, MultiSplit()));
    EXPECT_FALSE(enabled(33793, StringCount()));
    EXPECT_FALSE(enabled(361, StringCount()));
    EXPECT_TRUE(enabled(361, NoData()));
    // Open without data only; save with ready data; undo while a level exists.
    EXPECT_TRUE(enabled(57601, NoData()));
    EXPECT_FALSE(enabled(57601, Csv()));
    EXPECT_FALSE(enabled(57603, NoData()));
    DataState undo = Csv();
    EXPECT_FALSE(enabled(57643, undo));
    // This one flag enables 57643 and leaves 57644 disabled, so the two commands do not depend on
    // the same flag.
    undo.UndoAvailable = true;
    EXPECT_TRUE(enabled(57643, undo));
    EXPECT_FALSE(enabled(57644, undo));
    EXPECT_FALSE(enabled(339, Txt()));
}

} // namespace
} // namespace dv
