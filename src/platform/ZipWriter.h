// Writing a zip package part by part into a new file: a part's packed bytes as another
// package held them (with the method, sizes and CRC that package recorded and that were
// verified as they were read), or a text of our own, stored. The zip64 forms are written
// where a size, a place or the count of parts needs them (minizip 1.1, the one Debian
// has, writes a count of 65,535 parts or more without the zip64 end records).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TempFiles.h"

namespace dv {

class ZipWriter {
public:
    // Writes into the file at `path`, which exists and is empty.
    bool Create(const std::string& path);
    // Begins a part whose packed bytes follow through Write.
    bool Begin(const std::string& name, unsigned method, uint32_t crc, uint64_t packed, uint64_t size);
    bool Write(const char* p, size_t n);
    // A whole part of our own text, stored.
    bool Add(const std::string& name, std::string_view text);
    // Writes the directory and the end records; false when any write failed.
    bool Finish();
    // The system's reason of the first failed write.
    const std::string& Error() const { return error_; }

private:
    struct Entry {
        std::string Name;
        unsigned Method = 0;
        uint32_t Crc = 0;
        uint64_t Packed = 0, Size = 0, Offset = 0;
    };
    bool Put(const void* p, size_t n);
    bool Flush();
    NativeFile file_;
    std::vector<Entry> entries_;
    std::string buffer_;
    uint64_t at_ = 0; // bytes written and buffered
    bool failed_ = false;
    std::string error_;
};

} // namespace dv
