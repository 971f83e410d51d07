#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include <fcntl.h>
#include <iconv.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/AtomicOutputFile.h"
#include "platform/Cp932.h"
#include "platform/CrtRand.h"
#include "platform/FileStamp.h"
#include "platform/InstanceLock.h"
#include "platform/NewFileModeOnce.h"
#include "platform/PathNames.h"
#include "platform/Profile.h"
#include "platform/ReadSoon.h"
#include "platform/TempFiles.h"
#include "platform/Utf8.h"
#include "support/FileFaults.h"
#include "support/ScopedEnv.h"

namespace dv {
namespace {

TEST(CrtRand, ReproducesTheRuntimeSequence) {
    CrtSrand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int e : expected) EXPECT_EQ(CrtRand(), e);
    CrtSrand(2);
    EXPECT_EQ(CrtRand(), 45);
}

bool IsLead(unsigned c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

TEST(Cp932, EveryDoubleByteCodeRoundTripsThroughUnicode) {
    int valid = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLead(lead)) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            bool lossless = false;
            std::string utf8 = Cp932ToUtf8(code, "?", &lossless);
            if (!lossless) continue; // unassigned code
            ++valid;
            std::string back = Utf8ToCp932(utf8);
            // A few NEC/IBM duplicates map to one Unicode character; the way back
            // must still decode to that same character.
            if (back != code) {
                EXPECT_EQ(Cp932ToUtf8(back), utf8) << std::hex << lead << ' ' << trail;
            }
        }
    }
    EXPECT_GT(valid, 7000);
}

TEST(Cp932, DistinguishesTheCodePageFromPlainShiftJis) {
    // 0x5C is the backslash and 0x8160 the wave dash of CP932 (U+FF5E).
    EXPECT_EQ(Cp932ToUtf8("\x5C"), "\\");
    EXPECT_EQ(Cp932ToUtf8("\x81\x60"), "\xEF\xBD\x9E");
    EXPECT_EQ(Sjis(u8"ポ"), "\x83\x7C");
}

// A text for the user that holds a name copied from Windows (CP932 bytes) shows that
// name; UTF-8 stays as it is; bytes that are neither show as U+FFFD, never drop the text.
TEST(Cp932, ShownTextShowsNamesThatAreNotUtf8) {
    const struct {
        const char* Given;
        const char* Shown;
    } cases[] = {
        {"/home/ユーザー/a.csv", "/home/ユーザー/a.csv"},
        {"/tmp/\x83\x65\x83\x58\x83\x67.csv", "/tmp/テスト.csv"},
        {"ユーザー/\x95\x5C\n理由", "ユーザー/表\n理由"}, // 表: 95 5C
        {"\xB1\xB2.csv", "ｱｲ.csv"},                       // half-width katakana
        {"a\xFF"
         "b\x83",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},              // no character, cut at the end
        {"\x83\x0A", "\xEF\xBF\xBD\n"}, // a lead byte without its trail
    };
    for (const auto& c : cases) EXPECT_EQ(ShownText(c.Given), c.Shown) << c.Given;
}

TEST(Cp932, ReplacesWhatHasNoCounterpart) {
    struct Case {
        const char* Utf8;
        const char* Cp932;
        bool Lossless;
    };
    const Case cases[] = {
        {"abc", "abc", true},
        {"\xF0\x9F\x98\x80x", " x", false}, // emoji: no CP932 form
        {"a\xE3\x81", "a ", false},         // truncated sequence at the end
        {"\xC0\xAF", "  ", false},          // overlong encoding
        // A blank for each piece the strict reader stops at: a lead byte whose next byte
        // cannot follow it stands alone.
        {"\xED\xA0\x80x", "   x", false}, // an encoded surrogate
        {"\xE0\x80\xAFx", "   x", false}, // overlong three-byte form
        {"\xE3\x81x", " x", false},       // a character cut short
    };
    for (const auto& c : cases) {
        bool lossless = !c.Lossless;
        EXPECT_EQ(Utf8ToCp932(c.Utf8, " ", &lossless), c.Cp932) << c.Utf8;
        EXPECT_EQ(lossless, c.Lossless) << c.Utf8;
    }
    bool lossless = true;
    EXPECT_EQ(Cp932ToUtf8("a\x81", "?", &lossless), "a?"); // lone lead byte at the end
    EXPECT_FALSE(lossless);
}

// What the conversion gave when each text went to iconv whole: the longest UTF-8 prefix
// converted by iconv, a replacement for each character it has no form for; at the bytes
// that end the prefix, one replacement for a byte that begins no character or for a
// character cut short.
std::string WholeTextThroughIconv(std::string_view utf8, bool& lossless) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string out;
    lossless = true;
    for (size_t i = 0; i < utf8.size();) {
        const size_t end = i + Utf8Prefix(utf8.substr(i));
        char* src = const_cast<char*>(utf8.data() + i);
        size_t left = end - i;
        while (left > 0) {
            char buf[64], *dst = buf;
            size_t room = sizeof buf;
            const size_t r = iconv(cd, &src, &left, &dst, &room);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
            const size_t n = Utf8CharAt(std::string_view(src, left));
            src += n, left -= n;
            out += '?';
            lossless = false;
        }
        if (end == utf8.size()) break;
        Utf8Reader reader;
        size_t n = 1;
        if (reader.Take(static_cast<unsigned char>(utf8[end])) == Utf8Reader::More)
            while (end + n < utf8.size() &&
                   reader.Take(static_cast<unsigned char>(utf8[end + n])) == Utf8Reader::More)
                ++n;
        out += '?';
        lossless = false;
        i = end + n;
    }
    iconv_close(cd);
    return out;
}

