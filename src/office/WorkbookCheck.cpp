#include "office/WorkbookCheck.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/TempFiles.h"

namespace dv {
namespace {

uint32_t Le16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}
uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One entry of the package's central directory.
struct Part {
    std::string Name;
    uint32_t Method = 0, PackedSize = 0, Size = 0, HeaderAt = 0;
};

// The entries of the central directory; false when the package has none that reads.
bool ReadDirectory(NativeFile& in, std::vector<Part>& parts) {
    const int64_t size = in.Size();
    // The directory's end record (22 bytes) stands in the last 22 + 65,535 bytes (its comment).
    const int64_t tailSize = std::min<int64_t>(size, 22 + 65535);
    if (tailSize < 22) return false;
    std::vector<unsigned char> tail(static_cast<size_t>(tailSize));
    if (in.ReadFullAt(size - tailSize, tail.data(), tail.size()) != tailSize) return false;
    int64_t end = -1;
    for (int64_t i = tailSize - 22; i >= 0 && end < 0; --i)
        if (Le32(&tail[i]) == 0x06054b50) end = i;
    if (end < 0) return false;
    const uint32_t count = Le16(&tail[end + 10]);
    const uint32_t dirSize = Le32(&tail[end + 12]), dirAt = Le32(&tail[end + 16]);
    if (int64_t(dirAt) + dirSize > size) return false;
    std::vector<unsigned char> dir(dirSize);
    if (in.ReadFullAt(dirAt, dir.data(), dir.size()) != int64_t(dirSize)) return false;
    size_t p = 0;
    for (uint32_t n = 0; n < count; ++n) {
        if (p + 46 > dir.size() || Le32(&dir[p]) != 0x02014b50) return false;
        Part part;
        part.Method = Le16(&dir[p + 10]);
        part.PackedSize = Le32(&dir[p + 20]);
        part.Size = Le32(&dir[p + 24]);
        const uint32_t nameLength = Le16(&dir[p + 28]);
        const size_t next = p + 46 + nameLength + Le16(&dir[p + 30]) + Le16(&dir[p + 32]);
        part.HeaderAt = Le32(&dir[p + 42]);
        if (next > dir.size()) return false;
        part.Name.assign(reinterpret_cast<const char*>(&dir[p + 46]), nameLength);
        parts.push_back(std::move(part));
        p = next;
    }
    return true;
}

// The first and last bytes of a part as it unpacks, and its unpacked size.
struct Unpacked {
    std::string Head, Tail;
    uint64_t Size = 0;
};

bool Unpack(NativeFile& in, const Part& part, Unpacked& out) {
    unsigned char header[30];
    if (in.ReadFullAt(part.HeaderAt, header, sizeof header) != int64_t(sizeof header) ||
        Le32(header) != 0x04034b50)
        return false;
    int64_t at = int64_t(part.HeaderAt) + 30 + Le16(&header[26]) + Le16(&header[28]);
    constexpr size_t Keep = 256;
    auto take = [&](const unsigned char* bytes, size_t n) {
        const std::string_view text(reinterpret_cast<const char*>(bytes), n);
        if (out.Head.size() < Keep) out.Head.append(text.substr(0, Keep - out.Head.size()));
        out.Tail.append(text.substr(n > Keep ? n - Keep : 0));
        if (out.Tail.size() > Keep) out.Tail.erase(0, out.Tail.size() - Keep);
        out.Size += n;
    };
    constexpr size_t Block = size_t(1) << 20;
    std::vector<unsigned char> packed(Block), plain(part.Method == 8 ? Block : 0);
    int64_t left = part.PackedSize;
    if (part.Method == 0) {
        while (left > 0) {
            const int64_t n = in.ReadFullAt(at, packed.data(), std::min<int64_t>(left, Block));
            if (n <= 0) return false;
            take(packed.data(), static_cast<size_t>(n));
            at += n;
            left -= n;
        }
        return true;
    }
    if (part.Method != 8) return false;
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    int r = Z_OK;
    while (r == Z_OK && left > 0) {
        const int64_t n = in.ReadFullAt(at, packed.data(), std::min<int64_t>(left, Block));
        if (n <= 0) break;
        at += n;
        left -= n;
        z.next_in = packed.data();
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = plain.data();
            z.avail_out = static_cast<uInt>(plain.size());
            r = inflate(&z, Z_NO_FLUSH);
            take(plain.data(), plain.size() - z.avail_out);
        } while (r == Z_OK && z.avail_out == 0);
    }
    inflateEnd(&z);
    return r == Z_STREAM_END;
}

// The name of the document's root element: the first element after the declaration.
std::string RootName(const std::string& head) {
    size_t p = 0;
    while ((p = head.find('<', p)) != std::string::npos && p + 1 < head.size() &&
           (head[p + 1] == '?' || head[p + 1] == '!'))
        ++p;
    if (p == std::string::npos) return {};
    const size_t end = head.find_first_of(" \t\r\n/>", p + 1);
    return end == std::string::npos ? std::string() : head.substr(p + 1, end - p - 1);
}

bool EndsAsDocument(const Unpacked& part) {
    const std::string root = RootName(part.Head);
    if (root.empty()) return false;
    std::string_view tail = part.Tail;
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' '))
        tail.remove_suffix(1);
    const std::string close = "</" + root + ">";
    return tail.size() >= close.size() && tail.substr(tail.size() - close.size()) == close;
}

bool IsXmlPart(const std::string& name) {
    for (std::string_view ext : {".xml", ".rels"})
        if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
            return true;
    return false;
}

} // namespace

std::vector<WorkbookPart> WorkbookParts(const std::string& path) {
    NativeFile in;
    std::vector<Part> parts;
    std::vector<WorkbookPart> named;
    if (!in.Open(path, NativeFile::Mode::Read) || !ReadDirectory(in, parts)) return named;
    for (const Part& part : parts) named.push_back({part.Name, part.Size});
    return named;
}

bool WorkbookPartsWhole(const std::string& path) {
    NativeFile in;
    std::vector<Part> parts;
    if (!in.Open(path, NativeFile::Mode::Read) || !ReadDirectory(in, parts) || parts.empty()) return false;
    for (const Part& part : parts) {
        if (!IsXmlPart(part.Name)) continue;
        Unpacked unpacked;
        if (!Unpack(in, part, unpacked) || unpacked.Size != part.Size || !EndsAsDocument(unpacked))
            return false;
    }
    return true;
}

} // namespace dv
