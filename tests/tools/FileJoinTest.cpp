#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/TempFiles.h"
#include "support/FakeUi.h"
#include "support/FileFaults.h"
#include "tools/FileJoin.h"
#include "tools/ToolFilesFixture.h"

namespace dv {
namespace {

using test::ToolFolder;

TEST(JoinOutputPath, FirstFreeCandidateBesideTheFirstFile) {
    ToolFolder dir("join_names");
    bool taken = true;
    const std::string a = dir.Path("a.csv");
    EXPECT_EQ(UnionOutputPath(a, taken), dir.Path("a.ALL"));
    EXPECT_FALSE(taken);
    EXPECT_EQ(UnionOutputPath(dir.Path("list"), taken), dir.Path("list.ALL"));
    EXPECT_EQ(UnionExtOutputPath(a, taken), dir.Path("a(ALL).csv"));
    dir.Write("a.ALL", "");
    dir.Write("a.ALL2", "");
    dir.Write("a(ALL).csv", "");
    EXPECT_EQ(UnionOutputPath(a, taken), dir.Path("a.ALL3"));
    EXPECT_EQ(UnionExtOutputPath(a, taken), dir.Path("a(ALL2).csv"));
    EXPECT_EQ(UnionOutputPath("nofolder.csv", taken), "");

    // Every candidate taken: the last one, and the caller is told so.
    for (int n = 3; n <= 999; ++n) dir.Write("a.ALL" + std::to_string(n), "");
    EXPECT_EQ(UnionOutputPath(a, taken), dir.Path("a.ALL999"));
    EXPECT_TRUE(taken);
}

TEST(FileUnion, NameLinesAndBytesOneAfterAnother) {
    struct Case {
        int AddName;
        std::string Expected;
    };
    ToolFolder dir("union");
    std::filesystem::create_directories(dir.Root / "x");
    std::filesystem::create_directories(dir.Root / "y");
    const std::string a = dir.Write("x/a.txt", "1\r\n");
    const std::string b = dir.Write("y/b.txt", std::string("2\0\xFF", 3)); // no final line end
    const std::string e = dir.Write("x/empty", "");
    const Case cases[] = {
        {0, std::string("1\r\n2\0\xFF", 6)},
        {1, std::string("a.txt\r\n1\r\nb.txt\r\n2\0\xFF", 20) + "empty\r\n"},
        {2, a + "\r\n1\r\n" + b + "\r\n" + std::string("2\0\xFF", 3) + e + "\r\n"},
    };
    for (const auto& c : cases) {
        test::TestApp t;
        const std::string out = dir.Path("x/a.ALL");
        ASSERT_TRUE(RunFileUnion(nullptr, {a, b, e}, c.AddName, out, false)) << c.AddName;
        EXPECT_EQ(dir.Read("x/a.ALL"), c.Expected) << c.AddName;
        std::filesystem::remove(out);
    }
}

TEST(FileUnion, AFailedRunLeavesNoOutput) {
    test::TestApp t;
    ToolFolder dir("union_fail");
    const std::string a = dir.Write("a.txt", "1\r\n");
    const std::string out = dir.Path("a.ALL");
    EXPECT_FALSE(RunFileUnion(nullptr, {a, dir.Path("gone.txt"), a}, 0, out, false));
    EXPECT_TRUE(t.ui.Saw(dir.Path("gone.txt") + "\n" + std::generic_category().message(ENOENT) +
                         "\nファイルのオープンに失敗しました"));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.txt"});

    // A name that appeared meanwhile is never replaced unless the user agreed.
    dir.Write("a.ALL", "someone else's");
    EXPECT_FALSE(RunFileUnion(nullptr, {a, a}, 0, out, false));
    EXPECT_EQ(dir.Read("a.ALL"), "someone else's");
    ASSERT_TRUE(RunFileUnion(nullptr, {a, a}, 0, out, true));
    EXPECT_EQ(dir.Read("a.ALL"), "1\r\n1\r\n");
}

// A low open-file limit, and descriptors held until no two more files may be open at
// once: a side-by-side join must build its result in memory.
class FewOpenFiles {
public:
    FewOpenFiles() {
        while (FilesOpenAtOnce(1) > 1) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) break;
            held_.push_back(fd);
        }
    }
    ~FewOpenFiles() {
        for (int fd : held_) ::close(fd);
    }
    FewOpenFiles(const FewOpenFiles&) = delete;
    FewOpenFiles& operator=(const FewOpenFiles&) = delete;

private:
    test::OpenFilesLimit limit_{40};
    std::vector<int> held_;
};

TEST(FileUnionExt, SideBySideStreamedAndInMemoryAlike) {
    struct Case {
        const char* Name;
        std::vector<std::pair<std::string, int>> Files; // content, largest field count
        int64_t Records;
        std::string Expected;
    };
    const Case cases[] = {
        {"worked example",
         {{"a1,a2\r\nb1\r\nc1,c2\r\n", 2}, {"x,y,z\r\np\r\n", 3}},
         3,
         "a1,a2,x,y,z\r\nb1,,p,,\r\nc1,c2,,,\r\n"},
        {"empty line, changed file, TAB",
         {{"\r\nq,r,s\n", 2}, {"t\tu\r\n", 1}, {"", 1}},
         2,
         ","
         ",t\tu,\r\nq,r,s,,\r\n"},
        {"all empty", {{"", 0}, {"", 0}}, 0, ""},
    };
    for (const auto& c : cases) {
        for (const bool inMemory : {false, true}) {
            test::TestApp t;
            ToolFolder dir("unionext");
            std::vector<UnionExtInput> inputs;
            for (size_t i = 0; i < c.Files.size(); ++i)
                inputs.push_back(
                    {dir.Write(std::string("f").append(std::to_string(i)).append(".csv"), c.Files[i].first),
                     c.Files[i].second});
            const std::string out = dir.Path("f0(ALL).csv");
            {
                std::optional<FewOpenFiles> few;
                if (inMemory) few.emplace();
                ASSERT_EQ(FilesOpenAtOnce(1) < inputs.size(), inMemory);
                ASSERT_TRUE(RunFileUnionExt(nullptr, inputs, c.Records, out, false)) << c.Name;
            }
            EXPECT_EQ(dir.Read("f0(ALL).csv"), c.Expected)
                << c.Name << (inMemory ? " in memory" : " streamed");
        }
    }
}

TEST(FileUnionExt, AMissingFileEndsTheRunWithoutOutput) {
    test::TestApp t;
    ToolFolder dir("unionext_fail");
    const std::string a = dir.Write("a.csv", "1,2\r\n");
    EXPECT_FALSE(
        RunFileUnionExt(nullptr, {{a, 2}, {dir.Path("gone.csv"), 1}}, 1, dir.Path("a(ALL).csv"), false));
    EXPECT_TRUE(t.ui.Saw(dir.Path("gone.csv") + "\nファイルのオープンに失敗しました"));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.csv"});
}

} // namespace
} // namespace dv