// The conversion keeps what it learnt of each character: it gives what iconv gives for
// the whole text, for every character of the basic plane between ASCII, and for random
// texts of ASCII runs, characters of every length and bytes that are no UTF-8. The UTF-8
// reader takes ASCII a word at a time: its prefix ends where a byte-wise reading ends.
TEST(Cp932, ConvertsAsIconvDoesForTheWholeText) {
    auto utf8Of = [](char32_t c) {
        std::string s;
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | c >> 6), s += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += static_cast<char>(0xE0 | c >> 12), s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | c >> 18), s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            s += static_cast<char>(0x80 | (c >> 6 & 0x3F)), s += static_cast<char>(0x80 | (c & 0x3F));
        }
        return s;
    };
    bool expectedClean = false, clean = false;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string text = utf8Of(c);
        text.insert(text.begin(), 'a');
        text += 'b';
        ASSERT_EQ(Utf8ToCp932(text, "?", &clean), WholeTextThroughIconv(text, expectedClean))
            << std::hex << static_cast<uint32_t>(c);
        ASSERT_EQ(clean, expectedClean) << std::hex << static_cast<uint32_t>(c);
    }
    std::mt19937 random(7);
    const char32_t samples[] = {0x41, 0xA5, 0x3B1, 0x3042, 0x8868, 0xFF5E, 0xFF71, 0xFEFF, 0x1F600, 0x20B9F};
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int pieces = static_cast<int>(random() % 12);
        for (int p = 0; p < pieces; ++p) {
            switch (random() % 4) {
            case 0:
                text += std::string(random() % 20, static_cast<char>('!' + random() % 90));
                break;
            case 1:
                text += utf8Of(samples[random() % std::size(samples)]);
                break;
            case 2:
                text += static_cast<char>(0x80 + random() % 0x80);
                break;
            default:
                text += utf8Of(samples[random() % std::size(samples)]).substr(0, 1 + random() % 2);
            }
        }
        std::string appended = "x";
        const bool appendedClean = AppendUtf8AsCp932(appended, text);
        ASSERT_EQ("x" + WholeTextThroughIconv(text, expectedClean), appended) << text;
        EXPECT_EQ(appendedClean, expectedClean) << text;
        EXPECT_EQ(Utf8ToCp932(text, "?", &clean), appended.substr(1));
        EXPECT_EQ(clean, expectedClean) << text;
        size_t bytewise = 0;
        Utf8Reader reader;
        for (size_t i = 0; i < text.size(); ++i) {
            const Utf8Reader::Step step = reader.Take(static_cast<unsigned char>(text[i]));
            if (step == Utf8Reader::Bad) break;
            if (step == Utf8Reader::Char) bytewise = i + 1;
        }
        ASSERT_EQ(Utf8Prefix(text), bytewise) << text;
    }
}

// The pages of [pos, pos + n) of the file that the system's cache holds now, as the system
// counts them without asking for any (pages being read count); -1 where it cannot tell.
int64_t PagesHeld(const std::string& path, int64_t pos, int64_t n) {
    struct {
        uint64_t Offset, Length;
    } range{static_cast<uint64_t>(pos), static_cast<uint64_t>(n)};
    struct {
        uint64_t Cache, Dirty, Writeback, Evicted, RecentlyEvicted;
    } stat{};
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    constexpr long cachestat = 451;
    const long rc = ::syscall(cachestat, fd, &range, &stat, 0);
    ::close(fd);
    return rc == 0 ? static_cast<int64_t>(stat.Cache) : -1;
}

// The cache is asked which pages it holds: a range the system holds whole is told so,
// one it does not hold (written out and dropped from the cache) or holds in part is not;
// and asking never has the system read the pages it lacks (a read that may not wait
// still starts the system's read-ahead, and a fast disk answers it before it returns).
TEST(ReadSoon, TellsOnlyWhatTheCacheHoldsWholeAndReadsNothing) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("read-soon-" + std::to_string(::getpid()) + ".bin"))
            .string();
    struct statfs fs {};
    ASSERT_EQ(::statfs(std::filesystem::temp_directory_path().c_str(), &fs), 0);
    if (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC)
        GTEST_SKIP() << "the temporary folder is kept in memory: its pages cannot be dropped";
    std::string bytes(1 << 20, '\0');
    std::mt19937 gen(3);
    for (char& c : bytes) c = static_cast<char>(gen());
    std::ofstream(path, std::ios::binary) << bytes;
    if (PagesHeld(path, 0, 0) < 0) GTEST_SKIP() << "the system does not tell which pages it holds";
    ReadSoon cache;
    ASSERT_TRUE(cache.Open(path));
    EXPECT_TRUE(cache.HoldsWhole(0, bytes.size()));
    // Written out and dropped: the system holds none of its pages.
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fdatasync(fd), 0);
    ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    ASSERT_EQ(PagesHeld(path, 0, 0), 0);
    EXPECT_FALSE(cache.HoldsWhole(4096, 65536));
    EXPECT_EQ(PagesHeld(path, 0, 0), 0) << "asking the cache had the system read the file";
    // Sixteen pages read again, and no others (no read-ahead): those are held whole, a
    // range that also takes the next page is not.
    ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM), 0);
    std::string got(65536, '\0');
    ASSERT_EQ(::pread(fd, got.data(), 65536, 4096), 65536);
    ::close(fd);
    ASSERT_EQ(PagesHeld(path, 4096, 65536), 16);
    ASSERT_EQ(PagesHeld(path, 4096 + 65536, 4096), 0);
    EXPECT_TRUE(cache.HoldsWhole(4096, 65536));
    EXPECT_FALSE(cache.HoldsWhole(8192, 65536));
    EXPECT_EQ(PagesHeld(path, 4096 + 65536, 4096), 0) << "asking the cache had the system read the file";
    std::filesystem::remove(path);
}

