#include "document/TextStream.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

#include "document/LineScan.h"
#include "platform/BlockQueue.h"
#include "platform/Crc32.h"
#include "platform/KeepAnswering.h"

namespace dv {

namespace {
// After a seek the first read is small, so that reading single records out of order
// stays cheap; sequential reads double it up to BufferSize.
constexpr size_t FirstFill = size_t(64) << 10;
constexpr size_t ReadCapacity = 2 * TextStream::BufferSize;
} // namespace

int64_t CountNuls(const char* p, size_t n, int64_t* first) {
    int64_t count = 0;
    if (first) *first = -1;
    for (const char* const end = p + n; p < end; ++p, ++count) {
        const char* at = static_cast<const char*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
        if (!at) break;
        if (first && *first < 0) *first = at - (end - n);
        p = at;
    }
    return count;
}

void BlockCrcs::Add(const char* p, size_t n) {
    while (n > 0) {
        const int64_t inBlock = Bytes % Block;
        if (inBlock == 0) Crcs.push_back(0);
        const size_t take = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), Block - inBlock));
        Crcs.back() = Crc32(Crcs.back(), p, take);
        p += take;
        n -= take;
        Bytes += static_cast<int64_t>(take);
    }
}

int64_t BlockCrcs::FirstDifference(const BlockCrcs& other) const {
    const size_t blocks = std::min(Crcs.size(), other.Crcs.size());
    for (size_t i = 0; i < blocks; ++i)
        if (Crcs[i] != other.Crcs[i]) return static_cast<int64_t>(i) * Block;
    return Bytes == other.Bytes ? -1 : std::min(Bytes, other.Bytes);
}

// Writes one buffer at a time beside the thread that fills the next: the scan of the
// bytes by a watching index and the copy into the system's pages then cost the writer
// nothing. The stream touches its file only when no write is under way here.
class TextStream::Writer {
public:
    explicit Writer(NativeFile& file) : file_(file), thread_([this] { Loop(); }) {}
    ~Writer() {
        queue_.Close(); // the write under way ends first
        thread_.join();
    }
    // Starts the write of `n` bytes at `at`, fed first to `scan` and added to `crcs`
    // when they are given.
    void Start(const char* data, size_t n, int64_t at, LineScanner* scan, BlockCrcs* crcs) {
        Write* w = queue_.Fill();
        *w = {data, n, at, scan, crcs};
        queue_.Publish();
    }
    // Waits for the write started last; false when it failed.
    bool Wait() {
        queue_.WaitDrained();
        return ok_;
    }
    // The NUL bytes among those written since the last call (after Wait).
    int64_t TakeNuls() { return std::exchange(nuls_, 0); }
    ByteBuffer Spare;

private:
    struct Write {
        const char* Data = nullptr;
        size_t Size = 0;
        int64_t At = 0;
        LineScanner* Scan = nullptr;
        BlockCrcs* Crcs = nullptr;
    };
    void Loop() {
        while (const Write* w = queue_.Take()) {
            if (w->Scan) w->Scan->Feed(w->Data, w->Size);
            if (w->Crcs) w->Crcs->Add(w->Data, w->Size);
            nuls_ += CountNuls(w->Data, w->Size);
            ok_ = file_.WriteAt(w->At, w->Data, w->Size); // read by Wait after the release
            queue_.Release();
        }
    }

    NativeFile& file_;
    BlockQueue<Write> queue_{1}; // one write under way at a time
    bool ok_ = true;
    int64_t nuls_ = 0;
    std::thread thread_; // last: it starts once the members above are made
};

std::unique_ptr<TextStream> TextStream::Open(const std::string& path, Mode mode, std::string* error) {
    std::unique_ptr<TextStream> s(new TextStream());
    if (!s->file_.Open(path, mode)) {
        if (error) *error = s->file_.LastError();
        return nullptr;
    }
    s->path_ = path;
    s->nextFill_ = FirstFill;
    // The bytes already there are the stream's, and any of them may be NUL.
    s->reach_ = s->nuls_ = std::max<int64_t>(s->file_.Size(), 0);
    s->crcsHold_ = s->reach_ == 0;
    return s;
}

std::unique_ptr<TextStream> TextStream::Overwrite(const std::string& path, std::string* error) {
    std::unique_ptr<TextStream> s = Open(path, Mode::ReadWrite, error);
    if (s) {
        s->end_ = s->reach_ = s->nuls_ = 0;
        s->crcsHold_ = true;
    }
    return s;
}

bool TextStream::ClearGapBefore(int64_t at) {
    Drain();
    // The file is cut at the stream's end first, so that the gap grows as in a new file.
    return end_ < 0 || at <= end_ || file_.Truncate(end_);
}

