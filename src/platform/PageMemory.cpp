/*
 * Owns one block mapped straight from the system, by VirtualAlloc on Windows and mmap elsewhere.
 * The address and size are set together and cleared together, and a null address means no block is
 * owned. Moves hand both over and leave the source empty, so each block is given back once,
 * through Release.
 */
#include "platform/PageMemory.h"

#include <cstdio>
#include <new>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace dv {

size_t PageMemory::PageBytes() {
#ifdef _WIN32
    static const size_t page = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return static_cast<size_t>(info.dwPageSize);
    }();
#else
    static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
#endif
    return page;
}

// With 4096-byte pages, 5000 becomes (5000 + 4095) / 4096 = 2 pages, 8192 bytes; 0 stays 0.
size_t PageMemory::RoundUp(size_t bytes) {
    const size_t page = PageBytes();
    return (bytes + page - 1) / page * page;
}

int64_t PageMemory::AvailableBytes() {
#ifdef _WIN32
    MEMORYSTATUSEX status{};
    // GlobalMemoryStatusEx fails unless the structure's length is filled in first.
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? static_cast<int64_t>(status.ullAvailPhys) : 0;
#else
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (f == nullptr) return 0;
    char line[128];
    // Stays 0 when no line matches, which is then the answer; the figure in the file is in KiB,
    // hence the 1024 below.
    long long kib = 0;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1) break;
    std::fclose(f);
    return kib > 0 ? static_cast<int64_t>(kib) * 1024 : 0;
#endif
}

PageMemory::PageMemory(size_t bytes, bool hugePages) {
    // The system refuses a mapping of zero bytes, so a request for 0 takes one page.
    const size_t size = RoundUp(bytes == 0 ? 1 : bytes);
#ifdef _WIN32
    (void)hugePages;
    void* p = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (p == nullptr) throw std::bad_alloc();
#else
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only a hint: the system may keep small pages (huge pages off, or none free).
    if (hugePages) ::madvise(p, size, MADV_HUGEPAGE);
#else
    (void)hugePages;
#endif
#endif
    data_ = static_cast<char*>(p);
    size_ = size;
}

PageMemory::~PageMemory() {
    Release();
}

PageMemory::PageMemory(PageMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PageMemory& PageMemory::operator=(PageMemory&& other) noexcept {
    // Without this test a self-move would release the block and then take over the cleared fields.
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void PageMemory::Release() {
    if (data_ == nullptr) return;
#ifdef _WIN32
    // MEM_RELEASE requires a size of 0 and frees the whole reservation; munmap needs the full
    // length instead.
    VirtualFree(data_, 0, MEM_RELEASE);
#else
    ::munmap(data_, size_);
#endif
    data_ = nullptr;
    size_ = 0;
}

} // namespace dv