// A stamp settled at once must be moved by any change after it; on a file system that
// stamps each change after a look at the status anew within one tick of the file clock,
// the stamp is settled without waiting for the tick.
TEST(FileStampTest, AStampSettledAtOnceIsMovedByTheNextChange) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("stamp-" + std::to_string(::getpid()) + ".bin")).string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    auto coarse = [] {
        timespec ts{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &ts);
        return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    };
    int settled = 0, fineWithinATick = 0;
    for (int i = 0; i < 50; ++i) {
        const int64_t tick = coarse();
        ASSERT_EQ(::pwrite(fd, "a", 1, i % 8), 1);
        FileStamp before, after;
        std::string error;
        ASSERT_TRUE(ReadFileStamp(path, before, error)) << error;
        const bool atOnce = ChangeTimeSettled(before, 0);
        ASSERT_EQ(::pwrite(fd, "b", 1, i % 8), 1);
        ASSERT_TRUE(ReadFileStamp(path, after, error)) << error;
        if (atOnce) {
            ++settled;
            EXPECT_FALSE(after == before) << "a change after a settled stamp kept its time";
        }
        if (coarse() == tick && !(after == before)) ++fineWithinATick;
    }
    ::close(fd);
    std::filesystem::remove(path);
    if (fineWithinATick == 0) GTEST_SKIP() << "the file system stamps changes by the file clock's ticks";
    EXPECT_GT(settled, 0) << "stamps of fine change times waited for the tick";
}

// Only '/' separates: a 0x5C byte, alone or as the second byte of ソ (83 5C), is part
// of a name.
TEST(PathNames, OnlyASlashSeparates) {
    const struct {
        std::string Path, Folder, Name;
    } cases[] = {
        {"/home/u/a\\b.csv", "/home/u", "a\\b.csv"},
        {"/home/u/\x83\x5C\x81\x5B.csv", "/home/u", "\x83\x5C\x81\x5B.csv"}, // ソー.csv
        {"/home/\x95\x5C/data.csv", "/home/\x95\x5C", "data.csv"},           // the folder 表
        {"/data.csv", "/", "data.csv"},
        {"data\\x.csv", ".", "data\\x.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(dv::FolderOf(c.Path), c.Folder);
        EXPECT_EQ(dv::NameOf(c.Path), c.Name);
        std::string folder, name;
        EXPECT_EQ(dv::SplitFolderAndName(c.Path, folder, name), c.Folder != ".");
        if (c.Folder != ".") {
            EXPECT_EQ(folder + name, c.Path);
        }
    }
    EXPECT_EQ(dv::JoinPath("/t/\x95\x5C", "x"), "/t/\x95\x5C/x");
    EXPECT_EQ(dv::JoinPath("/t/", "x"), "/t/x");
    EXPECT_EQ(dv::JoinPath("", "x"), "x");
    EXPECT_EQ(dv::TrimTrailingSeparators("/t/\x95\x5C//"), "/t/\x95\x5C");
    EXPECT_EQ(dv::TrimTrailingSeparators("t\\"), "t\\");
    EXPECT_EQ(dv::TrimTrailingSeparators("//"), "/");
}

// Names that differ in any byte are two files here, letter case included; the key
// agrees with the comparison.
TEST(PathNames, PathsCompareByteForByte) {
    const struct {
        std::string A, B;
        bool Same;
    } cases[] = {
        {"/d/a.csv", "/d/a.csv", true},
        {"/d/a.csv", "/d/A.csv", false},
        {"/D/a.csv", "/d/a.csv", false},
        {"/d/a.CSV", "/d/a.csv", false},
        {"/d/\x83\x5C.csv", "/d/\x83\x5C.csv", true},  // ソ.csv
        {"/d/\xC3\x84.csv", "/d/\xC3\xA4.csv", false}, // Ä.csv, ä.csv
        {"/d/a\\b.csv", "/d/a/b.csv", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.A + " | " + c.B);
        EXPECT_EQ(dv::SamePathText(c.A, c.B), c.Same);
        EXPECT_EQ(dv::PathTextKey(c.A) == dv::PathTextKey(c.B), c.Same);
    }
}

TEST(Profile, SectionAndValueNamesIgnoreCase) {
    MemoryProfile p;
    p.WriteString("SYS", "CommaRep", "\x81\x97"); // CP932 text stored byte-exactly
    EXPECT_EQ(p.GetString("Sys", "commarep", ","), "\x81\x97");
    EXPECT_EQ(p.GetInt("Sys", "Missing", 42), 42);
    p.WriteInt("Last", "FontSize", 14);
    EXPECT_EQ(p.GetInt("LAST", "FONTSIZE", 0), 14);
    p.DeleteValue("last", "fontsize");
    EXPECT_EQ(p.GetInt("Last", "FontSize", 9), 9);
}

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t Entries(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// A fresh folder of this process's own for one test, removed afterwards.
struct ScratchFolder {
    explicit ScratchFolder(const char* name)
        : Path(fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()))) {
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~ScratchFolder() { fs::remove_all(Path); }
    fs::path Path;
};

// Both kinds of temporary: without a name (where the file system makes them) and named.
class AtomicOutputFileTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { AtomicOutputFile::AllowUnnamedTemporaries(GetParam()); }
    void TearDown() override { AtomicOutputFile::AllowUnnamedTemporaries(true); }
    // The unnamed kind is tried only where the file system makes such files.
    bool Unnamed(const AtomicOutputFile& f) const { return f.TempPath().starts_with("/proc/self/fd/"); }
    ScratchFolder dir_{"atomic"};
};

