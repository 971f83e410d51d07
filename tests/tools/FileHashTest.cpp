/*
 * Checks FileHasher, which gives CRC-32, MD5 and SHA-256 as hex text for a buffer or a file, and
 * its bare CRC step Crc32Update. Expected values come from fixed digests, from zlib, and from
 * HashBuffer, whose texts serve as the reference for HashFile. An object's running CRC goes on
 * from one HashBuffer call to the next, so tests that want a plain result take a new object, while
 * HashFile starts over for each file. Messages and progress of HashFile are read from the ui of a
 * TestApp.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/TempFiles.h"
#include "support/FakeUi.h"
#include "tools/FileHash.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each process, named by process id. The constructor empties what an
// earlier process with the same id may have left. Two objects alive at once in one process would
// share the folder, and the second would wipe the first's files, so a test holds one at a time.
struct TempDir {
    fs::path Path;
    TempDir() {
        Path = fs::temp_directory_path() / ("dv_hash_" + std::to_string(::getpid()));
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~TempDir() { fs::remove_all(Path); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string p = (Path / name).string();
        // The stream is a temporary, destroyed at the end of this statement; that flushes and
        // closes the file, so it is complete before its path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};

// Digests are in lower case. An empty Md5 marks an entry of which only the CRC is compared with a
// fixed value.
struct Vector {
    std::string Input, Crc, Md5, Sha256;
};

// Published test vectors; "x31" has a CRC below 0x10000000 (leading zeros kept).
const Vector kVectors[] = {
    {"", "00000000", "d41d8cd98f00b204e9800998ecf8427e",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "352441c2", "900150983cd24fb0d6963f7d28e17f72",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"123456789", "cbf43926", "25f9e794323b453885f5181f1b624d0b",
     "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225"},
    {"The quick brown fox jumps over the lazy dog", "414fa339", "9e107d9d372bb6826bd81d3542a419d6",
     "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"},
    {"x31", "001685f0", "", ""},
};

std::string Upper(std::string s) {
    // toupper is undefined for negative values, which a plain char can have, hence the cast to
    // unsigned char. Digits pass through unchanged.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST(FileHash, BuffersAndFilesGiveThePublishedDigestsInTheirCase) {
    test::TestApp t;
    TempDir dir;
    for (const auto& v : kVectors) {
        // A new object for each vector, since a reused one would continue the CRC of the vector
        // before.
        FileHasher h;
        std::string crc, md5, sha;
        h.HashBuffer(v.Input.data(), static_cast<int64_t>(v.Input.size()), crc, md5, sha);
        EXPECT_EQ(crc, v.Crc) << v.Input;
        if (!v.Md5.empty()) {
            EXPECT_EQ(md5, v.Md5) << v.Input;
            EXPECT_EQ(sha, v.Sha256) << v.Input;
        }

        // The same name is written again for each vector. The empty input makes an empty file,
        // which must still count as hashed and give the digests of no bytes.
        const std::string path = dir.Write("v.bin", v.Input);
        for (int lower : {0, 1}) {
            FileHasher f;
            f.LowerCase = lower;
            std::string fc, fm, fs;
            ASSERT_EQ(f.HashFile(path, fc, fm, fs), 1);
            // The buffer's texts are in lower case, so they are the expected texts as they stand
            // for LowerCase 1 and through Upper for 0. This also compares MD5 and SHA-256 of
            // "x31", which has no fixed digests.
            EXPECT_EQ(fc, lower ? crc : Upper(crc)) << v.Input;
            EXPECT_EQ(fm, lower ? md5 : Upper(md5)) << v.Input;
            EXPECT_EQ(fs, lower ? sha : Upper(sha)) << v.Input;
        }
    }
    EXPECT_TRUE(t.ui.Messages.empty());
}

TEST(FileHash, CrcContinuesFromAnEarlierResult) {
    const std::string a = "1234", b = "56789";
    // A CRC starts from 0, and a returned value can be passed straight back in: "1234" and then
    // "56789" must give the CRC of "123456789", cbf43926.
    const uint32_t first = FileHasher::Crc32Update(0, a.data(), 4);
    EXPECT_EQ(FileHasher::Crc32Update(first, b.data(), 5), 0xCBF43926u);
    // HashBuffer continues the object's running CRC until it is reset.
    test::TestApp t;
    FileHasher h;
    std::string crc, md5, sha;
    h.HashBuffer(a.data(), 4, crc, md5, sha);
    h.HashBuffer(b.data(), 5, crc, md5, sha);
    EXPECT_EQ(crc, "cbf43926");
    EXPECT_EQ(md5, "099ebea48ea9666a7da2177267983138"); // MD5 always starts afresh
}

// At every length and alignment, and continued from any result, the CRC is zlib's (the
// library's fast paths take runs of 64 bytes and more).
TEST(FileHash, CrcOfLongRunsIsZlibs) {
    // The fixed seed yields the same bytes in every run, so a failing offset and length can be
    // reproduced.
    std::mt19937 rng(7);
    std::vector<unsigned char> bytes((size_t{1} << 20) + 300);
    for (auto& b : bytes) b = static_cast<unsigned char>(rng());
    auto zlib = [&](uint32_t from, size_t at, size_t n) {
        return static_cast<uint32_t>(crc32_z(from, bytes.data() + at, n));
    };
    // Sixteen start offsets cover every alignment within 16 bytes. Lengths up to 300 reach past
    // four blocks of 64 (256 bytes) with a remainder of 44, so block loops and their tails are
    // both used.
    for (size_t at = 0; at < 16; ++at)
        for (size_t n = 0; n <= 300; ++n) {
            ASSERT_EQ(FileHasher::Crc32Update(0, bytes.data() + at, static_cast<int64_t>(n)), zlib(0, at, n))
                << "at " << at << ", " << n << " bytes";
            ASSERT_EQ(FileHasher::Crc32Update(0x12345678, bytes.data() + at, static_cast<int64_t>(n)),
                      zlib(0x12345678, at, n))
                << "continued, at " << at << ", " << n << " bytes";
        }
    const size_t all = bytes.size();
    const uint32_t whole = zlib(0, 0, all);
    EXPECT_EQ(FileHasher::Crc32Update(0, bytes.data(), static_cast<int64_t>(all)), whole);
    // The parts must join at any cut: 63 and 64 lie on either side of a full block, and a cut at 1
    // makes the long second part start at an odd offset.
    for (size_t cut : {size_t{1}, size_t{63}, size_t{64}, size_t{100}, all / 2 + 3}) {
        const uint32_t first = FileHasher::Crc32Update(0, bytes.data(), static_cast<int64_t>(cut));
        EXPECT_EQ(FileHasher::Crc32Update(first, bytes.data() + cut, static_cast<int64_t>(all - cut)), whole)
            << "cut at " << cut;
    }
}

// Files large enough for the three hashing threads, over several turns of their block
// ring, hashed one after the other with one object: each as a fresh object sees it.
TEST(FileHash, LargeFilesOneAfterAnotherMatchTheirBuffers) {
    test::TestApp t;
    TempDir dir;
    std::vector<std::string> paths;
    std::vector<std::string> contents;
    // The sizes go from large to small and back up, so state left by a longer file would show in a
    // shorter one. 65535 is one byte short of 64 KiB and 70000 a little over it.
    for (size_t size : {size_t{9} * (1 << 20) + 123, size_t{70000}, size_t{2} << 20, size_t{65535}}) {
        std::string bytes(size, '\0');
        // The i / 3 term makes the pattern repeat every 384 bytes instead of every 256. As 384 is
        // no divisor of a power of two, neighbouring blocks of such a size differ, and a block
        // skipped, doubled or swapped changes the digests.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 3) & 0xFF);
        contents.push_back(bytes);
        paths.push_back(dir.Write(std::to_string(size) + ".bin", bytes));
    }
    FileHasher shared;
    shared.LowerCase = 1;
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string crc, md5, sha, bc, bm, bs;
        ASSERT_EQ(shared.HashFile(paths[i], crc, md5, sha), 1);
        FileHasher fresh;
        fresh.HashBuffer(contents[i].data(), static_cast<int64_t>(contents[i].size()), bc, bm, bs);
        EXPECT_EQ(crc, bc) << i;
        EXPECT_EQ(md5, bm) << i;
        EXPECT_EQ(sha, bs) << i;
        EXPECT_EQ(t.ui.ProgressUpper, 2);
        // The position must be back at 0 after each file, whatever its size.
        EXPECT_EQ(t.ui.ProgressPos, 0);
    }
    // The first file again, after smaller ones, against fixed digests: the loop alone would not
    // notice HashFile and HashBuffer agreeing on the same wrong result.
    std::string crc, md5, sha;
    ASSERT_EQ(shared.HashFile(paths[0], crc, md5, sha), 1);
    EXPECT_EQ(crc, "b5691a4f");
    EXPECT_EQ(md5, "aa45c65337e5d75659ed67bed1d090d6");
    EXPECT_EQ(sha, "299c60bcf2796d6320d40b9c3ef1d964fb0048d6fe64e25221fe5ff6776c1650");
}

// What cannot be hashed: the texts stay as they were; a missing path, a folder and a
// FIFO (which must not block) get the status message with the reason that the open of
// every reader gives, an unreadable file none.
TEST(FileHash, FailuresLeaveTheTextsAndSayWhatTheyMust) {
    test::TestApp t;
    TempDir dir;
    const std::string fifo = (dir.Path / "pipe.csv").string();
    // Nothing ever opens the write end, so an ordinary blocking open for reading would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string locked = dir.Write("locked.bin", "secret");
    ::chmod(locked.c_str(), 0);
    const bool canReadLocked = ::access(locked.c_str(), R_OK) == 0; // root reads everything
    struct Case {
        std::string Path;
        bool Message;
        std::string Reason;
    };
    std::vector<Case> cases = {
        {(dir.Path / "missing.bin").string(), true, std::generic_category().message(ENOENT)},
        {dir.Path.string(), true, std::generic_category().message(EISDIR)},
        {fifo, true, NativeFile::NotRegular},
    };
    if (!canReadLocked) cases.push_back({locked, false, ""});
    for (const auto& c : cases) {
        // Cleared for each case, so that the count below belongs to this call alone.
        t.ui.Messages.clear();
        FileHasher h;
        // Marker texts: joined they read "cms", so a change to one of the three, even emptying it,
        // shows.
        std::string crc = "c", md5 = "m", sha = "s";
        EXPECT_EQ(h.HashFile(c.Path, crc, md5, sha), 0) << c.Path;
        EXPECT_EQ(crc + md5 + sha, "cms") << c.Path;
        // Must stop the test on a mismatch, because Messages[0] is read next.
        ASSERT_EQ(t.ui.Messages.size(), c.Message ? 1u : 0u) << c.Path;
        if (c.Message) {
            EXPECT_EQ(t.ui.Messages[0].Text, c.Path + "\n" + c.Reason + "\nファイル情報の取得に失敗しました");
        }
    }
}

} // namespace
} // namespace dv
