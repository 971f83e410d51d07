// A read-only view of a whole file mapped into memory, for readers that jump from
// record to record. Mapping can fail (an empty file, a file system without mapping,
// no address space): callers then read through NativeFile instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dv {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the file's current bytes; false when it cannot (the view stays empty).
    // `randomAccess` tells the system that reads jump around (no read-ahead).
    bool Open(const std::string& path, bool randomAccess);
    void Close();

    const char* Data() const { return data_; }
    int64_t Size() const { return size_; }
    bool IsOpen() const { return data_ != nullptr; }

private:
    const char* data_ = nullptr;
    int64_t size_ = 0;
#ifdef _WIN32
    void* file_ = nullptr;
    void* mapping_ = nullptr;
#endif
};

} // namespace dv