int64_t TextStream::ReadFileAt(int64_t pos, void* buf, size_t n) {
    Drain();
    if (end_ >= 0) n = static_cast<size_t>(std::clamp<int64_t>(end_ - pos, 0, static_cast<int64_t>(n)));
    if (dataEnd_ >= 0)
        n = static_cast<size_t>(std::clamp<int64_t>(dataEnd_ - pos, 0, static_cast<int64_t>(n)));
    if (n == 0) return 0;
    const int64_t got = file_.ReadAt(pos, buf, n);
    if (got == 0 && dataEnd_ >= 0) {
        // Bytes of the data lie here and the file has none: it was cut behind our back.
        EndedShort();
        return -1;
    }
    return got;
}

void TextStream::KeepToData(int64_t end, ShortDataText describe) {
    dataEnd_ = end;
    describeShort_ = end >= 0 ? std::move(describe) : ShortDataText();
    reason_.clear();
}

std::string TextStream::DescribeShortData(int64_t fileEnd) const {
    return describeShort_ ? describeShort_(fileEnd) : std::string();
}

void TextStream::EndedShort() {
    failed_ = true;
    if (reason_.empty()) reason_ = DescribeShortData(file_.Size());
}

TextStream::~TextStream() {
    Close();
    writer_.reset();
}

void TextStream::DropReadBuffer() {
    rcur_ = rend_ = 0;
    rfilePos_ = pos_;
    reading_ = false;
    nextFill_ = FirstFill;
}

// Makes the unread bytes start the buffer and reads more after them.
int TextStream::FillRead() {
    // Work that streams a file on the window's thread lets the window answer between blocks.
    KeepAnswering();
    if (wused_ > 0 && !Flush()) return -1;
    if (!reading_) {
        rcur_ = rend_ = 0;
        rfilePos_ = pos_;
        reading_ = true;
    }
    if (rbuf_.size() < ReadCapacity) rbuf_ = ByteBuffer(ReadCapacity);
    if (rcur_ > 0) {
        std::memmove(rbuf_.data(), rbuf_.data() + rcur_, rend_ - rcur_);
        rfilePos_ += static_cast<int64_t>(rcur_);
        rend_ -= rcur_;
        rcur_ = 0;
    }
    size_t room = ReadCapacity - rend_;
    if (room == 0) return 0;
    size_t want = std::min(room, nextFill_);
    int64_t got = ReadFileAt(rfilePos_ + static_cast<int64_t>(rend_), rbuf_.data() + rend_, want);
    if (got < 0) {
        failed_ = true;
        return -1;
    }
    if (got == 0) return 0;
    rend_ += static_cast<size_t>(got);
    nextFill_ = std::min(nextFill_ * 2, BufferSize);
    return 1;
}

