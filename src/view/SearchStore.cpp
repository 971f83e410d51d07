// The search routines over the working file.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/ProgressScope.h"
#include "common/SjisChar.h"
#include "common/Tokens.h"
#include "document/IndexEntry.h"
#include "document/TextStream.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/ReadSoon.h"
#include "view/GridState.h"
#include "view/Search.h"
#include "view/SearchBoxes.h"

namespace dv {

namespace {

char Delimiter() {
    const std::string& d = App().FieldDelimiter;
    return d.empty() ? ',' : d[0];
}

// The record test of both routines; `scratch` holds the marked fields' text.
bool TestRecord(WorkStore& store, std::string_view line, const std::string& term1, const std::string& term2,
                int mode, int withinFields, std::string& scratch) {
    if (!withinFields) return IsSearchHit(line, term1, term2, mode);
    MarkedFieldsText(line, Delimiter(), store.FieldMarks.data(), std::min<int>(store.FieldCount, MaxFields),
                     scratch);
    return IsSearchHit(scratch, term1, term2, mode);
}

// The single term that decides a record test on whole records, or null when the test
// needs the record itself (two terms, the marked fields only, a term with a line break).
const std::string* SingleTerm(const std::string& term1, const std::string& term2, int withinFields) {
    if (withinFields || term1.empty() == term2.empty()) return nullptr;
    const std::string& term = term1.empty() ? term2 : term1;
    return term.find_first_of("\r\n") == std::string::npos ? &term : nullptr;
}

// A part of the working file, [Begin, End), that starts a record; parts of one search
// are read and searched side by side, each by its own thread.
struct Part {
    int64_t Begin = 0, End = 0;
};

// The most parts one search is split into.
constexpr int64_t SplitPartsMax = 4;

// Splits [pos, size) into parts of at least MinPartBytes that end at line ends, one per
// processor up to SplitPartsMax: reading the file out of the system's cache is what a search
// costs, and several readers copy faster than one.
std::vector<Part> SplitAtLineEnds(const std::string& path, int64_t pos, int64_t size) {
    constexpr int64_t MinPartBytes = int64_t(4) << 20;
    const int64_t n =
        std::clamp<int64_t>(std::min<int64_t>(std::thread::hardware_concurrency(), SplitPartsMax), 1,
                            std::max<int64_t>((size - pos) / MinPartBytes, 1));
    std::vector<Part> parts;
    NativeFile in;
    if (n == 1 || !in.Open(path, NativeFile::Mode::Read)) return {{pos, size}};
    char buf[MaxRecordBytes + 2];
    int64_t begin = pos;
    for (int64_t k = 1; k < n; ++k) {
        int64_t cut = pos + (size - pos) * k / n;
        if (cut <= begin) continue;
        const int64_t got = in.ReadAt(cut, buf, sizeof buf);
        const void* lf = got > 0 ? std::memchr(buf, '\n', static_cast<size_t>(got)) : nullptr;
        if (!lf) break;
        cut += static_cast<const char*>(lf) - buf + 1;
        parts.push_back({begin, cut});
        begin = cut;
    }
    parts.push_back({begin, size});
    return parts;
}

constexpr size_t BlockCapacity = size_t(256) << 10;
static_assert(BlockCapacity > 2 * MaxRecordBytes);

// Reads [from, to) of an open file in blocks that each end with a line end, so a line never
// spans two blocks; visit(start, block) returns false to stop. With skipFirstLine the bytes
// up to the first line end are passed over (a line cut at the front), so every block starts
// a record. The position where the first block began (to when nothing was read), or -1 with
// the reason when a read failed. The blocks stay in the processor's cache between the read
// and the search and each is far longer than the longest record.
template <class Visit>
int64_t ReadBlocks(NativeFile& in, ByteBuffer& buf, int64_t from, int64_t to, bool skipFirstLine,
                   std::string& failure, Visit visit) {
    int64_t first = to;
    for (int64_t pos = from; pos < to;) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(BlockCapacity, to - pos));
        const int64_t got = in.ReadAt(pos, buf.data(), want);
        if (got < 0) return failure = in.LastError(), -1;
        if (got == 0) break; // the file ends early: the caller tells of the cut
        size_t usable = static_cast<size_t>(got);
        if (pos + got < to) {
            while (usable > 0 && buf[usable - 1] != '\n') --usable;
            if (usable == 0) usable = static_cast<size_t>(got); // no line end at all: not a record
        }
        size_t skip = 0;
        if (skipFirstLine) {
            const void* lf = std::memchr(buf.data(), '\n', usable);
            if (lf) skip = static_cast<size_t>(static_cast<const char*>(lf) - buf.data()) + 1;
            if (skip == usable) skip = 0; // one line longer than a block: not a record
            skipFirstLine = false;
        }
        if (first == to) first = pos + static_cast<int64_t>(skip);
        if (!visit(pos + static_cast<int64_t>(skip), std::string_view(buf.data() + skip, usable - skip)))
            break;
        pos += static_cast<int64_t>(usable);
    }
    return first;
}