INSTANTIATE_TEST_SUITE_P(Temporaries, AtomicOutputFileTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

TEST_P(AtomicOutputFileTest, TheTargetChangesOnlyWhenTheWholeFileIsCommitted) {
    const fs::path& dir = dir_.Path;
    const std::string target = (dir / "t.csv").string();
    std::ofstream(target, std::ios::binary) << "old";
    {
        AtomicOutputFile f; // never committed: the target stays and the temporary goes
        ASSERT_TRUE(f.Create(target));
        EXPECT_EQ(Unnamed(f), GetParam());
        if (!Unnamed(f)) {
            EXPECT_EQ(fs::path(f.TempPath()).parent_path(), dir);
        }
        EXPECT_TRUE(f.Write("new"));
    }
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(Entries(dir), 1u);
    {
        AtomicOutputFile f; // a target that appeared meanwhile is not replaced without leave
        ASSERT_TRUE(f.Create(target));
        EXPECT_TRUE(f.Write("new"));
        EXPECT_FALSE(f.Commit(false));
    }
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(Entries(dir), 1u);
    AtomicOutputFile f;
    ASSERT_TRUE(f.Create(target));
    EXPECT_TRUE(f.Write("ne"));
    EXPECT_TRUE(f.Write("w"));
    EXPECT_TRUE(f.Commit(true));
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(Entries(dir), 1u);
    // A new name, and a stream of one's own through TempPath.
    const std::string fresh = (dir / "fresh.csv").string();
    ASSERT_TRUE(f.Create(fresh));
    std::ofstream(f.TempPath(), std::ios::binary) << "own stream";
    EXPECT_TRUE(f.Commit(false));
    EXPECT_EQ(ReadAll(fresh), "own stream");
    EXPECT_EQ(Entries(dir), 2u);
    AtomicOutputFile none;
    EXPECT_FALSE(none.Create((dir / "no" / "t.csv").string()));
}

// A process killed while it writes leaves the old file whole; an unnamed temporary
// leaves nothing else either.
TEST_P(AtomicOutputFileTest, AKillWhileWritingLeavesTheOldFile) {
    const std::string target = (dir_.Path / "k.csv").string();
    std::ofstream(target, std::ios::binary) << "old";
    bool unnamed = false;
    {
        AtomicOutputFile probe;
        ASSERT_TRUE(probe.Create(target));
        unnamed = Unnamed(probe);
    }
    EXPECT_TRUE(test::KillWhileWriting([&](const std::function<void()>& killHere) {
        AtomicOutputFile f;
        if (!f.Create(target)) return;
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 3; ++i) f.Write(block);
        killHere();
    }));
    EXPECT_EQ(ReadAll(target), "old");
    if (unnamed) {
        EXPECT_EQ(Entries(dir_.Path), 1u);
    }
}

// A temporary that a kill leaves beside the user's file names that file, so the user
// can tell it; it can be found again by its target and removed, and nothing else is.
TEST(AtomicOutputFileNames, ATemporaryNamesItsTargetAndLeftoversGo) {
    AtomicOutputFile::AllowUnnamedTemporaries(false);
    ScratchFolder dir("leftover");
    const std::string target = (dir.Path / "売上 2026.csv").string();
    std::ofstream(target, std::ios::binary) << "old";
    std::string left;
    EXPECT_TRUE(test::KillWhileWriting([&](const std::function<void()>& killHere) {
        AtomicOutputFile f;
        if (f.Create(target) && f.Write(std::string(1 << 20, 'x'))) killHere();
    }));
    for (const auto& e : fs::directory_iterator(dir.Path))
        if (e.path().string() != target) left = e.path().filename().string();
    EXPECT_TRUE(left.starts_with(".売上 2026.csv.dvw-") && left.ends_with(".tmp")) << left;
    EXPECT_TRUE(IsTemporaryOf(left, target));

    // Files that are no temporaries of this target stay.
    const std::vector<std::string> kept = {"notes.tmp", ".売上 2026.csv.dvw-XYZ.tmp",
                                           ".other.csv.dvw-1A2B.tmp", ".dvw3F.tmp",
                                           ".売上 2026.csv.dvw-.tmp"};
    for (const std::string& name : kept) std::ofstream(dir.Path / name) << "x";
    EXPECT_EQ(RemoveLeftoverTemporaries(target, false), 1u);
    EXPECT_FALSE(fs::exists(dir.Path / left));
    EXPECT_EQ(ReadAll(target), "old");
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir.Path / name)) << name;
    // The earlier names (".dvw<hex>.tmp") only where asked for.
    EXPECT_EQ(RemoveLeftoverTemporaries(target, true), 1u);
    EXPECT_FALSE(fs::exists(dir.Path / ".dvw3F.tmp"));

    // A name near the system's limit still gets a temporary of a legal name, shortened at
    // a character's start, and the commit puts it in place.
    std::string longName;
    while (longName.size() < 240) longName += "あ";
    const std::string longTarget = (dir.Path / (longName + ".csv")).string();
    const std::string prefix = TemporaryNamePrefix(longTarget);
    EXPECT_LE(prefix.size() + 6 + 4, 255u);
    EXPECT_LT(prefix.size(), 1 + longName.size() + 4 + 5) << "not shortened";
    EXPECT_TRUE(prefix.ends_with("あ.dvw-")) << "cut inside a character: " << prefix;
    {
        AtomicOutputFile f;
        ASSERT_TRUE(f.Create(longTarget));
        EXPECT_TRUE(IsTemporaryOf(fs::path(f.TempPath()).filename().string(), longTarget)) << f.TempPath();
        EXPECT_TRUE(f.Write("long"));
        EXPECT_TRUE(f.Commit(true));
    }
    EXPECT_EQ(ReadAll(longTarget), "long");
    AtomicOutputFile::AllowUnnamedTemporaries(true);
}

