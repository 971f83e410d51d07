#include "platform/ReadSoon.h"

#if defined(__linux__)
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace dv {

ReadSoon::~ReadSoon() {
#if defined(__linux__)
    if (fd_ >= 0) ::close(fd_);
#endif
}

bool ReadSoon::Open(const std::string& path) {
#if defined(__linux__)
    if (fd_ >= 0) ::close(fd_);
    // No open waits (a FIFO would).
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    return fd_ >= 0;
#else
    (void)path;
    return false;
#endif
}

int64_t ReadSoon::ReadCached(int64_t pos, char* buf, size_t n) {
#if defined(__linux__) && defined(RWF_NOWAIT)
    if (fd_ < 0) return -1;
    iovec v{buf, n};
    ssize_t got;
    do {
        got = ::preadv2(fd_, &v, 1, static_cast<off_t>(pos), RWF_NOWAIT);
    } while (got < 0 && errno == EINTR);
    // A part read from the cache before a page that is not there reads short: not all.
    return got == static_cast<ssize_t>(n) ? got : -1;
#else
    (void)pos;
    (void)buf;
    (void)n;
    return -1;
#endif
}

} // namespace dv
