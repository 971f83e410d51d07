// Where a record starts comes from the index. An entry that cannot be read (the index cut
// short, or bytes that are no entry) fails every reader of a record's start by name: the
// data, the record and the reason. None takes it for offset 0, record 1's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "document/IndexEntry.h"
#include "platform/CrtRand.h"
#include "shori/FieldFixture.h"
#include "shori/field/FieldEdit.h"
#include "shori/record/Sort2.h"
#include "view/Shuffle.h"
#include "view/ViewCommands.h"

namespace dv::test {
namespace {

class IndexReadFailureTest : public FieldTest {
protected:
    std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A shuffle confirmed; whether it gave nothing shows in the data it leaves.
    bool Shuffled(int mode) {
        Ui().QueueAnswer(mb::IdYes);
        CShuffle(S(), QuickTarget::Of(S(), clickedRecord_, clickedField_), mode, nullptr).ConfirmAndShuffle();
        return true;
    }
    int clickedRecord_ = -1, clickedField_ = -1;
    bool Sorted(int first, int last) {
        Sort2Params p;
        p.Keys = {{0, false, SortAsText}};
        p.First = first;
        p.Last = last;
        return Run([&] { return SortRange(S(), nullptr, AppObj(), p) ? 1 : 0; }) == 1;
    }
};

TEST_F(IndexReadFailureTest, EveryReaderOfARecordsStartKeepsTheFailure) {
    const struct {
        const char* Name;
        std::function<void(const std::string& index)> Spoil;
        const char* Reason;
    } faults[] = {
        {"index cut short", [](const std::string& index) { std::filesystem::resize_file(index, 0); },
         "の位置を索引から読めません（索引が 0 バイトで終わっています）"},
        {"entries that are no entries",
         [](const std::string& index) {
             std::fstream(index, std::ios::in | std::ios::out | std::ios::binary) << std::string(44, 'x');
         },
         "の位置を索引から読めません（索引の項目が位置の数字ではありません）"},
    };
    // Every caller of the record's start, with the selection it works on; true when it
    // gave nothing (no text, no rows, no result). `Told`: it shows the failure itself.
    const struct {
        const char* Name;
        std::function<bool()> GaveNothing;
        bool Told;
    } callers[] = {
        {"the offset itself",
         [this] {
             return S().GetRecordOffset(2) < 0 &&
                    IndexEntryFailure(S().IndexFile.get(), 2).find("レコード 3 の位置") != std::string::npos;
         },
         false},
        {"a record's text",
         [this] {
             std::string line = "kept";
             return !S().ReadRecord(2, line) && line.empty();
         },
         false},
        {"the dialogs' sample rows (the preview shows less)",
         [this] { return ReadSampleRows(S(), 2, 2).empty(); }, false},
        {"the selected records' text", [this] { return GetSelectionText(S(), nullptr, 1, 0).empty(); }, true},
        {"the marked fields of the selection",
         [this] {
             Mark({1});
             return GetSelectionText(S(), nullptr, 3, 0).empty();
         },
         true},
        {"the sort of a range from record 3", [this] { return !Sorted(2, 4); }, true},
        {"the record shuffle", [this] { return Shuffled(CShuffle::Records); }, true},
        {"the field shuffle",
         [this] {
             Mark({1});
             return Shuffled(CShuffle::Fields);
         },
         true},
        {"the character shuffle",
         [this] {
             Mark({1});
             return Shuffled(CShuffle::Chars);
         },
         true},
    };
    for (const auto& fault : faults)
        for (const auto& caller : callers) {
            SCOPED_TRACE(std::string(fault.Name) + ", " + caller.Name);
            Load({"e1,a", "d2,b", "c3,c", "b4,d", "a5,e"});
            Select(2, 3);
            const std::string data = Bytes(S().WorkingPath);
            const int undo = S().UndoAvailable;
            CrtSrand(1);
            fault.Spoil(S().IndexPath);
            Ui().Messages.clear();
            EXPECT_TRUE(caller.GaveNothing());
            // Record 1's bytes never stand in for another record's, and the data stay.
            EXPECT_EQ(Bytes(S().WorkingPath), data);
            EXPECT_EQ(S().RecordCount, 5);
            EXPECT_EQ(S().UndoAvailable, undo);
            EXPECT_EQ(S().Modified, 0);
            if (caller.Told) {
                // One failure among the messages (a shuffle asks first), naming the data.
                std::vector<std::string> failures;
                for (const auto& m : Ui().Messages)
                    if (m.Text.find(fault.Reason) != std::string::npos) failures.push_back(m.Text);
                EXPECT_EQ(failures.size(), 1u) << LastMessage();
                for (const std::string& f : failures)
                    EXPECT_NE(f.find(S().DataTitle()), std::string::npos) << f;
            } else {
                EXPECT_TRUE(Ui().Messages.empty());
            }
        }
}

} // namespace
} // namespace dv::test
