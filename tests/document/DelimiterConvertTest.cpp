// The in-place conversions between comma-separated and TAB-separated data.
#include <gtest/gtest.h>

#include <vector>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/DelimiterConvert.h"
#include "document/StoreFixture.h"

namespace dv {
namespace {

using test::J;

class DelimiterConvert : public test::StoreTest {
protected:
    void SetUp() override {
        AppObj().FieldDelimiter = ",";
        Prof().WriteInt("Sys", "DspSepa", 0);
    }
    int redraws = 0;
    Redraw CountRedraw() {
        return [this] { ++redraws; };
    }
};

TEST_F(DelimiterConvert, RoundTripKeepsTrailBytesAndMakesNoUndoLevel) {
    // "ポ" ends in 0x7C, the byte of "|": it is neither taken as present nor replaced.
    const std::string data = J(u8"1,ポ,a\r\n2,ソ表,b\r\n");
    ASSERT_EQ(Open("a.csv", data), 1);
    ASSERT_EQ(Process([](std::string line) { return line + ",x"; }), 1);
    const std::string processed = Working();

    ASSERT_EQ(ConvertCsvToTsv(S(), nullptr, CountRedraw()), 1);
    EXPECT_EQ(AppObj().FieldDelimiter, "|");
    EXPECT_EQ(Working(), J(u8"1|ポ|a|x\r\n2|ソ表|b|x\r\n"));
    EXPECT_EQ(S().Modified, 1);
    EXPECT_EQ(redraws, 1);

    ASSERT_EQ(ConvertTsvToCsv(S(), nullptr, CountRedraw()), 1);
    EXPECT_EQ(AppObj().FieldDelimiter, ",");
    EXPECT_EQ(Working(), processed);

    // Undo goes back to the data before the processing, not to an intermediate form.
    S().UndoRedo(nullptr, 1);
    EXPECT_EQ(Working(), data);
}

TEST_F(DelimiterConvert, CharacterStartsHoldAcrossBlockEnds) {
    // "亜" is two lead-byte values: runs of them cross the first block end (1 MiB), ended
    // by "ポ", whose second byte is the byte of "|". The leading line puts the block end
    // between the two bytes of a character or between two characters.
    std::string line = "a,";
    for (int i = 0; i < 14000; ++i) line += J(u8"亜");
    line += J(u8"ポ,b\r\n");
    for (const std::string head : {"", "x\r\n"}) {
        std::string data = head;
        while (data.size() < 1200000) data += line;
        ASSERT_EQ(Open("big.csv", data), 1);
        ASSERT_EQ(ConvertCsvToTsv(S(), nullptr, {}), 1);
        EXPECT_EQ(AppObj().FieldDelimiter, "|");
        std::string expected = data;
        for (char& c : expected)
            if (c == ',') c = '|';
        EXPECT_TRUE(Working() == expected) << "head " << head.size();
        ASSERT_EQ(ConvertTsvToCsv(S(), nullptr, {}), 1);
        EXPECT_TRUE(Working() == data) << "head " << head.size();
        S().Modified = 0;
        S().CloseWithPrompt(nullptr, 0);
    }
}

TEST_F(DelimiterConvert, AskedDelimiterMessageCanBeSwitchedOff) {
    Prof().WriteInt("Sys", "DspSepa", 1);
    ASSERT_EQ(Open("a.csv", "|x,@y\r\n"), 1);
    Ui().QueueAnswer(mb::IdNo);
    ASSERT_EQ(ConvertCsvToTsv(S(), nullptr, {}), 1);
    EXPECT_EQ(AppObj().FieldDelimiter, "#");
    EXPECT_EQ(LastMessage().rfind("「#」", 0), 0u);
    EXPECT_TRUE(Shown(30302));
    EXPECT_EQ(Prof().GetInt("Sys", "DspSepa", 1), 0);
}

TEST_F(DelimiterConvert, NoFreeCandidateRefuses) {
    const std::string data = "|@#%&$*!`~^':;_+-=?.,x\r\n1,2\r\n";
    ASSERT_EQ(Open("a.csv", data), 1);
    EXPECT_EQ(ConvertCsvToTsv(S(), nullptr, CountRedraw()), 0);
    EXPECT_TRUE(Shown(30306));
    EXPECT_EQ(Working(), data);
    EXPECT_EQ(AppObj().FieldDelimiter, ",");
    EXPECT_EQ(S().Modified, 0);
}

TEST_F(DelimiterConvert, CommaInTabDataScrollsToItAndRefuses) {
    // The view is asked to show the first line with a comma (where its top lands is the
    // grid's reckoning, TopRecordForEntry's), then redrawn, then the message comes.
    for (const int commaLine : {499, 990, 0}) {
        std::string data;
        for (int i = 0; i < 1000; ++i) data += std::to_string(i) + (i == commaLine ? "\t1,5\r\n" : "\tx\r\n");
        Ui().QueueAnswer(mb::IdYes); // read as TAB-separated data
        ASSERT_EQ(Open("t.txt", data), 1);
        ASSERT_NE(AppObj().FieldDelimiter, ",");
        const std::string before = Working();
        Ui().Messages.clear();
        redraws = 0;
        std::vector<int> shown;
        EXPECT_EQ(ConvertTsvToCsv(
                      S(), nullptr,
                      [&] {
                          ++redraws;
                          EXPECT_EQ(shown.size(), 1u);        // shown before the redraw
                          EXPECT_TRUE(Ui().Messages.empty()); // scrolled before the message
                      },
                      [&](int record) { shown.push_back(record); }),
                  0);
        EXPECT_EQ(shown, std::vector<int>{commaLine});
        EXPECT_EQ(redraws, 1);
        EXPECT_TRUE(Shown(30305));
        EXPECT_EQ(Working(), before);
    }
}

TEST_F(DelimiterConvert, FailedRewriteIsReversed) {
    std::string data;
    for (int i = 0; i < 200; ++i) data += "a,b,c\r\n";
    ASSERT_EQ(Open("a.csv", data), 1);
    // A rewrite that gets halfway through the file and then fails.
    auto failHalfway = [](TextStream* stream, std::string_view from, std::string_view to) {
        stream->Seek(0);
        std::string bytes(static_cast<size_t>(stream->Size()), '\0');
        stream->Read(bytes.data(), bytes.size());
        for (size_t i = 0; i < bytes.size() / 2; ++i)
            if (bytes.compare(i, from.size(), from) == 0) bytes.replace(i, from.size(), to);
        stream->Seek(0);
        stream->Write(bytes);
        stream->Flush();
        return 0;
    };
    EXPECT_EQ(ConvertCsvToTsv(S(), nullptr, CountRedraw(), failHalfway), 0);
    EXPECT_EQ(Working(), data);
    EXPECT_EQ(AppObj().FieldDelimiter, ",");
    EXPECT_EQ(S().Modified, 0);
    EXPECT_EQ(redraws, 0);
    EXPECT_TRUE(Shown(30039));
}

} // namespace
} // namespace dv
