// The key table of the commands that sort records: one entry per record with its
// byte offset, its length and an encoded key whose plain byte order (first differing
// byte decides, a shorter key that is a prefix of a longer one first) is the order
// the command wants. Equal keys are ordered by the record offset, ascending or
// descending as the table is told, so every result is deterministic: with ascending
// offsets equal keys keep the order of the data.
//
// The table sorts in memory (a radix sort on the key bytes, a comparison sort on small
// groups) while it fits its memory budget; beyond it, sorted runs are written to the
// work folder and read back through a k-way merge. Either way the entries are then
// read in order with Next(), as often as wanted (Rewind()) unless they are read once.
//
// SortKeyEncoder builds the keys: texts, numbers and character codes as components
// that keep their order when joined.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PageMemory.h"

namespace dv {

class SortKeyEncoder {
public:
    void Clear() { key_.clear(); }
    const std::string& Key() const { return key_; }

    // A text compared byte by byte as unsigned bytes (with foldCase, "A" to "Z" of its
    // one-byte characters as lower case; a double-byte character stays as it is). The
    // component ends in a terminator, so a following component never changes the order
    // of two different texts.
    void AppendText(std::string_view text, bool descending, bool foldCase = false);
    // A number compared as a number. NaN, which compares with nothing, is put after
    // every number of the component's order (nanLast) or before it; -0 equals 0.
    void AppendNumber(double value, bool descending, bool nanLast);
    // A CP932 text compared character by character, a double-byte character as one
    // value (lead << 8 | trail); with foldCase "A"-"Z" and full-width "Ａ"-"Ｚ" as
    // lower case. Only as the last component of a key.
    void AppendCharCodes(std::string_view text, bool foldCase);

private:
    // The NULs of the key from `start` on as 00 FF.
    void EscapeNuls(size_t start);
    std::string key_;
};

// Byte length of the leading (ascending) text component of an encoded key, its
// terminator included (the whole key when it has none).
size_t LeadingTextLength(std::string_view key);
// Whether two encoded keys have the same leading text component.
bool SameLeadingText(std::string_view a, std::string_view b);

// Field `field` (0-based) of a record line cut at the delimiter the way GetToken cuts
// it (a trail byte is never a delimiter); empty when the line has fewer fields.
std::string_view FieldOfLine(std::string_view line, int field, char delimiter);

// One entry as the table gives it back; Key and Payload are valid until the next call
// of Next.
struct KeyEntry {
    int64_t Offset = 0;
    int32_t Length = 0;
    std::string_view Key;
    std::string_view Payload;
    // The record's bytes when this entry carries them (see Options::RecordBytes), else
    // empty: the caller reads the record at its offset.
    std::string_view Record;
    bool Carried = false;
};

class KeySort {
public:
    static constexpr int DefaultMemoryMB = 2048;

    struct Options {
        // Bytes the table may hold in memory before it writes a sorted run; 0 takes
        // the setting "SYS"/"SortMemoryMB" (megabytes, DefaultMemoryMB when missing).
        int64_t MemoryBudget = 0;
        // Equal keys in descending offset order (the last record of the data first).
        bool OffsetDescending = false;
        // A new empty file for a run; empty on failure. Default: a ".tmp" file of the
        // work folder. Run files are deleted by the table only inside the work folder.
        std::function<std::string()> NewRunFile;
        // The entries the caller will add, when it knows (the records of a range): the
        // sort array is then made for all of them at once. 0: unknown.
        int64_t ExpectedEntries = 0;
        // Bytes every entry carries besides its key (Add's payload), outside the order.
        size_t PayloadBytes = 0;
        // Bytes of all the records the table will be given. When they do not fit the
        // budget beside the keys, entries carry their records (Add's record) through the
        // sorted runs, so the merge hands the records out in order and the caller writes
        // them sequentially instead of reading each one back at its offset from data
        // larger than memory. Entries that come after the last uncarried one both in the
        // table's order and in the data (keys that come in their order) leave their
        // records behind: read back in the table's order, those records are read front to
        // back. 0: records are never carried.
        int64_t RecordBytes = 0;
        // The entries are read once: the merge gives back the storage of its runs as
        // it reads them, so its caller's output can take those pages, and Rewind after
        // the first entry fails.
        bool ReadOnce = false;
        // Only the first entry of each group (the entries whose keys have the same
        // leading text component) is wanted: the others are dropped as runs are written
        // and merged, and Next never hands them out. Count still counts every entry.
        bool FirstOfGroupOnly = false;
        // Bytes of runs written through the system's file cache; the runs beyond them go
        // past it. A run read back while its pages are still cached costs no disk time,
        // and one removed before the system writes it out never reaches the disk; runs
        // past the cache neither take cache pages nor push the user's data out of the
        // cache. -1: an eighth of the memory the system has available when the table
        // first writes a run, below the share of unwritten pages at which the system
        // begins to write them out (a tenth, by default).
        int64_t CachedRunBytes = -1;
        // With RecordBytes: once the entries added tell that the whole table will not
        // fit the budget, it writes runs of about this many bytes (more when a 56th of
        // the whole is more, so that one merge takes every run) instead of runs of the
        // whole budget. Every run then fills the same memory again: fresh pages cost a
        // table of gigabytes more than the merge of more runs. 0: 256 MiB.
        int64_t SpillRunBytes = 0;
    };

    explicit KeySort(Options options);
    ~KeySort();
    KeySort(const KeySort&) = delete;
    KeySort& operator=(const KeySort&) = delete;

