// The zip package reader: which packages read (the end record found past a comment that
// holds its signature, no bytes between the parts, no two parts of one name), local
// headers compared with the directory, and parts read whole only at their recorded size
// and CRC. The zip package writer: parts copied packed and parts of our own text, read
// back by this reader and by unzip, the zip64 end records where the count of parts needs
// them, and a write that fails.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "office/TestPackage.h"
#include "platform/TempFiles.h"
#include "platform/ZipPackage.h"
#include "platform/ZipWriter.h"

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

// A new empty file for a writer.
std::string EmptyFile(const std::string& name) {
    const auto path = std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()) + ".zip");
    std::ofstream(path, std::ios::binary | std::ios::trunc);
    return path.string();
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The exit status of unzip testing the package, 0 when every part reads; -1 without it.
int UnzipTest(const std::string& path) {
    if (std::system("command -v unzip >/dev/null 2>&1") != 0) return -1;
    return std::system(("unzip -tqq '" + path + "' >/dev/null 2>&1").c_str());
}

TEST(ZipWriter, CopiesPartsPackedAndAddsItsOwn) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "<row r=\"" + std::to_string(i) + "\"/>";
    const std::string source = Write(Deflated("xl/a.xml", text));
    ZipPackage package;
    ASSERT_TRUE(package.Open(source));
    const std::string path = EmptyFile("dv-zipwriter-");
    ZipWriter writer;
    ASSERT_TRUE(writer.Create(path));
    const ZipEntry& e = package.Entries()[0];
    ASSERT_TRUE(writer.Begin("xl/copied.xml", e.Method, e.Crc, e.Packed, e.Size));
    ZipPart part(package, 0);
    part.CopyPackedTo([&](const char* p, size_t n) { writer.Write(p, n); });
    char block[4096];
    while (part.Read(block, sizeof block) > 0) {
    }
    ASSERT_TRUE(part.Whole());
    ASSERT_TRUE(writer.Add("[Content_Types].xml", "<Types/>"));
    ASSERT_TRUE(writer.Add("empty.xml", ""));
    ASSERT_TRUE(writer.Finish()) << writer.Error();
    EXPECT_EQ(Texts(FileBytes(path)), (std::vector<std::string>{text, "<Types/>", ""}));
    ZipPackage written;
    ASSERT_TRUE(written.Open(path));
    EXPECT_EQ(written.Entries()[0].Method, 8u);
    EXPECT_EQ(written.Entries()[0].Packed, e.Packed);
    const int unzip = UnzipTest(path);
    if (unzip >= 0) {
        EXPECT_EQ(unzip, 0);
    }
    std::filesystem::remove(path);
    std::filesystem::remove(source);
}

TEST(ZipWriter, WritesTheZip64EndRecordsForManyParts) {
    const std::string path = EmptyFile("dv-zipwriter-many-");
    ZipWriter writer;
    ASSERT_TRUE(writer.Create(path));
    const int count = 0xFFFF + 2;
    for (int i = 0; i < count; ++i) ASSERT_TRUE(writer.Add("p" + std::to_string(i), std::to_string(i)));
    ASSERT_TRUE(writer.Finish()) << writer.Error();
    const std::string bytes = FileBytes(path);
    EXPECT_NE(bytes.find(std::string("PK\x06\x06", 4)), std::string::npos); // the zip64 end record
    ZipPackage package;
    ASSERT_TRUE(package.Open(path));
    ASSERT_EQ(package.Entries().size(), static_cast<size_t>(count));
    EXPECT_EQ(package.Entries().back().Name, "p" + std::to_string(count - 1));
    const int unzip = UnzipTest(path);
    if (unzip >= 0) {
        EXPECT_EQ(unzip, 0);
    }
    std::filesystem::remove(path);
}

// Writes a package of 2 MiB into `path` where a file may grow no further than 64 KiB, and
// ends the process with 0 when the writer reports the failure with a reason.
[[noreturn]] void WriteBeyondTheLimit(const std::string& path) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1 << 16, 1 << 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    ZipWriter writer;
    bool ok = writer.Create(path);
    ok = writer.Add("big.xml", std::string(1 << 21, 'x')) && ok;
    ok = writer.Finish() && ok;
    std::_Exit(!ok && !writer.Error().empty() ? 0 : 1);
}

// A write that fails (the file may grow no further) fails the package, with the reason.
TEST(ZipWriter, AFailedWriteFailsThePackage) {
    const std::string path = EmptyFile("dv-zipwriter-limit-");
    EXPECT_EXIT(WriteBeyondTheLimit(path), ::testing::ExitedWithCode(0), "");
    std::filesystem::remove(path);
}

} // namespace
} // namespace dv::test
