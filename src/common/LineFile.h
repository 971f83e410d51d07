// Reading a file the user chose (other files, previews, lists, settings files), line by
// line. The file is opened by NativeFile::Open: a regular file only, without waiting, so
// a FIFO, a device or a folder is refused at once instead of blocking or reading for ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TempFiles.h"
#include "platform/Ui.h"

namespace dv {

// The first size of a line reader's buffer. The fuzz build uses a small one, which also
// puts lines across buffer ends far more often.
#ifdef DRAVELTON_SMALL_BUFFERS
inline constexpr size_t LineFileBlockSize = 4096;
#else
inline constexpr size_t LineFileBlockSize = size_t(1) << 20;
#endif

// Streams the lines of a file through one large buffer: LF ends a line, a CR before it
// is dropped, every other byte is kept. A last line without LF is a line; a file ending
// in LF has no empty line after it. Side files that the program writes itself (CR LF)
// can be read with a lone CR ending a line as well (EndLinesAtLoneCr).
class LineFileReader {
public:
    // False when the file cannot be opened (the reason in LastError()). blockSize: the
    // first size of the buffer (it doubles for a longer line, up to the line cap).
    bool Open(const std::string& path, size_t blockSize = LineFileBlockSize);
    // Lines longer than `bytes` (without their line end) end the reading: Next returns
    // false and TooLong() tells. Formats with a line limit set it before reading.
    void LimitLineLength(size_t bytes) { maxLine_ = bytes; }
    size_t LineLimit() const { return maxLine_; }
    // A lone CR ends a line too (CR LF stays one line end): for files in which a CR can
    // only be a line end, such as those the program writes, edited elsewhere.
    void EndLinesAtLoneCr(bool on = true) { loneCrEnds_ = on; }
    // The next line without its line end, valid until the next call; false at the end,
    // after a read error (Failed() then tells) or at a line over the cap (TooLong()).
    // A file that changed while it was read (see ReadToFileEnd) counts as a read error,
    // and the part of a line before its end is not given out then.
    bool Next(std::string_view& line);
    bool Failed() const { return failed_; }
    bool TooLong() const { return tooLong_; }
    // The system's description of the failure (or FileChangedText()).
    const std::string& LastError() const { return error_.empty() ? file_.LastError() : error_; }
    // The file's size in bytes as it is now; -1 when unknown.
    int64_t FileSize() const { return file_.Size(); }
    // The file offset at which the next line begins.
    int64_t Offset() const { return filePos_ - static_cast<int64_t>(end_ - cur_); }

private:
    bool Fill();
    // Where the line from cur_ ends: the index of its line end's first byte, or end_ when
    // none is in the buffer yet (a lone CR ending the buffer may still be CR LF: *held
    // tells). Bytes from cur_ up to `from` are known to hold no line end.
    size_t FindLineEnd(size_t from, bool* held) const;

    NativeFile file_;
    std::vector<char> buf_;
    size_t cur_ = 0, end_ = 0;
    int64_t filePos_ = 0;
    int64_t openSize_ = 0;
    std::string error_;
    size_t maxLine_ = SIZE_MAX;
    bool eof_ = false;
    bool failed_ = false;
    bool tooLong_ = false;
    bool loneCrEnds_ = false;
};

// The reader of the other files that the key-matching commands and the file tools read.
using OtherFileReader = LineFileReader;

// Whether a reading that got to `stoppedAt` (where a read found the end) read the file
// as it is: it began at a size of `sizeAtOpen` and ends at the size the file has now. A
// file cut while it was read (the reading took the cut for its end, or read bytes that
// are gone) or grown after its end was found was not read whole.
bool ReadToFileEnd(const NativeFile& file, int64_t sizeAtOpen, int64_t stoppedAt);
// The reason given for a file that changed while it was read.
const std::string& FileChangedText();
// After `file` (sizeAtOpen bytes when opened) was copied whole or the copy failed: why
// the reading side failed. FileChangedText() when the file ended before that size or
// has another size now, the system's reason of a failed read, or empty when its bytes
// were all read as they are (a failed copy then failed on the writing side).
std::string CopySourceFailure(const NativeFile& file, int64_t sizeAtOpen);

// After the lines were read: true when the reading ended at the file's end. Else shows
// `prefix` (the path and a line break, or nothing) and the reason on a line of its own in
// front of "ファイルのオープンに失敗しました" (30003) after a read error (a file changed
// while it was read included), or `prefix` in front of the cap and "バイトを超えるレコード
// を含むファイルは処理できません" (30005) at a line over the cap, and returns false.
bool CheckReadToEnd(UiOwner owner, const std::string& prefix, const LineFileReader& in);

} // namespace dv
