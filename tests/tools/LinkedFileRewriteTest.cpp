// The rewrites of a user's file in place — the save, the batch column reorder and the
// multi-file string processing — when the file has a second name (a hard link) and the
// new text cannot go into the file itself: the user is asked before only the chosen name
// gets it, and told when a failed write left the other name half written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/StringTable.h"
#include "document/WorkStore.h"
#include "platform/AtomicOutputFile.h"
#include "support/FakeUi.h"
#include "tools/CharFile.h"
#include "tools/ColumnReorder.h"
#include "tools/ToolFilesFixture.h"

namespace dv {
namespace {

using test::ToolFolder;

CharFileSettings Replace(std::string term, std::string by) {
    CharFileSettings s;
    s.SearchTerm = std::move(term);
    s.Replacement = std::move(by);
    return s;
}

TEST(LinkedFileRewrite, EachRewriteAsksBeforeItSplitsTheNamesAndTellsAfterAFailedWrite) {
    struct Caller {
        const char* name;
        std::function<bool(WorkStore&, const std::string&)> rewrite; // true: reported done
        std::string newText;
    } callers[] = {
        {"save", [](WorkStore& s, const std::string& p) { return s.SaveDataTo(nullptr, p, 0) == 1; },
         "x,y\r\n"},
        {"column reorder",
         [](WorkStore&, const std::string& p) {
             return RewriteFile(nullptr, p, {2, 1}, false) == 1;
         },
         "b,a\r\n"},
        {"string processing",
         [](WorkStore& s, const std::string& p) {
             return ProcessFilesInList(s, nullptr, Replace("a", "z"), {p}) == 1;
         },
         "z,b\r\n"},
    };
    const std::string old = "a,b\r\n";
    struct Situation {
        const char* name;
        WriteBackStep failing; // the step the disk fails at
        int answer;            // to 30390; 0: not asked
        bool done;
        int message; // the one message shown
        std::string target;
    } situations[] = {
        {"no room, no", WriteBackStep::RoomTaken, mb::IdNo, false, 30390, old},
        {"no room, yes", WriteBackStep::RoomTaken, mb::IdYes, true, 30390, ""},
        {"write fails part-way", WriteBackStep::BlockWritten, 0, true, 30391, ""},
    };
    for (const auto& c : callers) {
        for (const auto& s : situations) {
            SCOPED_TRACE(std::string(c.name) + ", " + s.name);
            test::TestApp t;
            WorkStore store;
            ToolFolder dir("linked_rewrite");
            ASSERT_EQ(store.OpenWorkingFile(nullptr, dir.Write("loaded.csv", "x,y\r\n"), 1, ""), 1);
            const std::string path = dir.Write("data.csv", old);
            std::filesystem::create_hard_link(path, dir.Root / "other.csv");
            if (s.answer) t.ui.QueueAnswer(s.answer);
            AtomicOutputFile::SetWriteBackHook([&](WriteBackStep step) { return step != s.failing; });
            EXPECT_EQ(c.rewrite(store, path), s.done);
            AtomicOutputFile::SetWriteBackHook({});
            ASSERT_EQ(t.ui.Messages.size(), 1u);
            EXPECT_TRUE(t.ui.Saw(path + "\n" + LoadStringById(s.message)));
            EXPECT_EQ(dir.Read("data.csv"), s.target.empty() ? c.newText : s.target);
            if (s.failing == WriteBackStep::RoomTaken) {
                EXPECT_EQ(dir.Read("other.csv"), old);
            }
            EXPECT_EQ(dir.Names(), (std::vector<std::string>{"data.csv", "loaded.csv", "other.csv"}));
        }
    }
}

} // namespace
} // namespace dv