    // Adds one entry with its payload (PayloadBytes of it are kept; missing bytes are
    // zeros) and, when the table carries records, the record's `length` bytes. False
    // when a run could not be written (FailedPath names it).
    bool Add(int64_t offset, int32_t length, std::string_view key, std::string_view payload = {},
             std::string_view record = {});
    // Sorts what was added and goes to the first entry. False when a run could not
    // be written or read back.
    bool Finish();
    // Back to the first entry (after Finish). False when a run cannot be read, or after
    // a merge of entries read once has begun.
    bool Rewind();
    // The next entry in order; false after the last one, or when a run cannot be read
    // (Failed() then tells).
    bool Next(KeyEntry& entry);

    int64_t Count() const { return count_; }
    // How far the reading is: the entries Next handed out in this pass, and those it
    // dropped (FirstOfGroupOnly); Count at the end of a pass.
    int64_t Passed() const { return droppedInRuns_ + passed_; }
    // True when the table went beyond its budget and merges runs.
    bool Spilled() const { return !runs_.empty(); }
    // The bytes of the runs written through the system's file cache so far.
    int64_t CachedRunBytes() const { return cachedRunBytes_; }
    // True when entries carry their records (Next's entry.Carried and entry.Record):
    // then the entries that do not carry theirs come in ascending offset order.
    bool CarriesRecords() const { return carry_; }
    bool Failed() const { return failed_; }
    // The most bytes the table held in memory at once while it took entries: the
    // entries, their sort array (the old and the new one while it grows) and the buffer
    // of the run being written. Kept within MemoryBudget whenever the budget holds one
    // entry. The merge's buffers share the budget out among the runs.
    int64_t PeakMemory() const { return peakMemory_; }
    // PeakMemory of the table destroyed last in this process (for measurements).
    static int64_t LastPeakMemory();
    // CachedRunBytes of the table destroyed last in this process (for measurements).
    static int64_t LastCachedRunBytes();
    // The file that failed; the work folder for the table's own run files there.
    const std::string& FailedPath() const { return failedPath_; }
    // The system's description of that failure, when there is one.
    const std::string& FailedReason() const { return failedReason_; }

private:
    struct Item {
        uint64_t Prefix; // key bytes depth .. depth + 7, big-endian, zero-padded
        const char* Entry;
    };
    struct Run;
    class RunWriter;
    class Worker;

    Worker* Io();
    bool Spill();
    bool WriteRun(const Item* items, size_t count, RunWriter& out);
    size_t EntryBytes(const char* entry) const;
    void SortItems(Item* items, size_t count) const;
    Item* Items() const { return reinterpret_cast<Item*>(itemBlock_.Data()); }
    size_t ItemCapacity() const { return itemBlock_.Size() / sizeof(Item); }
    bool GrowItems(int64_t alsoNeeded);
    void PlanRuns();
    // Empties the table; with release its memory goes back, else it is kept for the next run.
    void ResetMemory(bool release);
    bool Fits(size_t bytes) const;
    size_t NextChunk() const;
    int64_t NewChunkBytes(size_t bytes) const;
    bool OpenMerge();
    bool OpenMerge(size_t first, size_t last, bool discard);
    bool ReduceRuns();
    bool Before(int a, int b) const;
    bool NextEntry(KeyEntry& entry);
    static void RemoveRun(Run& run);
    bool Fail(const std::string& path, const std::string& reason = {});
    bool ExtendsChain(int64_t offset, std::string_view key, uint64_t prefix);
    bool ThroughCache(int64_t bytes);
    char* Allocate(size_t bytes);

    Options options_;
    // The table's memory comes in blocks of pages, given back to the system as soon as
    // the table lets them go. The sort array: itemCount_ items of the current run.
    PageMemory itemBlock_;
    size_t itemCount_ = 0;
    bool inOrder_ = true; // the items were added in the table's order
    std::vector<PageMemory> chunks_;
    size_t chunk_ = 0; // the chunk being filled; chunks_.size() before the first
    size_t chunkSize_ = 0;
    size_t chunkUsed_ = 0;
    size_t writerBytes_ = 0;  // the buffer of a run being written
    int64_t tableBudget_ = 0; // the budget less that buffer: what entries and items may take
    int64_t runBudget_ = 0;   // what one run's entries and items may take: tableBudget_ or less
    // Until the size of the runs is settled: the bytes the entries and items added took,
    // and the record bytes they stand for.
    bool planned_ = true;
    int64_t addedBytes_ = 0;
    int64_t recordBytesAdded_ = 0;
    int64_t memoryUsed_ = 0; // the chunks and the sort array
    int64_t entryBytes_ = 0; // the entries of the current run
    int64_t cachedRunBytes_ = 0;
    // Reads and writes the run files beside the sorting and merging thread.
    std::unique_ptr<Worker> io_;
    // Gives back the storage of runs read once.
    std::unique_ptr<Worker> discarder_;
    int64_t peakMemory_ = 0;
    int64_t count_ = 0;
    int64_t passed_ = 0;        // entries the merge or the sorted table gave in this pass
    int64_t droppedInRuns_ = 0; // FirstOfGroupOnly: entries dropped before the last merge
    size_t next_ = 0;
    bool merging_ = false;
    bool failed_ = false;
    bool carry_ = false;
    // The last entry added without its record while the table carries records.
    bool chained_ = false;
    int64_t chainOffset_ = 0;
    uint64_t chainPrefix_ = 0;
    std::string chainKey_;
    std::string failedPath_, failedReason_;
    std::vector<std::unique_ptr<Run>> runs_;
    // The merge: its first run, each input's current entry (null once it ended) and
    // the tree of losers over the inputs.
    size_t first_ = 0;
    std::vector<const char*> heads_;
    std::vector<int> tree_;
    // With FirstOfGroupOnly: the leading text of the entry handed out last.
    std::string group_;
    bool inGroup_ = false;
};

} // namespace dv
