// A read-only file read front to back through a window: the bytes asked for are read
// into one buffer of the reader's own, which the next window reuses once a read lies
// beyond it, so the memory held stays bounded however large the file. Nothing is mapped:
// reading into pages already held costs far less than mapping fresh ones, where every
// page mapped anew takes a fault (on a virtual machine a costly one) and its unmapping.
// A read behind the window reads a window there again, so any order works, only slower;
// readers that jump around map the file instead (MappedFile).
#pragma once

#include <cstdint>
#include <string>

#include "platform/PageMemory.h"
#include "platform/TempFiles.h"

namespace dv {

class WindowedFile {
public:
    static constexpr int64_t DefaultWindowBytes = int64_t(1) << 20;

    WindowedFile() = default;
    WindowedFile(const WindowedFile&) = delete;
    WindowedFile& operator=(const WindowedFile&) = delete;

    // Opens the file to read windows of about `windowBytes` (at least a page; more for a
    // longer read) as they are asked for; false when it cannot be opened or is empty.
    bool Open(const std::string& path, int64_t windowBytes = DefaultWindowBytes);
    void Close();

    // The bytes at [offset, offset + length), reading the window that holds them when
    // they lie outside the one held; `available` receives how many bytes from `offset`
    // on are held (at least `length`). Valid until the next call. Null when they lie
    // beyond the end of the file or cannot be read (a file cut meanwhile).
    const char* View(int64_t offset, int64_t length, int64_t& available);

    int64_t Size() const { return size_; }
    bool IsOpen() const { return size_ > 0; }

private:
    // Reads the window that begins at `offset` and holds `length` bytes at least.
    bool ReadWindowAt(int64_t offset, int64_t length);

    int64_t window_ = DefaultWindowBytes;
    int64_t size_ = 0;
    // The bytes held: the file's [start_, end_) at data_, in buffer_.
    const char* data_ = nullptr;
    int64_t start_ = 0;
    int64_t end_ = 0;
    NativeFile file_;
    PageMemory buffer_;
};

} // namespace dv
