// A read-only mapping of a whole file, for readers that jump from record to record: a jump
// costs no buffer refill, and a page the system no longer holds is read with the pages
// around it. Readers that go front to back read a window at a time instead (WindowedFile).
// Opening can fail (an empty file, a file system without mapping, no address space):
// callers then read through NativeFile.
//
// The mapped bytes are only touched here, under a guard: a file cut after it was mapped
// leaves pages past its new end that fault when touched (and so does a page the system
// could not read). Unguarded, that fault ends the program; here it fails the read that
// touched them, as a short read would.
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

    // Maps the file's current bytes; false when it cannot (the mapping stays empty).
    bool Open(const std::string& path);
    void Close();

    // Copies the `length` bytes at `offset` to `dest`. False when they lie beyond the
    // mapping or the file no longer holds them all (Cut() then tells which).
    bool Copy(int64_t offset, int64_t length, char* dest);
    // Calls scan(bytes, n, context) on the `length` mapped bytes at `offset`; false, as
    // Copy, when touching them failed, and the scan is then left where the fault hit it.
    // The scan must hold nothing that needs undoing (no allocation, no lock, no object
    // with a destructor): it is left without returning.
    using ScanBytes = void (*)(const char* bytes, size_t n, void* context);
    bool Scan(int64_t offset, int64_t length, ScanBytes scan, void* context);
    // After a failed Copy or Scan inside the mapping: true when the file had been cut
    // short of the bytes asked for, false when a page of it could not be read.
    bool Cut() const { return cut_; }

    int64_t Size() const { return size_; }
    bool IsOpen() const { return size_ > 0; }

private:
    // Whether the file still holds its bytes up to `end`.
    bool HoldsUpTo(int64_t end) const;

    int64_t size_ = 0;
    const char* data_ = nullptr;
    bool cut_ = false;
#ifdef _WIN32
    void* mapping_ = nullptr;
#else
    int fd_ = -1; // kept for the size of the file as it is now
#endif
};

} // namespace dv
