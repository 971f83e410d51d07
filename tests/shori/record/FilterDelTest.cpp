/*
 * Exercises deleting records by up to three filters, each a field with a list of ticked values,
 * joined by AND or OR. Start takes the steps in their required order: the input is checked and
 * turned into a run, the output is opened, the worker fills it and counts, the user confirms, and
 * the output is committed or dropped. An answer to the confirmation must be queued before Start,
 * because the question comes up inside it. The tests then compare the records, the last message
 * and the undo state.
 */
#include <gtest/gtest.h>

#include "document/WorkStore.h"
#include "platform/Ui.h"
#include "shori/record/FilterDel.h"
#include "shori/record/RecordDeleteFixture.h"

namespace dv::test {
namespace {

using Strs = std::vector<std::string>;

class FilterDelTest : public DeleteTest {
protected:
    // One start as the dialog runs it: checks, worker, confirmation, commit or drop.
    // 1 committed, 0 dropped, -1 refused.
    int Start(const std::array<FilterInput, FilterCount>& in, int delType, int andFlag,
              int* focus = nullptr) {
        FilterDelRun run;
        run.Range = AllRecordsRange();
        int f = -1;
        if (!PrepareFilterDel(nullptr, in, delType, andFlag, S().FieldCount, run, f)) {
            if (focus) *focus = f;
            return -1;
        }
        if (!S().BeginOutput(nullptr)) return -1;
        KeepCounts counts;
        // The question is asked only when the worker succeeded. From BeginOutput on, each path
        // must drop or commit the output.
        if (!FilterDelWorker(S(), nullptr, run, counts) ||
            !ConfirmFilterDelete(nullptr, counts, run.DelType)) {
            S().DropOutput();
            return 0;
        }
        return S().CommitOutput(nullptr, 0);
    }
    // The field counts from 1. The ticked values are converted to CP932, the encoding the records
    // are compared in.
    static FilterInput Filter(int field, Strs checked) {
        FilterInput in;
        in.HasList = true;
        in.Field = field;
        for (const auto& v : checked) in.Checked.push_back(Utf8ToCp932(v));
        return in;
    }
};

TEST_F(FilterDelTest, FillListsTheFirstDistinctValues) {
    std::vector<std::string> recs;
    // Gives 3,002 distinct values, and the short record adds an empty one. The list stops at
    // 3,000, so it ends with "2999", and a single message covers all the values left out.
    for (int i = 0; i < 3005; ++i) recs.push_back(std::to_string(i) + "," + std::to_string(i % 3002));
    recs.push_back("short");
    LoadU(recs);
    std::vector<std::string> values;
    ASSERT_TRUE(FillFilterValues(S(), nullptr, 2, values));
    ASSERT_EQ(values.size(), 3000u);
    EXPECT_EQ(values.front(), "0");
    EXPECT_EQ(values.back(), "2999");
    EXPECT_EQ(Ui().Messages.size(), 1u);
    EXPECT_TRUE(Shown(30093));

    LoadU({"a,1", "b", "c,1", "d"});
    ASSERT_TRUE(FillFilterValues(S(), nullptr, 2, values));
    EXPECT_EQ(values, (Strs{"1", ""})); // a short record gives an empty value, listed once
}

TEST_F(FilterDelTest, AndOrAndTheDeleteTypes) {
    // "A" matches records 1 and 2, "X" records 1 and 3, so AND selects record 1 and OR records 1
    // to 3. Type 1 deletes the selected records, type 2 keeps only them.
    const Strs data{"1,A,X", "2,A,Y", "3,B,X", "4,C,Z"};
    struct Case {
        int DelType, And;
        Strs Remaining;
    } cases[] = {
        {1, 1, {"2,A,Y", "3,B,X", "4,C,Z"}},
        {1, 0, {"4,C,Z"}},
        {2, 1, {"1,A,X"}},
        {2, 0, {"1,A,X", "2,A,Y", "3,B,X"}},
    };
    for (const Case& c : cases) {
        // Type and flag in one number: 21 is type 2 with AND.
        SCOPED_TRACE(c.DelType * 10 + c.And);
        LoadU(data);
        Ui().QueueAnswer(mb::IdYes);
        ASSERT_EQ(Start({Filter(2, {"A"}), Filter(3, {"X"}), FilterInput{}}, c.DelType, c.And), 1);
        EXPECT_EQ(RecordsU(), c.Remaining);
        // A search limited to position 0 tests that the message starts with this text.
        EXPECT_EQ(Message().rfind(S8(u8"削除 "), 0), 0u);
    }
}

TEST_F(FilterDelTest, ConfirmationAndNothingKept) {
    LoadU({"1,A", "2,B", "3,B"});
    Ui().QueueAnswer(mb::IdNo);
    EXPECT_EQ(Start({Filter(2, {"B"}), {}, {}}, 1, 1), 0);
    EXPECT_EQ(Message(),
              S8(u8"削除 2レコード\n残り 1レコード\n-------------\n処理を実行してもよろしいですか"));
    EXPECT_FALSE(S().UndoAvailable);

    // Keeping only matches would leave no record, so the run ends before the question and needs no
    // queued answer.
    EXPECT_EQ(Start({Filter(2, {"Q"}), {}, {}}, 2, 1), 0); // type 2, nothing matches
    EXPECT_EQ(Message(), S8(u8"条件に合致するレコードはありませんでした"));
    EXPECT_EQ(Start({Filter(2, {"A", "B"}), {}, {}}, 1, 1), 0); // type 1, every record matches
    EXPECT_EQ(Message(), S8(u8"条件に合致しないレコードはありませんでした"));

    Ui().QueueAnswer(mb::IdYes); // nothing matches with type 1: an unchanged copy is committed
    EXPECT_EQ(Start({Filter(2, {"Q"}), {}, {}}, 1, 1), 1);
    EXPECT_EQ(Message(),
              S8(u8"削除 0レコード\n残り 3レコード\n-------------\n処理を実行してもよろしいですか"));
    EXPECT_TRUE(S().UndoAvailable);
    EXPECT_EQ(RecordsU(), (Strs{"1,A", "2,B", "3,B"}));
}

TEST_F(FilterDelTest, RefusalsAndTheFieldsStored) {
    LoadU({"1,A", "2,B"});
    int focus = -1;
    // The first filter is valid; the second has a list with nothing ticked. The focus index counts
    // from 0, so 1 means the second filter.
    EXPECT_EQ(Start({Filter(2, {"A"}), Filter(1, {}), {}}, 1, 1, &focus), -1);
    EXPECT_EQ(Message(), S8(u8"「フィルター2」の文字列にチェックがありません"));
    EXPECT_EQ(focus, 1);
    EXPECT_EQ(Start({FilterInput{}, FilterInput{}, FilterInput{}}, 1, 1, &focus), -1);
    EXPECT_TRUE(Shown(30095));
    EXPECT_EQ(focus, FilterFocusField1);
    Ui().QueueAnswer(mb::IdYes);
    ASSERT_EQ(Start({FilterInput{}, Filter(2, {"A"}), {}}, 2, 0), 1);
    FilterDelParams back;
    back.Load(Prof());
    // The unused slots are stored as 0 and the used one keeps its place.
    EXPECT_EQ(back.Filter, (std::array<int, 3>{0, 2, 0}));
    EXPECT_EQ(back.DelType, 2);
    EXPECT_EQ(back.AndOrOr, 0);
    EXPECT_EQ(RecordsU(), (Strs{"1,A"}));
}

} // namespace
} // namespace dv::test
