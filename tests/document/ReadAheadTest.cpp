// Files read a few blocks ahead on a thread of their own.
#include "document/ReadAhead.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "document/StoreFixture.h"

namespace dv::test {
namespace {

class ReadAheadTest : public StoreTest {};

struct Line {
    std::string Text;
    int64_t Start, Length;
    bool operator==(const Line&) const = default;
};

// Reads `bytes` as a file; each read waits a while now and then, so that the caller
// sometimes finds the next block read and sometimes reads it itself. Fails from
// `failAt` on.
ReadAhead::ReadFn Reads(const std::string& bytes, unsigned seed, int64_t failAt = -1) {
    auto random = std::make_shared<std::mt19937>(seed);
    auto guard = std::make_shared<std::mutex>();
    return [&bytes, random, guard, failAt](int, int64_t pos, char* buf, size_t n,
                                           std::string& error) -> int64_t {
        int wait = 0;
        {
            std::lock_guard<std::mutex> lock(*guard);
            wait = static_cast<int>((*random)() % 4);
        }
        if (wait == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
        if (failAt >= 0 && pos + static_cast<int64_t>(n) > failAt) {
            error = "read failed";
            return -1;
        }
        const size_t at = std::min(bytes.size(), static_cast<size_t>(pos));
        const size_t got = std::min(n, bytes.size() - at);
        std::memcpy(buf, bytes.data() + at, got);
        return static_cast<int64_t>(got);
    };
}

std::vector<Line> AllLines(ReadAhead& reader) {
    std::vector<Line> lines;
    std::string_view v;
    int64_t start = 0, length = 0;
    bool crLf = false;
    while (reader.NextLine(v, start, length, crLf)) {
        if (crLf) {
            EXPECT_EQ(std::string_view(v.data() + v.size(), 2), "\r\n");
        }
        lines.push_back({std::string(v), start, length});
    }
    return lines;
}

// Lines of every length and line end, with line ends across the blocks' boundaries (the
// blocks grow from 64 KiB), read as TextStream reads them, whatever the timing.
TEST_F(ReadAheadTest, LinesAreThoseTheStreamReads) {
    std::mt19937 random(7);
    std::string bytes;
    const char* ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\n"};
    while (bytes.size() < (size_t(5) << 20)) {
        bytes.append(random() % 7 == 0 ? random() % 40000 : random() % 200,
                     static_cast<char>('a' + random() % 26));
        bytes += ends[random() % 5];
    }
    // CR LF split by a block's end, and a lone CR as a block's last byte.
    bytes.replace(65535, 2, "\r\n");
    bytes.replace(3 * 65536 - 1, 2, "\rx");
    for (const std::string& file :
         {bytes, bytes + "tail", bytes + "tail\r", std::string("\r"), std::string()}) {
        const std::string path = UserFile("r.txt", file);
        auto stream = TextStream::Open(path, TextStream::Mode::Read);
        ASSERT_TRUE(stream);
        std::vector<Line> expected;
        std::string_view v;
        int64_t length = 0;
        for (int64_t start = 0; stream->ReadLineView(v, length); start = stream->Tell())
            expected.push_back({std::string(v), start, length});
        ReadAhead reader;
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(seed);
            reader.Start(Reads(file, seed));
            EXPECT_EQ(AllLines(reader), expected);
            EXPECT_FALSE(reader.Failed());
            EXPECT_EQ(reader.Tell(), static_cast<int64_t>(file.size()));
        }
    }
}

// A read that fails on the thread reaches the caller after every line before the failed
// block, with its reason; a file stopped midway leaves nothing of it to the next file.
TEST_F(ReadAheadTest, AFailedReadReachesTheCallerAndAStopLeavesNothing) {
    std::string bytes;
    for (int i = 0; bytes.size() < (size_t(3) << 20); ++i) bytes += "record " + std::to_string(i) + "\r\n";
    const int64_t failAt = 2 << 20;
    ReadAhead reader;
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        reader.Start(Reads(bytes, seed, failAt));
        const std::vector<Line> lines = AllLines(reader);
        EXPECT_TRUE(reader.Failed());
        EXPECT_EQ(reader.LastError(), "read failed");
        ASSERT_FALSE(lines.empty());
        // The blocks read before the failed one end at 1,984 KiB (64 KiB doubling to 1 MiB).
        const int64_t lastEnd = lines.back().Start + lines.back().Length + 2;
        EXPECT_LE(lastEnd, int64_t(1984) << 10);
        EXPECT_GT(lastEnd, (int64_t(1984) << 10) - 20);

        reader.Start(Reads(bytes, seed));
        std::string_view v;
        int64_t start = 0, length = 0;
        bool crLf = false;
        ASSERT_TRUE(reader.NextLine(v, start, length, crLf));
        reader.Finish();

        const std::string other = "x\r\ny\r\n";
        reader.Start(Reads(other, seed));
        EXPECT_EQ(AllLines(reader), (std::vector<Line>{{"x", 0, 1}, {"y", 3, 1}}));
        EXPECT_FALSE(reader.Failed());
    }
}

} // namespace
} // namespace dv::test
