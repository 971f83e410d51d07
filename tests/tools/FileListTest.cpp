/*
 * Checks the folder listing that FillFileList returns as rows of text cells, and the helpers that
 * format sizes and take folder paths apart or join them. The listing runs over a small tree built
 * on disk, and its rows are then looked up by name, so their sequence is not tested. Number cells
 * are padded to the longest text of their column, which ties the expected rows together: a file
 * with more records added to the tree changes the blanks in the others.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "support/FakeUi.h"
#include "tools/FileList.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

// Builds its folders under a name with the process id, after clearing leftovers, and deletes them
// at the end. One at a time in a process, as a second would empty the first.
struct Tree {
    fs::path Root;
    Tree() {
        Root = fs::temp_directory_path() / ("dv_filelist_" + std::to_string(::getpid()));
        fs::remove_all(Root);
        fs::create_directories(Root / "sub" / "deeper");
        fs::create_directories(Root / "sub" / "empty");
    }
    ~Tree() { fs::remove_all(Root); }
    // The parent folder of rel must exist already, since an ofstream creates none.
    void Write(const fs::path& rel, const std::string& bytes) const {
        std::ofstream(Root / rel, std::ios::binary) << bytes;
    }
};

std::string Lines(int n, const std::string& line) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line + "\r\n";
    return s;
}

// The listing of a small tree with a link loop and a FIFO: counts, sizes, types,
// attributes, digests only of regular files, and the padding of columns 2 to 6.
TEST(FileList, RowsOfATreeWithALinkLoopAndAFifo) {
    test::TestApp t;
    Tree tree;
    tree.Write("sub/a.txt", "abc");
    tree.Write("sub/deeper/b.bin", std::string(2048, 'x'));
    // A relative target counts from the link's own folder, so ".." in sub is the tree's root.
    fs::create_directory_symlink("..", tree.Root / "sub" / "loop"); // a walk into it would never end
    // In a CSV the empty last line counts as a record, which makes 3. In the .txt files below,
    // empty lines do not: few.txt has eight lines, one of them empty, and shows 7, with the
    // unterminated last line included.
    tree.Write("data.CSV", "a,b,c,d,e\r\n1,2,3,4,5\r\n\r\n");
    tree.Write("t.tsv", "a\tb\tc\r\n");
    // 1234 lines of 3 bytes and a final line end are 3704 bytes, shown as "3 KB" because the
    // remainder is dropped.
    tree.Write("many.txt", Lines(1234, "x") + "\r\n");
    tree.Write("few.txt", "1\r\n\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7");
    tree.Write("empty", "");
    tree.Write("k1023.bin", std::string(1023, 'y'));
    tree.Write(".hidden", "abc");
    tree.Write("ro.dat", "abc");
    ::chmod((tree.Root / "ro.dat").c_str(), 0444);
    // Its .csv name would have its fields counted if the extension alone decided.
    ASSERT_EQ(::mkfifo((tree.Root / "pipe.csv").c_str(), 0600), 0);

    std::vector<std::string> counted;
    const auto rows = FillFileList(tree.Root.string(), [&](const std::string& n) { counted.push_back(n); });
    std::map<std::string, FileListRow> byName;
    for (const auto& r : rows) byName[r.Cells[flcol::Name]] = r;
    // Only direct children of the root get a row; what lies below sub shows in sub's own numbers.
    ASSERT_EQ(byName.size(), 10u);

    struct Expect {
        std::string Name, Type, Folders, Files, Records, MaxFields, Size, Attributes;
        bool Digests;
    };
    // The longest texts: FOLDER 1, FILE 1, REC 5 ("1,234"), MF 1, size 4 ("1 KB").
    const Expect expected[] = {
        {"sub", "", "2", "3", "     ", " ", "2 KB", "D", false}, // deeper, empty; a.txt, b.bin, the link
        {"data.CSV", "CSV", " ", " ", "    3", "5", "1 KB", "", true},
        {"t.tsv", "tsv", " ", " ", "    1", "3", "1 KB", "", true},
        {"many.txt", "txt", " ", " ", "1,234", " ", "3 KB", "", true},
        {"few.txt", "txt", " ", " ", "    7", " ", "1 KB", "", true},
        {"empty", "", " ", " ", "     ", " ", "1 KB", "", true},
        {"k1023.bin", "bin", " ", " ", "     ", " ", "1 KB", "", true},
        {".hidden", "hidden", " ", " ", "     ", " ", "1 KB", "H", true},
        {"ro.dat", "dat", " ", " ", "     ", " ", "1 KB", "R", true},
        {"pipe.csv", "csv", " ", " ", "     ", " ", "1 KB", "", false},
    };
    for (const auto& e : expected) {
        // Asserted first, because operator[] would otherwise insert an empty row for a missing
        // name.
        ASSERT_TRUE(byName.count(e.Name)) << e.Name;
        const auto& c = byName[e.Name].Cells;
        EXPECT_EQ(c[flcol::Type], e.Type) << e.Name;
        EXPECT_EQ(c[flcol::Folders], e.Folders) << e.Name;
        EXPECT_EQ(c[flcol::Files], e.Files) << e.Name;
        EXPECT_EQ(c[flcol::Records], e.Records) << e.Name;
        EXPECT_EQ(c[flcol::MaxFields], e.MaxFields) << e.Name;
        EXPECT_EQ(c[flcol::Size], e.Size) << e.Name;
        EXPECT_EQ(c[flcol::Attributes], e.Attributes) << e.Name;
        // Two hex digits a byte: 8 for the 32-bit CRC, 64 for SHA-256. Rows without digests have
        // empty cells, without padding.
        EXPECT_EQ(c[flcol::Crc].size(), e.Digests ? 8u : 0u) << e.Name;
        EXPECT_EQ(c[flcol::Sha256].size(), e.Digests ? 64u : 0u) << e.Name;
        EXPECT_EQ(c[flcol::Modified].size(), 16u) << e.Name; // "YYYY/MM/DD HH:MM"
    }
    EXPECT_EQ(byName["empty"].Cells[flcol::Crc], "00000000");
    EXPECT_TRUE(byName["sub"].Folder);
    // Sorted, so the test does not depend on the sequence in which the folder was read. "data.CSV"
    // shows that the extension matches in either case.
    std::sort(counted.begin(), counted.end());
    EXPECT_EQ(counted, (std::vector<std::string>{"data.CSV", "t.tsv"})); // the FIFO is not read
    EXPECT_TRUE(t.ui.Messages.empty());
}

TEST(FileList, SizesAndFolderNames) {
    // Sizes round down but never below 1 KB: 1234 * 1024 + 1023 bytes stay 1,234 KB, while 0 bytes
    // show as 1.
    const std::pair<uint64_t, std::string> sizes[] = {
        {0, "1 KB"},
        {1023, "1 KB"},
        {2048, "2 KB"},
        {1234 * 1024 + 1023, "1,234 KB"},
        {uint64_t{5000000} * 1024 * 1024, "5,120,000,000 KB"}, // beyond 32 bits, grouped at any length
    };
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(FormatKilobytes(bytes), text) << bytes;

    // The root is the end of the chain: "/data" still has "/" above it, but "/" has neither a name
    // nor a parent.
    const std::array<std::string, 3> folders[] = {
        // path, its name, the folder above
        {"/data/2024", "2024", "/data"},
        {"/data", "data", "/"},
        {"/", "", ""},
    };
    for (const auto& f : folders) {
        EXPECT_EQ(FolderNameOf(f[0]), f[1]) << f[0];
        EXPECT_EQ(ParentFolderOf(f[0]), f[2]) << f[0];
    }
    // The root already ends in a slash, so no second one may be added.
    EXPECT_EQ(JoinFolder("/", "a"), "/a");
    EXPECT_EQ(JoinFolder("/x", "a"), "/x/a");
}

} // namespace
} // namespace dv
