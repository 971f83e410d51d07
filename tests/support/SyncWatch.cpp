/*
 * Takes the place of fsync in the test program: each call's path is logged, then the call either
 * fails as a test asked or goes to the kernel. The log only grows, so counts cover the whole run
 * so far. One mutex guards the log and the failure settings, since syncs may come from several
 * threads.
 */
#include "support/SyncWatch.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <mutex>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::mutex syncedLock;
std::vector<std::string> synced; // the path of each file synced, as the system names it
std::string failing;             // the path whose syncs fail, empty when none
int failingError = 0;

} // namespace

// The program's own calls (the core library is linked statically) come here.
extern "C" int fsync(int fd) {
    char path[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
    {
        const std::lock_guard<std::mutex> lock(syncedLock);
        // readlink adds no terminator, so n gives the length. Logged before the failure check: a
        // sync made to fail counts too.
        synced.emplace_back(path, n > 0 ? static_cast<size_t>(n) : 0);
        if (!failing.empty() && synced.back() == failing) {
            errno = failingError;
            return -1;
        }
    }
    // A raw system call, as calling fsync here would recurse.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace dv::test {

size_t SyncsUnder(const std::string& folder) {
    std::error_code ec;
    // With the closing slash, "/tmp/a/" matches "/tmp/a/x" but neither "/tmp/ab" nor the folder's
    // own sync.
    const std::string prefix = std::filesystem::weakly_canonical(folder, ec).string() + "/";
    const std::lock_guard<std::mutex> lock(syncedLock);
    return static_cast<size_t>(std::count_if(synced.begin(), synced.end(), [&](const std::string& p) {
        return p.compare(0, prefix.size(), prefix) == 0;
    }));
}

FailedSyncs::FailedSyncs(const std::string& path, int error) {
    std::error_code ec;
    const std::lock_guard<std::mutex> lock(syncedLock);
    failing = std::filesystem::weakly_canonical(path, ec).string();
    failingError = error;
}

FailedSyncs::~FailedSyncs() {
    const std::lock_guard<std::mutex> lock(syncedLock);
    failing.clear();
}

size_t SyncsOf(const std::string& path) {
    std::error_code ec;
    const std::string exact = std::filesystem::weakly_canonical(path, ec).string();
    const std::lock_guard<std::mutex> lock(syncedLock);
    return static_cast<size_t>(std::count(synced.begin(), synced.end(), exact));
}

} // namespace dv::test
