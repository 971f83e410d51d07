#include "document/RecordReader.h"

#include <algorithm>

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
    if (frontToBack ? window_.Open(path, windowBytes) : map_.Open(path)) {
        size_ = fileSize_ = frontToBack ? window_.Size() : map_.Size();
        return;
    }
    if (file_.Open(path, NativeFile::Mode::Read))
        size_ = fileSize_ = file_.Size();
    else
        error_ = file_.LastError();
}

const char* RecordReader::View(int64_t offset, int64_t length, int64_t& available) {
    return window_.IsOpen() ? window_.View(offset, length, available) : map_.View(offset, length, available);
}

bool RecordReader::Holds(int64_t offset, int64_t end) {
    if (end <= fileSize_) return true;
    // Data bytes the file did not hold when it was opened: it was cut behind our back.
    if (data_ && offset < size_) error_ = data_->DescribeShortData(fileSize_);
    return false;
}

bool RecordReader::CutSinceOpen() {
    if (data_) {
        const int64_t size = GetPathStatus(data_->Path()).Size;
        if (size < size_) error_ = data_->DescribeShortData(size);
    }
    return false;
}

bool RecordReader::Read(int64_t offset, int64_t length, std::string_view& record) {
    if (offset < 0 || length < 0 || offset + length > size_ || !Holds(offset, offset + length)) return false;
    if (length == 0) {
        record = {};
        return true;
    }
    if (Viewed()) {
        int64_t available = 0;
        const char* p = View(offset, length, available);
        if (p == nullptr) return CutSinceOpen();
        record = std::string_view(p, static_cast<size_t>(length));
        return true;
    }
    buf_.resize(static_cast<size_t>(length));
    if (file_.ReadAt(offset, buf_.data(), buf_.size()) != length) return CutSinceOpen();
    record = buf_;
    return true;
}

bool RecordReader::ReadLineAt(int64_t offset, std::string_view& line, int64_t& next) {
    if (offset < 0 || offset >= size_ || !Holds(offset, offset + 1)) return false;
    // The bytes the line may take: the data's, as far as the file holds them.
    const int64_t end = std::min(size_, fileSize_);
    size_t length = 0, endBytes = 0;
    // Growing segments until a line end (or the end of the file) is seen: through the
    // view, what it holds from the offset on, a larger window when that holds none;
    // without one, reads. A CR at the end of a segment waits for the next byte, which may be its LF.
    int64_t want = 1;
    for (;;) {
        const char* p = nullptr;
        int64_t n = 0;
        if (Viewed()) {
            p = View(offset, want, n);
            if (p == nullptr) return CutSinceOpen();
            n = std::min(n, end - offset);
        } else {
            n = std::max<int64_t>(want, 4096);
            n = std::min(n, end - offset);
            buf_.resize(static_cast<size_t>(n));
            if (file_.ReadAt(offset, buf_.data(), static_cast<size_t>(n)) != n) return CutSinceOpen();
            p = buf_.data();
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
