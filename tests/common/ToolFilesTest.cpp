// A tool's buffered output: whatever the mix of small writes, writes past the buffer,
// long runs and kernel copies, the committed file holds the bytes in order.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "common/ToolFiles.h"
#include "support/FakeUi.h"

namespace dv::test {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ToolOutputTest, WritesOfEverySizeReachTheFileInOrder) {
    const auto dir = std::filesystem::temp_directory_path() / ("tooloutput-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string source = (dir / "source").string();
    std::ofstream(source, std::ios::binary) << std::string(30000, 's');
    // Each step writes into the output and adds the same bytes to the expected text.
    using Step = std::function<void(ToolOutput&, std::string&)>;
    auto write = [](size_t n, char c) {
        return Step([n, c](ToolOutput& out, std::string& expected) {
            out.Write(std::string(n, c));
            expected.append(n, c);
        });
    };
    auto through = [](size_t n, char c) {
        return Step([n, c](ToolOutput& out, std::string& expected) {
            out.WriteThrough(std::string(n, c));
            expected.append(n, c);
        });
    };
    const Step copy = [&](ToolOutput& out, std::string& expected) {
        NativeFile in;
        ASSERT_TRUE(in.Open(source, NativeFile::Mode::Read));
        out.CopyFrom(in, 100, 5000);
        expected.append(5000, 's');
    };
    const struct {
        const char* name;
        size_t buffer;
        std::vector<Step> steps;
    } rows[] = {
        {"records past a page buffer",
         4096,
         {write(37, 'a'), write(4100, 'b'), write(37, 'c'), write(9000, 'd')}},
        {"records past a buffer of no whole pages",
         10000,
         {write(999, 'a'), write(9999, 'b'), write(3, 'c')}},
        {"a smaller buffer than a page", 10, {write(7, 'a'), write(7, 'b'), write(5000, 'c')}},
        {"long runs between records",
         4096,
         {write(100, 'a'), through(10000, 'b'), write(5, 'c'), through(3, 'd'), through(4096, 'e'),
          write(4000, 'f')}},
        {"kernel copies between records",
         4096,
         {write(4090, 'a'), copy, write(10, 'b'), through(8192, 'c'), copy}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string target = (dir / "out").string();
        ToolOutput out(r.buffer);
        ASSERT_TRUE(out.Create(target));
        std::string expected;
        for (const Step& step : r.steps) step(out, expected);
        ASSERT_TRUE(out.Commit(true));
        EXPECT_EQ(ReadFile(target), expected);
    }
    std::filesystem::remove_all(dir);
}

// A failed write names the file and the system's reason; the line about the folder's
// access rights follows a refused access only, never a full disk or a name too long.
TEST(ShowWriteFailureTest, TheAccessLineOnlyForARefusedAccess) {
    const std::string rights = "\n書き込みフォルダへのアクセス権がない可能性があります";
    const struct {
        int Error; // 0: no reason known
        bool Rights;
    } cases[] = {
        {EACCES, true},        {EPERM, true},   {EROFS, true},
        {ENAMETOOLONG, false}, {ENOSPC, false}, {EFBIG, false},
        {ENOENT, false},       {EISDIR, false}, {0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        TestApp t;
        const std::string reason = c.Error ? std::generic_category().message(c.Error) : "";
        ShowWriteFailure(nullptr, "/x/out.csv", reason);
        ASSERT_EQ(t.ui.Messages.size(), 1u);
        EXPECT_EQ(t.ui.Messages[0].Text, "/x/out.csv\n" + (reason.empty() ? "" : reason + "\n") +
                                             "ファイルの作成に失敗" + (c.Rights ? rights : ""));
    }
}

} // namespace
} // namespace dv::test
