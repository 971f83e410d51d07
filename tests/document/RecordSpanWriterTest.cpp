// Records written as spans: the bytes of writing each record alone, for records in and
// out of the data's order, an empty record, a text record between them and spans read in
// small pieces; the kernel copy only for a span of half the data until one was made; and
// data cut behind the writer's back.
#include <gtest/gtest.h>

#include <filesystem>

#include "document/RecordReader.h"
#include "document/RecordSpanWriter.h"
#include "document/StoreFixture.h"
#include "document/TextStream.h"

namespace dv::test {
namespace {

class RecordSpanWriterTest : public StoreTest {};

struct Rec {
    int64_t Offset;
    std::string Text;
};

// Five records with CR LF line ends, one of them empty.
const std::string kData = "aa\r\nb\r\n\r\ncccc\r\ndd\r\n";
const Rec kRecs[] = {{0, "aa"}, {4, "b"}, {7, ""}, {9, "cccc"}, {15, "dd"}};
constexpr int kText = -1; // a record given as text ("x") at this place

TEST_F(RecordSpanWriterTest, WritesTheBytesOfEachRecordWrittenAlone) {
    const std::string path = UserFile("data.csv", kData);
    struct Case {
        const char* Name;
        std::vector<int> Order; // indexes into kRecs, or kText
        bool Copies;            // with pieces smaller than the data: a kernel copy is made
    };
    const Case cases[] = {
        {"all in the data's order: one span, the whole data", {0, 1, 2, 3, 4}, true},
        {"reversed: no span", {4, 3, 2, 1, 0}, false},
        {"every other: no span", {0, 2, 4}, false},
        {"a record twice: the span after it is half the data", {0, 1, 1, 2, 3}, true},
        {"a span of half the data copied, then a span of two", {0, 1, 2, 3, 0, 1}, true},
        {"a span of two, below half the data, never copied", {3, 4, 0}, false},
        {"a text record ends a span", {0, 1, kText, 2, 3, 4}, true},
        {"nothing", {}, false},
    };
    for (const Case& c : cases)
        for (int64_t piece : {int64_t(1), int64_t(3), RecordSpanWriter::PieceBytes}) {
            SCOPED_TRACE(testing::Message() << c.Name << ", pieces of " << piece);
            std::string expected;
            for (int i : c.Order) expected += (i == kText ? std::string("x") : kRecs[i].Text) + "\r\n";
            auto data = TextStream::Open(path, TextStream::Mode::Read);
            const std::string outPath = UserPath("out.csv");
            std::filesystem::remove(outPath);
            auto out = TextStream::Open(outPath, TextStream::Mode::OpenOrCreate);
            ASSERT_TRUE(data && out);
            RecordReader reader(*data);
            RecordSpanWriter spans(*data, reader, *out, piece);
            for (int i : c.Order)
                ASSERT_TRUE(i == kText
                                ? spans.AddText("x")
                                : spans.Add(kRecs[i].Offset, static_cast<int64_t>(kRecs[i].Text.size())));
            ASSERT_TRUE(spans.Finish());
            ASSERT_TRUE(out->Close());
            EXPECT_EQ(ReadAll(outPath), expected);
            EXPECT_EQ(spans.CopiedBytes() > 0, c.Copies && piece < RecordSpanWriter::PieceBytes);
        }
}

// The data cut to their first record after the reader opened: a span past the cut fails
// the writer with the reason, whether it is copied in the kernel or read.
TEST_F(RecordSpanWriterTest, DataCutBehindItsBackFailTheWrite) {
    for (int64_t piece : {int64_t(1), RecordSpanWriter::PieceBytes}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << piece);
        const std::string path = UserFile("cut.csv", kData);
        auto data = TextStream::Open(path, TextStream::Mode::Read);
        auto out = TextStream::Open(UserPath("cut.out"), TextStream::Mode::OpenOrCreate);
        ASSERT_TRUE(data && out);
        data->KeepToData(static_cast<int64_t>(kData.size()),
                         [](int64_t end) { return "cut at " + std::to_string(end); });
        RecordReader reader(*data);
        RecordSpanWriter spans(*data, reader, *out, piece);
        for (const Rec& r : kRecs) ASSERT_TRUE(spans.Add(r.Offset, static_cast<int64_t>(r.Text.size())));
        std::filesystem::resize_file(path, 4);
        EXPECT_FALSE(spans.Finish());
        // The reason: the data stream's when the kernel copy found the cut, the reader's
        // when a read did.
        EXPECT_EQ(piece == 1 ? data->LastError() : reader.LastError(), "cut at 4");
    }
}

} // namespace
} // namespace dv::test
