/*
 * Checks renaming in its two stages: rules that change only the provisional names of a RenameList,
 * and ApplyRenames, which carries those names out on disk. The rule tests need no files, since
 * their folder is mere text. The last test works on real files and answers the question after each
 * failure from a queue, Yes to go on and No to stop. Rows are handled in list order, so the
 * outcome depends on which names are still held when a row's turn comes.
 */
#include <gtest/gtest.h>

#include "support/FakeUi.h"
#include "tools/FileRename.h"
#include "tools/ToolFilesFixture.h"

namespace dv {
namespace {

using test::ToolFolder;

// The names must differ, because AddFile refuses a folder and name already listed and the row
// would be missing.
RenameList ListOf(std::vector<std::string> names) {
    RenameList list;
    for (const std::string& n : names) list.AddFile("/f", n);
    return list;
}

std::vector<std::string> Names(const RenameList& list) {
    std::vector<std::string> names;
    for (const RenameRow& r : list.Rows) names.push_back(r.Provisional);
    return names;
}

using Names_ = std::vector<std::string>;

// The add, replace and delete rules share a place code, the number before their last two: 1 is the
// head, 2 the tail, 3 a position, and 0, for replace and delete, the whole name. Position and
// length follow it, counted in characters.
TEST(FileRename, Rules) {
    const std::string sjisless = "\xE2\x84\xB5.txt"; // ℵ has no CP932 form
    // Count is the number of rows changed, not of hits: "aaa" to "bba" replaces twice and counts
    // 1. Rules without such a result return 0 to fit the common signature.
    struct Case {
        const char* Name;
        Names_ Input;
        bool ExtToo;
        std::function<int(RenameList&, RenameScope)> Rule;
        Names_ Expected;
        int Count;
    };
    // Replacing in the last three characters of "abab" sees "bab", so only the second "ab" becomes
    // X; the first starts outside. Deleting from position 2 takes that character too, unlike
    // replace: "abcd" minus two is "ad". A name whose deleted stretch would reach its last
    // character stays whole, as "abc" does in both delete cases.
    const Case cases[] = {
        {"serial",
         {"a.JPG", "b.png", "c"},
         false,
         [](RenameList& l, RenameScope s) {
             // Numbers run from 1 in row order, padded with zeros to two digits.
             ApplySerialRule(l, s, "img_", "", 2);
             return 0;
         },
         {"img_01.JPG", "img_02.png", "img_03"},
         0},
        {"serial with the extension",
         {"a.JPG", "b.png"},
         true,
         [](RenameList& l, RenameScope s) {
             // With the extension in scope the new name takes the place of all of it, so ".JPG" is
             // gone.
             ApplySerialRule(l, s, "img_", "", 1);
             return 0;
         },
         {"img_1", "img_2"},
         0},
        {"add at a position",
         {"データ.txt", "ab.txt"},
         false,
         [](RenameList& l, RenameScope s) {
             // The text goes in after the second character, not the second byte, and before the
             // extension, which is out of scope.
             ApplyAddRule(l, s, "X", 3, 2);
             return 0;
         },
         {"デーXタ.txt", "abX.txt"},
         0},
        {"add at the tail",
         {"a.txt"},
         false,
         [](RenameList& l, RenameScope s) {
             ApplyAddRule(l, s, "X", 2, 1);
             return 0;
         },
         {"aX.txt"},
         0},
        {"replace at the head",
         {"aaa.txt", "bbb.txt"},
         false,
         [](RenameList& l, RenameScope s) { return ApplyReplaceRule(l, s, "a", "b", 1, 1, 2); },
         {"bba.txt", "bbb.txt"},
         1},
        {"replace from a position (the stretch starts after it)",
         {"aaa.txt"},
         false,
         [](RenameList& l, RenameScope s) { return ApplyReplaceRule(l, s, "a", "b", 3, 1, 1); },
         {"aba.txt"},
         1},
        {"replace at the tail, never across the edge",
         {"abab.txt"},
         false,
         [](RenameList& l, RenameScope s) { return ApplyReplaceRule(l, s, "ab", "X", 2, 1, 3); },
         {"abX.txt"},
         1},
        {"replace with an empty string finds nothing",
         {"a.txt"},
         false,
         [](RenameList& l, RenameScope s) { return ApplyReplaceRule(l, s, "", "b", 0, 1, 1); },
         {"a.txt"},
         0},
        {"delete at the head keeps a character",
         {"abc.txt", "abcd.txt"},
         false,
         [](RenameList& l, RenameScope s) { return ApplyDeleteRule(l, s, "", 1, 1, 3); },
         {"abc.txt", "d.txt"},
         1},
        {"delete from a position",
         {"abcd", "abc"},
         false,
         [](RenameList& l, RenameScope s) { return ApplyDeleteRule(l, s, "", 3, 2, 2); },
         {"ad", "abc"},
         1},
        {"delete a string",
         {"a-b-c.txt"},
         false,
         [](RenameList& l, RenameScope s) { return ApplyDeleteRule(l, s, "-", 0, 1, 1); },
         {"abc.txt"},
         1},
        {"lower case keeps the extension",
         {"AＢ.TXT"},
         false,
         [](RenameList& l, RenameScope s) {
             // Full-width letters change case as well, so Ｂ becomes ｂ.
             ChangeNameCase(l, s, false);
             return 0;
         },
         {"aｂ.TXT"},
         0},
        {"a name without a CP932 form is left",
         {sjisless},
         true,
         [](RenameList& l, RenameScope s) {
             // The extension is in scope here, so ".txt" would turn into ".TXT" if the name were
             // not skipped as a whole.
             ChangeNameCase(l, s, true);
             return 0;
         },
         {sjisless},
         0},
    };
    for (const Case& c : cases) {
        RenameList list = ListOf(c.Input);
        EXPECT_EQ(c.Rule(list, RenameScope{c.ExtToo, false}), c.Count) << c.Name;
        EXPECT_EQ(Names(list), c.Expected) << c.Name;
    }
    EXPECT_EQ(SerialDigitsNeeded(9), 1);
    EXPECT_EQ(SerialDigitsNeeded(12), 2);
}

TEST(FileRename, SelectedRowsUndoAndRedo) {
    RenameList list = ListOf({"a", "b", "c", "d", "e"});
    list.Rows[1].Selected = list.Rows[4].Selected = true;
    // Only selected rows use up numbers: the second and fifth get n1 and n2, not n2 and n5.
    ApplySerialRule(list, RenameScope{false, true}, "n", "", 1);
    EXPECT_EQ(Names(list), (Names_{"a", "n1", "c", "d", "n2"}));
    // A default scope takes every row, selected or not.
    ApplyAddRule(list, RenameScope{}, "x", 1, 1);
    list.Undo(); // one step back only
    EXPECT_EQ(Names(list), (Names_{"a", "n1", "c", "d", "n2"}));
    list.Redo();
    EXPECT_EQ(Names(list), (Names_{"xa", "xn1", "xc", "xd", "xn2"}));
    // Goes back to the names given to AddFile, past both rules at once, where Undo took back just
    // one.
    list.RestoreOriginalNames();
    EXPECT_EQ(Names(list), (Names_{"a", "b", "c", "d", "e"}));
    EXPECT_FALSE(list.AddFile("/f", "a"));
}

TEST(FileRename, RenamesNeverReplaceAFile) {
    test::TestApp t;
    ToolFolder dir("rename");
    dir.Write("a.txt", "A");
    dir.Write("b.txt", "B");
    dir.Write("c.txt", "C");
    dir.Write("d.txt", "D");
    RenameList list;
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt"}) list.AddFile(dir.Root.string(), n);
    list.Rows[0].Provisional = "b.txt"; // still held by the next row
    list.Rows[1].Provisional = "x.txt";
    list.Rows[2].Provisional = "x.txt"; // the same new name twice
    list.Rows[3].Provisional = "..";
    // One answer for each of the three expected failures, queued beforehand because ApplyRenames
    // asks while it runs.
    t.ui.QueueAnswer(mb::IdYes);
    t.ui.QueueAnswer(mb::IdYes);
    t.ui.QueueAnswer(mb::IdYes);
    // Only the second row succeeds. a.txt fails because b.txt is still there at its turn, b.txt
    // becomes x.txt, c.txt then finds x.txt taken, and ".." is no file name.
    EXPECT_EQ(ApplyRenames(nullptr, list), 1);
    EXPECT_TRUE(t.ui.Saw("このファイル名は変更できません"));
    EXPECT_EQ(dir.Names(), (Names_{"a.txt", "c.txt", "d.txt", "x.txt"}));
    EXPECT_EQ(dir.Read("a.txt"), "A");
    EXPECT_EQ(dir.Read("x.txt"), "B");
    EXPECT_EQ(dir.Read("c.txt"), "C");

    // A change of case alone is applied; No stops at the first failure.
    RenameList two;
    two.AddFile(dir.Root.string(), "a.txt");
    two.AddFile(dir.Root.string(), "c.txt");
    two.AddFile(dir.Root.string(), "d.txt");
    two.Rows[0].Provisional = "x.txt";
    two.Rows[1].Provisional = "C.txt";
    // x.txt exists since the first part, so row 0 fails, and No ends the run before C.txt is
    // tried.
    t.ui.QueueAnswer(mb::IdNo);
    EXPECT_EQ(ApplyRenames(nullptr, two), 0);
    // With its own name back, row 0 has nothing to do and is not counted. Row 1 still holds
    // "C.txt" from the stopped run, so together with row 2 two files are renamed.
    two.Rows[0].Provisional = "a.txt";
    two.Rows[2].Provisional = "D.TXT";
    EXPECT_EQ(ApplyRenames(nullptr, two), 2);
    EXPECT_EQ(dir.Names(), (Names_{"C.txt", "D.TXT", "a.txt", "x.txt"}));
}

} // namespace
} // namespace dv
