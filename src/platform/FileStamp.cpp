#include "platform/FileStamp.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <system_error>
#include <thread>

#include <sys/stat.h>

namespace dv {

bool ReadFileStamp(const std::string& path, FileStamp& stamp, std::string& error) {
    stamp = FileStamp();
#ifdef _WIN32
    struct _stat64 st {};
    if (_stat64(path.c_str(), &st) != 0) {
        error = std::generic_category().message(errno);
        return false;
    }
    if (!(st.st_mode & _S_IFREG)) {
        error = std::generic_category().message(EINVAL);
        return false;
    }
    stamp.Identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    stamp.Size = st.st_size;
    stamp.ChangeSec = st.st_mtime; // the last write: st_ctime is the creation time there
#else
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        error = std::generic_category().message(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = std::generic_category().message(S_ISLNK(st.st_mode) ? ELOOP : EINVAL);
        return false;
    }
    stamp.Identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    stamp.Size = static_cast<int64_t>(st.st_size);
    stamp.ChangeSec = static_cast<int64_t>(st.st_ctim.tv_sec);
    stamp.ChangeNsec = static_cast<int64_t>(st.st_ctim.tv_nsec);
#endif
    return true;
}

namespace {
// The clock the system stamps file changes with, in nanoseconds.
int64_t FileClockNow() {
    timespec ts{};
#if defined(CLOCK_REALTIME_COARSE)
    clock_gettime(CLOCK_REALTIME_COARSE, &ts);
#else
    timespec_get(&ts, TIME_UTC);
#endif
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The exact time of day, in nanoseconds.
int64_t ExactClockNow() {
    timespec ts{};
    timespec_get(&ts, TIME_UTC);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
} // namespace

bool ChangeTimeSettled(const FileStamp& stamp, int maxWaitMs) {
    // Whole seconds only: a change later in that second keeps the same time.
    const int64_t past = stamp.ChangeNsec == 0 ? (stamp.ChangeSec + 1) * 1000000000 - 1
                                               : stamp.ChangeSec * 1000000000 + stamp.ChangeNsec;
#if defined(CLOCK_REALTIME_COARSE)
    // A change time inside the current tick of the file clock (after its reading, not
    // after the exact time) came from the exact clock: the file system stamps a change
    // after a look at the file's status (the stamp's own) with a later time than the one
    // looked at, without a tick to wait for (Linux's fine-grained change times).
    if (stamp.ChangeNsec != 0 && past > FileClockNow() && past <= ExactClockNow()) return true;
#endif
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxWaitMs);
    for (;;) {
        if (FileClockNow() > past) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

} // namespace dv