bool TextStream::ReadLineView(std::string_view& line, int64_t& length, bool* ended) {
    if (wused_ > 0 && !Flush()) return false;
    if (rbuf_.size() < ReadCapacity) rbuf_ = ByteBuffer(ReadCapacity);
    if (!reading_) {
        rcur_ = rend_ = 0;
        rfilePos_ = pos_;
        reading_ = true;
    }
    size_t scanFrom = rcur_;
    for (;;) {
        const char* base = rbuf_.data();
        const char* start = base + rcur_;
        const char* stop = base + rend_;
        const char* from = base + scanFrom;
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(stop - from)));
        const char* limit = lf ? lf : stop;
        const char* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(limit - from)));
        const char* end = nullptr;
        size_t eolLen = 0;
        if (cr) {
            if (cr + 1 < stop) {
                end = cr;
                eolLen = cr[1] == '\n' ? 2 : 1;
            }
            // A CR as the last buffered byte: its line end may be CR LF; read more first.
        } else if (lf) {
            end = lf;
            eolLen = 1;
        }
        if (end) {
            line = std::string_view(start, static_cast<size_t>(end - start));
            length = static_cast<int64_t>(line.size());
            if (ended) *ended = true;
            rcur_ = static_cast<size_t>(end - base) + eolLen;
            pos_ = rfilePos_ + static_cast<int64_t>(rcur_);
            return true;
        }
        size_t pending = rend_ - rcur_;
        if (pending >= BufferSize) {
            // A line longer than the buffer: keep its first BufferSize bytes, skip the rest.
            size_t kept = BufferSize;
            int64_t total = 0;
            bool sawEnd = false;
            // Move the kept part to the buffer's start; the tail is reused for scanning.
            std::memmove(rbuf_.data(), rbuf_.data() + rcur_, pending);
            rfilePos_ += static_cast<int64_t>(rcur_);
            rcur_ = 0;
            rend_ = pending;
            int64_t scanPos = rfilePos_ + static_cast<int64_t>(kept);
            // Bytes beyond the kept part already in the buffer.
            size_t spill = pending - kept;
            ByteBuffer tmp(BufferSize);
            size_t have = spill;
            std::memcpy(tmp.data(), rbuf_.data() + kept, spill);
            int64_t tmpPos = scanPos;
            for (;;) {
                char* t = tmp.data();
                char* te = t + have;
                char* hit = nullptr;
                for (char* q = t; q < te; ++q)
                    if (*q == '\n' || *q == '\r') {
                        hit = q;
                        break;
                    }
                if (hit) {
                    int64_t endPos = tmpPos + (hit - t);
                    total = endPos - rfilePos_;
                    int64_t next = endPos + 1;
                    if (*hit == '\r') {
                        char c = 0;
                        if (hit + 1 < te)
                            c = hit[1];
                        else if (ReadFileAt(next, &c, 1) != 1)
                            c = 0;
                        if (c == '\n') ++next;
                    }
                    sawEnd = true;
                    pos_ = next;
                    break;
                }
                tmpPos += static_cast<int64_t>(have);
                int64_t got = ReadFileAt(tmpPos, tmp.data(), tmp.size());
                if (got < 0) {
                    // A failed read is no end of the line: nothing of it is given.
                    failed_ = true;
                    rcur_ = rend_ = 0;
                    rfilePos_ = pos_ = tmpPos;
                    return false;
                }
                if (got == 0) {
                    total = tmpPos - rfilePos_;
                    pos_ = tmpPos;
                    break;
                }
                have = static_cast<size_t>(got);
            }
            line = std::string_view(rbuf_.data(), kept);
            length = total;
            if (ended) *ended = sawEnd;
            // The buffer no longer matches the position; the next read starts afresh.
            rcur_ = rend_ = 0;
            rfilePos_ = pos_;
            return true;
        }
        size_t scanned = rend_ - rcur_;
        if (cr) scanned = static_cast<size_t>(cr - start); // rescan from the pending CR
        const int filled = FillRead();
        // A failed read is no end of the file: the bytes before it are no line.
        if (filled < 0) return false;
        if (filled == 0) {
            // End of the file: the rest is a last line without line end.
            if (rend_ == rcur_) return false;
            base = rbuf_.data();
            line = std::string_view(base + rcur_, rend_ - rcur_);
            length = static_cast<int64_t>(line.size());
            if (ended) *ended = false;
            if (line.back() == '\r') { // a lone CR at the very end is a line end
                line.remove_suffix(1);
                length -= 1;
                if (ended) *ended = true;
            }
            rcur_ = rend_;
            pos_ = rfilePos_ + static_cast<int64_t>(rcur_);
            return true;
        }
        scanFrom = rcur_ + scanned;
    }
}

bool TextStream::ReadLine(std::string& line) {
    std::string_view v;
    int64_t length = 0;
    int64_t start = pos_;
    if (!ReadLineView(v, length, nullptr)) {
        line.clear();
        return false;
    }
    if (length == static_cast<int64_t>(v.size())) {
        line.assign(v.data(), v.size());
        return true;
    }
    // A line longer than the buffer: read it whole from the file.
    int64_t after = pos_;
    line.resize(static_cast<size_t>(length));
    int64_t done = 0;
    while (done < length) {
        int64_t got = ReadFileAt(start + done, line.data() + done, static_cast<size_t>(length - done));
        if (got <= 0) {
            failed_ = true;
            line.resize(static_cast<size_t>(done));
            break;
        }
        done += got;
    }
    pos_ = after;
    return true;
}

size_t TextStream::Read(char* buf, size_t n) {
    size_t done = 0;
    if (wused_ > 0) Flush();
    if (n >= BufferSize && (!reading_ || rcur_ == rend_)) {
        // A large read with nothing buffered goes straight to the caller's memory.
        int64_t got = ReadFileAt(pos_, buf, n);
        if (got < 0) {
            failed_ = true;
            return 0;
        }
        pos_ += got;
        DropReadBuffer();
        return static_cast<size_t>(got);
    }
    while (done < n) {
        if (!reading_ || rcur_ == rend_) {
            if (FillRead() <= 0) break;
        }
        size_t take = std::min(n - done, rend_ - rcur_);
        std::memcpy(buf + done, rbuf_.data() + rcur_, take);
        rcur_ += take;
        done += take;
        pos_ = rfilePos_ + static_cast<int64_t>(rcur_);
    }
    return done;
}

