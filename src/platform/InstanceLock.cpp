#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "platform/PathNames.h"
#include "platform/TempFiles.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dv {

namespace {

// The lock this process holds, for HeldFor, and the process that took it (a child made
// by fork inherits the descriptor, not the right to remove).
std::mutex heldMutex;
const InstanceLock* heldLock = nullptr;
long heldBy = 0;

long ThisProcess() {
#ifdef _WIN32
    return 1;
#else
    return static_cast<long>(::getpid());
#endif
}

void Forget(const InstanceLock* lock) {
    const std::lock_guard<std::mutex> guard(heldMutex);
    if (heldLock == lock) heldLock = nullptr;
}

} // namespace

bool InstanceLock::HeldFor(const std::string& folder) {
    const std::lock_guard<std::mutex> guard(heldMutex);
    return heldLock && heldBy == ThisProcess() && heldLock->Guards(folder);
}

FileIdentity InstanceLock::HeldIdentity(const std::string& folder) {
    const std::lock_guard<std::mutex> guard(heldMutex);
    if (!heldLock || heldBy != ThisProcess() || !heldLock->Guards(folder)) return {};
#ifndef _WIN32
    struct stat st {};
    if (::fstat(heldLock->folderFd_, &st) == 0)
        return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
#endif
    return {};
}

std::string InstanceLock::HeldFolder() {
    // A child made by fork shares the lock (the same open folder): what it writes there
    // is read by the next start as the parent's is.
    const std::lock_guard<std::mutex> guard(heldMutex);
    return heldLock ? heldLock->where_ : std::string();
}

int InstanceLock::HeldFolderHandle() {
    const std::lock_guard<std::mutex> guard(heldMutex);
#ifndef _WIN32
    if (heldLock && heldLock->folderFd_ >= 0) return ::fcntl(heldLock->folderFd_, F_DUPFD_CLOEXEC, 0);
#endif
    return -1;
}

InstanceLock::Result InstanceLock::Hold() {
    const std::lock_guard<std::mutex> guard(heldMutex);
    heldLock = this;
    heldBy = ThisProcess();
    return Result::Held;
}

InstanceLock::~InstanceLock() {
    Release();
}

InstanceLock::Result InstanceLock::Fail() {
    reason_ = LastSystemError();
    Release();
    return Result::Failed;
}

#ifndef _WIN32

namespace {

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// 0: locked; else the errno of the failure (EWOULDBLOCK: another process holds it).
int LockExclusive(int fd) {
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

// The lock file in the runtime folder, opened for writing where it may be made or
// written, else for reading (a lock needs no more); -1 when neither can be had.
int OpenRuntimeLock(const std::string& path) {
    int fd = OpenRetrying(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) fd = OpenRetrying(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

} // namespace

void InstanceLock::Release() {
    Forget(this);
    if (folderFd_ >= 0) ::close(folderFd_);
    if (runtimeFd_ >= 0) ::close(runtimeFd_);
    folderFd_ = runtimeFd_ = -1;
}

InstanceLock::Result InstanceLock::Acquire(const std::string& appName) {
    Release();
    reason_.clear();
    // The work folder's own lock, which guards what a start removes there. It stays while
    // the folder is emptied.
    where_ = UserWorkFolder(appName);
    struct stat st {};
    if (!EnsurePrivateFolder(where_)) {
        // Taken by something that is not the user's own folder.
        if (::lstat(where_.c_str(), &st) == 0) errno = S_ISDIR(st.st_mode) ? EACCES : ENOTDIR;
        return Fail();
    }
    folderFd_ = OpenRetrying(where_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd_ < 0) return Fail();
    if (const int error = LockExclusive(folderFd_)) {
        Release();
        if (error == EWOULDBLOCK) return Result::Running;
        errno = error;
        return Fail();
    }
    // The user's lock in the runtime folder, where it can be taken.
    const char* runtime = ::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
        runtimeFd_ = OpenRuntimeLock(JoinPath(runtime, appName + ".lock"));
        if (runtimeFd_ >= 0) {
            if (const int error = LockExclusive(runtimeFd_)) {
                if (error == EWOULDBLOCK) {
                    Release();
                    return Result::Running;
                }
                ::close(runtimeFd_);
                runtimeFd_ = -1;
            }
        }
    }
    return Hold();
}

bool InstanceLock::Guards(const std::string& folder) const {
    if (folderFd_ < 0 || folder != where_) return false;
    struct stat held {
    }, now{};
    return ::fstat(folderFd_, &held) == 0 && ::lstat(folder.c_str(), &now) == 0 && S_ISDIR(now.st_mode) &&
           held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

#else

void InstanceLock::Release() {
    Forget(this);
    folderFd_ = runtimeFd_ = -1;
}

InstanceLock::Result InstanceLock::Acquire(const std::string& appName) {
    where_ = UserWorkFolder(appName);
    folderFd_ = 0;
    return Hold();
}

bool InstanceLock::Guards(const std::string& folder) const {
    return folderFd_ >= 0 && folder == where_;
}

#endif

} // namespace dv
