/*
 * Serves ranges of a file out of one buffer: View checks the range against the size taken at Open
 * and has ReadWindowAt refill the buffer when the range is not wholly held.
 */
#include "platform/WindowedFile.h"

#include <algorithm>

namespace dv {

bool WindowedFile::Open(const std::string& path, int64_t windowBytes) {
    Close();
    window_ = std::max<int64_t>(windowBytes, static_cast<int64_t>(PageMemory::PageBytes()));
    if (!file_.Open(path, NativeFile::Mode::Read)) return false;
    size_ = file_.Size();
    if (size_ > 0) return true;
    Close();
    return false;
}

void WindowedFile::Close() {
    data_ = nullptr;
    start_ = end_ = 0;
    file_.Close();
    buffer_ = PageMemory();
    size_ = 0;
}

const char* WindowedFile::View(int64_t offset, int64_t length, int64_t& available) {
    available = 0;
    if (size_ <= 0 || offset < 0 || length < 0 || offset + length > size_) return nullptr;
    // With [0, 1048576) held, 10 bytes at 1048570 end at 1048580, so a new window is read from
    // 1048570 on.
    if ((data_ == nullptr || offset < start_ || offset + length > end_) && !ReadWindowAt(offset, length))
        return nullptr;
    available = end_ - offset;
    return data_ + (offset - start_);
}

bool WindowedFile::ReadWindowAt(int64_t offset, int64_t length) {
    // Forgotten first, so that a failed read leaves no window over bytes already overwritten.
    data_ = nullptr;
    start_ = end_ = 0;
    const int64_t n = std::min(size_ - offset, std::max(window_, length));
    if (buffer_.Size() < static_cast<size_t>(n)) {
        buffer_ = PageMemory();
        buffer_ = PageMemory(static_cast<size_t>(n));
    }
    const int64_t got = file_.ReadFullAt(offset, buffer_.Data(), static_cast<size_t>(n));
    if (got < length) return false; // a failed read, or a file cut since it was opened
    data_ = buffer_.Data();
    start_ = offset;
    // A short read that still covers `length` is enough; the window ends where the bytes do.
    end_ = offset + got;
    return true;
}

} // namespace dv
