#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/TempFiles.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dv {

InstanceLock::~InstanceLock() {
#ifndef _WIN32
    if (fd_ >= 0) ::close(fd_);
#endif
}

InstanceLock::Result InstanceLock::Fail() {
    reason_ = LastSystemError();
    return Result::Failed;
}

#ifndef _WIN32

InstanceLock::Result InstanceLock::Acquire(const std::string& appName) {
    reason_.clear();
    int fd;
    const char* runtime = ::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
        onWorkFolder_ = false;
        where_ = std::string(runtime) + "/" + appName + ".lock";
        do {
            fd = ::open(where_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
    } else {
        // The folder that the lock guards: a lock on it stays while the folder is emptied.
        onWorkFolder_ = true;
        where_ = UserWorkFolder(appName);
        if (!EnsurePrivateFolder(where_)) {
            // Taken by something that is not the user's own folder.
            if (::lstat(where_.c_str(), &st) == 0) errno = S_ISDIR(st.st_mode) ? EACCES : ENOTDIR;
            return Fail();
        }
        do {
            fd = ::open(where_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) return Fail();
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Result::Running;
        errno = error;
        return Fail();
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return Result::Held;
}

#else

InstanceLock::Result InstanceLock::Acquire(const std::string& appName) {
    where_ = UserWorkFolder(appName);
    onWorkFolder_ = true;
    return Result::Held;
}

#endif

} // namespace dv
