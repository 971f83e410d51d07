#include "platform/ZipPackage.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <set>
#include <string_view>

#include "platform/Crc32.h"

namespace dv {
namespace {

uint64_t Le(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

constexpr uint32_t Far = 0xFFFFFFFF;
constexpr size_t EndRecord = 22, Zip64Locator = 20, Zip64End = 56, DirHeader = 46, LocalHeader = 30;

// The values of a zip64 field (id 1) in `extra`: each of `fields` that is 0xFFFFFFFF in
// the plain record, in that order; false when the field is cut short.
bool ReadZip64(const unsigned char* x, size_t extraSize, std::initializer_list<uint64_t*> fields) {
    const unsigned char* xEnd = x + extraSize;
    while (xEnd - x >= 4) {
        const size_t id = Le(x, 2), n = Le(x + 2, 2);
        if (static_cast<size_t>(xEnd - x) - 4 < n) return false;
        const unsigned char *v = x + 4, *vEnd = v + n;
        if (id == 1)
            for (uint64_t* field : fields) {
                if (*field != Far) continue;
                if (vEnd - v < 8) return false;
                *field = Le(v, 8);
                v += 8;
            }
        x = vEnd;
    }
    return true;
}

} // namespace

bool ZipPackage::Open(const std::string& path, const std::function<bool()>& stopped) {
    NativeFile file;
    return file.Open(path, NativeFile::Mode::Read) && Open(std::move(file), stopped);
}

bool ZipPackage::Open(NativeFile file, const std::function<bool()>& stopped) {
    file_ = std::move(file);
    stopped_ = stopped;
    entries_.clear();
    const bool read = ReadDirectory();
    stopped_ = nullptr;
    if (read) return true;
    entries_.clear();
    return false;
}

// The end record lies in the last 22 bytes and a comment of at most 64 KiB. The bytes
// of its signature may stand in a comment too: each place they stand is taken in turn,
// the last first, until one is an end record whose comment ends at the file's end and
// whose directory reads.
bool ZipPackage::ReadDirectory() {
    const int64_t size = file_.Size();
    if (size < static_cast<int64_t>(EndRecord)) return false;
    const int64_t tailAt = std::max<int64_t>(0, size - (65535 + static_cast<int64_t>(EndRecord)));
    std::string tail(static_cast<size_t>(size - tailAt), '\0');
    if (file_.ReadFullAt(tailAt, tail.data(), tail.size()) != static_cast<int64_t>(tail.size())) return false;
    for (size_t end = tail.size() - EndRecord;; --end) {
        end = tail.rfind(std::string_view("PK\x05\x06", 4), end);
        if (end == std::string::npos) return false;
        const auto* e = reinterpret_cast<const unsigned char*>(tail.data() + end);
        if (end + EndRecord + Le(e + 20, 2) == tail.size() && ReadDirectoryAt(tail, end, size)) return true;
        entries_.clear();
        if (end == 0 || (stopped_ && stopped_())) return false;
    }
}

bool ZipPackage::ReadDirectoryAt(const std::string& tail, size_t end, int64_t size) {
    const auto* e = reinterpret_cast<const unsigned char*>(tail.data() + end);
    uint64_t count = Le(e + 10, 2), dirSize = Le(e + 12, 4), dirAt = Le(e + 16, 4);
    // One disk: this one is disk 0, and so is the directory's; all its entries are on it.
    if (Le(e + 4, 2) != 0 || Le(e + 6, 2) != 0 || Le(e + 8, 2) != count) return false;
    // Where the parts end: the zip64 end record, when there is one, follows the directory.
    uint64_t partsEnd = static_cast<uint64_t>(size) - (tail.size() - end);
    // A zip64 package: its locator just before the end record names the zip64 end record.
    if (end >= Zip64Locator && tail.compare(end - Zip64Locator, 4, std::string_view("PK\x06\x07", 4)) == 0) {
        const unsigned char* l = e - Zip64Locator;
        unsigned char z[Zip64End];
        const uint64_t at = Le(l + 8, 8), locatorAt = partsEnd - Zip64Locator;
        if (Le(l + 4, 4) != 0 || Le(l + 16, 4) > 1 || at > locatorAt || locatorAt - at < Zip64End ||
            file_.ReadFullAt(static_cast<int64_t>(at), z, sizeof z) != static_cast<int64_t>(Zip64End) ||
            Le(z, 4) != 0x06064b50)
            return false;
        // The record's own size (after its first 12 bytes) reaches the locator.
        if (Le(z + 4, 8) != locatorAt - at - 12) return false;
        const uint64_t count64 = Le(z + 32, 8), dirSize64 = Le(z + 40, 8), dirAt64 = Le(z + 48, 8);
        if (Le(z + 16, 4) != 0 || Le(z + 20, 4) != 0 || Le(z + 24, 8) != count64) return false;
        // The plain record records the same, where it does not defer to this one.
        if ((count != 0xFFFF && count != count64) || (dirSize != Far && dirSize != dirSize64) ||
            (dirAt != Far && dirAt != dirAt64))
            return false;
        count = count64;
        dirSize = dirSize64;
        dirAt = dirAt64;
        partsEnd = at;
    }
    if (dirAt > partsEnd || dirSize != partsEnd - dirAt || count > dirSize / DirHeader) return false;
    return ReadEntries(dirAt, dirSize, count) && ReadLocalHeaders(dirAt);
}

// Reads the directory's entries in turn, a block of the file at a time, and gives up at
// the first that does not read: nothing is taken for the whole directory before its
// first entry was looked at.
bool ZipPackage::ReadEntries(uint64_t dirAt, uint64_t dirSize, uint64_t count) {
    constexpr size_t Block = 1 << 16;
    std::string buffer;
    uint64_t bufferAt = dirAt; // the file's place of buffer[0]
    size_t p = 0;              // the next entry in buffer
    // Makes the n bytes at buffer[p] present (within the directory); false when they are not.
    auto need = [&](size_t n) {
        if (buffer.size() - p >= n) return true;
        const uint64_t at = bufferAt + p, left = dirAt + dirSize - at;
        if (left < n) return false;
        if (stopped_ && stopped_()) return false;
        buffer.erase(0, p);
        bufferAt = at;
        p = 0;
        const size_t have = buffer.size();
        const size_t want = static_cast<size_t>(std::min<uint64_t>(std::max(n, Block), left));
        buffer.resize(want);
        if (file_.ReadFullAt(static_cast<int64_t>(at + have), buffer.data() + have, want - have) !=
            static_cast<int64_t>(want - have))
            return false;
        return true;
    };
    for (uint64_t i = 0; i < count; ++i) {
        if (!need(DirHeader)) return false;
        const auto* h = reinterpret_cast<const unsigned char*>(buffer.data() + p);
        if (Le(h, 4) != 0x02014b50) return false;
        const size_t nameSize = Le(h + 28, 2), extraSize = Le(h + 30, 2), commentSize = Le(h + 32, 2);
        const size_t whole = DirHeader + nameSize + extraSize + commentSize;
        if (!need(whole)) return false;
        h = reinterpret_cast<const unsigned char*>(buffer.data() + p);
        ZipEntry z;
        z.Flags = static_cast<unsigned>(Le(h + 8, 2));
        z.Method = static_cast<unsigned>(Le(h + 10, 2));
        z.Crc = static_cast<uint32_t>(Le(h + 16, 4));
        z.Packed = Le(h + 20, 4);
        z.Size = Le(h + 24, 4);
        z.Offset = Le(h + 42, 4);
        // The entry's disk is the one disk.
        if (Le(h + 34, 2) != 0 && Le(h + 34, 2) != 0xFFFF) return false;
        z.Name.assign(buffer, p + DirHeader, nameSize);
        if (!ReadZip64(h + DirHeader + nameSize, extraSize, {&z.Size, &z.Packed, &z.Offset})) return false;
        entries_.push_back(std::move(z));
        p += whole;
    }
    return bufferAt + p == dirAt + dirSize;
}

// Reads each part's local header: the parts, in the order of their places, follow each
// other from the file's start to the directory (a part with a data descriptor is followed
// by its 12 to 24 bytes), so that no bytes lie between them that a reader walking the
// local headers would take for a part; no two parts share a name. A header that
// disagrees with its entry is kept, to be told by the part's read.
bool ZipPackage::ReadLocalHeaders(uint64_t dirAt) {
    const size_t n = entries_.size();
    dataAt_.assign(n, 0);
    agrees_.assign(n, 0);
    std::vector<size_t> byPlace(n);
    std::iota(byPlace.begin(), byPlace.end(), size_t{0});
    std::sort(byPlace.begin(), byPlace.end(),
              [&](size_t a, size_t b) { return entries_[a].Offset < entries_[b].Offset; });
    std::set<std::string_view> names;
    uint64_t next = 0;
    unsigned previousFlags = 0;
    std::string header;
    auto follows = [&](uint64_t at) {
        const uint64_t gap = at - next;
        return at >= next && (gap == 0 || ((previousFlags & 8) != 0 && gap >= 12 && gap <= 24));
    };
    for (size_t i : byPlace) {
        const ZipEntry& z = entries_[i];
        if (!names.insert(z.Name).second || !follows(z.Offset) || z.Offset > dirAt) return false;
        header.resize(LocalHeader + 256);
        int64_t got = file_.ReadFullAt(static_cast<int64_t>(z.Offset), header.data(), header.size());
        const auto* h = reinterpret_cast<const unsigned char*>(header.data());
        if (got < static_cast<int64_t>(LocalHeader) || Le(h, 4) != 0x04034b50) return false;
        const size_t nameSize = Le(h + 26, 2), extraSize = Le(h + 28, 2);
        const size_t whole = LocalHeader + nameSize + extraSize;
        if (whole > header.size()) {
            header.resize(whole);
            got = file_.ReadFullAt(static_cast<int64_t>(z.Offset), header.data(), header.size());
            h = reinterpret_cast<const unsigned char*>(header.data());
        }
        if (got < static_cast<int64_t>(whole)) return false;
        dataAt_[i] = z.Offset + whole;
        if (dataAt_[i] > dirAt || z.Packed > dirAt - dataAt_[i]) return false;
        next = dataAt_[i] + z.Packed;
        previousFlags = z.Flags;
        // The sizes and CRC are in a data descriptor after the bytes when flag 3 is set.
        const unsigned flags = static_cast<unsigned>(Le(h + 6, 2));
        uint64_t packed = Le(h + 18, 4), size = Le(h + 22, 4);
        bool agrees = std::string_view(header.data() + LocalHeader, nameSize) == z.Name &&
                      Le(h + 8, 2) == z.Method && (flags & 1) == (z.Flags & 1) &&
                      ReadZip64(h + LocalHeader + nameSize, extraSize, {&size, &packed});
        if (agrees && (flags & 8) == 0)
            agrees = Le(h + 14, 4) == z.Crc && size == z.Size && packed == z.Packed;
        agrees_[i] = agrees;
    }
    return n == 0 || follows(dirAt);
}

ZipPart::ZipPart(ZipPackage& package, size_t entry)
    : file_(package.File()), entry_(package.Entries()[entry]), left_(entry_.Packed) {
    if (!package.HeaderAgrees(entry) || (entry_.Flags & 1) != 0 ||
        (entry_.Method != 0 && entry_.Method != 8) ||
        package.DataAt(entry) > static_cast<uint64_t>(INT64_MAX)) {
        unreadable_ = true;
        return;
    }
    at_ = static_cast<int64_t>(package.DataAt(entry));
    if (entry_.Method == 8 && inflateInit2(&stream_, -MAX_WBITS) != Z_OK) return;
    inflating_ = entry_.Method == 8;
    ok_ = true;
}

ZipPart::~ZipPart() {
    if (inflating_) inflateEnd(&stream_);
}

int ZipPart::Read(char* out, int n) {
    if (!ok_) return -1;
    int made = 0;
    if (!inflating_) {
        const int64_t want = static_cast<int64_t>(std::min<uint64_t>(static_cast<uint64_t>(n), left_));
        if (want > 0 && file_.ReadFullAt(at_, out, static_cast<size_t>(want)) != want) return Broken();
        if (sink_ && want > 0) sink_(out, static_cast<size_t>(want));
        at_ += want;
        left_ -= static_cast<uint64_t>(want);
        made = static_cast<int>(want);
        ended_ = left_ == 0;
    } else {
        stream_.next_out = reinterpret_cast<Bytef*>(out);
        stream_.avail_out = static_cast<uInt>(n);
        while (stream_.avail_out > 0 && !ended_) {
            if (stream_.avail_in == 0 && left_ > 0) {
                const int64_t want = static_cast<int64_t>(std::min<uint64_t>(sizeof in_, left_));
                if (file_.ReadFullAt(at_, in_, static_cast<size_t>(want)) != want) return Broken();
                if (sink_) sink_(in_, static_cast<size_t>(want));
                at_ += want;
                left_ -= static_cast<uint64_t>(want);
                stream_.next_in = reinterpret_cast<Bytef*>(in_);
                stream_.avail_in = static_cast<uInt>(want);
            }
            const int r = inflate(&stream_, Z_NO_FLUSH);
            if (r == Z_STREAM_END)
                ended_ = true;
            else if (r != Z_OK && !(r == Z_BUF_ERROR && stream_.avail_in == 0 && left_ > 0))
                return Broken(); // damaged, or its packed bytes end before the text does
        }
        made = n - static_cast<int>(stream_.avail_out);
    }
    total_ += static_cast<uint64_t>(made);
    if (total_ > entry_.Size) return Broken();
    crc_ = Crc32(crc_, out, static_cast<size_t>(made));
    return made;
}

bool ZipPart::Whole() const {
    return ok_ && ended_ && total_ == entry_.Size && crc_ == entry_.Crc &&
           (!inflating_ || (left_ == 0 && stream_.avail_in == 0));
}

} // namespace dv
