// A block of memory taken from the system in whole pages and given back to it when the
// block ends. Large tables that come and go (the key table of a sort) take their memory
// so: a block freed to the heap may stay in the allocator's free lists, still resident,
// and the next table then comes on top of it, so the process would hold twice what the
// table ever held.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dv {

class PageMemory {
public:
    PageMemory() = default;
    // At least `bytes` (whole pages; the start is page-aligned). Pages become resident
    // only when first written. Throws std::bad_alloc when the system has no memory.
    // hugePages: where the system allows it, the block is backed by pages of 2 MiB, so
    // filling it takes one page fault per 2 MiB instead of one per 4 KiB (on a virtual
    // machine each fault is costly); a first write then makes 2 MiB resident at once,
    // so it suits large blocks that are filled whole.
    explicit PageMemory(size_t bytes, bool hugePages = false);
    ~PageMemory();
    PageMemory(PageMemory&& other) noexcept;
    PageMemory& operator=(PageMemory&& other) noexcept;
    PageMemory(const PageMemory&) = delete;
    PageMemory& operator=(const PageMemory&) = delete;

    char* Data() const { return data_; }
    size_t Size() const { return size_; }
    // The system's page size, and `bytes` rounded up to whole pages.
    static size_t PageBytes();
    static size_t RoundUp(size_t bytes);
    // The memory the system can hand out without taking any from the processes: its free
    // memory and the file cache it may drop. 0 when the system does not tell.
    static int64_t AvailableBytes();

private:
    void Release();
    char* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace dv