// Reads a part of the file at `path` in blocks from its start to its end; see ReadBlocks,
// whose result it gives (-1, with the reason, when the file cannot be opened either).
template <class Visit>
int64_t ForEachBlock(const std::string& path, Part part, bool skipFirstLine, std::string& failure,
                     Visit visit) {
    NativeFile in;
    if (!in.Open(path, NativeFile::Mode::Read)) return failure = in.LastError(), -1;
    ByteBuffer buf(BlockCapacity);
    return ReadBlocks(in, buf, part.Begin, part.End, skipFirstLine, failure, visit);
}

// The search back takes a part in segments from its end to its start, and reads each
// segment forward in blocks: the system reads ahead of a reader going forward only, so
// out of its cache a segment comes about as fast as the forward search reads (read block
// by block from the end, with a thread reading ahead of it, the search took 1.4 to 2.3
// times the forward one at 10^6 records). In the cache a segment grows from
// FirstSegmentBytes, so that a hit near the start record is found after a short read, to
// SegmentBytesMax. Out of it each segment's first read waits for the disk before the
// system reads ahead, so a segment whose last page the cache does not hold is as long
// as it can be (segments from one block up took 1.5 to 2 times the forward search there,
// from 16 MiB up 1.4 to 1.6 times).
constexpr int64_t FirstSegmentBytes = int64_t(1) << 20;
constexpr int64_t SegmentBytesMax = int64_t(64) << 20;

// The start of the last line of the part (at or after a record start) that lastIn(block)
// takes: lastIn gives the start in the block of its last such line, or npos. Blocks of a
// segment are visited in order and the last line taken in the segment is the answer;
// stop() is asked before each block and ends the search with none. -1 when there is
// none (or the search was stopped); -2, with the reason, when a read failed.
template <class LastIn, class Stop>
int64_t LastLineBackward(const std::string& path, Part part, std::string& failure, LastIn lastIn, Stop stop) {
    NativeFile in;
    if (!in.Open(path, NativeFile::Mode::Read)) return failure = in.LastError(), -2;
    ByteBuffer buf(BlockCapacity);
    ReadSoon cache;
    cache.Open(path);
    int64_t segment = FirstSegmentBytes;
    for (int64_t end = part.End; end > part.Begin; segment = std::min(2 * segment, SegmentBytesMax)) {
        // Whether the cache holds the segment is told by the page just before its end.
        if (segment < SegmentBytesMax) {
            const int64_t last = std::max(part.Begin, end - 4096);
            if (!cache.HoldsWhole(last, static_cast<size_t>(end - last))) segment = SegmentBytesMax;
        }
        const int64_t begin = std::max(part.Begin, end - segment);
        int64_t found = -1;
        bool stopped = false;
        // The line cut at the segment's front is left to the segment before it.
        const int64_t first = ReadBlocks(in, buf, begin, end, begin > part.Begin, failure,
                                         [&](int64_t start, std::string_view block) {
                                             if (stop()) return !(stopped = true);
                                             const size_t at = lastIn(block);
                                             if (at != std::string_view::npos)
                                                 found = start + static_cast<int64_t>(at);
                                             return true;
                                         });
        if (first < 0) return -2;
        if (stopped) return -1;
        if (found >= 0) return found;
        if (first >= end) return -1; // the file ends early: the caller tells of the cut
        end = first;
    }
    return -1;
}

// Runs work(k) for every part k, part 0 on this thread (the one that may show progress).
template <class Work> void ForEachPart(size_t count, Work work) {
    std::vector<std::thread> threads;
    for (size_t k = 1; k < count; ++k) threads.emplace_back([&work, k] { work(k); });
    work(0);
    for (std::thread& t : threads) t.join();
}

// The first failure of the parts' reads, or the empty text.
std::string FirstFailure(const std::vector<std::string>& failures) {
    for (const std::string& f : failures)
        if (!f.empty()) return f;
    return {};
}

