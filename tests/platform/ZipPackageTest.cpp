// The zip package reader: which packages read (the end record found past a comment that
// holds its signature, no bytes between the parts, no two parts of one name), local
// headers compared with the directory, and parts read whole only at their recorded size
// and CRC.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "office/TestPackage.h"
#include "platform/ZipPackage.h"

namespace dv::test {
namespace {

std::string Write(const std::string& bytes) {
    const auto path =
        std::filesystem::temp_directory_path() / ("dv-zip-" + std::to_string(::getpid()) + ".zip");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path.string();
}

// The text of each part, or "<torn>" for one that does not read whole.
std::vector<std::string> Texts(const std::string& bytes) {
    ZipPackage package;
    if (!package.Open(Write(bytes))) return {"<no package>"};
    std::vector<std::string> texts;
    for (size_t i = 0; i < package.Entries().size(); ++i) {
        ZipPart part(package, i);
        std::string text;
        char block[7]; // parts of several blocks
        int n;
        while ((n = part.Read(block, sizeof block)) > 0) text.append(block, static_cast<size_t>(n));
        texts.push_back(n == 0 && part.Whole() ? text : "<torn>");
    }
    return texts;
}

// A deflated part: its local header and directory entry as StoredPackage writes them,
// the method and packed size changed.
std::string Deflated(const std::string& name, const std::string& text) {
    std::string packed(compressBound(text.size()) + 16, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    StoredPart part(name, text);
    part.Stored = packed;
    std::string zip = StoredPackage({part});
    auto set = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) zip[at + i] = static_cast<char>(v >> (8 * i));
    };
    const size_t dir = zip.find("PK\x01\x02");
    set(8, 8, 2), set(18, static_cast<uint32_t>(packed.size()), 4);
    set(dir + 10, 8, 2), set(dir + 20, static_cast<uint32_t>(packed.size()), 4);
    return zip;
}

TEST(ZipPackage, WhichPackagesRead) {
    const std::string two = StoredPackage({{"a.xml", "<a/>"}, {"b.txt", "bee"}});
    StoredPart longer("a.xml", "<a/>");
    longer.Stored = "<a/>PK\x03\x04 hidden part"; // bytes past the recorded size, before the next part
    const struct {
        const char* Name;
        std::string Bytes;
        std::vector<std::string> Texts;
    } cases[] = {
        {"two parts", two, {"<a/>", "bee"}},
        {"a comment holding the end record's signature",
         WithZipComment(two, std::string("PK\x05\x06", 4) + std::string(30, 'x')),
         {"<a/>", "bee"}},
        {"a comment holding a whole end record",
         WithZipComment(two, two.substr(two.size() - 22)),
         {"<a/>", "bee"}},
        {"zip64", StoredPackage({{"a.xml", "<a/>"}, {"b.txt", "bee"}}, 0, true), {"<a/>", "bee"}},
        {"deflated", Deflated("d.xml", std::string(100000, 'x') + "end"), {std::string(100000, 'x') + "end"}},
        {"no parts", StoredPackage({}), {}},
        {"an end record whose comment passes the file's end",
         WithZipComment(two, "abc").substr(0, two.size() + 2),
         {"<no package>"}},
        {"bytes between two parts", StoredPackage({longer, {"b.txt", "bee"}}), {"<no package>"}},
        {"two parts of one name", StoredPackage({{"a.xml", "<a/>"}, {"a.xml", "<b/>"}}), {"<no package>"}},
        {"bytes before the first part", "junk" + two, {"<no package>"}},
        {"no package", "PK\x03\x04 and no more", {"<no package>"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Texts(c.Bytes), c.Texts) << c.Name;
}

// A part whose local header does not agree with its directory entry is not read: a
// reader that walks the local headers would take another part than the directory names.
TEST(ZipPackage, LocalHeadersAgreeWithTheDirectory) {
    const std::string zip = StoredPackage({{"a.xml", "<a/>"}, {"b.txt", "bee"}});
    auto changed = [&](size_t at, char to) {
        std::string z = zip;
        z[at] = to;
        return z;
    };
    const size_t second = zip.find("PK\x03\x04", 4);
    const struct {
        const char* Name;
        std::string Bytes;
        std::vector<std::string> Texts;
    } cases[] = {
        {"another name", changed(30, 'x'), {"<torn>", "bee"}},
        {"another method", changed(second + 8, 8), {"<a/>", "<torn>"}},
        {"another CRC", changed(14, static_cast<char>(zip[14] ^ 1)), {"<torn>", "bee"}},
        {"another size", changed(22, 5), {"<torn>", "bee"}},
        {"a wrong CRC in both",
         [&] {
             std::vector<StoredPart> parts = {{"a.xml", "<a/>"}};
             parts[0].CrcXor = 1;
             return StoredPackage(parts);
         }(),
         {"<torn>"}},
        {"a part shorter than recorded in both", StoredPackage({{"a.xml", "<a/>"}}, 1), {"<torn>"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Texts(c.Bytes), c.Texts) << c.Name;
}

} // namespace
} // namespace dv::test