// A commit to a free name links the finished file there with no temporary name; a file
// that takes the name just before that link is replaced only with leave, and then as
// a target that was there: its mode is kept and nothing is left beside it.
TEST(AtomicOutputFileFreeName, TakenInOneStepAndAFileMadeMeanwhileReplacedOnlyWithLeave) {
    ScratchFolder dir("atomic-free");
    const std::string target = (dir.Path / "p.csv").string();
    {
        AtomicOutputFile probe;
        ASSERT_TRUE(probe.Create(target));
        if (!probe.TempPath().starts_with("/proc/self/fd/")) GTEST_SKIP() << "no unnamed temporaries here";
    }
    struct Case {
        bool replace, appears;
        bool committed;
        const char* text;
    };
    const Case cases[] = {
        {true, false, true, "new"},
        {false, false, true, "new"},
        {true, true, true, "new"},
        {false, true, false, "theirs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "replace " << c.replace << ", appears " << c.appears);
        fs::remove(target);
        size_t entriesAtLink = 99;
        AtomicOutputFile::SetPlaceHook([&] {
            entriesAtLink = Entries(dir.Path);
            if (!c.appears) return;
            std::ofstream(target, std::ios::binary) << "theirs";
            ::chmod(target.c_str(), 0640);
        });
        AtomicOutputFile f;
        f.SetNewFileMode(0600);
        ASSERT_TRUE(f.Create(target));
        EXPECT_TRUE(f.Write("new"));
        EXPECT_EQ(f.Commit(c.replace), c.committed);
        AtomicOutputFile::SetPlaceHook({});
        EXPECT_EQ(entriesAtLink, 0u);
        EXPECT_EQ(ReadAll(target), c.text);
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.appears ? 0640u : 0600u);
        EXPECT_EQ(Entries(dir.Path), 1u);
    }
}

// A write that fails (here past a file-size limit, as on a full disk) fails the commit
// and leaves the old file and no temporary.
TEST_P(AtomicOutputFileTest, AFailedWriteFailsTheCommit) {
    const std::string target = (dir_.Path / "f.csv").string();
    std::ofstream(target, std::ios::binary) << "old";
    AtomicOutputFile f;
    ASSERT_TRUE(f.Create(target));
    {
        test::FileSizeLimit limit(4096);
        EXPECT_FALSE(f.Write(std::string(8192, 'x')));
    }
    EXPECT_TRUE(f.Failed());
    EXPECT_FALSE(f.LastError().empty());
    EXPECT_FALSE(f.Write("more"));
    EXPECT_FALSE(f.Commit(true));
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(Entries(dir_.Path), 1u);
}

