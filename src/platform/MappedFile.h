// A read-only view of a file mapped into memory, for readers that jump from record to
// record. Readers that jump around map the whole file; readers that go front to back map
// a window of it at a time, so what they passed goes back to the system and their memory
// stays bounded however large the file. Mapping can fail (an empty file, a file system
// without mapping, no address space): callers then read through NativeFile instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dv {

class MappedFile {
public:
    enum class Access {
        // The whole file is mapped and reads jump around (no read-ahead).
        Random,
        // Reads go mostly forward: a window of the file is mapped, read ahead by the
        // system and let go once a read lies beyond it. A read behind the window maps
        // a window there again, so any order works, only slower.
        FrontToBack,
    };
    static constexpr int64_t DefaultWindowBytes = int64_t(32) << 20;

    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the file's current bytes (FrontToBack: opens it and maps windows of about
    // `windowBytes` as they are read); false when it cannot (the view stays empty).
    bool Open(const std::string& path, Access access, int64_t windowBytes = DefaultWindowBytes);
    void Close();

    // The bytes at [offset, offset + length), mapping the window that holds them when
    // they lie outside the one mapped; `available` receives how many bytes from `offset`
    // on are mapped (at least `length`). Valid until the next call. Null when they lie
    // beyond the end of the file or cannot be mapped.
    const char* View(int64_t offset, int64_t length, int64_t& available);

    int64_t Size() const { return size_; }
    bool IsOpen() const { return size_ > 0; }

private:
    bool MapWindow(int64_t offset, int64_t length);
    void Unmap();

    Access access_ = Access::Random;
    int64_t window_ = DefaultWindowBytes;
    int64_t size_ = 0;
    // The mapped bytes: the file's [start_, end_) at data_.
    const char* data_ = nullptr;
    int64_t start_ = 0;
    int64_t end_ = 0;
#ifdef _WIN32
    void* file_ = nullptr;
    void* mapping_ = nullptr;
#else
    int fd_ = -1;
#endif
};

} // namespace dv
