#include "platform/ReadSoon.h"

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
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
    // No open waits (a FIFO takes no asks).
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    return fd_ >= 0;
#else
    (void)path;
    return false;
#endif
}

void ReadSoon::Ask(int64_t pos, int64_t n) {
#if defined(__linux__)
    if (fd_ >= 0 && n > 0)
        ::posix_fadvise(fd_, static_cast<off_t>(pos), static_cast<off_t>(n), POSIX_FADV_WILLNEED);
#else
    (void)pos;
    (void)n;
#endif
}

} // namespace dv
