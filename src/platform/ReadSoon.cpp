#include "platform/ReadSoon.h"

#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>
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

#if defined(__linux__)
namespace {

// The pages of [pos, pos + n) the cache holds, as cachestat counts them (a page being read
// counts); -1 where the system has no such call (before Linux 6.5) or refuses it.
int64_t CachedPages(int fd, int64_t pos, size_t n) {
    struct {
        uint64_t Offset, Length;
    } range{static_cast<uint64_t>(pos), n};
    struct {
        uint64_t Cache, Dirty, Writeback, Evicted, RecentlyEvicted;
    } stat{};
#if defined(SYS_cachestat)
    const long call = SYS_cachestat;
#else
    const long call = 451; // the same number on every architecture
#endif
    if (::syscall(call, fd, &range, &stat, 0) != 0) return -1;
    return static_cast<int64_t>(stat.Cache);
}

// Whether every page of [pos, pos + n) is in the cache and read, by mincore over a
// mapping of them (which touches none); false where it cannot tell.
bool MappedPagesHeld(int fd, int64_t pos, size_t n, int64_t page) {
    const int64_t from = pos / page * page;
    const size_t length = static_cast<size_t>(pos - from) + n;
    void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(from));
    if (map == MAP_FAILED) return false;
    std::vector<unsigned char> held((length + static_cast<size_t>(page) - 1) / static_cast<size_t>(page));
    bool all = ::mincore(map, length, held.data()) == 0;
    for (size_t i = 0; all && i < held.size(); ++i) all = held[i] & 1;
    ::munmap(map, length);
    return all;
}

} // namespace
#endif

bool ReadSoon::HoldsWhole(int64_t pos, size_t n) {
#if defined(__linux__)
    if (fd_ < 0 || pos < 0 || n == 0) return false;
    static const int64_t page = ::sysconf(_SC_PAGESIZE);
    const int64_t pages = (pos + static_cast<int64_t>(n) - 1) / page - pos / page + 1;
    const int64_t cached = CachedPages(fd_, pos, n);
    return cached >= 0 ? cached == pages : MappedPagesHeld(fd_, pos, n, page);
#else
    (void)pos;
    (void)n;
    return false;
#endif
}

} // namespace dv
