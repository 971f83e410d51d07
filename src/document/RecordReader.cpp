#include "document/RecordReader.h"

#include "document/StoreText.h"

namespace dv {

RecordReader::RecordReader(const std::string& path, bool frontToBack) {
    if (map_.Open(path, !frontToBack)) {
        size_ = map_.Size();
        return;
    }
    if (file_.Open(path, NativeFile::Mode::Read)) size_ = file_.Size();
}

bool RecordReader::Read(int64_t offset, int64_t length, std::string_view& record) {
    if (offset < 0 || length < 0 || offset + length > size_) return false;
    if (map_.IsOpen()) {
        record = std::string_view(map_.Data() + offset, static_cast<size_t>(length));
        return true;
    }
    buf_.resize(static_cast<size_t>(length));
    if (length > 0 && file_.ReadAt(offset, buf_.data(), buf_.size()) != length) return false;
    record = buf_;
    return true;
}

bool RecordReader::ReadLineAt(int64_t offset, std::string_view& line, int64_t& next) {
    if (offset < 0 || offset >= size_) return false;
    size_t length = 0, endBytes = 0;
    if (map_.IsOpen()) {
        const char* p = map_.Data() + offset;
        store::FindLineEnd(p, static_cast<size_t>(size_ - offset), length, endBytes);
        line = std::string_view(p, length);
        next = offset + static_cast<int64_t>(length + endBytes);
        return true;
    }
    // Unmapped: read growing segments until a line end (or the end of the file) is seen;
    // a CR at the end of a segment waits for the next byte, which may be its LF.
    size_t want = 4096;
    for (;;) {
        const int64_t left = size_ - offset;
        const size_t n = static_cast<size_t>(left < static_cast<int64_t>(want) ? left : want);
        buf_.resize(n);
        if (file_.ReadAt(offset, buf_.data(), n) != static_cast<int64_t>(n)) return false;
        store::FindLineEnd(buf_.data(), n, length, endBytes);
        const bool whole = static_cast<int64_t>(n) == left;
        const bool crAtSegmentEnd = store::LineEndMayGoOn(buf_.data(), n, length, endBytes);
        if (whole || (endBytes > 0 && !crAtSegmentEnd)) break;
        want *= 4;
    }
    line = std::string_view(buf_.data(), length);
    next = offset + static_cast<int64_t>(length + endBytes);
    return true;
}

} // namespace dv
