#include "common/LineFile.h"

#include <algorithm>
#include <cstring>

#include "common/Message.h"

namespace dv {

bool ReadToFileEnd(const NativeFile& file, int64_t sizeAtOpen, int64_t stoppedAt) {
    return stoppedAt >= sizeAtOpen && file.Size() == stoppedAt;
}

const std::string& FileChangedText() {
    static const std::string text = "読み込みの間にファイルが変更されました";
    return text;
}

std::string CopySourceFailure(const NativeFile& file, int64_t sizeAtOpen) {
    if (file.Size() != sizeAtOpen || file.LastError() == NativeFile::EndedEarly) return FileChangedText();
    return file.LastError();
}

bool LineFileReader::Open(const std::string& path, size_t blockSize) {
    cur_ = end_ = 0;
    filePos_ = 0;
    eof_ = failed_ = tooLong_ = false;
    error_.clear();
    if (!file_.Open(path, NativeFile::Mode::Read)) return false;
    openSize_ = std::max<int64_t>(file_.Size(), 0);
    buf_.resize(std::max<size_t>(blockSize, 4096));
    return true;
}

bool LineFileReader::Fill() {
    // Keeps the unfinished line at the front and reads behind it; a line longer than
    // the buffer doubles it.
    if (cur_ > 0) {
        std::memmove(buf_.data(), buf_.data() + cur_, end_ - cur_);
        end_ -= cur_;
        cur_ = 0;
    }
    if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);
    const int64_t n = file_.ReadAt(filePos_, buf_.data() + end_, buf_.size() - end_);
    if (n < 0) {
        failed_ = true;
        return false;
    }
    if (n == 0) {
        eof_ = true;
        if (!ReadToFileEnd(file_, openSize_, filePos_)) {
            failed_ = true;
            error_ = FileChangedText();
        }
        return false;
    }
    filePos_ += n;
    end_ += static_cast<size_t>(n);
    return true;
}

size_t LineFileReader::FindLineEnd(size_t from, bool* held) const {
    *held = false;
    const char* base = buf_.data();
    const void* lf = std::memchr(base + from, '\n', end_ - from);
    const size_t lfAt = lf ? static_cast<size_t>(static_cast<const char*>(lf) - base) : end_;
    if (!loneCrEnds_) return lfAt;
    const void* cr = std::memchr(base + from, '\r', lfAt - from);
    if (!cr) return lfAt;
    const size_t crAt = static_cast<size_t>(static_cast<const char*>(cr) - base);
    if (crAt + 1 == end_ && !eof_) { // an LF may follow in the next read
        *held = true;
        return end_;
    }
    return crAt;
}

bool LineFileReader::Next(std::string_view& line) {
    if (!file_.IsOpen() || failed_ || tooLong_) return false;
    size_t scanned = cur_;
    for (;;) {
        bool held = false;
        const size_t at = FindLineEnd(scanned, &held);
        if (at < end_) {
            size_t len = at - cur_;
            size_t next = at + 1;
            if (buf_[at] == '\r') { // a lone CR, or CR LF, when a lone CR ends lines
                if (next < end_ && buf_[next] == '\n') ++next;
            } else if (len > 0 && buf_[at - 1] == '\r') {
                --len;
            }
            if (len > maxLine_) {
                tooLong_ = true;
                return false;
            }
            line = std::string_view(buf_.data() + cur_, len);
            cur_ = next;
            return true;
        }
        const size_t pending = end_ - cur_;
        // One byte more than the cap may be a CR before the LF still to come.
        if (maxLine_ != SIZE_MAX && pending > maxLine_ + 1) {
            tooLong_ = true;
            return false;
        }
        if (eof_ || !Fill()) {
            if (failed_ || cur_ == end_) return false;
            size_t len = end_ - cur_; // the last line, without LF
            if (loneCrEnds_ && buf_[end_ - 1] == '\r') --len;
            if (len > maxLine_) {
                tooLong_ = true;
                return false;
            }
            line = std::string_view(buf_.data() + cur_, len);
            cur_ = end_;
            return true;
        }
        // The unfinished line now starts at cur_; its bytes hold no line end (but for a
        // CR held back at the end of the last read).
        scanned = cur_ + pending - (held ? 1 : 0);
    }
}

bool CheckReadToEnd(UiOwner owner, const std::string& prefix, const LineFileReader& in) {
    if (in.Failed()) {
        const std::string& reason = in.LastError();
        MessageBoxById(owner, reason.empty() ? prefix : prefix + reason + "\n", 30003,
                       mb::Ok | mb::IconError);
        return false;
    }
    if (in.TooLong()) {
        MessageBoxById(owner, prefix + std::to_string(in.LineLimit()), 30005, mb::Ok | mb::IconError);
        return false;
    }
    return true;
}

} // namespace dv
