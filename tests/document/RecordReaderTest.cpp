// Records by offset: line ends of every kind, reads past the end; a reader that goes
// front to back through a window smaller than its records, one that jumps back, one
// whose file is cut while it reads, and one that jumps through a file out of the cache.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/LineFile.h"
#include "document/RecordReader.h"
#include "document/StoreFixture.h"

namespace dv::test {
namespace {

class RecordReaderTest : public StoreTest {};

TEST_F(RecordReaderTest, ReadsLinesAndRecordsAtTheirOffsets) {
    const std::string path = UserFile("r.txt", "ab\r\ncd\nef\rgh\r\n\r\nlast");
    RecordReader r(path);
    ASSERT_TRUE(r.IsOpen());
    std::vector<std::string> lines;
    std::vector<int64_t> offsets;
    std::string_view line;
    int64_t next = 0;
    for (int64_t at = 0; r.ReadLineAt(at, line, next); at = next) {
        lines.emplace_back(line);
        offsets.push_back(at);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"ab", "cd", "ef", "gh", "", "last"}));
    EXPECT_EQ(offsets, (std::vector<int64_t>{0, 4, 7, 10, 14, 16}));
    std::string_view rec;
    ASSERT_TRUE(r.Read(7, 2, rec));
    EXPECT_EQ(rec, "ef");
    EXPECT_FALSE(r.Read(18, 3, rec)) << "beyond the end";
    EXPECT_FALSE(r.ReadLineAt(20, line, next));
}

TEST_F(RecordReaderTest, AnEmptyFileHasNoLines) {
    RecordReader r(UserFile("e.txt", ""));
    std::string_view line;
    int64_t next = 0;
    EXPECT_FALSE(r.ReadLineAt(0, line, next));
}

// Lines of many lengths, some longer than the window, with every kind of line end; the
// first CR LF is split across the first window's end.
struct Line {
    int64_t Offset;
    std::string Text;
};

std::vector<Line> WriteLines(std::string& bytes) {
    const char* ends[] = {"\r\n", "\n", "\r"};
    std::vector<Line> lines;
    for (int i = 0; i < 60; ++i) {
        const size_t length = i == 0 ? 4095 : static_cast<size_t>(i * 977 % 11000);
        std::string text(length, static_cast<char>('a' + i % 26));
        if (!text.empty()) text[0] = static_cast<char>('0' + i % 10);
        lines.push_back({static_cast<int64_t>(bytes.size()), text});
        bytes += text;
        bytes += i == 59 ? "" : ends[i % 3];
    }
    return lines;
}

TEST_F(RecordReaderTest, AWindowedReaderGivesTheSameLinesInAnyOrder) {
    std::string bytes;
    const std::vector<Line> lines = WriteLines(bytes);
    const std::string path = UserFile("w.txt", bytes);
    RecordReader whole(path);
    RecordReader windowed(path, true, 4096);
    ASSERT_TRUE(windowed.IsOpen());
    std::vector<size_t> forward(lines.size()), backward(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) forward[i] = backward[lines.size() - 1 - i] = i;
    for (const auto& order : {forward, backward}) {
        for (size_t i : order) {
            SCOPED_TRACE("line " + std::to_string(i));
            const Line& l = lines[i];
            const int64_t after =
                i + 1 < lines.size() ? lines[i + 1].Offset : static_cast<int64_t>(bytes.size());
            for (RecordReader* r : {&windowed, &whole}) {
                std::string_view line, record;
                int64_t next = 0;
                ASSERT_TRUE(r->ReadLineAt(l.Offset, line, next));
                EXPECT_EQ(line, l.Text);
                EXPECT_EQ(next, after);
                ASSERT_TRUE(r->Read(l.Offset, static_cast<int64_t>(l.Text.size()), record));
                EXPECT_EQ(record, l.Text);
            }
        }
    }
    std::string_view rec;
    EXPECT_FALSE(windowed.Read(static_cast<int64_t>(bytes.size()) - 2, 3, rec)) << "beyond the end";
    ASSERT_TRUE(windowed.Read(static_cast<int64_t>(bytes.size()) - 2, 2, rec));
    EXPECT_EQ(rec, bytes.substr(bytes.size() - 2));
}

