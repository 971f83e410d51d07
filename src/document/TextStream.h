// A buffered byte stream over one file with 64-bit positions and line access:
// the working file, the index file, a processing's output and the files read by
// the store are all TextStreams.
//
// Lines: ReadLine returns a line without its line end. A line end is CR LF, a lone
// LF or a lone CR (the working copy only ever holds CR LF). WriteLine appends CR LF.
// Reads and writes may be mixed; a Seek between them is not required.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PageMemory.h"
#include "platform/TempFiles.h"

namespace dv {

class LineScanner;

// What a stream's own writes left in its file: the length, and at most how many of its
// bytes are NUL (those written, the zeros of gaps left, those that bytes copied in may
// hold). A file that lost bytes behind the writer's back (cut, or cut and written on at
// the writer's offset) ends elsewhere or holds NUL bytes where none was written.
struct WrittenBytes {
    int64_t Bytes = -1; // -1: nothing known
    int64_t Nuls = 0;
};

// The CRC-32 of each block of a file's bytes as a read from its start found them: two
// reads of the file agree when their blocks do, and the first block where they part
// tells where the bytes changed.
struct BlockCrcs {
    static constexpr int64_t Block = int64_t(64) << 10;
    int64_t Bytes = 0; // the bytes read
    std::vector<uint32_t> Crcs;
    void Add(const char* p, size_t n);
    // The offset where `other` parts from these bytes first: the start of the first block
    // whose CRC differs, else the shorter read's end; -1 when they agree.
    int64_t FirstDifference(const BlockCrcs& other) const;
};

// The NUL bytes among `n` bytes, and the first one's index (-1 when none).
int64_t CountNuls(const char* p, size_t n, int64_t* first = nullptr);

// A large I/O buffer: whole pages from the system, not zeroed by us, and given back to
// the system when the buffer ends. Streams are opened anew at every processing and
// undo; heap blocks of this size would stay resident in the allocator after them.
class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(size_t n) : pages_(n), size_(n) {}
    char* data() { return pages_.Data(); }
    const char* data() const { return pages_.Data(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char& operator[](size_t i) { return pages_.Data()[i]; }

private:
    PageMemory pages_;
    size_t size_ = 0;
};

class TextStream {
public:
    using Mode = NativeFile::Mode;

    // Buffer size of sequential reads and of writes. The fuzz build uses small buffers,
    // which also puts lines and blocks across buffer ends far more often.
#ifdef DRAVELTON_SMALL_BUFFERS
    static constexpr size_t BufferSize = 4096;
#else
    static constexpr size_t BufferSize = size_t(1) << 20;
#endif

    // Opens a stream; null on failure (the reason is then in *error when given).
    static std::unique_ptr<TextStream> Open(const std::string& path, Mode mode, std::string* error = nullptr);
    // Opens an existing file to be written anew over its old bytes, which are no part of
    // the stream: it starts empty (Size 0), reads end at the bytes written since, and
    // Close cuts the file to them. Writing over pages the system holds already costs far
    // less than filling a new file. Null on failure.
    static std::unique_ptr<TextStream> Overwrite(const std::string& path, std::string* error = nullptr);

    ~TextStream();
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    const std::string& Path() const {
        return path_;
    }

    // Reads the next line into `line` (its line end removed); false at the end of the file.
    bool ReadLine(std::string& line);
    // Same, as a view into the stream's buffer, valid until the next call on the stream.
    // `length` receives the line's full byte length; a line longer than the buffer is
    // given cut to BufferSize bytes (the rest is skipped). `ended` tells whether a line end
    // followed it.
    bool ReadLineView(std::string_view& line, int64_t& length, bool* ended = nullptr);
    // Reads up to n bytes; returns the count.
    size_t Read(char* buf, size_t n);

    // Writes the bytes, or the text followed by CR LF.
    void Write(std::string_view bytes);
    void WriteLine(std::string_view text);
    // Copies n bytes of `from`, from its position on, to this stream's position, in the
    // kernel where the system can; both positions move past them. False when the copy
    // failed or `from` ended first.
    bool CopyFrom(TextStream& from, int64_t n);

    // Position of the next byte read or written.
    int64_t Tell() const {
        return pos_;
    }
    bool Seek(int64_t pos);
    bool SeekEnd();
    // Bytes in the stream, those still in the write buffer included; the data's end
    // while the stream is kept to its data (KeepToData).
    int64_t Size();

    // Keeps the stream to the first `end` bytes of its file, the data a caller indexed
    // (-1: the whole file again). Reads never go past them and Size() is `end`, so bytes
    // added to the file behind the stream's back are no part of it; the stream's own
    // writes past them, and cuts, move the end. A read that finds the file ending before
    // `end` fails the stream, and LastError() is then describe(the file's size): why the
    // data are not whole.
    using ShortDataText = std::function<std::string(int64_t fileEnd)>;
    void KeepToData(int64_t end, ShortDataText describe = {});
    // The kept end, -1 when the stream is not kept to its data.
    int64_t DataEnd() const {
        return dataEnd_;
    }
    // describe(fileEnd) of KeepToData, or the empty text when none is set.
    std::string DescribeShortData(int64_t fileEnd) const;
    // Cuts the file at `size`; the position stays. Buffered bytes at or past `size` are
    // dropped unwritten, those before it written first. False when that write or the
    // cut failed (the stream then has failed).
    bool Truncate(int64_t size);
    // Takes back bytes appended at `size` and after, written or still buffered, and a
    // failure of their writes: the buffered ones are dropped unwritten (on a full disk
    // writing them would fail), the file is cut back to `size`, the stream is positioned
    // there and usable again, as it was before those bytes. A watch of the writes holds
    // when it saw nothing past `size`. False when the file could not be cut, or a byte
    // before `size` could not be written (the stream then stays failed).
    bool CutBack(int64_t size);

    // Writes the buffered bytes out. False when any write of the stream has failed.
    // (A full buffer writes only up to the last multiple of BufferSize in the file,
    // whole pages: see WholeBlockBytes.) A full buffer goes out on a thread of the
    // stream while the caller fills the next one; every other call on the stream waits
    // for that write first, and Failed() tells of its failure once a call has waited
    // (Flush and Close always do).
    bool Flush();
    // Flushes and closes; false when any write failed.
    bool Close();
    bool IsOpen() const {
        return file_.IsOpen();
    }

    // Feeds every byte written from now on to `scan`, in file order, as the write buffer
    // goes out (the index of a processing's output is built while the output is
    // written). The watch holds while the writes continue one another from the stream's
    // position at this call; any other write (a seek back or ahead, a kernel copy, a cut)
    // ends it for good. Null stops watching.
    void WatchWrites(LineScanner* scan);
    // Bytes fed to the watching scanner since WatchWrites; -1 when nothing watches or
    // the watch was lost. After a Flush the scanner has seen every byte written.
    int64_t WatchedBytes() const {
        return watch_ ? watched_ - watchStart_ : -1;
    }

    // What the stream's writes left in its file (WrittenBytes), its buffered bytes
    // written first. A stream starts with the bytes its file had when opened, any of
    // which may be NUL, unless Vouch says better.
    WrittenBytes Written();
    // The stream's file is `bytes` bytes of which at most `nuls` are NUL (what a caller
    // proved of it); bytes past them are no part of what the stream wrote.
    void Vouch(int64_t bytes, int64_t nuls) {
        reach_ = bytes;
        nuls_ = nuls;
    }

    // The CRCs of the file's bytes as the stream wrote them, when it wrote every one of
    // them in order from the file's start (its buffered bytes written first); else null.
    // (Counted beside the writes, on the writing thread for a full buffer.)
    const BlockCrcs* WrittenCrcs();

    // How many writes and cuts the stream made to its file since it was opened: bytes
    // read whole after the last of them are those the file holds while it stays so.
    // (Buffered bytes count once written: Written() or Flush() first.)
    int64_t Changes() const {
        return changes_;
    }

    // True when a read or write failed since the stream was opened.
    bool Failed() const {
        return failed_;
    }
    // The reason of the last failure: the system's, or the one of data ending short.
    const std::string& LastError() const {
        return reason_.empty() ? file_.LastError() : reason_;
    }

private:
    TextStream() = default;
    // 1 when bytes were added to the read buffer, 0 at the end, -1 when a read failed.
    int FillRead();
    // Reads at `pos` as NativeFile::ReadAt does, ending at the stream's end when it
    // overwrites a file, and at the data's end when it is kept to them; -1 (the stream
    // failed) when the file ends before the data's end.
    int64_t ReadFileAt(int64_t pos, void* buf, size_t n);
    // The file ended before the data's end: the stream fails with the reason.
    void EndedShort();
    // The stream's own bytes reach `at`: the kept data's end moves past them.
    void DataReaches(int64_t at) {
        if (dataEnd_ >= 0) dataEnd_ = std::max(dataEnd_, at);
    }
    // Before a write at `at`: an overwriting stream that writes past its end leaves a gap
    // there that must read as zeros, as in a new file, not as the old bytes. False when
    // the file could not be cut.
    bool ClearGapBefore(int64_t at);
    // Bytes [at, at + n) were written: an overwriting stream's end moves past them.
    void Wrote(int64_t at, int64_t n) {
        if (end_ >= 0) end_ = std::max(end_, at + n);
    }
    void DropReadBuffer();
    // Writes the first n buffered bytes and keeps the rest at the buffer's start.
    void WriteOut(size_t n);
    // The same on the stream's writing thread, the rest moved to the other buffer.
    void WriteOutBehind(size_t n);
    // Waits for the write on the writing thread, when one is under way, and takes its
    // failure.
    void Drain() {
        if (behind_) FinishBehind();
    }
    void FinishBehind();
    // Drops the buffered bytes at or past file position `at` without writing them.
    void DropWritesFrom(int64_t at) {
        if (wused_ > 0 && wfilePos_ + static_cast<int64_t>(wused_) > at)
            wused_ = wfilePos_ >= at ? 0 : static_cast<size_t>(at - wfilePos_);
    }
    // Cuts the file at `size` with nothing buffered; false when it could not be cut.
    bool CutFile(int64_t size);
    // Bytes about to be written at file position `at`: fed to the watching scanner when
    // they continue what it has seen, else the watch is lost.
    void Watch(const char* p, size_t n, int64_t at);
    void LoseWatch() {
        watch_ = nullptr;
    }
    // Bytes [at, at + n) about to be written: true when they continue the bytes written
    // in order from the file's start, which they then join (their CRCs are to be added).
    bool CrcsContinue(int64_t at, int64_t n) {
        crcsHold_ = crcsHold_ && at == crcsReach_;
        if (crcsHold_) crcsReach_ += n;
        return crcsHold_;
    }
    // Bytes [at, at + n) go to the file, `nuls` of them NUL: a gap before them reads as zeros.
    void Reaches(int64_t at, int64_t n, int64_t nuls) {
        ++changes_;
        if (at > reach_) nuls_ += at - reach_;
        nuls_ += nuls;
        reach_ = std::max(reach_, at + n);
    }

    NativeFile file_;
    std::string path_;
    // Read buffer: rbuf_[0, rend_) holds the file from position rfilePos_; rcur_ is the next byte.
    ByteBuffer rbuf_;
    size_t rcur_ = 0, rend_ = 0;
    int64_t rfilePos_ = 0; // file position of rbuf_[0]
    size_t nextFill_ = 0;
    // Write buffer: its first wused_ bytes are to be written at wfilePos_.
    ByteBuffer wbuf_;
    size_t wused_ = 0;
    int64_t wfilePos_ = 0;
    int64_t pos_ = 0;
    bool reading_ = false;
    bool failed_ = false;
    // End of the bytes written by an overwriting stream (Overwrite); -1 for any other.
    int64_t end_ = -1;
    // End of the data the stream is kept to (KeepToData); -1 for the whole file.
    int64_t dataEnd_ = -1;
    ShortDataText describeShort_;
    std::string reason_; // why the data ended short, once they did
    LineScanner* watch_ = nullptr;
    // The writing thread, made at the first full buffer, and whether it has a write
    // under way.
    class Writer;
    std::unique_ptr<Writer> writer_;
    bool behind_ = false;
    int64_t watchStart_ = 0, watched_ = 0; // file positions: where the watch began, how far it saw
    // The file's end as the stream's writes and cuts left it, and at most how many NUL
    // bytes it holds (WrittenBytes).
    int64_t reach_ = 0, nuls_ = 0;
    int64_t changes_ = 0; // Changes()
    // WrittenCrcs: the CRCs of the bytes written in order from the file's start, whether
    // every write so far continued them, and their end as the writes handed them on.
    BlockCrcs crcs_;
    bool crcsHold_ = false;
    int64_t crcsReach_ = 0;
};

} // namespace dv
