#include "document/RecordReader.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "common/LineFile.h"
#include "document/StoreText.h"

namespace dv {

RecordReader::RecordReader(const std::string& path, bool frontToBack, int64_t windowBytes) {
    Open(path, frontToBack, windowBytes);
}

RecordReader::RecordReader(const TextStream& data, bool frontToBack, int64_t windowBytes) : data_(&data) {
    Open(data.Path(), frontToBack, windowBytes);
    if (data.DataEnd() >= 0 && IsOpen()) size_ = data.DataEnd();
}

void RecordReader::Open(const std::string& path, bool frontToBack, int64_t windowBytes) {
    path_ = path;
    if (frontToBack ? window_.Open(path, windowBytes) : map_.Open(path)) {
        size_ = fileSize_ = frontToBack ? window_.Size() : map_.Size();
        return;
    }
    if (file_.Open(path, NativeFile::Mode::Read))
        size_ = fileSize_ = file_.Size();
    else
        error_ = file_.LastError();
}

bool RecordReader::Holds(int64_t offset, int64_t end) {
    if (end <= fileSize_) return true;
    // Data bytes the file did not hold when it was opened: it was cut behind our back.
    if (data_ && offset < size_) error_ = data_->DescribeShortData(fileSize_);
    return false;
}

bool RecordReader::CutSinceOpen() {
    const int64_t size = GetPathStatus(path_).Size;
    if (data_ && size < size_)
        error_ = data_->DescribeShortData(size);
    else if (size < fileSize_ || (map_.IsOpen() && map_.Cut()))
        error_ = FileChangedText();
    else if (map_.IsOpen())
        error_ = std::generic_category().message(EIO); // a page of the mapping could not be read
    return false;
}

char* RecordReader::Buffer(int64_t n) {
    if (buf_.size() < static_cast<size_t>(n)) buf_.resize(static_cast<size_t>(n));
    return buf_.data();
}

bool RecordReader::ReadBytes(int64_t offset, int64_t n, char* dest) {
    if (map_.IsOpen()) return map_.Copy(offset, n, dest);
    return file_.ReadAt(offset, dest, static_cast<size_t>(n)) == n;
}

bool RecordReader::Read(int64_t offset, int64_t length, std::string_view& record) {
    if (offset < 0 || length < 0 || offset + length > size_ || !Holds(offset, offset + length)) return false;
    if (length == 0) {
        record = {};
        return true;
    }
    if (window_.IsOpen()) {
        int64_t available = 0;
        const char* p = window_.View(offset, length, available);
        if (p == nullptr) return CutSinceOpen();
        record = std::string_view(p, static_cast<size_t>(length));
        return true;
    }
    // Copied out of the mapping too: a view of the mapped bytes would leave the caller
    // touching pages that a cut takes away.
    char* dest = Buffer(length);
    if (!ReadBytes(offset, length, dest)) return CutSinceOpen();
    record = std::string_view(dest, static_cast<size_t>(length));
    return true;
}

namespace {
// The line end that FindLineEnd finds in the mapped bytes, and whether it may go on past them.
struct LineEndScan {
    size_t Length = 0, EndBytes = 0;
    bool MayGoOn = false;
    static void Run(const char* bytes, size_t n, void* context) {
        auto& s = *static_cast<LineEndScan*>(context);
        store::FindLineEnd(bytes, n, s.Length, s.EndBytes);
        s.MayGoOn = store::LineEndMayGoOn(bytes, n, s.Length, s.EndBytes);
    }
};
} // namespace

bool RecordReader::ReadLineAt(int64_t offset, std::string_view& line, int64_t& next) {
    if (offset < 0 || offset >= size_ || !Holds(offset, offset + 1)) return false;
    // The bytes the line may take: the data's, as far as the file holds them.
    const int64_t end = std::min(size_, fileSize_);
    size_t length = 0, endBytes = 0;
    if (map_.IsOpen()) {
        // The line end is found in the mapped bytes, and only the line is copied out.
        LineEndScan scan;
        if (!map_.Scan(offset, end - offset, &LineEndScan::Run, &scan)) return CutSinceOpen();
        length = scan.Length;
        endBytes = scan.EndBytes;
        // A line the cut file ends inside is no line of the data.
        if (end < size_ && (endBytes == 0 || scan.MayGoOn)) return Holds(offset, size_);
        char* dest = Buffer(std::max<int64_t>(static_cast<int64_t>(length), 1));
        if (length > 0 && !map_.Copy(offset, static_cast<int64_t>(length), dest)) return CutSinceOpen();
        line = std::string_view(dest, length);
        next = offset + static_cast<int64_t>(length + endBytes);
        return true;
    }
    // Growing segments until a line end (or the end of the file) is seen: through the
    // window, what it holds from the offset on, a larger window when that holds none;
    // without one, reads. A CR at the end of a segment waits for the next byte, which may be its LF.
    int64_t want = 1;
    for (;;) {
        const char* p = nullptr;
        int64_t n = 0;
        if (window_.IsOpen()) {
            p = window_.View(offset, want, n);
            if (p == nullptr) return CutSinceOpen();
            n = std::min(n, end - offset);
        } else {
            n = std::min(std::max<int64_t>(want, 4096), end - offset);
            char* dest = Buffer(n);
            if (!ReadBytes(offset, n, dest)) return CutSinceOpen();
            p = dest;
        }
        store::FindLineEnd(p, static_cast<size_t>(n), length, endBytes);
        const bool whole = n == end - offset;
        const bool crAtSegmentEnd = store::LineEndMayGoOn(p, static_cast<size_t>(n), length, endBytes);
        // A line the cut file ends inside is no line of the data.
        if (whole && end < size_ && (endBytes == 0 || crAtSegmentEnd)) return Holds(offset, size_);
        if (whole || (endBytes > 0 && !crAtSegmentEnd)) {
            line = std::string_view(p, length);
            break;
        }
        want = std::min(n * 4, end - offset);
    }
    next = offset + static_cast<int64_t>(length + endBytes);
    return true;
}

} // namespace dv