// A rewrite of a user's file keeps its mode, its owner (where permitted) and, for a
// file with several names, its file: every name shows the new text.
TEST_P(AtomicOutputFileTest, ARewriteKeepsModeOwnerAndHardLinks) {
    const fs::path& dir = dir_.Path;
    const std::string target = (dir / "u.csv").string(), other = (dir / "link.csv").string();
    const bool root = ::geteuid() == 0;
    struct stat before {};
    auto prepare = [&] {
        fs::remove(target);
        fs::remove(other);
        std::ofstream(target, std::ios::binary) << "old text";
        fs::create_hard_link(target, other);
        ::chmod(target.c_str(), 0640);
        if (root) {
            ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
        }
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
    };
    auto rewrite = [&](bool keep, const std::string& text) {
        AtomicOutputFile f;
        f.SetKeepIdentity(keep);
        return f.Create(target) && f.Write(text) && f.Commit(true);
    };
    struct stat after {};
    for (const std::string text : {"new", "a new text longer than the old one"}) {
        SCOPED_TRACE(text);
        prepare();
        ASSERT_TRUE(rewrite(true, text));
        EXPECT_EQ(ReadAll(target), text);
        EXPECT_EQ(ReadAll(other), text);
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(Entries(dir), 2u);
    }
    // A single name: a new file, with the old owner and mode.
    prepare();
    fs::remove(other);
    ASSERT_TRUE(rewrite(true, "single"));
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(ReadAll(target), "single");
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(dir), 1u);
    // Outputs that are not rewrites replace the file as a new one of their own.
    prepare();
    ASSERT_TRUE(rewrite(false, "output"));
    EXPECT_EQ(ReadAll(target), "output");
    EXPECT_EQ(ReadAll(other), "old text");
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, ::geteuid());
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// Output files a command creates in the user's folders take the umask like any other
// program's files; an existing file keeps its mode.
TEST(NativeFile, CreatedFilesTakeTheUmask) {
    const fs::path dir = fs::temp_directory_path() / "nativemode";
    fs::create_directories(dir);
    const mode_t old = umask(022);
    for (auto mode : {NativeFile::Mode::CreateReadWrite, NativeFile::Mode::OpenOrCreate}) {
        const std::string path = (dir / "out.csv").string();
        fs::remove(path);
        NativeFile f;
        ASSERT_TRUE(f.Open(path, mode));
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u);
    }
    const std::string kept = (dir / "kept.csv").string();
    std::ofstream(kept) << "x";
    chmod(kept.c_str(), 0600);
    NativeFile f;
    ASSERT_TRUE(f.Open(kept, NativeFile::Mode::CreateReadWrite));
    struct stat st {};
    ASSERT_EQ(stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    umask(old);
    fs::remove_all(dir);
}

