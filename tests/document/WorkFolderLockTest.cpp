// Starts on one work folder: a start empties the work folder only while it holds the
// work folder's own lock, whatever its environment ($XDG_RUNTIME_DIR set, unset or
// another), and a lock place it cannot use (a lock file of another user, a runtime
// folder it may not write) does not keep it from starting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/InstanceLock.h"
#include "platform/TempFiles.h"
#include "support/ScopedEnv.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class WorkFolderLock : public ::testing::Test {
protected:
    void SetUp() override {
        // Under /tmp and open to all: a start of another user must reach its folders.
        char name[] = "/tmp/dvlock-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        root_ = name;
        ::chmod(name, 0755);
        fs::create_directories(root_ / "tmp");
        temp_.Set((root_ / "tmp").string());
    }
    void TearDown() override {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(root_, ec))
            if (e.is_directory(ec)) ::chmod(e.path().c_str(), 0700);
        fs::remove_all(root_, ec);
    }

    // A start as the program makes it: the lock, then what earlier runs left in the
    // work folder removed. `runtime` empty: $XDG_RUNTIME_DIR unset.
    InstanceLock::Result Start(InstanceLock& lock, const std::string& runtime) const {
        runtime_.Set(runtime);
        const InstanceLock::Result r = lock.Acquire(AppState::AppName());
        if (r == InstanceLock::Result::Held) ClearWorkFolder(lock);
        return r;
    }

    fs::path root_;
    test::ScopedEnv temp_{"TMPDIR"}, runtime_{"XDG_RUNTIME_DIR"};
};

// su, ssh, cron, a launcher and a terminal differ in $XDG_RUNTIME_DIR: whichever way A
// and B differ, B finds A running and removes nothing of A's.
TEST_F(WorkFolderLock, ASecondStartLeavesTheFirstsFilesWhole) {
    const std::string run1 = (root_ / "run1").string(), run2 = (root_ / "run2").string();
    fs::create_directories(run1);
    fs::create_directories(run2);
    const std::string places[] = {run1, run2, ""};
    for (const std::string& a : places) {
        for (const std::string& b : places) {
            SCOPED_TRACE("A: " + (a.empty() ? "unset" : a) + ", B: " + (b.empty() ? "unset" : b));
            InstanceLock first;
            ASSERT_EQ(Start(first, a), InstanceLock::Result::Held) << first.Reason();
            const fs::path work = WorkFolderPath();
            fs::create_directories(work / "tools");
            std::ofstream(work / "Dra1.tmp", std::ios::binary) << "a,b\r\n1,2\r\n";
            std::ofstream(work / "tools/part.txt", std::ios::binary) << "part";
            {
                InstanceLock second;
                EXPECT_EQ(Start(second, b), InstanceLock::Result::Running) << second.Reason();
            }
            EXPECT_EQ(ReadAll(work / "Dra1.tmp"), "a,b\r\n1,2\r\n");
            EXPECT_EQ(ReadAll(work / "tools/part.txt"), "part");
        }
    }
    // Once A has ended, the next start empties what it left.
    InstanceLock next;
    ASSERT_EQ(Start(next, ""), InstanceLock::Result::Held);
    EXPECT_TRUE(fs::is_empty(WorkFolderPath()));
}

// A run without the lock beside the program (a tool, a benchmark) in the same work
// folder: its store's end removes its own files, never the program's; a store's end
// under the lock removes only its own files too, and the next start clears the rest.
TEST_F(WorkFolderLock, AStoreEndsWithoutSweepingAFolderItDoesNotHold) {
    std::optional<InstanceLock> program(std::in_place);
    ASSERT_EQ(Start(*program, ""), InstanceLock::Result::Held) << program->Reason();
    const fs::path work = WorkFolderPath();
    std::ofstream(work / "Dra1.tmp", std::ios::binary) << "a,b\r\n";
    // The run beside it, in a process of its own, as it comes.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        { WorkStore headless; }
        FinishFileRemovals();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(ReadAll(work / "Dra1.tmp"), "a,b\r\n");
    { WorkStore own; }
    FinishFileRemovals();
    EXPECT_EQ(ReadAll(work / "Dra1.tmp"), "a,b\r\n");
    program.emplace();
    ASSERT_EQ(Start(*program, ""), InstanceLock::Result::Held);
    EXPECT_FALSE(fs::exists(work / "Dra1.tmp"));
}

// Runs `body` in a child process, as another user (nobody) when the tests run as root, so
// that permissions count as they do for a user; its exit status, -1 when it did not end.
int AsUser(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                                 ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Gives the folder (and what is in it) to the user AsUser runs as.
void GiveToUser(const fs::path& p) {
    if (::geteuid() != 0) return;
    ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
}

// A lock file left by another user (root after "sudo -E": mode 0600, not even readable)
// and a runtime folder that is not writable start normally, on the work folder's lock.
TEST_F(WorkFolderLock, AnUnusableRuntimeFolderFallsBackToTheWorkFoldersLock) {
    GiveToUser(root_ / "tmp");
    const fs::path foreign = root_ / "foreign", readOnly = root_ / "readonly", readable = root_ / "readable";
    for (const auto& p : {foreign, readOnly, readable}) {
        fs::create_directories(p);
        GiveToUser(p);
        ::chmod(p.c_str(), 0700);
    }
    const std::string lockName = AppState::AppName() + ".lock";
    // Made by root (or, without root, no longer open to its owner either).
    std::ofstream(foreign / lockName) << "";
    ::chmod((foreign / lockName).c_str(), ::geteuid() == 0 ? 0600 : 0000);
    // One another user left readable: a lock on a read-only descriptor.
    std::ofstream(readable / lockName) << "";
    ::chmod((readable / lockName).c_str(), 0444);
    ::chmod(readOnly.c_str(), 0500);

    for (const auto& place : {foreign, readOnly, readable}) {
        SCOPED_TRACE(place.string());
        const int status = AsUser([&] {
            InstanceLock first;
            if (Start(first, place.string()) != InstanceLock::Result::Held) return 1;
            const fs::path work = WorkFolderPath();
            std::ofstream(work / "Dra1.tmp") << "live";
            // A second start in either environment finds the first.
            for (const std::string& runtime : {place.string(), std::string()}) {
                InstanceLock second;
                if (Start(second, runtime) != InstanceLock::Result::Running) return 2;
            }
            return ReadAll(work / "Dra1.tmp") == "live" ? 0 : 3;
        });
        EXPECT_EQ(status, 0);
    }
}

// $TMPDIR naming a file: the work folder is sought in it, where it cannot be, and the
// start says so with the place and the system's reason. It never falls back to the
// system's temporary folder, whose work folder (another start's, maybe) it would empty.
TEST_F(WorkFolderLock, ATemporaryFolderThatIsAFileStartsNothing) {
    const fs::path file = root_ / "tmp-file";
    std::ofstream(file) << "not a folder";
    temp_.Set(file.string());
    const std::string work = WorkFolderPath();
    ASSERT_EQ(work.rfind(file.string() + "/", 0), 0u) << work; // before anything is started there
    InstanceLock lock;
    EXPECT_EQ(Start(lock, ""), InstanceLock::Result::Failed);
    EXPECT_EQ(lock.Where(), work);
    EXPECT_FALSE(lock.Reason().empty());
    EXPECT_EQ(ReadAll(file), "not a folder");
}

} // namespace
} // namespace dv
