// The compound file (OLE2), the container of the binary workbook: whether it reads as one
// whose workbook stream a reader finds whole, told from its structure alone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/TempFiles.h"

namespace dv {

// The workbook stream of a compound file CompoundFault found sound, read by place through
// the chain of its sectors (of the file, or of the mini stream for a small stream). It
// reads the file it was found in, which must stay open while it is used.
class CompoundStream {
public:
    uint64_t Size() const { return size_; }
    // Reads `n` bytes from `at`; false when they pass the stream's end or the file does
    // not give them.
    bool Read(uint64_t at, void* out, size_t n) const;

private:
    friend class Compound;
    NativeFile* file_ = nullptr;
    uint64_t size_ = 0;
    size_t sector_ = 512, unit_ = 512; // the file's sectors, and those of the chain
    std::vector<uint32_t> chain_;      // the stream's sectors, in its order
    std::vector<uint32_t> mini_;       // the mini stream's sectors, when unit_ is 64
};

// Why the compound file `file` does not read as one whose workbook stream ("Workbook" or
// "Book") a reader finds whole: its header, its sector tables (FAT, DIFAT, mini FAT) and
// directory, and the chain of sectors of that stream must lie in the file and agree with
// each other, and the stream begin with a BIFF start record. Empty when it reads.
// Every size and count (64-bit sizes of version 4 too) is held to the file's before use;
// a chain (of the FAT, the mini FAT, the DIFAT) that meets a sector twice, leads out of
// its table or ends before its size is refused, saying which chain and what.
// Reads the header, the tables and the directory, not the stream's bytes; ends early (a
// reason) once `stopped` says so.
// A book saved with a password to open it (an encrypted package, or a binary workbook
// with its encryption record) is refused as ProtectedBook.
// Where the file reads, `book`, when given, is set to read its workbook stream.
std::string CompoundFault(NativeFile& file, const std::function<bool()>& stopped = {},
                          CompoundStream* book = nullptr);

// Why a workbook saved with a password to open it is not read.
inline constexpr const char* ProtectedBook = "パスワードで保護されたブックです";

} // namespace dv
