/*
 * Writes a zip archive front to back through a one-megabyte buffer. Begin puts a local header
 * before each part, Write or Add supplies its bytes, and the entries kept by Begin later give
 * Finish the central directory. So the order is Create, the parts one after another, then Finish.
 * The first failure sets failed_, after which no more bytes are written.
 */
#include "platform/ZipWriter.h"

#include <algorithm>

#include "platform/Crc32.h"

namespace dv {

namespace {

constexpr uint32_t Far = 0xFFFFFFFF;
constexpr size_t BufferBytes = 1 << 20;
// Every part's time: 1980-01-01 00:00, the first the format can say.
constexpr uint32_t DosTime = 0x00210000;

// Appends the low bytes of v, least significant first, on a machine of either byte order:
// 0x04034b50 in 4 bytes gives 50 4B 03 04.
void Le(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

bool ZipWriter::Create(const std::string& path) {
    if (!file_.Open(path, NativeFile::Mode::ReadWrite)) {
        failed_ = true;
        error_ = file_.LastError();
        return false;
    }
    buffer_.reserve(BufferBytes);
    return true;
}

bool ZipWriter::Flush() {
    if (failed_) return false;
    // at_ already counts the buffered bytes, so the buffer belongs its own length before at_.
    const uint64_t start = at_ - buffer_.size();
    if (!buffer_.empty() && !file_.WriteAt(static_cast<int64_t>(start), buffer_.data(), buffer_.size())) {
        failed_ = true;
        error_ = file_.LastError();
        return false;
    }
    buffer_.clear();
    return true;
}

bool ZipWriter::Put(const void* p, size_t n) {
    if (failed_) return false;
    const char* c = static_cast<const char*>(p);
    while (n > 0) {
        const size_t take = std::min(n, BufferBytes - buffer_.size());
        buffer_.append(c, take);
        at_ += take;
        c += take, n -= take;
        if (buffer_.size() == BufferBytes && !Flush()) return false;
    }
    return true;
}

// The header goes out before the data and is not patched afterwards, so crc, packed and size must
// be final here, and exactly `packed` bytes must follow.
bool ZipWriter::Begin(const std::string& name, unsigned method, uint32_t crc, uint64_t packed,
                      uint64_t size) {
    Entry e{name, method, crc, packed, size, at_};
    // 0xFFFFFFFF in a 32-bit field says that the real value is in the zip64 extra, so a size of
    // exactly that needs the wide form too.
    const bool big = packed >= Far || size >= Far;
    std::string h;
    Le(h, 0x04034b50, 4), Le(h, big ? 45 : 20, 2), Le(h, 0, 2), Le(h, method, 2), Le(h, DosTime, 4);
    Le(h, crc, 4), Le(h, big ? Far : packed, 4), Le(h, big ? Far : size, 4);
    Le(h, name.size(), 2), Le(h, big ? 20 : 0, 2);
    h += name;
    if (big) Le(h, 1, 2), Le(h, 16, 2), Le(h, size, 8), Le(h, packed, 8);
    entries_.push_back(std::move(e));
    return Put(h.data(), h.size());
}

bool ZipWriter::Write(const char* p, size_t n) {
    return Put(p, n);
}

bool ZipWriter::Add(const std::string& name, std::string_view text) {
    return Begin(name, 0, Crc32(0, text.data(), text.size()), text.size(), text.size()) &&
           Put(text.data(), text.size());
}

bool ZipWriter::Finish() {
    const uint64_t dirAt = at_;
    std::string d;
    for (const Entry& e : entries_) {
        d.clear();
        const bool bigSize = e.Packed >= Far || e.Size >= Far, bigPlace = e.Offset >= Far;
        std::string x;
        // The extra holds just the values whose 32-bit field is marked, in this fixed order. Small
        // sizes at a far offset give 8 bytes, announced below as 8 + 4 = 12.
        if (bigSize) Le(x, e.Size, 8), Le(x, e.Packed, 8);
        if (bigPlace) Le(x, e.Offset, 8);
        const bool big = bigSize || bigPlace;
        Le(d, 0x02014b50, 4), Le(d, big ? 45 : 20, 2), Le(d, big ? 45 : 20, 2), Le(d, 0, 2),
            Le(d, e.Method, 2);
        Le(d, DosTime, 4), Le(d, e.Crc, 4), Le(d, bigSize ? Far : e.Packed, 4),
            Le(d, bigSize ? Far : e.Size, 4);
        Le(d, e.Name.size(), 2), Le(d, big ? x.size() + 4 : 0, 2), Le(d, 0, 2), Le(d, 0, 2), Le(d, 0, 2);
        Le(d, 0, 4), Le(d, bigPlace ? Far : e.Offset, 4);
        d += e.Name;
        if (big) Le(d, 1, 2), Le(d, x.size(), 2), d += x;
        if (!Put(d.data(), d.size())) return false;
    }
    const uint64_t dirSize = at_ - dirAt, count = entries_.size();
    const bool big = count >= 0xFFFF || dirSize >= Far || dirAt >= Far;
    std::string end;
    if (big) {
        const uint64_t recordAt = at_;
        // 44 is the record's length after its first 12 bytes: 2 + 2 + 4 + 4 + 4 * 8. The locator
        // after it gives recordAt.
        Le(end, 0x06064b50, 4), Le(end, 44, 8), Le(end, 45, 2), Le(end, 45, 2), Le(end, 0, 4), Le(end, 0, 4);
        Le(end, count, 8), Le(end, count, 8), Le(end, dirSize, 8), Le(end, dirAt, 8);
        Le(end, 0x07064b50, 4), Le(end, 0, 4), Le(end, recordAt, 8), Le(end, 1, 4);
    }
    Le(end, 0x06054b50, 4), Le(end, 0, 2), Le(end, 0, 2);
    Le(end, big ? 0xFFFF : count, 2), Le(end, big ? 0xFFFF : count, 2);
    Le(end, big ? Far : dirSize, 4), Le(end, big ? Far : dirAt, 4), Le(end, 0, 2);
    if (!Put(end.data(), end.size()) || !Flush()) return false;
    if (!file_.Close()) {
        failed_ = true;
        error_ = file_.LastError();
        return false;
    }
    return true;
}

} // namespace dv