void TextStream::Write(std::string_view bytes) {
    if (reading_) DropReadBuffer();
    if (wused_ == 0) wfilePos_ = pos_;
    if (wbuf_.empty()) wbuf_ = ByteBuffer(BufferSize);
    pos_ += static_cast<int64_t>(bytes.size());
    DataReaches(pos_);
    // A full buffer writes up to the last multiple of its size in the file (whole pages)
    // and keeps the rest.
    while (!bytes.empty()) {
        const size_t take = std::min(bytes.size(), BufferSize - wused_);
        std::memcpy(wbuf_.data() + wused_, bytes.data(), take);
        wused_ += take;
        bytes.remove_prefix(take);
        if (wused_ == BufferSize) WriteOutBehind(WholeBlockBytes(wfilePos_, wused_, BufferSize));
    }
}

namespace {
// Copies as NativeFile::CopyRangeTo does; on the window's thread a stretch at a time,
// the window answering between them however long the disk takes.
bool CopyRange(NativeFile& from, int64_t pos, int64_t n, NativeFile& to, int64_t toPos) {
    if (!AnsweringHere()) return from.CopyRangeTo(pos, n, to, toPos);
    constexpr int64_t stretch = int64_t(8) << 20; // whole pages
    for (int64_t done = 0;;) {
        const int64_t take = std::min(stretch, n - done);
        if (!from.CopyRangeTo(pos + done, take, to, toPos + done)) return false;
        done += take;
        if (done >= n) return true;
        KeepAnswering();
    }
}
} // namespace

bool TextStream::CopyFrom(TextStream& from, int64_t n) {
    Flush();
    LoseWatch(); // the copied bytes never pass through this stream
    from.Flush();
    // Past an overwriting stream's end lie old bytes: `from` ends there; past the end of
    // the data it is kept to lie bytes that are no part of it.
    if ((from.end_ >= 0 && n > from.end_ - from.pos_) ||
        (from.dataEnd_ >= 0 && n > from.dataEnd_ - from.pos_) || !ClearGapBefore(pos_) ||
        !CopyRange(from.file_, from.pos_, n, file_, pos_)) {
        if (from.dataEnd_ >= 0 && from.file_.Size() < std::min(from.dataEnd_, from.pos_ + n))
            from.EndedShort();
        failed_ = true;
        return false;
    }
    Wrote(pos_, n);
    DataReaches(pos_ + n);
    crcsHold_ = false; // the copied bytes never pass through this stream
    Reaches(pos_, n, std::min(n, from.nuls_));
    from.pos_ += n;
    pos_ += n;
    from.DropReadBuffer();
    DropReadBuffer();
    return true;
}

void TextStream::WriteLine(std::string_view text) {
    Write(text);
    Write(std::string_view("\r\n", 2));
}

void TextStream::WriteOut(size_t n) {
    KeepAnswering();
    Watch(wbuf_.data(), n, wfilePos_);
    if (CrcsContinue(wfilePos_, static_cast<int64_t>(n))) crcs_.Add(wbuf_.data(), n);
    Reaches(wfilePos_, static_cast<int64_t>(n), CountNuls(wbuf_.data(), n));
    if (!ClearGapBefore(wfilePos_) || !file_.WriteAt(wfilePos_, wbuf_.data(), n)) failed_ = true;
    Wrote(wfilePos_, static_cast<int64_t>(n));
    wfilePos_ += static_cast<int64_t>(n);
    wused_ -= n;
    if (wused_ > 0) std::memmove(wbuf_.data(), wbuf_.data() + n, wused_);
}

void TextStream::WriteOutBehind(size_t n) {
    KeepAnswering();
    Drain();
    if (!ClearGapBefore(wfilePos_)) {
        failed_ = true;
        WriteOut(n);
        return;
    }
    if (watch_ && wfilePos_ != watched_) LoseWatch();
    if (!writer_) writer_ = std::make_unique<Writer>(file_);
    if (writer_->Spare.empty()) writer_->Spare = ByteBuffer(BufferSize);
    // The written bytes stay in their buffer until the write is done; the rest starts
    // the other one, which the stream fills meanwhile.
    std::swap(wbuf_, writer_->Spare);
    wused_ -= n;
    if (wused_ > 0) std::memcpy(wbuf_.data(), writer_->Spare.data() + n, wused_);
    const bool crcs = CrcsContinue(wfilePos_, static_cast<int64_t>(n));
    writer_->Start(writer_->Spare.data(), n, wfilePos_, watch_, crcs ? &crcs_ : nullptr);
    behind_ = true;
    Reaches(wfilePos_, static_cast<int64_t>(n), 0); // its NUL bytes are counted on the thread
    if (watch_) watched_ += static_cast<int64_t>(n);
    Wrote(wfilePos_, static_cast<int64_t>(n));
    wfilePos_ += static_cast<int64_t>(n);
}

