// Records of a file by byte offset, for the commands that sort a table of offsets and
// then write the records in a new order. A jump costs no buffer refill: the file is
// mapped, or, where it cannot be, each record is read alone at its offset. A reader
// that goes front to back reads a window at a time into one buffer, so it holds a
// bounded part of the file however large it is.
//
// The file must not be written while the reader is open (the working file is only
// read during a processing). A file cut meanwhile fails the reads of what it lost,
// whichever way it is read (the mapping's fault included), with the reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/TextStream.h"
#include "platform/MappedFile.h"
#include "platform/TempFiles.h"
#include "platform/WindowedFile.h"

namespace dv {

class RecordReader {
public:
    // frontToBack: the reads go forward through the file, through a window of about
    // `windowBytes` (a read behind it still works, reading a window there again); else
    // they jump, the whole file is mapped and the system reads what they ask for (with the
    // pages around it, when it no longer holds them).
    explicit RecordReader(const std::string& path, bool frontToBack = false,
                          int64_t windowBytes = WindowedFile::DefaultWindowBytes);
    // The file of `data`, read as far as `data` is kept (TextStream::KeepToData): bytes
    // past its data's end are none of the reader's, and a read of data bytes that the file
    // no longer holds fails with the stream's reason for it.
    explicit RecordReader(const TextStream& data, bool frontToBack = false,
                          int64_t windowBytes = WindowedFile::DefaultWindowBytes);

    // False when the file could not be opened at all.
    bool IsOpen() const { return Viewed() || file_.IsOpen(); }
    // Why the last read failed; empty when no reason is known.
    const std::string& LastError() const { return error_; }

    // The `length` bytes at `offset` (a record without its line end). The view is valid
    // until the next call. False when they lie beyond the end or cannot be read.
    bool Read(int64_t offset, int64_t length, std::string_view& record);
    // The line that begins at `offset`, without its line end (CR LF, LF or CR); `next`
    // receives the offset of the line after it. False at or beyond the end of the file.
    bool ReadLineAt(int64_t offset, std::string_view& line, int64_t& next);

private:
    void Open(const std::string& path, bool frontToBack, int64_t windowBytes);
    // False, with the reason, when [offset, end) lies beyond the file's bytes.
    bool Holds(int64_t offset, int64_t end);
    // A read failed: false, with the reason: the file was cut short of the data since
    // (or of its bytes at the open), or a page of the mapping could not be read.
    bool CutSinceOpen();
    // Whether the bytes are read through the mapping or the window, else by reads of file_.
    bool Viewed() const { return map_.IsOpen() || window_.IsOpen(); }
    // The `n` bytes at `offset` copied to `dest`, through the mapping or by a read.
    bool ReadBytes(int64_t offset, int64_t n, char* dest);
    // buf_, at least `n` bytes long (its bytes are not cleared when it grows).
    char* Buffer(int64_t n);
    MappedFile map_;
    WindowedFile window_;
    NativeFile file_;
    int64_t size_ = 0;     // the bytes the reader reads: the data's end, or the file's size
    int64_t fileSize_ = 0; // the file's size at the open
    std::string path_;
    const TextStream* data_ = nullptr;
    std::string buf_;
    std::string error_;
};

} // namespace dv
