// Reading a zip package (the container of .xlsx and .ods files) on zlib: its directory
// and its parts, each part a bounded stream that unpacks no further than the size its
// entry records. The zip64 forms (parts and packages past 4 GiB) read as the plain ones.
//
// A package reads only as it records itself: the end record taken is one whose comment
// reaches the file's end and whose directory reads; the parts' local headers lie one
// after the other from the file's start up to the directory, without gaps or overlaps
// and without two parts of one name, so that a reader that walks the local headers
// finds the parts the directory lists; and each local header agrees with its directory
// entry (name, method, sizes and CRC where it records them). The end records agree as the
// format requires: the zip64 end record lies just before its locator and records what
// the plain end record records (where that is not 0xFFFF or 0xFFFFFFFF), and every disk
// field names the one disk (a package split over disks is refused).
//
// A candidate end record's directory is read entry by entry and given up at its first
// bad entry, so a file of many false end records costs little more than its last 64 KiB.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

#include "platform/TempFiles.h"

namespace dv {

// A part as the package's directory records it.
struct ZipEntry {
    std::string Name;
    uint64_t Packed = 0, Size = 0;
    uint64_t Offset = 0; // of its local header
    uint32_t Crc = 0;
    unsigned Method = 0, Flags = 0;
};

class ZipPackage {
public:
    // Opens the package at `path`, or in a file already open; false when it is no zip
    // package that reads as it records itself, or once `stopped` says so (asked between
    // end-record candidates and directory blocks).
    bool Open(const std::string& path, const std::function<bool()>& stopped = {});
    bool Open(NativeFile file, const std::function<bool()>& stopped = {});
    const std::vector<ZipEntry>& Entries() const { return entries_; }
    NativeFile& File() { return file_; }
    // Where each entry's bytes begin (after its local header), in the order of Entries.
    uint64_t DataAt(size_t entry) const { return dataAt_[entry]; }
    // False when the local header of the entry does not agree with it.
    bool HeaderAgrees(size_t entry) const { return agrees_[entry] != 0; }

private:
    bool ReadDirectory();
    bool ReadDirectoryAt(const std::string& tail, size_t end, int64_t size);
    bool ReadEntries(uint64_t dirAt, uint64_t dirSize, uint64_t count);
    bool ReadLocalHeaders(uint64_t dirAt);

    NativeFile file_;
    std::vector<ZipEntry> entries_;
    std::vector<uint64_t> dataAt_;
    std::vector<char> agrees_;
    std::function<bool()> stopped_;
};

// The text of one part, unpacked block by block: it reads whole when its local header
// agrees with its entry and it unpacks to the size and CRC the entry records (never
// further than that size).
class ZipPart {
public:
    ZipPart(ZipPackage& package, size_t entry);
    ~ZipPart();
    ZipPart(const ZipPart&) = delete;
    ZipPart& operator=(const ZipPart&) = delete;

    // Puts up to n bytes of the text in `out`: the count, 0 at its end, -1 when it does
    // not unpack as recorded.
    int Read(char* out, int n);
    // Read to its end, which is where its entry records it, with the recorded CRC.
    bool Whole() const;
    // The local header disagrees with the entry, or the part is of a kind not read
    // (encrypted, or packed otherwise than stored or deflated).
    bool Unreadable() const { return unreadable_; }
    // Each block of the part's packed bytes, as they are read from the file, goes to `sink`
    // too (a copy of the part written as it is checked). Set before the first Read.
    void CopyPackedTo(std::function<void(const char*, size_t)> sink) { sink_ = std::move(sink); }

private:
    int Broken() {
        ok_ = false;
        return -1;
    }
    NativeFile& file_;
    const ZipEntry& entry_;
    int64_t at_ = 0;
    uint64_t left_;
    uint64_t total_ = 0;
    uint32_t crc_ = 0;
    bool ok_ = false, inflating_ = false, ended_ = false, unreadable_ = false;
    z_stream stream_{};
    std::function<void(const char*, size_t)> sink_;
    char in_[1 << 16];
};

} // namespace dv