void TextStream::FinishBehind() {
    behind_ = false;
    if (!writer_->Wait()) failed_ = true;
    nuls_ += writer_->TakeNuls();
}

WrittenBytes TextStream::Written() {
    Flush();
    return {reach_, nuls_};
}

const BlockCrcs* TextStream::WrittenCrcs() {
    Flush();
    return crcsHold_ && crcsReach_ == reach_ ? &crcs_ : nullptr;
}

bool TextStream::Flush() {
    Drain();
    if (wused_ > 0) WriteOut(wused_);
    return !failed_;
}

void TextStream::WatchWrites(LineScanner* scan) {
    Flush();
    watch_ = scan;
    watchStart_ = watched_ = pos_;
}

void TextStream::Watch(const char* p, size_t n, int64_t at) {
    if (!watch_) return;
    if (at != watched_) {
        LoseWatch();
        return;
    }
    watch_->Feed(p, n);
    watched_ += static_cast<int64_t>(n);
}

bool TextStream::Seek(int64_t pos) {
    if (pos < 0) return false;
    if (wused_ > 0) Flush();
    if (reading_ && pos >= rfilePos_ && pos <= rfilePos_ + static_cast<int64_t>(rend_)) {
        rcur_ = static_cast<size_t>(pos - rfilePos_);
        pos_ = pos;
        return true;
    }
    pos_ = pos;
    DropReadBuffer();
    return true;
}

int64_t TextStream::Size() {
    Drain();
    // The buffered bytes count without being written: a write of them now would end
    // inside a page.
    const int64_t buffered = wused_ > 0 ? wfilePos_ + static_cast<int64_t>(wused_) : 0;
    if (end_ >= 0) return std::max(end_, buffered);
    if (dataEnd_ >= 0) return std::max(dataEnd_, buffered);
    const int64_t size = file_.Size();
    return size < 0 ? size : std::max(size, buffered);
}

bool TextStream::SeekEnd() {
    int64_t size = Size();
    return size >= 0 && Seek(size);
}

bool TextStream::CutFile(int64_t size) {
    Drain();
    ++changes_;
    if (size == 0) {
        crcs_ = BlockCrcs();
        crcsReach_ = 0;
        crcsHold_ = true;
    } else {
        crcsHold_ = crcsHold_ && size == crcsReach_;
    }
    if (size != watched_) LoseWatch();
    if (dataEnd_ >= 0) dataEnd_ = size;
    const int64_t keep = pos_;
    DropReadBuffer();
    pos_ = keep;
    rfilePos_ = keep;
    if (size <= reach_)
        reach_ = size;
    else
        Reaches(size, 0, 0); // grown: the new bytes are zeros
    if (end_ >= 0 && size <= end_) {
        // The cut is made at the close; the old bytes beyond are no part of the stream.
        end_ = size;
        return true;
    }
    // Growing: the bytes between the end and `size` read as zeros, not as old bytes.
    if ((end_ >= 0 && !file_.Truncate(end_)) || !file_.Truncate(size)) return false;
    if (end_ >= 0) end_ = size;
    return true;
}

bool TextStream::Truncate(int64_t size) {
    DropWritesFrom(size);
    Flush();
    if (!CutFile(size)) failed_ = true;
    return !failed_;
}

bool TextStream::CutBack(int64_t size) {
    Drain();
    DropWritesFrom(size);
    if (wused_ > 0) {
        // Buffered bytes before `size` stay, so they must reach the file.
        const bool failedBefore = failed_;
        failed_ = false;
        if (!Flush()) return false;
        failed_ = failedBefore;
    }
    // (A watching scanner that saw nothing past `size` keeps watching.)
    if (!CutFile(size)) {
        failed_ = true;
        return false;
    }
    failed_ = false;
    return Seek(size);
}

bool TextStream::Close() {
    Drain();
    if (!file_.IsOpen()) return !failed_;
    // The old bytes after an overwriting stream's end go before its last bytes are
    // written, which then end past the file's end rather than inside a page of old bytes.
    if (end_ >= 0 && wused_ > 0 && file_.Size() > end_ && !file_.Truncate(end_)) failed_ = true;
    Flush();
    // An overwritten file ends where the stream does.
    if (end_ >= 0 && file_.Size() != end_ && !file_.Truncate(end_)) failed_ = true;
    if (!file_.Close()) failed_ = true;
    return !failed_;
}

} // namespace dv