// A copy between files puts exactly the bytes asked for where they were asked for, from
// places that start a block and from places that do not, over several passes of the
// kernel's copy; a source that ends early and an output that may not grow fail it with
// their reasons, the bytes before the failure copied.
TEST(NativeFile, ACopyPutsEachByteInItsPlace) {
    const fs::path dir = fs::temp_directory_path() / ("copy-range-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string bytes(3 * (1 << 20) + 123, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    const std::string source = (dir / "source").string(), target = (dir / "target").string();
    std::ofstream(source, std::ios::binary) << bytes;
    const struct {
        const char* Name;
        int64_t Pos, N, OutPos;
        rlim_t Room; // the most the output may grow to
        bool Copied;
    } cases[] = {
        {"both places start a block", 0, static_cast<int64_t>(bytes.size()), 0, RLIM_INFINITY, true},
        {"neither place starts a block", 1, 2'500'000, 4097, RLIM_INFINITY, true},
        {"the output's place starts a block", 4095, 1'100'000, 8192, RLIM_INFINITY, true},
        {"the source ends early", 3'000'000, 300'000, 7, RLIM_INFINITY, false},
        {"the output may not grow", 5, 2'000'000, 3, 1 << 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(target);
        NativeFile in, out;
        ASSERT_TRUE(in.Open(source, NativeFile::Mode::Read));
        ASSERT_TRUE(out.Open(target, NativeFile::Mode::CreateReadWrite));
        bool copied;
        {
            const test::FileSizeLimit room(c.Room);
            copied = in.CopyRangeTo(c.Pos, c.N, out, c.OutPos);
        }
        EXPECT_EQ(copied, c.Copied);
        out.Close();
        std::ifstream back(target, std::ios::binary);
        const std::string written{std::istreambuf_iterator<char>(back), {}};
        const size_t at = static_cast<size_t>(c.OutPos);
        const size_t available =
            std::min(static_cast<size_t>(c.N), bytes.size() - static_cast<size_t>(c.Pos));
        const size_t expected = c.Room == RLIM_INFINITY ? at + available : static_cast<size_t>(c.Room);
        ASSERT_EQ(written.size(), expected);
        EXPECT_EQ(written.substr(0, at), std::string(at, '\0'));
        EXPECT_TRUE(
            written.compare(at, std::string::npos, bytes, static_cast<size_t>(c.Pos), expected - at) == 0);
        if (!c.Copied) {
            const std::string& reason = c.Room == RLIM_INFINITY ? in.LastError() : out.LastError();
            EXPECT_EQ(reason, c.Room == RLIM_INFINITY ? std::string(NativeFile::EndedEarly)
                                                      : std::generic_category().message(EFBIG));
        }
    }
    fs::remove_all(dir);
}

// A file the process made for itself is opened only as the file it made: whatever is put
// in its place (a hard or symbolic link to another file, a FIFO) or a second name it gains
// is refused by every open, naming it, and nothing is created, cut or written through it;
// a handle opened before a second name writes and cuts nothing after it.
TEST(NativeFile, AFileOfTheProcesssOwnIsOpenedOnlyAsItWasMade) {
    ScratchFolder dir("ownfiles");
    const std::string users = (dir.Path / "users.csv").string();
    const std::string bytes = "the user's bytes\r\n";
    enum class Put { Nothing, HardLink, SymbolicLink, Fifo, SecondName, Removed };
    const auto modes = {NativeFile::Mode::Read, NativeFile::Mode::ReadToProve, NativeFile::Mode::ReadWrite,
                        NativeFile::Mode::CreateReadWrite, NativeFile::Mode::OpenOrCreate};
    for (Put put : {Put::Nothing, Put::HardLink, Put::SymbolicLink, Put::Fifo, Put::SecondName, Put::Removed})
        for (NativeFile::Mode mode : modes) {
            SCOPED_TRACE(testing::Message()
                         << "put " << static_cast<int>(put) << ", mode " << static_cast<int>(mode));
            std::ofstream(users, std::ios::binary | std::ios::trunc) << bytes;
            const std::string own = CreateOwnTempFile(dir.Path.string(), "own");
            ASSERT_FALSE(own.empty());
            switch (put) {
            case Put::Nothing:
                break;
            case Put::HardLink:
                fs::remove(own);
                fs::create_hard_link(users, own);
                break;
            case Put::SymbolicLink:
                fs::remove(own);
                fs::create_symlink(users, own);
                break;
            case Put::Fifo:
                fs::remove(own);
                ASSERT_EQ(::mkfifo(own.c_str(), 0600), 0);
                break;
            case Put::SecondName:
                fs::create_hard_link(own, (dir.Path / "second").string());
                break;
            case Put::Removed:
                fs::remove(own);
                break;
            }
            NativeFile f;
            const bool opened = f.Open(own, mode);
            // A second name leaves the file the one made: it is read to be proven, never
            // taken unproven or changed.
            const bool readable = put == Put::SecondName && mode == NativeFile::Mode::ReadToProve;
            EXPECT_EQ(opened, put == Put::Nothing || readable);
            const std::string change = OwnFileChange(own);
            if (put == Put::Nothing || put == Put::Removed) {
                EXPECT_EQ(change, "");
            } else {
                EXPECT_NE(change.find(own), std::string::npos) << change;
                if (!readable) {
                    EXPECT_NE(f.LastError().find(own), std::string::npos) << f.LastError();
                }
            }
            if (put == Put::Removed) {
                EXPECT_FALSE(fs::exists(own)) << "nothing made under its name";
            }
            EXPECT_EQ(ReadAll(users), bytes);
            fs::remove((dir.Path / "second").string());
            RemoveFile(own);
        }

    // A second name given after the open: the handle writes and cuts nothing.
    const std::string own = CreateOwnTempFile(dir.Path.string(), "own");
    NativeFile f;
    ASSERT_TRUE(f.Open(own, NativeFile::Mode::ReadWrite));
    ASSERT_TRUE(f.WriteAt(0, "ours", 4));
    fs::create_hard_link(own, users + ".second");
    EXPECT_FALSE(f.WriteAt(4, "more", 4));
    EXPECT_NE(f.LastError().find(own), std::string::npos) << f.LastError();
    EXPECT_FALSE(f.Truncate(0));
    EXPECT_EQ(ReadAll(users + ".second"), "ours");
    // Once its name is removed, the name is free: a file someone else makes there is opened
    // as any other.
    f.Close();
    fs::remove(users + ".second");
    RemoveFile(own);
    std::ofstream(own) << "theirs";
    EXPECT_EQ(OwnFileChange(own), "");
    EXPECT_TRUE(f.Open(own, NativeFile::Mode::Read));
}

// One instance per work folder: the lock is on the work folder itself (it stays while
// that folder is emptied), with a second one in the runtime folder when there is one; it
// goes with the process, a kill included; a lock that cannot be made is no other
// instance, and a runtime lock that cannot be made leaves the work folder's alone.
TEST(InstanceLock, OneHolderAndAReasonWhenItCannotBeMade) {
    ScratchFolder dir("instancelock");
    const test::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR"), tmpEnv("TMPDIR");
    const std::string runtime = (dir.Path / "run").string(), temp = (dir.Path / "tmp").string();
    fs::create_directories(runtime);
    fs::create_directories(temp);
    ::setenv("TMPDIR", temp.c_str(), 1);
    const std::string app = "DvLockTest";
    for (const bool inRuntime : {true, false}) {
        SCOPED_TRACE(inRuntime ? "runtime folder" : "work folder");
        if (inRuntime)
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        {
            InstanceLock first, second;
            ASSERT_EQ(first.Acquire(app), InstanceLock::Result::Held) << first.Reason();
            EXPECT_TRUE(first.Guards(UserWorkFolder(app)));
            if (inRuntime) {
                EXPECT_TRUE(fs::exists(runtime + "/" + app + ".lock"));
            }
            EXPECT_EQ(second.Acquire(app), InstanceLock::Result::Running);
            RemoveFolderContents(UserWorkFolder(app), InstanceLock::HeldIdentity(UserWorkFolder(app)));
            EXPECT_EQ(second.Acquire(app), InstanceLock::Result::Running);
        }
        // A process killed while it holds the lock leaves it free.
        EXPECT_TRUE(test::KillWhileWriting([&](const std::function<void()>& killHere) {
            InstanceLock held;
            if (held.Acquire(app) == InstanceLock::Result::Held) killHere();
        }));
        InstanceLock after;
        EXPECT_EQ(after.Acquire(app), InstanceLock::Result::Held);
    }
    // A folder in the lock file's place: the work folder's lock stands alone. A file in the
    // work folder's place: no lock.
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    fs::create_directory(runtime + "/" + app + "2.lock");
    InstanceLock blocked;
    EXPECT_EQ(blocked.Acquire(app + "2"), InstanceLock::Result::Held) << blocked.Reason();
    EXPECT_TRUE(blocked.Guards(UserWorkFolder(app + "2")));
    ::unsetenv("XDG_RUNTIME_DIR");
    std::ofstream(UserWorkFolder(app + "3")) << "x";
    EXPECT_EQ(blocked.Acquire(app + "3"), InstanceLock::Result::Failed);
    EXPECT_FALSE(blocked.Reason().empty());
    EXPECT_EQ(blocked.Where(), UserWorkFolder(app + "3"));
    EXPECT_FALSE(blocked.Guards(UserWorkFolder(app + "2")));
}

// The folder a lock holds is emptied through a handle on it: everything inside goes, a
// link as a link, a folder with what it holds; a link or another folder put in its
// place (the held one moved away) loses nothing, nor does a folder a link inside names.
TEST(RemoveFolderContents, EmptiesOnlyTheFolderOfTheIdentityHeld) {
    ScratchFolder dir("clearheld");
    const fs::path work = dir.Path / "work", user = dir.Path / "user", moved = dir.Path / "moved";
    const auto fill = [](const fs::path& folder) {
        fs::create_directories(folder / "tools" / "deeper");
        std::ofstream(folder / "Dra1.tmp") << "x";
        std::ofstream(folder / "tools" / "deeper" / "part.txt") << "x";
    };
    const auto identity = [](const fs::path& folder) {
        struct stat st {};
        EXPECT_EQ(::stat(folder.c_str(), &st), 0);
        return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    };
    fill(work);
    fill(user);
    const FileIdentity held = identity(work);
    fs::create_directory_symlink(user, work / "link");
    EXPECT_EQ(RemoveFolderContents(work.string(), FileIdentity{}), 0u);
    EXPECT_TRUE(fs::exists(work / "Dra1.tmp")) << "no identity, nothing removed";
    EXPECT_EQ(RemoveFolderContents(work.string(), held), 0u);
    EXPECT_TRUE(fs::is_empty(work));
    EXPECT_TRUE(fs::exists(user / "tools" / "deeper" / "part.txt"))
        << "a link inside is removed, not followed";

    // The held folder moved away: a link to the user's folder in its place, then another folder.
    fill(work);
    fs::rename(work, moved);
    fs::create_directory_symlink(user, work);
    EXPECT_EQ(RemoveFolderContents(work.string(), held), 0u);
    EXPECT_TRUE(fs::exists(user / "Dra1.tmp") && fs::exists(user / "tools" / "deeper" / "part.txt"));
    fs::remove(work);
    fill(work);
    EXPECT_EQ(RemoveFolderContents(work.string(), held), 0u);
    EXPECT_TRUE(fs::exists(work / "Dra1.tmp") && fs::exists(work / "tools" / "deeper" / "part.txt"));
    EXPECT_TRUE(fs::exists(moved / "Dra1.tmp"));
}

// A writer of many files reads the umask once: while a NewFileModeOnce lives, the mode
// of new files is the one at its start; an inner one reads it anew and gives the outer
// one's back when it goes; after the last, each call reads the umask again.
TEST(NewFileModeOnce, HoldsTheModeOfItsStart) {
    const mode_t old = umask(022);
    {
        const NewFileModeOnce outer;
        umask(077);
        EXPECT_EQ(NewFileMode(), 0644u);
        {
            const NewFileModeOnce inner;
            EXPECT_EQ(NewFileMode(), 0600u);
        }
        EXPECT_EQ(NewFileMode(), 0644u);
    }
    EXPECT_EQ(NewFileMode(), 0600u);
    umask(027);
    EXPECT_EQ(NewFileMode(), 0640u);
    umask(old);
}

TEST(RenameNoReplace, NeverReplacesAnExistingName) {
    const fs::path dir = fs::temp_directory_path() / "norename";
    fs::create_directories(dir);
    std::ofstream(dir / "a", std::ios::binary) << "a";
    std::ofstream(dir / "b", std::ios::binary) << "b";
    EXPECT_FALSE(RenameNoReplace((dir / "a").string(), (dir / "b").string()));
    EXPECT_EQ(ReadAll(dir / "a"), "a");
    EXPECT_EQ(ReadAll(dir / "b"), "b");
    EXPECT_TRUE(RenameNoReplace((dir / "a").string(), (dir / "c").string()));
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(ReadAll(dir / "c"), "a");
    fs::remove_all(dir);
}

// Start-up raises the soft limit of open files to the hard one. The files that may be
// opened at once leave room for those the process holds and a reserve.
TEST(OpenFiles, TheLimitIsRaisedAndWhatIsHeldCounts) {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    test::OpenFilesLimit limit(64);
    EXPECT_EQ(OpenFileLimit(), 64);
    const size_t room = FilesOpenAtOnce(1);
    EXPECT_LE(room, size_t(64 - 16 - 3)); // the reserve and the standard streams
    EXPECT_EQ(FilesOpenAtOnce(2), room / 2);
    {
        const fs::path file = fs::temp_directory_path() / "openfiles";
        std::ofstream(file) << "x";
        std::vector<NativeFile> held(5);
        for (NativeFile& f : held) ASSERT_TRUE(f.Open(file.string(), NativeFile::Mode::Read));
        EXPECT_EQ(FilesOpenAtOnce(1), room - 5);
        held.clear();
        fs::remove(file);
    }
    RaiseOpenFileLimit();
    rlimit after{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &after), 0);
    if (before.rlim_max != RLIM_INFINITY)
        EXPECT_EQ(after.rlim_cur, before.rlim_max);
    else
        EXPECT_GT(after.rlim_cur, rlim_t(64));
}

} // namespace
} // namespace dv
