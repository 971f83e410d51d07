#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "common/AppState.h"
#include "platform/Cp932.h"
#include "view/GridState.h"
#include "view/Search.h"
#include "view/SearchBoxes.h"
#include "view/ViewCmdsFixture.h"

namespace dv {
namespace {

using Lines = std::vector<std::string>;

// An application whose ribbon boxes hold the two terms.
class TermsApp : public AppState, public SearchBoxes {
public:
    using AppState::AppState;
    std::string Terms[2];
    std::vector<std::string> History;
    std::string GetSearchTerm(int box) override { return Terms[box]; }
    void SetSearchTerm(int box, const std::string& term) override { Terms[box] = term; }
    void AddSearchHistory(int box, const std::string& term) override {
        History.push_back(std::to_string(box) + term);
    }
};

TEST(Search, CombineModes) {
    struct Case {
        const char* text;
        const char* t1;
        const char* t2;
        int mode;
        bool hit;
    } cases[] = {
        {"A,B", "A", "B", SearchAnd, true},
        {"A,x", "A", "B", SearchAnd, false},
        {"x,B", "A", "B", SearchOr, true},
        {"x,y", "A", "B", SearchOr, false},
        {"x,y", "A", "B", SearchNor, true},
        {"A,y", "A", "B", SearchNor, false},
        {"A,y", "A", "B", SearchXor, true},
        {"x,B", "A", "B", SearchXor, false},
        {"A,B", "A", "B", SearchXor, false},
        {"A", "A", "", SearchNor, true}, // one term: a plain search for it
        {"x", "", "B", SearchAnd, false},
        {"B", "", "B", SearchXor, true},
        {"A", "", "", SearchOr, false},
        {"Abc", "a", "", SearchOr, false}, // case-sensitive
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSearchHit(c.text, c.t1, c.t2, c.mode), c.hit) << c.text << " " << c.t1 << " " << c.mode;
}

TEST(Search, AHitOnATrailByteNeverCounts) {
    // "ポ" is 0x83 0x7C and "ア" 0x83 0x41: their trail bytes are '|' and 'A'.
    EXPECT_FALSE(ContainsTerm(Sjis(u8"ポア"), "|"));
    EXPECT_FALSE(ContainsTerm(Sjis(u8"ア"), "A"));
    EXPECT_TRUE(ContainsTerm(Sjis(u8"アA"), "A"));
}

TEST(Search, MarkedFieldsText) {
    std::vector<int> marks(10, 0);
    marks[1] = marks[3] = 1;
    std::string out;
    MarkedFieldsText("a,b,c,d", ',', marks.data(), 4, out);
    EXPECT_EQ(out, "b,d,");
    MarkedFieldsText("a,b", ',', marks.data(), 4, out);
    EXPECT_EQ(out, "b,,");
}

class SearchData : public test::LoadedStore {};

TEST_F(SearchData, ForwardAndBackward) {
    Load({"A,1", "B,2", "A,B", "x,y", "A,3"});
    EXPECT_EQ(FindForward(*store, nullptr, "A", "", 0, 0, 0), 0);
    EXPECT_EQ(FindForward(*store, nullptr, "A", "", 0, 1, 0), 2);
    EXPECT_EQ(FindForward(*store, nullptr, "A", "B", SearchXor, 1, 0), 4);
    EXPECT_EQ(FindForward(*store, nullptr, "A", "B", SearchNor, 0, 0), 3);
    EXPECT_EQ(FindForward(*store, nullptr, "Q", "", 0, 0, 0), -1);
    EXPECT_EQ(FindForward(*store, nullptr, "", "", 0, 0, 0), -1);
    EXPECT_EQ(FindBackward(*store, nullptr, "A", "", 0, 4, 0), 4);
    EXPECT_EQ(FindBackward(*store, nullptr, "A", "", 0, 3, 0), 2);
    EXPECT_EQ(FindBackward(*store, nullptr, "B", "", 0, 0, 0), -1);
}

// Out of the system's cache the search back reads ahead of itself on a thread of each
// part: it finds what it finds in the cache, over data of several parts and many blocks,
// a hit near each part's end and start.
TEST_F(SearchData, BackwardOutOfTheCacheFindsWhatItFindsInIt) {
    Lines lines;
    for (int r = 0; r < 400000; ++r) lines.push_back(std::to_string(r) + ",field-a,field-b,field-c");
    for (int r : {3, 99999, 100001, 250000, 399990}) lines[static_cast<size_t>(r)] += ",hit";
    Load(lines);
    ASSERT_TRUE(store->WorkingFile->Flush());
    const int last = store->RecordCount - 1;
    std::vector<int> cached;
    for (int first : {last, 399989, 250001, 100000, 99998, 2})
        cached.push_back(FindBackward(*store, nullptr, "hit", "", 0, first, 0));
    EXPECT_EQ(cached, (std::vector<int>{399990, 250000, 250000, 99999, 3, -1}));
    std::vector<int> dropped;
    for (int first : {last, 399989, 250001, 100000, 99998, 2}) {
        const int fd = ::open(store->WorkingPath.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fdatasync(fd), 0);
        ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
        ::close(fd);
        dropped.push_back(FindBackward(*store, nullptr, "hit", "", 0, first, 0));
    }
    EXPECT_EQ(dropped, cached);
}

// The search back reads the block before the start record's end first (256 KiB), then
// the data before that block's first whole line in segments from there down, each read
// forward from a cut and begun after the cut's line end, so the line a cut falls in is
// the segment before's; in the cache the segments are 1, 2 and 4 MiB long (under 8 MiB
// of data: one part). A term of its own stands at each cut: across it (the cut inside the
// line, lines of 30 bytes), on the cut line's first and last bytes, and at the end of the
// line before and the start of the line after a cut on a line's first byte (lines of 32):
// each is found back from the last record and forward from the first, by the one term and
// by the record test of two terms, and listed once in the hit list.
TEST_F(SearchData, AHitAtEachSegmentsCutIsFoundBothWays) {
    constexpr int64_t block = int64_t(256) << 10;
    for (const int width : {30, 32}) {
        const int count = 7900000 / width;
        const int64_t size = int64_t(count) * width;
        // The cuts as the search back from the last record makes them.
        std::vector<int64_t> cuts;
        int64_t end = ((size - block) / width + 1) * width;
        for (const int64_t segment : {int64_t(1) << 20, int64_t(2) << 20, int64_t(4) << 20}) {
            cuts.push_back(end - segment);
            end = (cuts.back() / width + 1) * width;
        }
        // Each term's first byte: across the cut, the cut line's first and last bytes, the
        // end of the line before the cut's. Those that do not fit in a line's text (its
        // last two bytes are CR LF), or would meet another, are left out.
        std::vector<std::string> text(static_cast<size_t>(count),
                                      std::string(static_cast<size_t>(width - 2), 'x'));
        struct Placed {
            std::string Term;
            int Record;
        };
        std::vector<Placed> placed;
        for (const int64_t cut : cuts) {
            const int64_t line = cut / width * width;
            for (const int64_t at : {cut - 1, line, line + width - 5, line - 5, cut}) {
                const int64_t column = at % width;
                std::string& t = text[static_cast<size_t>(at / width)];
                if (column + 3 > width - 2 || t.compare(static_cast<size_t>(column), 3, "xxx") != 0) continue;
                const std::string term =
                    "#" + std::to_string(placed.size()) + (placed.size() < 10 ? "#" : "");
                t.replace(static_cast<size_t>(column), 3, term);
                placed.push_back({term, static_cast<int>(at / width)});
            }
        }
        ASSERT_GE(placed.size(), cuts.size()) << width;
        Load(text);
        ASSERT_EQ(static_cast<int64_t>(std::filesystem::file_size(store->WorkingPath)), size);
        for (const auto& [term, record] : placed) {
            SCOPED_TRACE(std::to_string(width) + "-byte lines, " + term + " on record " +
                         std::to_string(record));
            EXPECT_EQ(FindBackward(*store, nullptr, term, "", 0, count - 1, 0), record);
            EXPECT_EQ(FindBackward(*store, nullptr, term, "absent", SearchOr, count - 1, 0), record);
            EXPECT_EQ(FindForward(*store, nullptr, term, "", 0, 0, 0), record);
            EXPECT_EQ(FindForward(*store, nullptr, term, "absent", SearchOr, 0, 0), record);
            SearchHitList hits;
            ASSERT_EQ(CollectSearchHits(*store, term, hits), 1);
            ASSERT_EQ(hits.HitCount, 1);
            EXPECT_EQ(hits.HitRecords[0], record);
        }
    }
}

// A segment's blocks are read in order: of two hits in the first one, 300 and 700 KiB
// back from the start record, in different blocks, the nearer one is found, then the
// other.
TEST_F(SearchData, BackwardFindsTheHitNearestItsStartInASegment) {
    constexpr int width = 32, near = 100000, far = near - (400 << 10) / width;
    Lines lines;
    for (int r = 0; r < 200000; ++r) {
        std::string line = std::to_string(r);
        line.resize(width - 2, 'x');
        if (r == near || r == far) line.replace(line.size() - 3, 3, "hit");
        lines.push_back(line);
    }
    Load(lines);
    const int first = near + (300 << 10) / width;
    for (const char* term2 : {"", "absent"}) {
        EXPECT_EQ(FindBackward(*store, nullptr, "hit", term2, SearchOr, first, 0), near) << term2;
        EXPECT_EQ(FindBackward(*store, nullptr, "hit", term2, SearchOr, near - 1, 0), far) << term2;
    }
}

TEST_F(SearchData, WithinMarkedFields) {
    Load({"b,x,d,y", "a,b,c,d"});
    Mark({1, 3});
    // Record 2 is tested as "b,d," so the term "b,d" spans its two fields.
    EXPECT_EQ(FindForward(*store, nullptr, "b,d", "", 0, 0, 1), 1);
    EXPECT_EQ(FindForward(*store, nullptr, "b", "", 0, 0, 1), 1);
    EXPECT_EQ(FindBackward(*store, nullptr, "x", "", 0, 1, 1), 0);
    Mark({});
    EXPECT_EQ(FindForward(*store, nullptr, "b", "", 0, 0, 1), -1); // nothing marked: empty text
}

TEST(SearchStep, MovesTheSelectionWithoutWrappingAround) {
    test::FakeUi ui;
    MemoryProfile profile;
    TermsApp app(ui, profile);
    // The fixture's application has no search boxes: this test builds its own.
    std::string pattern = (std::filesystem::temp_directory_path() / "viewcmds-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    setenv("TMPDIR", pattern.c_str(), 1);
    std::ofstream(pattern + "/d.csv", std::ios::binary) << "a\r\nk\r\nb\r\nk\r\nc\r\n";
    {
        WorkStore store;
        ASSERT_EQ(store.OpenWorkingFile(nullptr, pattern + "/d.csv", 1, ""), 1);
        GridState grid;
        grid.VisibleRows = 2;
        app.Terms[0] = "k";
        EXPECT_EQ(RunSearch(store, grid, nullptr, 1, 0), 1); // no selection: from the first record
        EXPECT_EQ(store.SelFirstRecord, 1);
        EXPECT_EQ(store.TopRecord, 0);
        EXPECT_EQ(RunSearch(store, grid, nullptr, 1, 0), 3);
        EXPECT_EQ(store.TopRecord, 2);
        EXPECT_EQ(RunSearch(store, grid, nullptr, 1, 0), -1);
        EXPECT_EQ(ui.StatusInfos.back(), "該当なし");
        EXPECT_EQ(store.SelFirstRecord, 3); // unchanged
        store.SelFirstRecord = store.SelLastRecord = -1;
        EXPECT_EQ(RunSearch(store, grid, nullptr, 0, 0), 3); // backward from the last record
        EXPECT_EQ(app.History.front(), "0k");
    }
    std::filesystem::remove_all(pattern);
}

// A search step that failed shows its failure alone: no "該当なし" after it, and the
// selection stays. Forward and backward both map their hit through a cut index.
TEST(SearchStep, AFailedSearchShowsOnlyItsFailure) {
    test::FakeUi ui;
    MemoryProfile profile;
    TermsApp app(ui, profile);
    std::string pattern = (std::filesystem::temp_directory_path() / "viewcmds-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    setenv("TMPDIR", pattern.c_str(), 1);
    std::ofstream(pattern + "/d.csv", std::ios::binary) << "a\r\nk\r\nb\r\nk\r\nc\r\n";
    {
        WorkStore store;
        ASSERT_EQ(store.OpenWorkingFile(nullptr, pattern + "/d.csv", 1, ""), 1);
        app.Terms[0] = "k";
        std::filesystem::resize_file(store.IndexPath, 0);
        for (const int forward : {1, 0}) {
            SCOPED_TRACE(forward ? "forward" : "backward");
            ui.Messages.clear();
            ui.StatusInfos.clear();
            EXPECT_EQ(RunSearch(store, GridState{}, nullptr, forward, 0), -1);
            ASSERT_EQ(ui.Messages.size(), 1u);
            EXPECT_NE(ui.Messages[0].Text.find("の位置を索引から読めません"), std::string::npos);
            EXPECT_EQ(std::count(ui.StatusInfos.begin(), ui.StatusInfos.end(), "該当なし"), 0);
            EXPECT_EQ(store.SelFirstRecord, -1);
        }
    }
    std::filesystem::remove_all(pattern);
}

// Bytes of the working copy still in its stream must reach the file before the hit list
// reads it by its path: a write that fails there is told, never a list of part of the data.
TEST_F(SearchData, HitListTellsAWorkingCopyThatCannotBeWrittenOut) {
    Load({"a,hit", "b,2"});
    store->DocumentPath = PathOf("data.csv");
    const int64_t size = std::filesystem::file_size(store->WorkingPath);
    ASSERT_TRUE(store->WorkingFile->Seek(size));
    store->WorkingFile->WriteLine("c,hit");
    // The file may grow no further: the write out fails (EFBIG, its signal ignored).
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    limit.rlim_cur = static_cast<rlim_t>(size);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    t.ui.Messages.clear();
    SearchHitList hits;
    const int collected = CollectSearchHits(*store, "hit", hits);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(collected, 0);
    EXPECT_EQ(hits.HitCount, 0);
    ASSERT_EQ(t.ui.Messages.size(), 1u);
    EXPECT_NE(t.ui.Messages[0].Text.find("data.csv"), std::string::npos) << t.ui.Messages[0].Text;
    EXPECT_NE(t.ui.Messages[0].Text.find(store->WorkingFile->LastError()), std::string::npos);
    EXPECT_FALSE(store->WorkingFile->LastError().empty());
}

TEST_F(SearchData, HitListCollectsEveryOccurrenceUpToTheCap) {
    Load({"xAyAzA", Sjis(u8"ア") + "A"});
    t.app.HitLen = 1;
    SearchHitList hits;
    ASSERT_EQ(CollectSearchHits(*store, "A", hits), 1);
    ASSERT_EQ(hits.HitCount, 4); // the trail byte of "ア" is no hit
    EXPECT_EQ(hits.HitOffsets[0], 1);
    EXPECT_EQ(hits.HitOffsets[1], 3);
    EXPECT_EQ(hits.HitOffsets[2], 5);
    EXPECT_EQ(hits.HitRecords[3], 1);
    EXPECT_EQ(hits.HitOffsets[3], 2);
    EXPECT_EQ(hits.HitTexts[1], "xAy" + Sjis(u8"【") + "A" + Sjis(u8"】") + "zA");
    EXPECT_EQ(HitCentreColumn(hits, 1), 3);
    EXPECT_EQ(CollectSearchHits(*store, "", hits), 0);
}

// Data larger than one read block and split into parts searched side by side: hits on
// either side of block and part boundaries keep their records and their order, the
// list's cap takes the first hits in file order, and the trail bytes of the filler
// ("ア|" holds the bytes "A|") are never hits.
TEST_F(SearchData, HitsAcrossBlocksAndPartsKeepTheirRecordsAndOrder) {
    const std::string filler = Sjis(u8"ア|ソ\\ポ|");
    std::vector<int> hitRecords = {3, 32767, 32768, 32769, 59999};
    for (int r = 14990; r < 15010; ++r) hitRecords.push_back(r);
    for (int r = 29990; r < 30010; ++r) hitRecords.push_back(r);
    for (int r = 44990; r < 45010; ++r) hitRecords.push_back(r);
    std::sort(hitRecords.begin(), hitRecords.end());
    Lines lines;
    for (int r = 0; r < 60000; ++r) {
        std::string line = std::to_string(r) + ",";
        for (int k = 0; k < 40; ++k) line += filler;
        if (std::binary_search(hitRecords.begin(), hitRecords.end(), r)) line += ",xA|";
        lines.push_back(line);
    }
    Load(lines);
    ASSERT_GT(std::filesystem::file_size(store->WorkingPath), 16u << 20); // four parts
    const std::string term = "A|";
    // Forward, by the single term and by two terms; the start records from 32767 - 730 on
    // move the end of the block searched first (about 710 records) across the hit's record.
    std::vector<int> firsts = {0, 4, 14995, 32768, 32769, 32770, 45001, 59999};
    for (int first = 32767 - 730; first < 32767 - 690; ++first) firsts.push_back(first);
    for (int first : firsts) {
        const auto next = std::lower_bound(hitRecords.begin(), hitRecords.end(), first);
        const int expected = next == hitRecords.end() ? -1 : *next;
        EXPECT_EQ(FindForward(*store, nullptr, term, "", 0, first, 0), expected) << first;
        EXPECT_EQ(FindForward(*store, nullptr, term, ",", SearchAnd, first, 0), expected) << first;
    }
    EXPECT_EQ(FindForward(*store, nullptr, "", Sjis(u8"ア"), 0, 59999, 0), 59999);
    EXPECT_EQ(FindForward(*store, nullptr, "nowhere", "", 0, 0, 0), -1);
    // Backward, by the single term and by two terms (each record tested on its own).
    firsts = {59999, 59998, 45009, 45010, 32769, 32768, 15000, 14990, 14989, 3, 2, 0};
    for (int first = 3 + 690; first < 3 + 730; ++first) firsts.push_back(first);
    for (int first : firsts) {
        const auto next = std::upper_bound(hitRecords.begin(), hitRecords.end(), first);
        const int expected = next == hitRecords.begin() ? -1 : *std::prev(next);
        EXPECT_EQ(FindBackward(*store, nullptr, term, "", 0, first, 0), expected) << first;
        EXPECT_EQ(FindBackward(*store, nullptr, term, ",", SearchAnd, first, 0), expected) << first;
    }
    EXPECT_EQ(FindBackward(*store, nullptr, "", Sjis(u8"ア"), 0, 59999, 0), 59999);
    EXPECT_EQ(FindBackward(*store, nullptr, "0,", "", 0, 59999, 0), 59990); // the record's first field
    EXPECT_EQ(FindBackward(*store, nullptr, "nowhere", "", 0, 59999, 0), -1);
    EXPECT_EQ(FindBackward(*store, nullptr, "nowhere", term, SearchNor, 59999, 0), 59998);
    EXPECT_TRUE(t.ui.Messages.empty());
    SearchHitList hits;
    ASSERT_EQ(CollectSearchHits(*store, term, hits), 1);
    ASSERT_EQ(hits.HitCount, static_cast<int>(hitRecords.size()));
    for (size_t i = 0; i < hitRecords.size(); ++i) {
        EXPECT_EQ(hits.HitRecords[i], hitRecords[i]);
        EXPECT_EQ(hits.HitOffsets[i], static_cast<int>(lines[static_cast<size_t>(hitRecords[i])].size()) - 2);
    }
    // Every record has a comma (record 3 two): the first thousand are records 0 to 998.
    ASSERT_EQ(CollectSearchHits(*store, ",", hits), 1);
    ASSERT_EQ(hits.HitCount, MaxSearchHits);
    EXPECT_EQ(hits.HitRecords[0], 0);
    EXPECT_EQ(hits.HitRecords[4], 3);
    EXPECT_EQ(hits.HitRecords[MaxSearchHits - 1], 998);
    EXPECT_TRUE(std::is_sorted(hits.HitRecords.begin(), hits.HitRecords.end()));
}

// The bytes this process has had read, and its read calls, so far (its threads' too).
struct ReadCounts {
    int64_t Bytes = -1, Calls = -1;
};
ReadCounts ReadsSoFar() {
    std::ifstream io("/proc/self/io");
    ReadCounts counts;
    for (std::string key; io >> key;) {
        int64_t value = 0;
        io >> value;
        if (key == "rchar:") counts.Bytes = value;
        if (key == "syscr:") counts.Calls = value;
    }
    return counts;
}

// A search back from the last record reads the data as the forward one does: about the
// same bytes in about as many calls, in large blocks (a search back that read record by
// record made a call for each, and took fifty times as long). Both scan the whole data
// here, split into parts, for a term found only in the record at the far end; the work is
// counted rather than timed.
TEST_F(SearchData, BackwardReadsWhatForwardDoes) {
    Lines lines;
    for (int r = 0; r < 500000; ++r) lines.push_back(std::to_string(r) + ",field-a,field-b,field-c,field-d");
    lines.front() += ",first-only";
    lines.back() += ",last-only";
    Load(lines);
    ASSERT_GT(std::filesystem::file_size(store->WorkingPath), 16u << 20); // four parts
    if (ReadsSoFar().Calls < 0) GTEST_SKIP() << "the system does not count this process's reads";
    const int last = store->RecordCount - 1;
    const auto counted = [](const std::function<void()>& run) {
        const ReadCounts before = ReadsSoFar();
        run();
        const ReadCounts after = ReadsSoFar();
        return ReadCounts{after.Bytes - before.Bytes, after.Calls - before.Calls};
    };
    int forward = -2, backward = -2;
    const ReadCounts forwardReads =
        counted([&] { forward = FindForward(*store, nullptr, "last-only", "", 0, 0, 0); });
    const ReadCounts backwardReads =
        counted([&] { backward = FindBackward(*store, nullptr, "first-only", "", 0, last, 0); });
    EXPECT_EQ(forward, last);
    EXPECT_EQ(backward, 0);
    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(store->WorkingPath));
    EXPECT_GE(forwardReads.Bytes, size);
    EXPECT_LE(backwardReads.Bytes, forwardReads.Bytes + forwardReads.Bytes / 50)
        << "bytes read back against forward";
    EXPECT_LE(backwardReads.Calls, forwardReads.Calls + forwardReads.Calls / 4)
        << "read calls back against forward";
}

// A hit a few records from where the search starts is found by one short read, either
// way, however large the data: the parts of the data beyond it are never read through
// (a forward search whose other parts went on to their ends read three quarters of the
// data for a hit in the next record).
TEST_F(SearchData, AHitNearTheStartRecordIsFoundByOneShortRead) {
    Lines lines;
    for (int r = 0; r < 500000; ++r) lines.push_back(std::to_string(r) + ",field-a,field-b,field-c,field-d");
    for (int r : {1010, 498990}) lines[static_cast<size_t>(r)] += ",near";
    Load(lines);
    ASSERT_GT(std::filesystem::file_size(store->WorkingPath), 16u << 20); // four parts
    if (ReadsSoFar().Calls < 0) GTEST_SKIP() << "the system does not count this process's reads";
    const struct {
        const char* Name;
        std::function<int()> Search;
        int Expected;
    } searches[] = {
        {"forward", [&] { return FindForward(*store, nullptr, "near", "", 0, 1000, 0); }, 1010},
        {"forward, two terms", [&] { return FindForward(*store, nullptr, "near", ",", SearchAnd, 1000, 0); },
         1010},
        {"backward", [&] { return FindBackward(*store, nullptr, "near", "", 0, 499000, 0); }, 498990},
        {"backward, two terms",
         [&] { return FindBackward(*store, nullptr, "near", ",", SearchAnd, 499000, 0); }, 498990},
    };
    for (const auto& s : searches) {
        const ReadCounts before = ReadsSoFar();
        EXPECT_EQ(s.Search(), s.Expected) << s.Name;
        EXPECT_LE(ReadsSoFar().Bytes - before.Bytes, 1 << 20) << s.Name;
    }
}

// Over data of four parts and many blocks, every search finds what a search record by
// record finds: random start records (many a few records from a hit), both directions,
// one term and two in every combination, whole records and marked fields. The data put
// the terms' bytes on trail bytes too: ア is 0x83 0x41, ポ 0x83 0x7C, ソ 0x83 0x5C, 表 0x95 0x5C,
// 漓 0xE0 0x41, 烟 0xE0 0x7C, 濬 0xE0 0x5C; the rare terms stand in a few records only.
TEST_F(SearchData, EverySearchFindsWhatARecordByRecordSearchFinds) {
    std::mt19937 random(20261217);
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
    };
    const std::vector<std::string> pieces = {
        "a",          "b",          "1",          "-",          Sjis(u8"ア"),  Sjis(u8"ポ"),  Sjis(u8"ソ"),
        Sjis(u8"表"), Sjis(u8"漓"), Sjis(u8"烟"), Sjis(u8"濬"), Sjis(u8"ア|"), Sjis(u8"漓|"), Sjis(u8"　")};
    const std::vector<std::string> rare = {"A|", "\\", "Q", Sjis(u8"ポQ"), Sjis(u8"烟Q")};
    constexpr int fields = 4;
    Lines lines;
    for (int r = 0; r < 560000; ++r) {
        std::string line;
        for (int f = 0; f < fields; ++f) {
            if (f) line += ',';
            for (int n = std::uniform_int_distribution<int>(0, 7)(random); n > 0; --n) line += pick(pieces);
        }
        lines.push_back(line);
    }
    const int count = static_cast<int>(lines.size());
    std::vector<int> planted;
    std::vector<std::string> plantedTerms;
    for (int k = 0; k < 60; ++k) {
        const int r = k < 2 ? (k ? count - 1 : 0) : std::uniform_int_distribution<int>(0, count - 1)(random);
        std::string& line = lines[static_cast<size_t>(r)];
        plantedTerms.push_back(pick(rare));
        line = k % 2 ? plantedTerms.back() + line : line + plantedTerms.back();
        planted.push_back(r);
    }
    // Start records that put a record planted at its front just inside and just outside
    // the block a search reads first (256 KiB from the start record's start forward, or
    // back from its end).
    std::vector<int64_t> offsets(lines.size() + 1);
    for (size_t r = 0; r < lines.size(); ++r)
        offsets[r + 1] = offsets[r] + static_cast<int64_t>(lines[r].size()) + 2;
    constexpr int64_t firstBlock = 256 << 10;
    struct Edge {
        bool Forward;
        int First;
        std::string Term;
    };
    std::vector<Edge> edges;
    for (size_t k = 3; k < planted.size(); k += 2) {
        const int p = planted[k];
        int f = p;
        while (f > 0 &&
               offsets[static_cast<size_t>(p) + 1] - offsets[static_cast<size_t>(f) - 1] <= firstBlock)
            --f;
        for (int d = -1; d <= 2; ++d)
            edges.push_back({true, std::clamp(f + d, 0, count - 1), plantedTerms[k]});
        f = p;
        while (f + 1 < count &&
               offsets[static_cast<size_t>(f) + 2] - offsets[static_cast<size_t>(p)] <= firstBlock)
            ++f;
        for (int d = -1; d <= 2; ++d)
            edges.push_back({false, std::clamp(f + d, 0, count - 1), plantedTerms[k]});
    }
    Load(lines);
    ASSERT_GT(std::filesystem::file_size(store->WorkingPath), 16u << 20); // four parts
    ASSERT_EQ(store->RecordCount, count);
    const std::vector<std::string> terms = {"A|", "\\", "Q",          Sjis(u8"ポQ"), Sjis(u8"烟Q"), "Q,",
                                            "a",  "|",  Sjis(u8"ソ"), Sjis(u8"漓|"), ",-"};
    std::string scratch;
    const int queries = 120 + static_cast<int>(edges.size());
    for (int q = 0; q < queries; ++q) {
        const bool edge = q >= 120;
        const Edge* at = edge ? &edges[static_cast<size_t>(q - 120)] : nullptr;
        const bool forward = at ? at->Forward : q % 2 == 0;
        const bool two = random() % 3 == 0, within = !at && random() % 4 == 0;
        const std::string term1 = at ? at->Term : pick(terms), term2 = two ? pick(terms) : "";
        const int mode = two ? static_cast<int>(random() % 4) : SearchAnd;
        int first = 0;
        switch (edge ? 4 : random() % 4) {
        case 4:
            first = at->First;
            break;
        case 0:
            first = std::uniform_int_distribution<int>(0, count - 1)(random);
            break;
        case 1:
            first = forward ? 0 : count - 1;
            break;
        default:
            first =
                planted[random() % planted.size()] + std::uniform_int_distribution<int>(-2000, 2000)(random);
            first = std::clamp(first, 0, count - 1);
        }
        if (within) {
            store->FieldMarks.fill(0);
            for (int f = 0; f < fields; ++f) store->FieldMarks[static_cast<size_t>(f)] = random() % 2;
        }
        const auto hit = [&](int r) {
            const std::string& line = lines[static_cast<size_t>(r)];
            if (!within) return IsSearchHit(line, term1, term2, mode);
            MarkedFieldsText(line, ',', store->FieldMarks.data(), fields, scratch);
            return IsSearchHit(scratch, term1, term2, mode);
        };
        int expected = -1;
        for (int r = first; expected < 0 && r >= 0 && r < count; r += forward ? 1 : -1)
            if (hit(r)) expected = r;
        const int found = forward ? FindForward(*store, nullptr, term1, term2, mode, first, within)
                                  : FindBackward(*store, nullptr, term1, term2, mode, first, within);
        EXPECT_EQ(found, expected) << (forward ? "forward" : "back") << " from " << first << " terms "
                                   << term1 << " / " << term2 << " mode " << mode << " marked " << within;
    }
    EXPECT_TRUE(t.ui.Messages.empty());
}

// An index entry that cannot be read (the index cut short, or bytes that are no entry)
// fails every search that maps a hit to its record through the index, naming the data
// and the record, instead of taking the entry for offset 0 and the hit for a later record.
// A working copy cut behind the store's back fails them too, naming the records lost.
TEST_F(SearchData, AnIndexOrDataThatCannotBeReadFailsTheSearchByName) {
    const struct {
        const char* Name;
        std::function<void(WorkStore&)> Spoil;
        const char* Reason;
    } faults[] = {
        {"index cut short", [](WorkStore& s) { std::filesystem::resize_file(s.IndexPath, 0); },
         "レコード 3 の位置を索引から読めません（索引が 0 バイトで終わっています）"},
        {"an entry that is no entry",
         [](WorkStore& s) {
             std::fstream(s.IndexPath, std::ios::in | std::ios::out | std::ios::binary)
                 << std::string(44, 'x');
         },
         "の位置を索引から読めません（索引の項目が位置の数字ではありません）"},
        {"working copy cut in record 3",
         [](WorkStore& s) { std::filesystem::resize_file(s.WorkingPath, 12); },
         "レコード 3 以降が失われました"},
    };
    // Every search that reads the data in blocks and maps a hit through the index, and
    // whether it gave nothing.
    const struct {
        const char* Name;
        std::function<bool(WorkStore&)> FoundNothing;
    } searches[] = {
        {"FindForward",
         [](WorkStore& s) { return FindForward(s, nullptr, "hit", "", 0, 0, 0) == SearchFailed; }},
        {"FindForward, two terms",
         [](WorkStore& s) { return FindForward(s, nullptr, "hit", "x", SearchOr, 0, 0) == SearchFailed; }},
        {"FindBackward, one term",
         [](WorkStore& s) { return FindBackward(s, nullptr, "hit", "", 0, 4, 0) == SearchFailed; }},
        {"FindBackward, two terms",
         [](WorkStore& s) { return FindBackward(s, nullptr, "hit", "x", SearchOr, 4, 0) == SearchFailed; }},
        {"CollectSearchHits",
         [](WorkStore& s) {
             SearchHitList hits;
             return CollectSearchHits(s, "hit", hits) == 0 && hits.HitCount == 0;
         }},
    };
    for (const auto& fault : faults)
        for (const auto& search : searches) {
            SCOPED_TRACE(std::string(fault.Name) + ", " + search.Name);
            Load({"a,1", "b,2", "c,hit", "d,4", "e,5"});
            store->DocumentPath = PathOf("data.csv"); // as the window's open sets it
            ASSERT_EQ(FindForward(*store, nullptr, "hit", "", 0, 0, 0), 2);
            fault.Spoil(*store);
            t.ui.Messages.clear();
            EXPECT_TRUE(search.FoundNothing(*store));
            ASSERT_EQ(t.ui.Messages.size(), 1u);
            const std::string& text = t.ui.Messages[0].Text;
            EXPECT_NE(text.find("data.csv"), std::string::npos) << text;
            EXPECT_NE(text.find(fault.Reason), std::string::npos) << text;
            store->CloseWithPrompt(nullptr, 0);
        }
}

TEST(SearchSettings, ModesTermExchangeAndContextSize) {
    test::FakeUi ui;
    MemoryProfile profile;
    TermsApp app(ui, profile);
    app.Terms[0] = "a";
    app.Terms[1] = "b";
    EXPECT_TRUE(ApplySearchSetting(app, 587));
    EXPECT_EQ(app.SearchCombineMode, SearchXor);
    EXPECT_TRUE(ApplySearchSetting(app, 564));
    EXPECT_EQ(app.SearchCombineMode, SearchOr);
    EXPECT_TRUE(ApplySearchSetting(app, 603));
    EXPECT_EQ(app.Terms[0] + app.Terms[1], "ba");
    EXPECT_TRUE(ApplySearchSetting(app, 652));
    EXPECT_EQ(app.HitLen, 5);
    EXPECT_FALSE(ApplySearchSetting(app, 555));
}

TEST_F(SearchData, HitListStopsAtAThousand) {
    Lines lines(15, std::string(100, 'k'));
    Load(lines);
    SearchHitList hits;
    ASSERT_EQ(CollectSearchHits(*store, "k", hits), 1);
    EXPECT_EQ(hits.HitCount, 1000);
    EXPECT_EQ(hits.HitRecords[999], 9);
    EXPECT_EQ(SearchListTitle(hits.HitCount), "検索結果一覧 (1000件)");
}

} // namespace
} // namespace dv
