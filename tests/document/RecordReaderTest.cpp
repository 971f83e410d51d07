// Records by offset: line ends of every kind, reads past the end.
#include <gtest/gtest.h>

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

} // namespace
} // namespace dv::test