// A file cut under a front-to-back reader: what is gone fails to read, what is left
// still reads, and nothing of it brings the program down.
TEST_F(RecordReaderTest, AFileCutUnderAFrontToBackReaderFailsItsLostRecords) {
    std::string bytes;
    const std::vector<Line> lines = WriteLines(bytes);
    const std::string path = UserFile("cut.txt", bytes);
    RecordReader r(path, true, 4096);
    std::string_view record;
    ASSERT_TRUE(r.Read(lines[0].Offset, static_cast<int64_t>(lines[0].Text.size()), record));
    const Line& kept = lines[20];
    const Line& lost = lines[40];
    std::filesystem::resize_file(path, static_cast<uintmax_t>(lines[30].Offset));
    EXPECT_FALSE(r.Read(lost.Offset, static_cast<int64_t>(lost.Text.size()), record));
    ASSERT_TRUE(r.Read(kept.Offset, static_cast<int64_t>(kept.Text.size()), record));
    EXPECT_EQ(record, kept.Text);
    std::string_view line;
    int64_t next = 0;
    EXPECT_FALSE(r.ReadLineAt(lost.Offset, line, next));
}

// Reads records of a file of 600 lines of 100 bytes (CR LF included) through a reader
// that goes front to back or jumps (a mapped reader), the file cut at 5,050 bytes (inside
// a page) after the reader opened: the records before the cut read, those after it fail
// with the reason, both those that lie in the page the cut ends in (whose bytes past the
// cut read as zeros) and those in the pages past it (which fault when touched). The
// problems found, or "".
std::string ReadAfterACut(const std::string& path, bool frontToBack) {
    std::string problems;
    std::string bytes;
    for (int i = 0; i < 600; ++i)
        bytes += std::string(91, static_cast<char>('a' + i % 26)) + "-" + std::to_string(100000 + i) + "\r\n";
    { std::ofstream(path, std::ios::binary) << bytes; }
    RecordReader r(path, frontToBack, 4096);
    std::string_view record, line;
    int64_t next = 0;
    if (!r.Read(0, 98, record) || record != bytes.substr(0, 98)) problems += "the first record\n";
    std::filesystem::resize_file(path, 5050);
    for (const int lost : {51, 300}) {
        const int64_t at = lost * 100;
        if (r.Read(at, 98, record))
            problems +=
                "record " + std::to_string(lost) + " read: " + std::string(record.substr(0, 8)) + "\n";
        else if (r.LastError() != FileChangedText())
            problems += "the reason: " + r.LastError() + "\n";
        if (r.ReadLineAt(at, line, next)) problems += "line " + std::to_string(lost) + " read\n";
    }
    if (!r.Read(1000, 98, record) || record != bytes.substr(1000, 98)) problems += "record 10\n";
    if (!r.ReadLineAt(4900, line, next) || line != bytes.substr(4900, 98) || next != 5000)
        problems += "line 49\n";
    return problems;
}

TEST_F(RecordReaderTest, AFileCutUnderAReaderFailsItsLostRecordsWithTheReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool frontToBack : {true, false}) {
        const std::string path = UserPath(frontToBack ? "window.txt" : "mapped.txt");
        EXPECT_EXIT(
            {
                const std::string problems = ReadAfterACut(path, frontToBack);
                std::fputs(problems.c_str(), stderr);
                std::_Exit(problems.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << (frontToBack ? "front to back" : "mapped");
    }
}

// A reader that jumps through a file the system no longer holds in its cache reads the
// pages around each one it misses: reading the records back to front takes a small part
// of a disk read per page, where a read of one page per fault took one for every page.
TEST_F(RecordReaderTest, JumpingThroughAFileOutOfTheCacheReadsThePagesAroundEachMiss) {
    constexpr int Records = 100000;
    std::vector<int64_t> offsets;
    std::string bytes;
    for (int i = 0; i < Records; ++i) {
        offsets.push_back(static_cast<int64_t>(bytes.size()));
        bytes += "record " + std::to_string(i) + std::string(60 + i % 40, 'x') + "\r\n";
    }
    const std::string path = UserFile("cold.txt", bytes);
    struct statfs fs {};
    ASSERT_EQ(::statfs(path.c_str(), &fs), 0);
    if (fs.f_type == 0x01021994 /* tmpfs */) GTEST_SKIP() << "the file system reads no pages from a disk";
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fsync(fd), 0);
    ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    ::close(fd);

    RecordReader r(path);
    ASSERT_TRUE(r.IsOpen());
    rusage before{}, after{};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &before), 0);
    std::string_view rec;
    for (int i = Records - 1; i >= 0; --i) {
        const int64_t end = i + 1 < Records ? offsets[i + 1] : static_cast<int64_t>(bytes.size());
        ASSERT_TRUE(r.Read(offsets[i], end - offsets[i] - 2, rec));
        ASSERT_EQ(rec.substr(0, 7 + std::to_string(i).size()), "record " + std::to_string(i));
    }
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &after), 0);
    const int64_t pages = static_cast<int64_t>(bytes.size()) / 4096;
    EXPECT_LT(after.ru_majflt - before.ru_majflt, pages / 8) << "of " << pages << " pages";
}

} // namespace
} // namespace dv::test
