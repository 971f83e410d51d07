/*
 * Checks column reordering at two levels: the order a ReorderRow holds in memory, and whole files
 * written out in such an order by RewriteFile. An order lists 1-based source columns in their new
 * sequence, so {2, 1} puts the second field first. The row tests start from an unchanged order,
 * apply swaps, moves or a remembered order, and compare the result. The file tests work in a
 * ToolFolder and check the bytes, the names left in the folder and the return value, 1 for a
 * rewritten file and 0 for a failure.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include <sys/stat.h>

#include "support/FakeUi.h"
#include "support/SjisText.h"
#include "tools/ColumnReorder.h"
#include "tools/ToolFilesFixture.h"

namespace dv {
namespace {

using test::ToolFolder;

// Gives fields "f1", "f2" and so on in their natural order. Order counts from 1, so k starts there
// too; a row that began at 0 would not match the orders the tests expect.
ReorderRow RowOf(int fields) {
    ReorderRow row;
    for (int k = 1; k <= fields; ++k) {
        row.Fields.push_back(std::string("f").append(std::to_string(k)));
        row.Order.push_back(k);
    }
    return row;
}

TEST(ColumnReorder, SwapAndMoveOrders) {
    struct Case {
        const char* Name;
        char Op; // 's' swap, 'm' move a before b
        int A, B;
        std::vector<int> Order;
    };
    const Case cases[] = {
        {"move 4 before 2", 'm', 4, 2, {1, 4, 2, 3, 5}},
        {"move 2 before 5", 'm', 2, 5, {1, 3, 4, 2, 5}},
        {"move 1 before 2 changes nothing", 'm', 1, 2, {1, 2, 3, 4, 5}},
        {"swap 1 and 3", 's', 1, 3, {3, 2, 1, 4, 5}},
    };
    // Each case gets a new five-column row, so no order carries over. A moved column lands
    // directly in front of its target: 2 before 5 takes 2 out and puts it back after 4, giving {1,
    // 3, 4, 2, 5}.
    for (const auto& c : cases) {
        ReorderRow row = RowOf(5);
        if (c.Op == 's')
            SwapColumns(row, c.A, c.B);
        else
            MoveColumnBefore(row, c.A, c.B);
        EXPECT_EQ(row.Order, c.Order) << c.Name;
    }
    ReorderRow row = RowOf(3);
    SwapColumns(row, 1, 3);
    EXPECT_TRUE(row.IsRowReordered());
    // Cell counts from 0, unlike Order, and its text joins the source column's number and content:
    // the first place now holds column 3, hence "3_f3".
    EXPECT_EQ(row.Cell(0), "3_f3");
    // A second swap undoes the first. The row then counts as not reordered, so the test is on the
    // present order and not on whether a change was ever made.
    SwapColumns(row, 1, 3);
    EXPECT_FALSE(row.IsRowReordered());
}

TEST(ColumnReorder, RememberedOrderGoesOnlyToRowsOfItsFieldCount) {
    ReorderRow model = RowOf(5);
    MoveColumnBefore(model, 4, 2);
    ReorderRow five = RowOf(5), seven = RowOf(7);
    ApplyRememberedOrder(five, model.Order);
    // An order of five entries has no place for fields 6 and 7, so the longer row must keep its
    // natural order.
    ApplyRememberedOrder(seven, model.Order);
    EXPECT_EQ(five.Order, model.Order);
    EXPECT_FALSE(seven.IsRowReordered());
}

TEST(ColumnReorder, RowsOfDroppedFiles) {
    ToolFolder dir("reorder_rows");
    // Only the first line supplies fields, and the TAB in it makes TAB the delimiter, so the comma
    // in "b,c" stays part of the text.
    const auto tab = ReadReorderRow(dir.Write("t.txt", "a\tb,c\tx\r\n1\t2\t3\r\n"));
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->Fields, (std::vector<std::string>{"a", "b,c", "x"}));
    const auto one = ReadReorderRow(dir.Write("one.txt", "plain text\r\n"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Cell(0), "1_plain text");
    // An empty first line gives no row, even though the second line has fields.
    EXPECT_FALSE(ReadReorderRow(dir.Write("empty1.csv", "\r\nx,y\r\n")));
    EXPECT_FALSE(ReadReorderRow(dir.Path("missing.csv")));
    // The leading "0" plus MaxReorderFields times ",x" makes one field more than the limit.
    std::string wide = "0";
    for (int i = 1; i <= MaxReorderFields; ++i) wide += ",x";
    EXPECT_FALSE(ReadReorderRow(dir.Write("wide.csv", wide)));
}

TEST(ColumnReorder, RewriteKeepsEveryField) {
    struct Case {
        const char* Name;
        std::string Content;
        std::vector<int> Order;
        std::string Expected;
    };
    // In the second case the line "x" has only field 1; order {3, 1, 2} writes empty, x, empty,
    // which is ",x,". In the third, order {2, 1} covers two of four fields, so 3 and 4 follow in
    // their own sequence, and the lone "\n" comes out as "\r\n".
    const Case cases[] = {
        {"empty field stays a field", "a,,c\r\n", {2, 1, 3}, ",a,c\r\n"},
        {"fewer fields get empty ones", "a,b,c\r\nx\r\n", {3, 1, 2}, "c,a,b\r\n,x,\r\n"},
        {"surplus fields follow", "a,b\r\n1,2,3,4\n", {2, 1}, "b,a\r\n2,1,3,4\r\n"},
        {"TAB of the first line", "a\tb,c\r\n1\t2\r\n", {2, 1}, "b,c\ta\r\n2\t1\r\n"},
    };
    for (const auto& c : cases) {
        test::TestApp t;
        ToolFolder dir("reorder");
        const std::string path = dir.Write("data.csv", c.Content);
        ASSERT_EQ(RewriteFile(nullptr, path, c.Order, false), 1) << c.Name;
        EXPECT_EQ(dir.Read("data.csv"), c.Expected) << c.Name;
        // The folder must hold the one file again, with no working file left beside it.
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"data.csv"}) << c.Name;
    }
    // Double-byte text is cut at real delimiters only.
    test::TestApp t;
    ToolFolder dir("reorder_sjis");
    // In CP932 both characters end in the byte 0x5C, a backslash when read alone, so the text has
    // to be walked by character and not by byte.
    const std::string path = dir.Write("s.csv", test::J(u8"表,ソ\r\n"));
    ASSERT_EQ(RewriteFile(nullptr, path, {2, 1}, false), 1);
    EXPECT_EQ(test::U(dir.Read("s.csv")), "ソ,表\r\n");
}

TEST(ColumnReorder, InPlaceOrBesideAndFailuresLeaveTheSource) {
    test::TestApp t;
    ToolFolder dir("reorder_place");
    const std::string path = dir.Write("data.csv", "a,b\r\n");
    // With true as the last argument the result goes to the source's name plus "_", and the source
    // keeps its bytes.
    ASSERT_EQ(RewriteFile(nullptr, path, {2, 1}, true), 1);
    EXPECT_EQ(dir.Read("data.csv"), "a,b\r\n");
    EXPECT_EQ(dir.Read("data.csv_"), "b,a\r\n");

    // In place through a link: the target is rewritten, keeps its mode, the link stays.
    ::chmod(path.c_str(), 0640);
    std::filesystem::create_symlink(path, dir.Root / "link.csv");
    ASSERT_EQ(RewriteFile(nullptr, dir.Path("link.csv"), {2, 1}, false), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Root / "link.csv"));
    EXPECT_EQ(dir.Read("data.csv"), "b,a\r\n");
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // The result cannot take its name: a message with the reason, the source unchanged,
    // not counted.
    std::filesystem::remove(dir.Root / "data.csv_");
    std::filesystem::create_directories(dir.Root / "data.csv_" / "inside");
    EXPECT_EQ(RewriteFile(nullptr, path, {2, 1}, true), 0);
    EXPECT_TRUE(t.ui.Saw(path + "_\n" + std::generic_category().message(EISDIR) + "\nファイルの作成に失敗"));
    EXPECT_EQ(dir.Read("data.csv"), "b,a\r\n");
    EXPECT_EQ(RewriteFile(nullptr, dir.Path("gone.csv"), {2, 1}, false), 0);
}

// In place, a file of several names stays one file and keeps its owner (where the
// system lets us: as root).
TEST(ColumnReorder, InPlaceKeepsHardLinksAndOwner) {
    test::TestApp t;
    ToolFolder dir("reorder_links");
    const std::string path = dir.Write("data.csv", "a,b\r\n");
    std::filesystem::create_hard_link(path, dir.Root / "other.csv");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    }
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_EQ(RewriteFile(nullptr, path, {2, 1}, false), 1);
    // Read through the second name: had the rewrite put a new file in place of data.csv, other.csv
    // would still show "a,b".
    EXPECT_EQ(dir.Read("other.csv"), "b,a\r\n");
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"data.csv", "other.csv"}));
}

} // namespace
} // namespace dv
