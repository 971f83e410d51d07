#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

#include "common/LineFile.h"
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

// Every failure names the file it is about and the system's reason, in front of the
// message's own text: an output that cannot be made, and an input that ends before the
// size it had when opened (a file cut while it was read), which is the input's failure,
// not the output's. A name too long for the system is no question of access rights.
TEST(FileUnion, FailuresNameTheirFileAndTheReason) {
    const std::string openFailed = "ファイルのオープンに失敗しました";
    const auto union1 = [](const std::string& in, const std::string& out) {
        return RunFileUnion(nullptr, {in}, 0, out, false);
    };
    const auto sideBySide = [](const std::string& in, const std::string& out) {
        return RunFileUnionExt(nullptr, {{in, 1}, {in, 1}}, 1, out, false);
    };
    const auto notMade = [&](const std::string& out) {
        return out + "\n" + std::generic_category().message(ENOENT) + "\n" + openFailed;
    };
    struct Case {
        const char* Name;
        std::function<bool(const std::string& in, const std::string& out)> Run;
        std::string Output; // in the test's folder
        std::function<std::string(const std::string& out)> Expected;
    };
    const Case cases[] = {
        {"union: an output in a folder that is not there", union1, "gone/a.ALL", notMade},
        {"side by side, streamed: the same", sideBySide, "gone/a(ALL).csv", notMade},
        {"side by side, in memory: the same",
         [&](const std::string& in, const std::string& out) {
             FewOpenFiles few;
             return sideBySide(in, out);
         },
         "gone/a(ALL).csv", notMade},
        {"union: a name too long for the system", union1, std::string(300, 'n') + ".ALL",
         [](const std::string& out) {
             return out + "\n" + std::generic_category().message(ENAMETOOLONG) + "\nファイルの作成に失敗";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TestApp t;
        ToolFolder dir("union_messages");
        const std::string in = dir.Write("a.csv", "1\r\n");
        const std::string out = dir.Path(c.Output);
        EXPECT_FALSE(c.Run(in, out));
        ASSERT_FALSE(t.ui.Messages.empty());
        EXPECT_EQ(t.ui.Messages.back().Text, c.Expected(out));
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.csv"});
    }

    // A file whose size says more than it gives (a kernel attribute file: 4096 bytes by
    // its size, a few when read), as a file cut while the union read it.
    const std::string shrinking = "/sys/devices/system/cpu/online";
    if (::access(shrinking.c_str(), R_OK) != 0) GTEST_SKIP() << shrinking;
    test::TestApp t;
    ToolFolder dir("union_cut");
    const std::string out = dir.Path("u.ALL");
    EXPECT_FALSE(RunFileUnion(nullptr, {shrinking}, 0, out, false));
    ASSERT_EQ(t.ui.Messages.size(), 1u);
    EXPECT_EQ(t.ui.Messages[0].Text, shrinking + "\n" + FileChangedText() + "\n" + openFailed);
    EXPECT_TRUE(dir.Names().empty());
}

TEST(FileUnionExt, AMissingFileEndsTheRunWithoutOutput) {
    test::TestApp t;
    ToolFolder dir("unionext_fail");
    const std::string a = dir.Write("a.csv", "1,2\r\n");
    EXPECT_FALSE(
        RunFileUnionExt(nullptr, {{a, 2}, {dir.Path("gone.csv"), 1}}, 1, dir.Path("a(ALL).csv"), false));
    EXPECT_TRUE(t.ui.Saw(dir.Path("gone.csv") + "\n" + std::generic_category().message(ENOENT) +
                         "\nファイルのオープンに失敗しました"));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.csv"});
}

} // namespace
} // namespace dv
