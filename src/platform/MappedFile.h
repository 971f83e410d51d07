// A read-only view of a file, for readers that jump from record to record. Readers that
// jump around map the whole file; readers that go front to back read a window of it at a
// time into a buffer of the view's own, so their memory stays bounded however large the
// file. Opening can fail (an empty file, a file system without mapping, no address
// space): callers then read through NativeFile instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/PageMemory.h"
#include "platform/TempFiles.h"

namespace dv {

class MappedFile {
public:
    enum class Access {
        // The whole file is mapped and reads jump around (no read-ahead).
        Random,
        // Reads go mostly forward: a window of the file is read into one buffer, which
        // the next window reuses once a read lies beyond it. A read behind the window
        // reads a window there again, so any order works, only slower. Reading into
        // pages already held costs far less than mapping fresh ones: every page mapped
        // anew takes a fault (on a virtual machine a costly one) and its unmapping.
        FrontToBack,
    };
    static constexpr int64_t DefaultWindowBytes = int64_t(1) << 20;

    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the file's current bytes (FrontToBack: opens it and reads windows of about
    // `windowBytes`, more for a longer read, as they are asked for); false when it
    // cannot (the view stays empty).
    bool Open(const std::string& path, Access access, int64_t windowBytes = DefaultWindowBytes);
    void Close();

    // The bytes at [offset, offset + length), reading the window that holds them when
    // they lie outside the one held; `available` receives how many bytes from `offset`
    // on are held (at least `length`). Valid until the next call. Null when they lie
    // beyond the end of the file or cannot be read (a file cut meanwhile).
    const char* View(int64_t offset, int64_t length, int64_t& available);

    int64_t Size() const { return size_; }
    bool IsOpen() const { return size_ > 0; }

private:
    bool OpenFrontToBack(const std::string& path);
    // Reads the window that begins at `offset` and holds `length` bytes at least.
    bool ReadWindow(int64_t offset, int64_t length);
    void Unmap();

    Access access_ = Access::Random;
    int64_t window_ = DefaultWindowBytes;
    int64_t size_ = 0;
    // The bytes held: the file's [start_, end_) at data_.
    const char* data_ = nullptr;
    int64_t start_ = 0;
    int64_t end_ = 0;
    // FrontToBack: the file and the buffer its windows are read into.
    NativeFile file_;
    PageMemory buffer_;
#ifdef _WIN32
    void* mapping_ = nullptr;
#endif
};

} // namespace dv