// The records' offsets read straight from the index file, one small read each (a hit
// looks up a few of them; the index stream would refill its large buffer for each). An
// entry that cannot be read is a failure, with its reason: it is never taken for an
// offset, which would map a hit to another record.
class OffsetReader {
public:
    explicit OffsetReader(WorkStore& store) : store_(store) {
        if (!store.IndexFile) return;
        if (!store.IndexFile->Flush())
            openFailure_ = store.IndexFile->LastError();
        else if (!index_.Open(store.IndexPath, NativeFile::Mode::Read))
            openFailure_ = index_.LastError();
    }
    // The offset of `record`; false, with Failure() naming the record, when its entry
    // cannot be read.
    bool Offset(int record, int64_t& offset) {
        // Without an index file the data hold one record at most.
        offset = 0;
        if (index_.IsOpen() ? ReadIndexEntry(index_, record, offset) : record == 0) return true;
        if (failure_.empty()) failure_ = FailureOf(record);
        return false;
    }
    // The record that holds byte `offset` of the working file, at or after record `lo`;
    // -1 when an entry on the way cannot be read.
    int RecordAt(int64_t offset, int lo) {
        int hi = store_.RecordCount - 1;
        while (lo < hi) {
            const int mid = lo + (hi - lo + 1) / 2;
            int64_t at = 0;
            if (!Offset(mid, at)) return -1;
            if (at <= offset)
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    }
    // Why an entry could not be read: the record (from 1) and the index's reason.
    const std::string& Failure() const { return failure_; }

private:
    std::string FailureOf(int record) {
        if (!index_.IsOpen()) return IndexEntryFailure(record, openFailure_, -1);
        return IndexEntryFailure(record, index_.LastError(), index_.Size());
    }
    WorkStore& store_;
    NativeFile index_;
    std::string openFailure_, failure_;
};

// The first record at or after `first` that holds a hit, searched over whole records block
// by block: the block after the start record alone first, so that a hit a few records on
// costs one read, then the rest in parts side by side, a part stopping once a part before
// it has a hit. firstIn(block, part) gives the position in the block (which starts a
// record) of its first hit, or npos; only a hit is mapped back to its record through the
// index. -1 when there is none; `failure` says why the search could not be made whole.
template <class FirstIn>
int FindForwardInBlocks(WorkStore& store, int first, std::string& failure, FirstIn firstIn) {
    if (first >= store.RecordCount) return -1;
    if (!store.WorkingFile->Flush()) return failure = store.WorkingFile->LastError(), -1;
    OffsetReader offsets(store);
    int64_t begin = 0;
    if (!offsets.Offset(first, begin)) return failure = offsets.Failure(), -1;
    const std::string& path = store.WorkingPath;
    const int64_t size = store.WorkingFile->Size();
    int64_t hit = -1, rest = size;
    if (ForEachBlock(path, {begin, size}, false, failure, [&](int64_t start, std::string_view block) {
            const size_t at = firstIn(block, 0);
            if (at != std::string_view::npos) hit = start + static_cast<int64_t>(at);
            rest = start + static_cast<int64_t>(block.size());
            return false;
        }) < 0)
        return -1;
    if (hit < 0 && rest < size) {
        const std::vector<Part> parts = SplitAtLineEnds(path, rest, size);
        std::vector<int64_t> found(parts.size(), -1); // the first hit of each part
        std::vector<std::string> failures(parts.size());
        // The first part that found one: the parts after it stop.
        std::atomic<size_t> firstFound{parts.size()};
        ForEachPart(parts.size(), [&](size_t k) {
            ForEachBlock(path, parts[k], false, failures[k], [&](int64_t start, std::string_view block) {
                if (firstFound.load(std::memory_order_relaxed) < k) return false;
                const size_t at = firstIn(block, k);
                if (at == std::string_view::npos) return true;
                found[k] = start + static_cast<int64_t>(at);
                for (size_t seen = firstFound.load();
                     seen > k && !firstFound.compare_exchange_weak(seen, k);) {
                }
                return false;
            });
        });
        for (size_t k = 0; k < parts.size() && hit < 0; ++k) {
            if (!failures[k].empty()) return failure = failures[k], -1;
            hit = found[k];
        }
    }
    if (hit < 0) return -1;
    const int record = offsets.RecordAt(hit, first);
    if (record < 0) failure = offsets.Failure();
    return record;
}

// The start, in `block` (which starts a record), of the last line that holds a hit of
// the single term, or npos. The byte search runs forward, as it finds a term only at a
// character start; a line holds no line end, so the line of a hit holds every hit that
// begins inside that one.
size_t LastTermLine(std::string_view block, const std::string& term) {
    size_t last = std::string_view::npos;
    for (size_t at = FindAtCharStart(block, term); at != std::string_view::npos;
         at = FindAtCharStart(block, term, at + term.size()))
        last = at;
    if (last == std::string_view::npos) return last;
    const size_t lf = block.rfind('\n', last);
    return lf == std::string_view::npos ? 0 : lf + 1;
}

// The start, in `block`, of the first line (its line end removed) that `test` takes, or npos.
template <class Test> size_t FirstLineTaken(std::string_view block, Test test) {
    for (size_t start = 0; start < block.size();) {
        const size_t lf = block.find('\n', start);
        size_t stop = lf == std::string_view::npos ? block.size() : lf;
        if (stop > start && block[stop - 1] == '\r') --stop;
        if (test(block.substr(start, stop - start))) return start;
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return std::string_view::npos;
}

// The start, in `block`, of the last line (its line end removed) that `test` takes, or npos.
template <class Test> size_t LastLineTaken(std::string_view block, Test test) {
    size_t end = block.size();
    while (end > 0) {
        const size_t lf = end >= 2 ? block.rfind('\n', end - 2) : std::string_view::npos;
        const size_t start = lf == std::string_view::npos ? 0 : lf + 1;
        size_t stop = end;
        if (stop > start && block[stop - 1] == '\n') --stop;
        if (stop > start && block[stop - 1] == '\r') --stop;
        if (test(block.substr(start, stop - start))) return start;
        end = start;
    }
    return std::string_view::npos;
}

// The last record at or before `first` that holds a hit, searched from record `first`
// back to the first record: the block before the start record's end alone first, so that
// a hit a few records back costs one read, then the rest in parts side by side, each
// block from the back, so it costs what the forward search does. lastIn(block, part)
// gives the start in the block of its last line with a hit, or npos. -1 when there is
// none; `failure` says why the search could not be made whole.
template <class LastIn>
int FindBackwardInBlocks(WorkStore& store, int first, std::string& failure, LastIn lastIn) {
    if (first < 0 || store.RecordCount <= 0) return -1;
    first = std::min(first, store.RecordCount - 1);
    if (!store.WorkingFile->Flush()) return failure = store.WorkingFile->LastError(), -1;
    OffsetReader offsets(store);
    int64_t end = store.WorkingFile->Size();
    if (first + 1 < store.RecordCount && !offsets.Offset(first + 1, end))
        return failure = offsets.Failure(), -1;
    const std::string& path = store.WorkingPath;
    int64_t hit = -1;
    const int64_t from = std::max<int64_t>(0, end - static_cast<int64_t>(BlockCapacity));
    // The line cut at the block's front is left to the parts: the rest ends where the
    // block's first whole line starts.
    const int64_t rest =
        ForEachBlock(path, {from, end}, from > 0, failure, [&](int64_t start, std::string_view block) {
            const size_t at = lastIn(block, 0);
            if (at != std::string_view::npos) hit = start + static_cast<int64_t>(at);
            return false;
        });
    if (rest < 0) return -1;
    if (hit < 0 && std::min(end, rest) > 0) {
        const std::vector<Part> parts = SplitAtLineEnds(path, 0, std::min(end, rest));
        std::vector<int64_t> found(parts.size(), -1); // the start of the last line with a hit in each part
        std::vector<std::string> failures(parts.size());
        // The last part that found one: the parts before it stop.
        std::atomic<int> lastFound{-1};
        ForEachPart(parts.size(), [&](size_t k) {
            const int64_t at = LastLineBackward(
                path, parts[k], failures[k], [&](std::string_view block) { return lastIn(block, k); },
                [&] { return lastFound.load(std::memory_order_relaxed) > static_cast<int>(k); });
            if (at < 0) return;
            found[k] = at;
            for (int seen = lastFound.load();
                 seen < static_cast<int>(k) && !lastFound.compare_exchange_weak(seen, static_cast<int>(k));) {
            }
        });
        for (size_t k = parts.size(); k-- > 0 && hit < 0;) {
            if (!failures[k].empty()) return failure = failures[k], -1;
            hit = found[k];
        }
    }
    if (hit < 0) return -1;
    const int record = offsets.RecordAt(hit, 0);
    if (record < 0) failure = offsets.Failure();
    return record;
}

// After a search of the working copy: false, with the data's read failure shown, when a
// read of the data or of their index failed (`failure`) or the copy no longer holds
// every byte of them (the block search reads the file by its path). A search of part of
// the data finds nothing it could tell the user about.
bool SearchedWholeData(WorkStore& store, UiOwner owner, const std::string& failure = {}) {
    TextStream& data = *store.WorkingFile;
    if (data.Failed()) {
        store.ShowDataReadFailure(owner);
        return false;
    }
    const int64_t size = GetPathStatus(store.WorkingPath).Size;
    if (data.DataEnd() >= 0 && size < data.DataEnd()) {
        store.ShowDataReadFailure(owner, data.DescribeShortData(size));
        return false;
    }
    if (!failure.empty()) {
        store.ShowDataReadFailure(owner, failure);
        return false;
    }
    return true;
}

// One hit of the hit list: where its record starts, where in the record it is, the text.
struct Hit {
    int64_t LineStart;
    int At;
    std::string Text;
};

} // namespace

int FindForward(WorkStore& store, UiOwner owner, const std::string& term1, const std::string& term2, int mode,
                int first, int withinFields) {
    if ((term1.empty() && term2.empty()) || !store.WorkingFile) return -1;
    try {
        std::string failure;
        int found = -1;
        first = std::max(first, 0);
        if (const std::string* term = SingleTerm(term1, term2, withinFields)) {
            found = FindForwardInBlocks(store, first, failure, [&](std::string_view block, size_t) {
                return FindAtCharStart(block, *term);
            });
        } else {
            // Each part tests its records with a scratch text of its own.
            std::vector<std::string> scratch(SplitPartsMax);
            found = FindForwardInBlocks(store, first, failure, [&](std::string_view block, size_t k) {
                return FirstLineTaken(block, [&](std::string_view line) {
                    return TestRecord(store, line, term1, term2, mode, withinFields, scratch[k]);
                });
            });
        }
        return SearchedWholeData(store, owner, failure) ? found : SearchFailed;
    } catch (const std::bad_alloc&) {
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
    }
    return SearchFailed;
}

int FindBackward(WorkStore& store, UiOwner owner, const std::string& term1, const std::string& term2,
                 int mode, int first, int withinFields) {
    if ((term1.empty() && term2.empty()) || !store.WorkingFile) return -1;
    try {
        std::string failure;
        int found = -1;
        if (const std::string* term = SingleTerm(term1, term2, withinFields)) {
            found = FindBackwardInBlocks(store, first, failure, [&](std::string_view block, size_t) {
                return LastTermLine(block, *term);
            });
        } else {
            // Each part tests its records with a scratch text of its own.
            std::vector<std::string> scratch(SplitPartsMax);
            found = FindBackwardInBlocks(store, first, failure, [&](std::string_view block, size_t k) {
                return LastLineTaken(block, [&](std::string_view line) {
                    return TestRecord(store, line, term1, term2, mode, withinFields, scratch[k]);
                });
            });
        }
        return SearchedWholeData(store, owner, failure) ? found : SearchFailed;
    } catch (const std::bad_alloc&) {
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
    }
    return SearchFailed;
}

int RunSearch(WorkStore& store, const GridState& grid, UiOwner owner, int forward, int withinFields) {
    AppState& app = App();
    SearchBoxes& boxes = ShellSearchBoxes();
    const std::string term1 = boxes.GetSearchTerm(0);
    const std::string term2 = boxes.GetSearchTerm(1);
    boxes.AddSearchHistory(0, term1);
    boxes.AddSearchHistory(1, term2);
    boxes.LoadSearchHistory();
    boxes.SetSearchTerm(0, term1);
    boxes.SetSearchTerm(1, term2);

    int r;
    if (forward) {
        const int first = store.SelFirstRecord >= 0 ? store.SelFirstRecord + 1 : 0;
        r = FindForward(store, owner, term1, term2, app.SearchCombineMode, first, withinFields);
    } else {
        const int first = store.SelFirstRecord >= 0 ? store.SelFirstRecord - 1 : store.RecordCount - 1;
        r = FindBackward(store, owner, term1, term2, app.SearchCombineMode, first, withinFields);
    }
    if (r == SearchFailed) {
        // The failure was shown: it is no search that found nothing.
        app.GetUi().SetStatusInfo("");
        app.StatusInfoText.clear();
        return -1;
    }
    if (r < 0) {
        app.GetUi().SetStatusInfo("該当なし");
        return -1;
    }
    r = std::clamp(r, 0, std::max(store.RecordCount - 1, 0));
    store.SelFirstRecord = store.SelLastRecord = r;
    store.TopRecord = std::max(0, r - grid.VisibleRows / 2);
    app.GetUi().SetStatusInfo("");
    app.StatusInfoText.clear();
    return r;
}

int CollectSearchHits(WorkStore& store, const std::string& term, SearchHitList& hits) {
    if (!store.WorkingFile || term.empty()) return 0;
    // A record holds no line end, so such a term is found nowhere.
    const bool findable = term.find_first_of("\r\n") == std::string::npos;
    AppState& app = App();
    Ui& ui = app.GetUi();
    hits.SearchTerm = term;
    hits.HitTermLength = static_cast<int>(term.size());
    hits.HitCount = 0;
    hits.HitTexts.assign(MaxSearchHits, std::string());
    hits.HitRecords.assign(MaxSearchHits, 0);
    hits.HitOffsets.assign(MaxSearchHits, 0);
    const int context = std::max(app.HitLen, 0) * HitContextUnit;
    static const std::string open = Sjis(u8"【"), close = Sjis(u8"】");

    ProgressScope progress;
    InitProgress(0); // the parts' reading in percent
    // The block search reads the file by its path: bytes still in the stream's buffer
    // must be in it first, or the list would be of part of the data.
    if (findable && !store.WorkingFile->Flush()) {
        hits.HitCount = 0;
        ui.SetProgressPos(0);
        store.ShowDataReadFailure(app.MainWindowOwner(), store.WorkingFile->LastError());
        return 0;
    }
    if (findable) {
        const std::string& path = store.WorkingPath;
        const std::vector<Part> parts = SplitAtLineEnds(path, 0, store.WorkingFile->Size());
        // Each part collects up to the cap; the list takes the first hits in file order.
        std::vector<std::vector<Hit>> found(parts.size());
        std::vector<std::string> failures(parts.size());
        ForEachPart(parts.size(), [&](size_t k) {
            int shown = 0;
            ForEachBlock(path, parts[k], false, failures[k], [&](int64_t start, std::string_view block) {
                for (size_t b = FindAtCharStart(block, term); b != std::string_view::npos;
                     b = FindAtCharStart(block, term, b + term.size())) {
                    size_t ls = b;
                    while (ls > 0 && block[ls - 1] != '\n') --ls;
                    size_t le = block.find('\n', b);
                    if (le == std::string_view::npos) le = block.size();
                    if (le > ls && block[le - 1] == '\r') --le;
                    const std::string_view line = block.substr(ls, le - ls);
                    const int at = static_cast<int>(b - ls);
                    found[k].push_back({start + static_cast<int64_t>(ls), at,
                                        HitContextBefore(line, at, context) + open + term + close +
                                            HitContextAfter(line, at + hits.HitTermLength, context)});
                    if (found[k].size() == static_cast<size_t>(MaxSearchHits)) return false;
                }
                // The parts advance alike: the first one shows the progress for all.
                const int64_t length = std::max<int64_t>(parts[k].End - parts[k].Begin, 1);
                const int percent = static_cast<int>(
                    (start + static_cast<int64_t>(block.size()) - parts[k].Begin) * 100 / length);
                if (k == 0 && percent != shown) ui.SetProgressPos(shown = percent);
                return true;
            });
        });
        OffsetReader offsets(store);
        int record = 0;
        int64_t lineStart = -1;
        for (const std::vector<Hit>& part : found)
            for (const Hit& h : part) {
                if (hits.HitCount == MaxSearchHits || record < 0) break;
                if (h.LineStart != lineStart) record = offsets.RecordAt(lineStart = h.LineStart, record);
                if (record < 0) break;
                const auto i = static_cast<size_t>(hits.HitCount++);
                hits.HitTexts[i] = h.Text;
                hits.HitRecords[i] = record;
                hits.HitOffsets[i] = h.At;
            }
        // A list of part of the data, or of hits whose records are not known, is no list.
        std::string failure = FirstFailure(failures);
        if (failure.empty() && record < 0) failure = offsets.Failure();
        if (!SearchedWholeData(store, app.MainWindowOwner(), failure)) {
            hits.HitCount = 0;
            ui.SetProgressPos(0);
            return 0;
        }
    }
    ui.SetProgressPos(0);
    ui.SetStatusInfo("");
    app.StatusInfoText.clear();
    return 1;
}

} // namespace dv
