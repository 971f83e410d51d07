// Temporaries that a killed writer leaves in a user's folder: a split into parts killed
// between naming a part's temporary and renaming it over the old part leaves that
// temporary; the next output into the folder removes it. A temporary that another
// living program is writing is left alone, both while it has only its temporary name
// and while it waits to be renamed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/AtomicOutputFile.h"
#include "support/FakeUi.h"
#include "support/FileFaults.h"
#include "tools/FileSplit.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct LeftoverTemporaries : ::testing::Test {
    TestApp app;
    fs::path dir = fs::temp_directory_path() / ("dv-leftovers-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        AtomicOutputFile::SetRenameHook({});
        AtomicOutputFile::AllowUnnamedTemporaries(true);
        fs::remove_all(dir);
    }
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (IsTemporaryName(e.path().filename().string())) names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(LeftoverTemporaries, AKilledSplitLeavesOneThatTheNextOutputThereRemoves) {
    const std::string list = (dir / "list.csv").string();
    std::ofstream(list, std::ios::binary) << "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n";
    const SepaMltJob job{list, dir.string(), PlanSepaMlt(true, 3, 6, false)};
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporaries" : "named temporaries");
        AtomicOutputFile::AllowUnnamedTemporaries(unnamed);
        for (int k = 1; k <= 3; ++k)
            std::ofstream(PartPath(dir.string(), list, k), std::ios::binary) << "old\r\n";
        // Killed at the second part, its temporary named beside the old part.
        EXPECT_TRUE(KillWhileWriting([&](const std::function<void()>& killHere) {
            int parts = 0;
            AtomicOutputFile::SetRenameHook([&] {
                if (++parts == 2) killHere();
            });
            SplitIntoParts(nullptr, job);
        }));
        const std::vector<std::string> left = Temporaries();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].rfind(".list(0002).csv.dvw-", 0), 0u) << left[0];
        EXPECT_EQ(ReadFile(PartPath(dir.string(), list, 2)), "old\r\n");
        // The run again: the parts in place, and nothing of the killed run left.
        ASSERT_TRUE(SplitIntoParts(nullptr, job));
        EXPECT_EQ(Temporaries(), std::vector<std::string>());
        EXPECT_EQ(ReadFile(PartPath(dir.string(), list, 2)), "3\r\n4\r\n");
    }
}

// Another program stops in the middle of its output: before its commit (a named
// temporary only) or just before its rename. Outputs of this one into the same folder
// leave its temporary; once it has gone on, its file is in place.
TEST_F(LeftoverTemporaries, AnotherProgramsTemporaryIsLeftWhileItWrites) {
    const std::string theirs = (dir / "theirs.csv").string(), ours = (dir / "ours.csv").string();
    for (const bool atRename : {false, true}) {
        SCOPED_TRACE(atRename ? "waiting to be renamed" : "being written");
        std::ofstream(theirs, std::ios::binary) << "old\r\n";
        int reached[2], goOn[2];
        ASSERT_EQ(::pipe(reached), 0);
        ASSERT_EQ(::pipe(goOn), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(60);
            auto stop = [&] {
                char c = 'r';
                if (::write(reached[1], &c, 1) != 1 || ::read(goOn[0], &c, 1) != 1) ::_exit(3);
            };
            // A named temporary in both cases: an unnamed one has no name to find yet.
            AtomicOutputFile::AllowUnnamedTemporaries(atRename);
            AtomicOutputFile out;
            if (!out.Create(theirs) || !out.Write(std::string(100000, 'x'))) ::_exit(2);
            if (atRename)
                AtomicOutputFile::SetRenameHook(stop);
            else
                stop();
            ::_exit(out.Commit(true) ? 0 : 1);
        }
        char c = 0;
        ASSERT_EQ(::read(reached[0], &c, 1), 1);
        ASSERT_EQ(Temporaries().size(), 1u);
        std::string error;
        ASSERT_TRUE(WriteWholeFile(ours, "ours\r\n", &error)) << error;
        EXPECT_EQ(Temporaries().size(), 1u);
        EXPECT_EQ(RemoveDeadTemporaries(dir.string()), 0u);
        c = 'g';
        ASSERT_EQ(::write(goOn[1], &c, 1), 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(ReadFile(theirs), std::string(100000, 'x'));
        EXPECT_EQ(Temporaries(), std::vector<std::string>());
        for (int fd : {reached[0], reached[1], goOn[0], goOn[1]}) ::close(fd);
    }
}

} // namespace
} // namespace dv::test
