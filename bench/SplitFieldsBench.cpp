// split-fields: SplitFields over generated records of 30,000 bytes and 2,000 fields
// (ASCII and double-byte text mixed), as every processing calls it once per record.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Bench.h"
#include "common/SjisChar.h"
#include "common/Tokens.h"

namespace {

constexpr int FieldsPerRecord = 2000;
constexpr size_t RecordBytes = 30000;

// One record of exactly RecordBytes bytes and FieldsPerRecord fields. Fields mix
// ASCII with double-byte characters whose trail bytes are 0x40-0xFC.
std::string MakeRecord(unsigned& seed) {
    auto next = [&seed] {
        seed = seed * 214013u + 2531011u;
        return (seed >> 16) & 0x7FFF;
    };
    std::string r;
    r.reserve(RecordBytes);
    const size_t payload = RecordBytes - (FieldsPerRecord - 1);
    for (int f = 0; f < FieldsPerRecord; ++f) {
        if (f > 0) r.push_back(',');
        // Spread the payload evenly; the last field takes what is left.
        const size_t target = payload * static_cast<size_t>(f + 1) / FieldsPerRecord + static_cast<size_t>(f);
        while (r.size() < target) {
            if (r.size() + 2 <= target && next() % 3 == 0) {
                r.push_back(static_cast<char>(0x88 + next() % 0x17)); // a kanji-row lead byte
                r.push_back(static_cast<char>(0x40 + next() % 0xBD));
                if (static_cast<unsigned char>(r.back()) == 0x7F) r.back() = 0x40;
            } else {
                r.push_back(static_cast<char>('a' + next() % 26));
            }
        }
    }
    return r;
}

// A record where every field is made of double-byte characters whose trail bytes are
// lead-byte values or the delimiter "|" itself (0x88 0x9F, 0x88 0x7C): every trail
// "|" is a false candidate of the byte search, and each is checked back to the last
// character start, so this shows that no text is scanned twice.
std::string MakeTrailHeavyRecord() {
    std::string r;
    r.reserve(RecordBytes);
    const size_t payload = RecordBytes - (FieldsPerRecord - 1);
    for (int f = 0; f < FieldsPerRecord; ++f) {
        if (f > 0) r.push_back('|');
        const size_t target = payload * static_cast<size_t>(f + 1) / FieldsPerRecord + static_cast<size_t>(f);
        for (int k = 0; r.size() < target; ++k) {
            if (r.size() + 2 <= target) {
                r.push_back('\x88');
                r.push_back(k % 2 ? '\x7C' : '\x9F');
            } else {
                r.push_back('a');
            }
        }
    }
    return r;
}

int Run(const std::vector<std::string>& args) {
    const int records = static_cast<int>(bench::CountArg(args, 0, 2000));
    const int runs = bench::RunsArg(args, 1);
    unsigned seed = 1;
    std::vector<std::string> lines(64);
    for (auto& l : lines) l = MakeRecord(seed);
    for (const auto& l : lines) {
        if (l.size() != RecordBytes || dv::CountDelimitedFields(l, ',') != FieldsPerRecord) {
            std::fprintf(stderr, "generator error\n");
            return 1;
        }
    }
    const std::string trailHeavy = MakeTrailHeavyRecord();
    if (trailHeavy.size() != RecordBytes || dv::CountDelimitedFields(trailHeavy, '|') != FieldsPerRecord) {
        std::fprintf(stderr, "generator error\n");
        return 1;
    }
    std::vector<std::string> slots(FieldsPerRecord);
    const double mb = static_cast<double>(records) * RecordBytes / 1e6;
    // No tool splits records this way: each is timed beside the nearest pass over the
    // same bytes, a count of the delimiter's bytes (the byte test aside).
    size_t delimiters = 0;
    auto measure = [&](const char* name, const char* does, const std::function<bool()>& run,
                       char delimiter = ',') {
        const bench::PairResult r = bench::RunPair(
            {name,
             does,
             run,
             {bench::FloorPeer(
                 "count", "std::count of the delimiter's byte over the same records", "a count of one byte",
                 [&] {
                     for (int i = 0; i < records; ++i) {
                         const std::string& line =
                             delimiter == '|' ? trailHeavy : lines[static_cast<size_t>(i) % lines.size()];
                         delimiters += static_cast<size_t>(std::count(line.begin(), line.end(), delimiter));
                     }
                     return true;
                 })}},
            runs);
        if (r.Ok && r.Ours > 0)
            std::printf("  %d records: %.0f MB/s, %.0f records/s\n", records, mb / r.Ours, records / r.Ours);
    };
    size_t check = 0;
    auto split = [&](bool withCount) {
        for (int i = 0; i < records; ++i) {
            const std::string& line = lines[static_cast<size_t>(i) % lines.size()];
            const int fill = withCount ? dv::CountDelimitedFields(line, ',') : FieldsPerRecord;
            dv::SplitFields(line, slots, FieldsPerRecord, fill, ",");
            check += slots[FieldsPerRecord - 1].size();
        }
        return true;
    };
    measure("SplitFields", "SplitFields of records of 30,000 bytes and 2,000 fields",
            [&] { return split(false); });
    measure("CountDelimitedFields+Split", "the fields counted, then split", [&] { return split(true); });
    measure(
        "SplitFields, trail bytes |", "SplitFields where every trail byte is the delimiter's byte",
        [&] {
            for (int i = 0; i < records; ++i)
                dv::SplitFields(trailHeavy, slots, FieldsPerRecord, FieldsPerRecord, "|");
            return true;
        },
        '|');
    std::printf("  [%zu %zu]\n", check, delimiters);
    return 0;
}

const bench::Registration reg("split-fields", "[records=2000] [runs=7]", Run);

} // namespace
