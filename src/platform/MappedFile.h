// A read-only mapping of a whole file, for readers that jump from record to record: the
// system reads only the pages they touch, and a jump costs no buffer refill (no read-ahead
// either). Readers that go front to back read a window at a time instead (WindowedFile).
// Opening can fail (an empty file, a file system without mapping, no address space):
// callers then read through NativeFile.
#pragma once

#include <cstdint>
#include <string>

namespace dv {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the file's current bytes; false when it cannot (the mapping stays empty).
    bool Open(const std::string& path);
    void Close();

    // The bytes at [offset, offset + length); `available` receives how many bytes from
    // `offset` on are mapped (to the end of the file). Null when they lie beyond the end
    // of the file.
    const char* View(int64_t offset, int64_t length, int64_t& available);

    int64_t Size() const { return size_; }
    bool IsOpen() const { return size_ > 0; }

private:
    int64_t size_ = 0;
    const char* data_ = nullptr;
#ifdef _WIN32
    void* mapping_ = nullptr;
#endif
};

} // namespace dv
