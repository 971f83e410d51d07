// The block scanner against a plain line-by-line reading of the same rules, on random
// bytes fed in random segments.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/SjisChar.h"
#include "document/LineScan.h"
#include "document/WorkStore.h"

namespace dv {
namespace {

// The tallies of one reading, as plain values to compare with the scanner's. The two minimums
// start at 0x7FFFFFFF so that the first line always replaces them; empty data leaves them there,
// and the scanner has to report the same.
struct Expected {
    int records = 0, fieldCount = 0, most = 0, fewest = 0x7FFFFFFF, fewestRec = 0;
    int longest = 0, longestRec = 0, shortest = 0x7FFFFFFF, shortestRec = 0;
    std::vector<int> widths = std::vector<int>(MaxFields, 0);
    bool clean = true;
    LineScanner::Error error = LineScanner::Error::None;
    int64_t errorLength = 0;
};

// Lines first (CR LF, LF, CR), then each line walked character by character.
Expected Reference(const std::string& data, char d, bool addLineEnd) {
    Expected e;
    size_t start = 0;
    while (start < data.size() && e.error == LineScanner::Error::None) {
        // Line ends are searched as raw bytes before any character is looked at, so a lead byte
        // just before CR or LF does not swallow it.
        size_t end = data.find_first_of("\r\n", start);
        size_t next;
        int64_t counted;
        if (end == std::string::npos) {
            end = data.size();
            next = end;
            // Only a last line without an end depends on addLineEnd: "ab" counts 4 with it and 3
            // without. Every ended line counts its text plus 2, even when a lone CR or LF closed
            // it.
            counted = static_cast<int64_t>(end - start) + (addLineEnd ? 2 : 1);
        } else if (data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n') {
            next = end + 2;
            counted = static_cast<int64_t>(end - start) + 2;
        } else {
            e.clean = false;
            next = end + 1;
            counted = static_cast<int64_t>(end - start) + 2;
        }
        const std::string_view line(data.data() + start, end - start);
        // Checked before any tally changes, so the failing line adds nothing to the records or
        // extremes.
        if (counted > MaxRecordBytes + 2) {
            e.error = LineScanner::Error::RecordTooLong;
            e.errorLength = counted;
            break;
        }
        const int L = static_cast<int>(counted);
        // The strict comparison keeps the first of several equally long lines.
        if (L > e.longest) e.longest = L, e.longestRec = e.records;
        if (L < e.shortest) e.shortest = L, e.shortestRec = e.records;
        const int fields = CountDelimiters(line, d);
        // The walk below writes widths[f] without checking f, so the limit has to be tested first.
        if (fields > MaxFields) {
            e.error = LineScanner::Error::TooManyFields;
            break;
        }
        int f = 0;
        size_t fs = 0;
        for (size_t i = 0; i < line.size();) {
            // A lead byte takes the next byte with it, even one equal to d. With d '|', the bytes
            // a 0x83 | b | c give widths 4 and 1.
            if (IsLeadByte(static_cast<unsigned char>(line[i]))) {
                i += 2;
                continue;
            }
            if (line[i] == d) {
                e.widths[f] = std::max(e.widths[f], static_cast<int>(i - fs));
                ++f;
                fs = i + 1;
            }
            ++i;
        }
        // No delimiter follows the last field, so it is measured here; after a trailing delimiter
        // its width is 0.
        e.widths[f] = std::max(e.widths[f], static_cast<int>(line.size() - std::min(fs, line.size())));
        if (fields > e.fieldCount) e.fieldCount = fields, e.most = e.records;
        if (fields < e.fewest) e.fewest = fields, e.fewestRec = e.records;
        ++e.records;
        start = next;
    }
    return e;
}

TEST(LineScan, MatchesLineByLineReading) {
    const unsigned char alphabet[] = {'a',  'a',  'a',  ',',  ',',  '|',  '@',  '\r', '\n', 0x82, 0x83,
                                      0x9F, 0xE0, 0xFE, 0x40, 0x7C, 0xA0, 0xFF, 0x80, 0x81, '\t', 0x00};
    // The fixed seed gives the same data on each run, so a round number from a failure can be
    // reproduced.
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string data;
        const int len = static_cast<int>(rng() % (round % 10 == 0 ? 2000 : 300));
        for (int i = 0; i < len; ++i) data.push_back(static_cast<char>(alphabet[rng() % sizeof alphabet]));
        if (round % 97 == 0) data += std::string(30001, 'x') + "\r\n";
        const char d = ",|@"[round % 3];
        const bool addLineEnd = round % 2 == 0;
        std::vector<int> widths(MaxFields, 0);
        LineScanner scan(d, widths.data(), nullptr);
        for (size_t pos = 0; pos < data.size();) {
            size_t segment = 1 + rng() % 150;
            if (round % 5 == 0) segment = 64;
            // Tested last, so it wins over the 64-byte case, as in round 35.
            if (round % 7 == 0) segment = data.size(); // many blocks in one call
            segment = std::min(segment, data.size() - pos);
            scan.Feed(data.data() + pos, segment);
            pos += segment;
        }
        // Has to come before the results are read, because an unended last line is settled only
        // once the data is known to be over.
        scan.Finish(addLineEnd);
        const Expected e = Reference(data, d, addLineEnd);
        SCOPED_TRACE(round);
        ASSERT_EQ(scan.GetError(), e.error);
        if (e.error == LineScanner::Error::RecordTooLong) {
            ASSERT_EQ(scan.ErrorLength(), e.errorLength);
        }
        // After an error only its kind, and the length for an overlong record, are compared; the
        // tallies are left open.
        if (e.error != LineScanner::Error::None) continue;
        ASSERT_EQ(scan.Records, e.records);
        ASSERT_EQ(scan.FieldCount, e.fieldCount);
        ASSERT_EQ(scan.MostFieldsRecord, e.most);
        ASSERT_EQ(scan.FewestFields, e.fewest);
        ASSERT_EQ(scan.FewestFieldsRecord, e.fewestRec);
        ASSERT_EQ(scan.LongestLine, e.longest);
        ASSERT_EQ(scan.LongestLineRecord, e.longestRec);
        ASSERT_EQ(scan.ShortestLine, e.shortest);
        ASSERT_EQ(scan.ShortestLineRecord, e.shortestRec);
        ASSERT_EQ(scan.Clean(), e.clean);
        ASSERT_EQ(widths, e.widths);
    }
}

} // namespace
} // namespace dv
