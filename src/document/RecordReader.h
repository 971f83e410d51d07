// Records of a file by byte offset, for the commands that sort a table of offsets and
// then write the records in a new order. A jump costs no buffer refill: the file is
// mapped, or, where it cannot be, each record is read alone at its offset. A reader
// that goes front to back reads a window at a time into one buffer, so it holds a
// bounded part of the file however large it is.
//
// The file must not be written while the reader is open (the working file is only
// read during a processing).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/TextStream.h"
#include "platform/MappedFile.h"
#include "platform/TempFiles.h"

namespace dv {

class RecordReader {
public:
    // frontToBack: the reads go forward through the file, through a window of about
    // `windowBytes` (a read behind it still works, reading a window there again); else
    // they jump, the whole file is mapped and the system reads only what they ask for.
    explicit RecordReader(const std::string& path, bool frontToBack = false,
                          int64_t windowBytes = MappedFile::DefaultWindowBytes);

    // False when the file could not be opened at all.
    bool IsOpen() const { return map_.IsOpen() || file_.IsOpen(); }

    // The `length` bytes at `offset` (a record without its line end). The view is valid
    // until the next call. False when they lie beyond the end or cannot be read.
    bool Read(int64_t offset, int64_t length, std::string_view& record);
    // The line that begins at `offset`, without its line end (CR LF, LF or CR); `next`
    // receives the offset of the line after it. False at or beyond the end of the file.
    bool ReadLineAt(int64_t offset, std::string_view& line, int64_t& next);

private:
    MappedFile map_;
    NativeFile file_;
    int64_t size_ = 0;
    std::string buf_;
};

} // namespace dv
