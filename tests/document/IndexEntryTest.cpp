// The one reader of an index entry, through each kind of file the index is read by: an
// entry gives its offset, and an entry cut short or holding no offset is a failure, never
// offset 0. Its callers keep that failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "document/IndexEntry.h"
#include "document/RecordReader.h"
#include "document/StoreFixture.h"
#include "platform/TempFiles.h"

namespace dv::test {
namespace {

class IndexEntryTest : public StoreTest {};

TEST_F(IndexEntryTest, AnEntryIsReadAlikeThroughEveryFile) {
    // Records 1 to 5: offsets 5, 123 and 99999999999; blanks only; a letter among the digits.
    const std::string path = UserFile("index", std::string("          5        123") + "99999999999" +
                                                   "           " + "      12x45");
    const struct {
        int Record;
        bool Read;
        int64_t Offset;
    } entries[] = {{0, true, 0},  {1, true, 5},  {2, true, 123}, {3, true, 99999999999},
                   {4, false, 0}, {5, false, 0}, {6, false, 0},  {-1, false, 0}};
    auto stream = TextStream::Open(path, TextStream::Mode::Read);
    ASSERT_TRUE(stream);
    NativeFile file;
    ASSERT_TRUE(file.Open(path, NativeFile::Mode::Read));
    RecordReader reader(path);
    const std::pair<const char*, std::function<bool(int, int64_t&)>> readers[] = {
        {"stream", [&](int r, int64_t& o) { return ReadIndexEntry(*stream, r, o); }},
        {"reads by position", [&](int r, int64_t& o) { return ReadIndexEntry(file, r, o); }},
        {"record reader", [&](int r, int64_t& o) { return ReadIndexEntry(reader, r, o); }},
    };
    for (const auto& [name, read] : readers)
        for (const auto& e : entries) {
            SCOPED_TRACE(std::string(name) + ", record " + std::to_string(e.Record));
            int64_t offset = -7;
            EXPECT_EQ(read(e.Record, offset), e.Read);
            EXPECT_EQ(offset, e.Offset);
        }
}

// The store's record access through its index: an entry spoiled under it fails the read
// of that record instead of reading the first record in its place.
TEST_F(IndexEntryTest, TheStoreFailsARecordWhoseEntryCannotBeRead) {
    ASSERT_EQ(Open("d.csv", "a,1\r\nb,2\r\nc,3\r\n"), 1);
    std::string line;
    ASSERT_TRUE(S().ReadRecord(2, line));
    EXPECT_EQ(line, "c,3");
    S().IndexFile->Flush();
    std::fstream(S().IndexPath, std::ios::in | std::ios::out | std::ios::binary) << std::string(22, 'x');
    S().IndexFile = TextStream::Open(S().IndexPath, TextStream::Mode::Read);
    EXPECT_FALSE(S().ReadRecord(2, line));
    EXPECT_TRUE(S().ReadRecord(0, line));
    EXPECT_EQ(line, "a,1");
}

} // namespace
} // namespace dv::test
