#include "shori/common/KeySort.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>

#include "common/AppState.h"
#include "common/LetterCase.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"
#include "platform/BlockQueue.h"
#include "platform/KeepAnswering.h"
#include "platform/PageMemory.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"

namespace dv {

// ---- Key encoding ----------------------------------------------------------------------

// A text component: each byte as it is (with foldCase, the half-width letters of the
// one-byte characters as lower case), NUL as 00 FF, then the terminator 00 00, which
// sorts below every byte of a text, so a prefix sorts first whatever follows it.
void SortKeyEncoder::AppendText(std::string_view text, bool descending, bool foldCase) {
    const size_t start = key_.size();
    if (foldCase)
        AppendLowerLetters(key_, text);
    else
        key_.append(text);
    // A missing field is an empty view without bytes: nothing to search.
    if (!text.empty() && std::memchr(key_.data() + start, '\0', text.size()) != nullptr) EscapeNuls(start);
    key_ += '\0';
    key_ += '\0';
    if (descending)
        for (size_t i = start; i < key_.size(); ++i) key_[i] = static_cast<char>(~key_[i]);
}

void SortKeyEncoder::EscapeNuls(size_t start) {
    const std::string text = key_.substr(start);
    key_.resize(start);
    for (char c : text) {
        key_ += c;
        if (c == '\0') key_ += '\xFF';
    }
}

// Eight bytes whose unsigned order is the numbers' order: the sign bit set for positive
// numbers, every bit inverted for negative ones. No number encodes as all zeros or all
// ones, which are left for NaN.
void SortKeyEncoder::AppendNumber(double value, bool descending, bool nanLast) {
    uint64_t bits;
    if (std::isnan(value)) {
        bits = nanLast ? ~uint64_t(0) : 0;
    } else {
        if (value == 0) value = 0; // -0 equals 0
        bits = std::bit_cast<uint64_t>(value);
        bits = (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
        if (descending) bits = ~bits;
    }
    for (int i = 7; i >= 0; --i) key_ += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

void SortKeyEncoder::AppendCharCodes(std::string_view text, bool foldCase) {
    key_.reserve(key_.size() + 2 * text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned c = NextCharCode(text, i, foldCase);
        key_ += static_cast<char>(c >> 8);
        key_ += static_cast<char>(c & 0xFF);
    }
}

size_t LeadingTextLength(std::string_view key) {
    for (size_t i = 0; i + 1 < key.size(); ++i) {
        if (key[i] != '\0') continue;
        if (key[i + 1] == '\0') return i + 2;
        ++i; // escaped NUL
    }
    return key.size();
}

bool SameLeadingText(std::string_view a, std::string_view b) {
    const size_t n = LeadingTextLength(a);
    return n == LeadingTextLength(b) && (n == 0 || std::memcmp(a.data(), b.data(), n) == 0);
}

std::string_view FieldOfLine(std::string_view line, int field, char delimiter) {
    size_t start = 0;
    for (int f = 0; f < field; ++f) {
        const size_t d = FindDelimiterByte(line, delimiter, start);
        if (d == std::string_view::npos) return {};
        start = d + 1;
    }
    const size_t end = FindDelimiterByte(line, delimiter, start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// ---- The table -------------------------------------------------------------------------

namespace {

// An entry as stored in memory and in runs: offset, length, key length, key bytes,
// the table's fixed number of payload bytes, then, when the entry carries its record,
// the record's `length` bytes. The key length's top bit tells that it does.
constexpr size_t HeaderBytes = 8 + 4 + 4;
constexpr uint32_t CarriesBit = uint32_t(1) << 31;
constexpr size_t SmallSort = 64;
// The most a run's writer or a merge input reads or writes at once: runs are read and
// written past the cache, where every request waits for the disk, so large blocks.
constexpr size_t RunBufferBytes = size_t(8) << 20;
constexpr size_t MaxFanIn = 64;
constexpr int64_t DiscardBytes = int64_t(4) << 20;
// Entries lie scattered over the table's chunks: where the items are walked in order,
// the entry this many items ahead is fetched, so several memory reads are under way at once.
constexpr size_t PrefetchAhead = 8;
// Entries written or merged on the window's thread between two chances for it to answer.
constexpr size_t AnswerEvery = 4096;

struct EntryView {
    int64_t Offset;
    int32_t Length;
    uint32_t KeyLength;
    bool Carried;
    const char* Key;
};

inline EntryView ViewOf(const char* e) {
    EntryView v;
    std::memcpy(&v.Offset, e, 8);
    std::memcpy(&v.Length, e + 8, 4);
    std::memcpy(&v.KeyLength, e + 12, 4);
    v.Carried = (v.KeyLength & CarriesBit) != 0;
    v.KeyLength &= ~CarriesBit;
    v.Key = e + HeaderBytes;
    return v;
}

// The bytes of an entry whose header begins at e.
inline size_t EntrySize(const char* e, size_t payloadBytes) {
    const EntryView v = ViewOf(e);
    return HeaderBytes + v.KeyLength + payloadBytes + (v.Carried ? static_cast<size_t>(v.Length) : 0);
}

// What one entry adds to its run's digest: its header's fields, and one more, so that an
// entry of zeros (what a run cut and written on holds) counts too.
inline uint64_t HeaderDigest(const char* e) {
    const EntryView v = ViewOf(e);
    return static_cast<uint64_t>(v.Offset) * 0x9E3779B97F4A7C15ULL + static_cast<uint32_t>(v.Length) * 31ULL +
           (v.KeyLength | (v.Carried ? CarriesBit : 0)) + 1;
}

inline std::string_view KeyOf(const char* e) {
    const EntryView v = ViewOf(e);
    return {v.Key, v.KeyLength};
}

inline uint64_t LoadPrefix(const char* key, size_t length, size_t depth) {
    uint64_t p = 0;
    for (size_t i = 0; i < 8; ++i) {
        p <<= 8;
        if (depth + i < length) p |= static_cast<unsigned char>(key[depth + i]);
    }
    return p;
}

inline void SetEntry(const EntryView& v, size_t payloadBytes, KeyEntry& entry) {
    entry.Offset = v.Offset;
    entry.Length = v.Length;
    entry.Key = std::string_view(v.Key, v.KeyLength);
    entry.Payload = std::string_view(v.Key + v.KeyLength, payloadBytes);
    entry.Carried = v.Carried;
    entry.Record = v.Carried
                       ? std::string_view(v.Key + v.KeyLength + payloadBytes, static_cast<size_t>(v.Length))
                       : std::string_view();
}

// Key order, then offset order.
inline int CompareEntries(const EntryView& a, const EntryView& b, bool offsetDescending) {
    const size_t n = std::min(a.KeyLength, b.KeyLength);
    const int c = std::memcmp(a.Key, b.Key, n);
    if (c != 0) return c;
    if (a.KeyLength != b.KeyLength) return a.KeyLength < b.KeyLength ? -1 : 1;
    if (a.Offset == b.Offset) return 0;
    return (a.Offset < b.Offset) != offsetDescending ? -1 : 1;
}

} // namespace

namespace {

constexpr size_t Align = NativeFile::CacheBypassAlign;

size_t RoundUp(size_t n) {
    return (n + Align - 1) / Align * Align;
}

// A buffer whose address and size are multiples of Align, as reads and writes past
// the system's cache want them: whole pages, which are.
struct AlignedBuffer {
    PageMemory Bytes;
    size_t Size = 0;
    void Allocate(size_t size) {
        Bytes = PageMemory();
        Bytes = PageMemory(RoundUp(std::max<size_t>(size, 1)));
        Size = Bytes.Size() / Align * Align;
    }
    char* Data() const { return Bytes.Data(); }
};

} // namespace

// Threads that run the jobs posted to them: the reads and writes of run files, so the
// disk works while the table sorts and merges, and the giving back of the storage of
// runs read once, where each hole punched into a file waits for the disk. The jobs are
// shared out among the threads in the order posted. A job posted with a Ticket can be
// waited for; Drain waits for all.
class KeySort::Worker {
public:
    struct Ticket {
        bool Posted = false;
        uint64_t Job = 0;
    };
    // Room for a job on each run of the widest merge and its output, so that posting
    // never waits for a slot.
    explicit Worker(int threads) : threads_(threads), jobs_(2 * MaxFanIn, threads, Readers::Share) {}
    ~Worker() {
        jobs_.Close();
        for (std::thread& t : pool_) t.join(); // after the jobs still posted
    }
    void Post(std::function<void()> work, Ticket* ticket = nullptr) {
        while (pool_.size() < static_cast<size_t>(threads_)) {
            const int reader = static_cast<int>(pool_.size());
            pool_.emplace_back([this, reader] { Work(reader); });
        }
        *jobs_.Fill() = std::move(work); // never stopped: a slot comes
        const uint64_t job = jobs_.Publish();
        if (ticket != nullptr) *ticket = {true, job};
    }
    void Wait(Ticket& ticket) {
        if (ticket.Posted) jobs_.WaitReleased(ticket.Job);
        ticket.Posted = false;
    }
    void Drain() { jobs_.WaitDrained(); }

private:
    void Work(int reader) {
        while (const std::function<void()>* job = jobs_.Take(reader)) {
            (*job)();
            jobs_.Release(reader);
        }
    }
    const int threads_;
    BlockQueue<std::function<void()>> jobs_;
    std::vector<std::thread> pool_;
};

// One sorted run on disk and its reader. A run is written once and read once or a few
// times: through the system's file cache while the table's share of it lasts (read back
// from memory, and never written to the disk when removed first), else past the cache
// where the system can, so that such runs neither take fresh cache pages nor push the
// user's data out of the cache.
//
// The reader reads ahead on a worker: while the merge works through one block of the
// run, the next is read into a second buffer. Each buffer keeps room before its block
// for the part of an entry left at the end of the other one.
struct KeySort::Run {
    std::string Path;
    NativeFile File;
    // What was written: its bytes, its entries and their digest (HeaderDigest). A read
    // proves them at its end; bytes the file grew by past them are no part of the run.
    int64_t Size = 0;
    int64_t Entries = 0;
    uint64_t Digest = 0;
    int64_t ReadEntries = 0;
    uint64_t ReadDigest = 0;
    std::string Lost;    // why the run is not what was written, once a read found it
    bool Cached = false; // to be written through the cache (Options::CachedRunBytes)
    bool Direct = false; // written past the cache, read so too
    // Reading: Buffer[Pos, End) holds the file from FilePos - (End - Pos).
    AlignedBuffer Buffer;
    size_t BufferBytes = 0;
    size_t Pos = 0, End = 0;
    int64_t FilePos = 0;
    std::string_view Current; // the current entry, in Buffer until the next Advance
    size_t PayloadBytes = 0;
    bool Done = false;
    // Read once: the storage of what was read is given back on Discards as the reading
    // goes on, so the pages of a run are free again for the merge's output (null: kept).
    Worker* Discards = nullptr;
    int64_t Discarded = 0;
    // Reading ahead: Ahead[AheadRoom, AheadRoom + AheadGot) will hold the file from
    // FilePos once Reading is done (AheadGot < 0: the read failed).
    Worker* Io = nullptr;
    AlignedBuffer Ahead;
    size_t BufferRoom = 0, AheadRoom = 0;
    Worker::Ticket Reading;
    bool AheadPosted = false;
    bool Ended = false; // a read found the end of the file
    int64_t AheadGot = 0;

    ~Run() { WaitAhead(); }

    // Opens the run for reading with its share of the merge's memory; the first read is
    // under way when it returns.
    bool Open(size_t bufferBytes, Worker* io, Worker* discards) {
        WaitAhead();
        Io = io;
        Discards = discards;
        FilePos = 0;
        Done = false;
        Ended = false;
        Discarded = 0;
        ReadEntries = 0;
        ReadDigest = 0;
        Lost.clear();
        if (!File.IsOpen() && !File.Open(Path, NativeFile::Mode::Read)) return false;
        if (Direct) Direct = File.SetCacheBypass(true);
        // Two buffers of half the share each.
        BufferBytes = RoundUp(std::max(bufferBytes / 2, Align));
        for (auto [buffer, room] : {std::pair{&Buffer, &BufferRoom}, std::pair{&Ahead, &AheadRoom}}) {
            if (*room == 0) *room = Align;
            if (buffer->Size < *room + BufferBytes) buffer->Allocate(*room + BufferBytes);
        }
        Pos = End = BufferRoom;
        PostRead();
        return true;
    }
    void Release() {
        WaitAhead();
        File.Close();
        Buffer = {};
        Ahead = {};
        BufferRoom = AheadRoom = 0;
        Current = {};
    }
    void WaitAhead() {
        if (!AheadPosted) return;
        Io->Wait(Reading);
        AheadPosted = false;
    }
    // Reads the block at FilePos into Ahead on the worker.
    void PostRead() {
        const int64_t at = FilePos;
        char* into = Ahead.Data() + AheadRoom;
        const size_t n = BufferBytes;
        Io->Post(
            [this, at, into, n] {
                // A read past the cache needs an aligned place in the file; one that
                // ended short anywhere but at the end goes on through the cache.
                if (Direct && at % static_cast<int64_t>(Align) != 0) Direct = !File.SetCacheBypass(false);
                AheadGot = File.ReadAt(at, into, n);
            },
            &Reading);
        AheadPosted = true;
    }
    // Takes the block read ahead as the buffer, the bytes left of the old one before it,
    // and starts reading the next. False at the end of the file or on an error (bad).
    bool TakeAhead(bool& bad) {
        if (!AheadPosted) {
            if (Ended) return false;
            PostRead();
        }
        WaitAhead();
        if (AheadGot < 0) {
            bad = true;
            return false;
        }
        if (AheadGot == 0) {
            Ended = true;
            return false;
        }
        const size_t got = static_cast<size_t>(AheadGot);
        const size_t left = End - Pos;
        if (AheadRoom < left) {
            // An entry larger than the room: a buffer with more of it.
            AlignedBuffer bigger;
            const size_t room = RoundUp(left);
            bigger.Allocate(room + std::max(BufferBytes, got));
            std::memcpy(bigger.Data() + room, Ahead.Data() + AheadRoom, got);
            Ahead = std::move(bigger);
            AheadRoom = room;
        }
        std::memcpy(Ahead.Data() + AheadRoom - left, Buffer.Data() + Pos, left);
        std::swap(Buffer, Ahead);
        std::swap(BufferRoom, AheadRoom);
        Pos = BufferRoom - left;
        End = BufferRoom + got;
        FilePos += AheadGot;
        if (Ahead.Size < AheadRoom + BufferBytes) Ahead.Allocate(AheadRoom + BufferBytes);
        PostRead();
        return true;
    }
    // Ensures n bytes are buffered; false at the end or on a read error (bad set).
    bool Need(size_t n, bool& bad) {
        if (End - Pos >= n) return true;
        while (End - Pos < n && TakeAhead(bad)) {
        }
        if (bad) return false;
        const int64_t consumed = (FilePos - static_cast<int64_t>(End - Pos)) & ~(DiscardBytes - 1);
        if (Discards != nullptr && consumed - Discarded >= DiscardBytes) {
            Discards->Post(
                [file = &File, from = Discarded, n = consumed - Discarded] { file->Discard(from, n); });
            Discarded = consumed;
        }
        if (End - Pos < n && End != Pos) bad = true; // a cut entry
        return End - Pos >= n;
    }
    // Reads the next entry into Current; false at the end (or on an error: bad, with Lost
    // set when the run is not what was written).
    bool Advance(bool& bad) {
        const int64_t at = FilePos - static_cast<int64_t>(End - Pos); // the next entry's place
        if (at >= Size || !Need(HeaderBytes, bad)) {
            Done = true;
            if (!bad && (at != Size || ReadEntries != Entries || ReadDigest != Digest)) {
                bad = true;
                Lost = LostReason(at);
            } else if (bad && File.LastError().empty()) {
                Lost = LostReason(at);
            }
            return false;
        }
        const size_t bytes = EntrySize(Buffer.Data() + Pos, PayloadBytes);
        // An entry that would end past the bytes written is none of them.
        if (static_cast<int64_t>(bytes) > Size - at || !Need(bytes, bad)) {
            bad = true;
            Done = true;
            if (File.LastError().empty() || static_cast<int64_t>(bytes) > Size - at) Lost = LostReason(at);
            return false;
        }
        Current = std::string_view(Buffer.Data() + Pos, bytes);
        Pos += bytes;
        ++ReadEntries;
        ReadDigest += HeaderDigest(Current.data());
        return true;
    }
    // Why the run read up to `at` is not what was written.
    std::string LostReason(int64_t at) const {
        const int64_t fileSize = File.Size();
        if (fileSize >= 0 && fileSize < Size)
            return "並べ替えの途中ファイルが " + std::to_string(fileSize) +
                   " バイトで終わっています（書いたのは " + std::to_string(Size) + " バイト）";
        return "並べ替えの途中ファイルの " + std::to_string(at) + " バイト目までが書いた項目と違います（" +
               std::to_string(ReadEntries) + " / " + std::to_string(Entries) + " 項目）";
    }
};

// Writes entries to a run file in whole blocks of the buffer's size, past the system's
// cache where it can; the last, shorter block goes through the cache. Every write is
// checked. With a worker the buffer is two halves: one is written while the other fills.
class KeySort::RunWriter {
public:
    RunWriter(Run& run, size_t bufferBytes, Worker* io) : run_(run), io_(io) {
        const size_t half = bufferBytes / 2 / Align * Align;
        if (io_ == nullptr || half == 0) {
            io_ = nullptr;
            bufs_[0].Allocate(bufferBytes);
        } else {
            for (AlignedBuffer& b : bufs_) b.Allocate(half);
        }
        run_.Direct = !run_.Cached && run_.File.SetCacheBypass(true);
    }
    ~RunWriter() { WaitWritten(); }
    void Add(std::string_view entry) {
        ++run_.Entries;
        run_.Digest += HeaderDigest(entry.data());
        while (!entry.empty()) {
            AlignedBuffer& buf = bufs_[cur_];
            const size_t n = std::min(entry.size(), buf.Size - used_);
            std::memcpy(buf.Data() + used_, entry.data(), n);
            used_ += n;
            entry.remove_prefix(n);
            if (used_ == buf.Size) Flush();
        }
    }
    bool Finish() {
        WaitWritten();
        if (run_.Direct && used_ % Align != 0) run_.File.SetCacheBypass(false);
        if (ok_ && used_ > 0 && !run_.File.WriteAt(pos_, bufs_[cur_].Data(), used_)) ok_ = false;
        pos_ += static_cast<int64_t>(used_);
        used_ = 0;
        run_.Size = pos_;
        return ok_;
    }

private:
    void Flush() {
        if (io_ == nullptr) {
            if (ok_ && !run_.File.WriteAt(pos_, bufs_[0].Data(), used_)) ok_ = false;
        } else {
            WaitWritten(); // the other half is free again
            const char* data = bufs_[cur_].Data();
            io_->Post(
                [this, data, at = pos_, n = used_] {
                    if (!run_.File.WriteAt(at, data, n)) writeFailed_ = true;
                },
                &writing_);
            cur_ ^= 1;
        }
        pos_ += static_cast<int64_t>(used_);
        used_ = 0;
    }
    void WaitWritten() {
        if (io_ == nullptr) return;
        io_->Wait(writing_);
        if (writeFailed_) ok_ = false;
    }
    Run& run_;
    Worker* io_;
    AlignedBuffer bufs_[2];
    int cur_ = 0;
    size_t used_ = 0;
    int64_t pos_ = 0;
    bool ok_ = true;
    Worker::Ticket writing_;
    bool writeFailed_ = false; // set by the worker, read after waiting
};

namespace {
// Only files of the work folder are the table's own.
bool InWorkFolder(const std::string& path) {
    const std::string folder = WorkFolderPath() + PathSeparator();
    return path.compare(0, folder.size(), folder) == 0;
}
} // namespace

void KeySort::RemoveRun(Run& run) {
    run.Release();
    if (InWorkFolder(run.Path)) RemoveFileLater(run.Path);
}

KeySort::KeySort(Options options) : options_(std::move(options)) {
    if (!options_.NewRunFile) options_.NewRunFile = [] { return MakeTempFileName(); };
    if (options_.MemoryBudget <= 0) {
        const int mb =
            std::clamp(App().GetProfile().GetInt("SYS", "SortMemoryMB", DefaultMemoryMB), 16, 1 << 20);
        options_.MemoryBudget = int64_t(mb) << 20;
    }
    chunkSize_ = PageMemory::RoundUp(
        static_cast<size_t>(std::clamp<int64_t>(options_.MemoryBudget / 8, 4096, int64_t(16) << 20)));
    // A spill writes its run through a buffer of its own while the table is full, so the
    // entries leave room for it.
    writerBytes_ = RoundUp(static_cast<size_t>(
        std::clamp<int64_t>(options_.MemoryBudget / 16, Align, static_cast<int64_t>(RunBufferBytes))));
    tableBudget_ = options_.MemoryBudget - static_cast<int64_t>(writerBytes_);
    runBudget_ = tableBudget_;
    if (options_.SpillRunBytes <= 0) options_.SpillRunBytes = int64_t(256) << 20;
    planned_ = options_.RecordBytes <= 0 || options_.SpillRunBytes >= tableBudget_;
    // The records go with their keys when the data alone would take half the budget:
    // the table then spills, and reading the records back in key order would jump
    // over the whole data file.
    carry_ = options_.RecordBytes > 0 && options_.RecordBytes > options_.MemoryBudget / 2;
}

namespace {
std::atomic<int64_t> lastPeakMemory{0};
std::atomic<int64_t> lastCachedRunBytes{0};
} // namespace

int64_t KeySort::LastPeakMemory() {
    return lastPeakMemory.load();
}

int64_t KeySort::LastCachedRunBytes() {
    return lastCachedRunBytes.load();
}

KeySort::~KeySort() {
    if (io_) io_->Drain();
    discarder_.reset(); // its discards done
    lastPeakMemory.store(peakMemory_);
    lastCachedRunBytes.store(cachedRunBytes_);
    for (auto& run : runs_) RemoveRun(*run);
}

KeySort::Worker* KeySort::Io() {
    if (!io_) io_ = std::make_unique<Worker>(2);
    return io_.get();
}

bool KeySort::Fits(size_t bytes) const {
    return chunk_ < chunks_.size() && chunkUsed_ + bytes <= chunks_[chunk_].Size();
}

size_t KeySort::NextChunk() const {
    return chunk_ < chunks_.size() ? chunk_ + 1 : chunk_;
}

int64_t KeySort::NewChunkBytes(size_t bytes) const {
    if (Fits(bytes)) return 0;
    const size_t next = NextChunk();
    const size_t held = next < chunks_.size() ? chunks_[next].Size() : 0;
    return held >= bytes ? 0 : static_cast<int64_t>(PageMemory::RoundUp(std::max(chunkSize_, bytes)) - held);
}

// Entries go into chunks that are kept from run to run: a new run fills the chunks of
// the last one again instead of asking the system for fresh pages. Chunks and the sort
// array are filled whole and take huge pages: a table of gigabytes in small pages spent
// most of its filling in page faults.
char* KeySort::Allocate(size_t bytes) {
    if (!Fits(bytes)) {
        chunk_ = NextChunk();
        const size_t size = std::max(chunkSize_, bytes);
        if (chunk_ == chunks_.size()) {
            chunks_.emplace_back(size, true);
            memoryUsed_ += static_cast<int64_t>(chunks_[chunk_].Size());
        } else if (chunks_[chunk_].Size() < bytes) {
            // The small chunk goes first, so the two are never held together.
            memoryUsed_ -= static_cast<int64_t>(chunks_[chunk_].Size());
            chunks_[chunk_] = PageMemory();
            chunks_[chunk_] = PageMemory(size, true);
            memoryUsed_ += static_cast<int64_t>(chunks_[chunk_].Size());
        }
        chunkUsed_ = 0;
    }
    char* p = chunks_[chunk_].Data() + chunkUsed_;
    chunkUsed_ += bytes;
    return p;
}

void KeySort::ResetMemory(bool release) {
    itemCount_ = 0;
    entryBytes_ = 0;
    inOrder_ = true;
    chunk_ = 0;
    chunkUsed_ = 0;
    if (!release) return;
    itemBlock_ = PageMemory();
    chunks_.clear();
    memoryUsed_ = 0;
}

bool KeySort::Fail(const std::string& path, const std::string& reason) {
    failed_ = true;
    // A run of the work folder is named by its folder, as every failed work file is:
    // the user knows the folder and its disk, never the run's own name.
    failedPath_ = InWorkFolder(path) ? WorkFolderPath() : path;
    failedReason_ = reason;
    return false;
}

size_t KeySort::EntryBytes(const char* entry) const {
    return EntrySize(entry, options_.PayloadBytes);
}

// Whether the entry follows the chain of entries that do not carry their records: after
// its last entry both in the table's order and in the data (a larger offset). Read back
// in the table's order, the chain's records are then read front to back, as the data
// lie, whatever the runs; only entries off the chain need to take their records along.
// Data whose keys come in their order (an ascending number, sorted data) are all chain.
bool KeySort::ExtendsChain(int64_t offset, std::string_view key, uint64_t prefix) {
    if (chained_) {
        // The first eight bytes decide nearly always, without a look at the whole keys.
        if (offset <= chainOffset_ || prefix < chainPrefix_) return false;
        if (prefix == chainPrefix_) {
            const size_t n = std::min(key.size(), chainKey_.size());
            const int c = n == 0 ? 0 : std::memcmp(key.data(), chainKey_.data(), n);
            if (c < 0 || (c == 0 && key.size() < chainKey_.size())) return false;
            // Equal keys follow the offsets' order: only an ascending one keeps the chain.
            if (c == 0 && key.size() == chainKey_.size() && options_.OffsetDescending) return false;
        }
    }
    chained_ = true;
    chainOffset_ = offset;
    chainPrefix_ = prefix;
    chainKey_.assign(key);
    return true;
}

// Whether a run of about `bytes` is written through the system's cache, within the
// table's share of it (Options::CachedRunBytes).
bool KeySort::ThroughCache(int64_t bytes) {
    if (options_.CachedRunBytes < 0) options_.CachedRunBytes = PageMemory::AvailableBytes() / 8;
    if (cachedRunBytes_ + bytes > options_.CachedRunBytes) return false;
    cachedRunBytes_ += bytes;
    return true;
}

bool KeySort::Add(int64_t offset, int32_t length, std::string_view key, std::string_view payload,
                  std::string_view record) {
    if (carry_ && record.size() != static_cast<size_t>(length)) return Fail("");
    const uint64_t prefix = LoadPrefix(key.data(), key.size(), 0);
    // In data in no order nearly every key falls below the chain's last one in its first
    // bytes: that is told here, without a call.
    const bool carried = carry_ && ((chained_ && (offset <= chainOffset_ || prefix < chainPrefix_)) ||
                                    !ExtendsChain(offset, key, prefix));
    const size_t recordBytes = carried ? record.size() : 0;
    const size_t bytes = HeaderBytes + key.size() + options_.PayloadBytes + recordBytes;
    const int64_t more = NewChunkBytes(bytes);
    if (itemCount_ > 0 &&
        (memoryUsed_ + more > runBudget_ || (itemCount_ == ItemCapacity() && !GrowItems(more)))) {
        if (!Spill()) return false;
    }
    // The first entry of a table is taken whatever the budget.
    if (itemCount_ == ItemCapacity()) GrowItems(-1);
    char* e = Allocate(bytes);
    const uint32_t keyLength = static_cast<uint32_t>(key.size()) | (carried ? CarriesBit : 0);
    std::memcpy(e, &offset, 8);
    std::memcpy(e + 8, &length, 4);
    std::memcpy(e + 12, &keyLength, 4);
    if (!key.empty()) std::memcpy(e + HeaderBytes, key.data(), key.size());
    if (options_.PayloadBytes > 0) {
        char* p = e + HeaderBytes + key.size();
        const size_t n = std::min(payload.size(), options_.PayloadBytes);
        if (n > 0) std::memcpy(p, payload.data(), n);
        std::memset(p + n, 0, options_.PayloadBytes - n);
    }
    if (recordBytes > 0)
        std::memcpy(e + HeaderBytes + key.size() + options_.PayloadBytes, record.data(), recordBytes);
    // Entries added in their order (data sorted by the key already) need no sort: the
    // eight leading key bytes decide nearly always, without a look at the whole keys.
    if (inOrder_ && itemCount_ > 0) {
        const Item& prev = Items()[itemCount_ - 1];
        inOrder_ = prefix > prev.Prefix ||
                   (prefix == prev.Prefix &&
                    CompareEntries(ViewOf(prev.Entry), ViewOf(e), options_.OffsetDescending) < 0);
    }
    Items()[itemCount_++] = {prefix, e};
    entryBytes_ += static_cast<int64_t>(bytes);
    ++count_;
    peakMemory_ = std::max(peakMemory_, memoryUsed_);
    if (!planned_) {
        addedBytes_ += static_cast<int64_t>(bytes + sizeof(Item));
        recordBytesAdded_ += int64_t(length) + 1; // its line end, as RecordBytes counts it
        if (addedBytes_ >= options_.SpillRunBytes) PlanRuns();
    }
    return true;
}

// Settles the size of the runs from the first SpillRunBytes of entries: what they took
// per record byte, times the records' bytes, is what the whole table would take.
void KeySort::PlanRuns() {
    planned_ = true;
    if (!runs_.empty() || recordBytesAdded_ <= 0) return;
    const double whole = static_cast<double>(addedBytes_) / static_cast<double>(recordBytesAdded_) *
                         static_cast<double>(options_.RecordBytes);
    // Near the budget the sort array's and the chunks' spare room decide: such a table
    // spills too.
    if (whole <= static_cast<double>(tableBudget_) * 7 / 8) return;
    // A run ends when its next chunk would not fit: up to a chunk short of its size.
    const int64_t oneMergeTakesAll =
        static_cast<int64_t>(whole / static_cast<double>(MaxFanIn - MaxFanIn / 8)) +
        static_cast<int64_t>(chunkSize_);
    // What the table holds already (its chunks and sort array, kept from run to run)
    // is the least a run takes.
    runBudget_ = std::min(tableBudget_, std::max({options_.SpillRunBytes, oneMergeTakesAll, memoryUsed_}));
}

// A larger sort array: twice the old one, or as much as fits beside the entries, the
// old array (held until the items have moved) and `alsoNeeded` more bytes. False when
// that is not a quarter more than the old one: the table spills instead. alsoNeeded < 0:
// an array however small the budget, for a table's first entry.
bool KeySort::GrowItems(int64_t alsoNeeded) {
    const size_t page = PageMemory::PageBytes();
    const size_t old = itemBlock_.Size();
    size_t bytes = std::max(2 * old, page);
    if (old == 0 && options_.ExpectedEntries > 0) {
        // The array for every entry told of at once, where it leaves most of the budget
        // to the entries: no copies of arrays outgrown, no fresh pages for each.
        const int64_t all = options_.ExpectedEntries * static_cast<int64_t>(sizeof(Item));
        if (all <= runBudget_ / 4) bytes = std::max(bytes, PageMemory::RoundUp(static_cast<size_t>(all)));
    }
    if (alsoNeeded >= 0) {
        const int64_t room = runBudget_ - memoryUsed_ - alsoNeeded;
        if (room < static_cast<int64_t>(old + old / 4 + page)) return false;
        bytes = std::min(bytes, static_cast<size_t>(room) / page * page);
    }
    PageMemory bigger(bytes, true);
    if (itemCount_ > 0) std::memcpy(bigger.Data(), itemBlock_.Data(), itemCount_ * sizeof(Item));
    peakMemory_ = std::max(peakMemory_, memoryUsed_ + static_cast<int64_t>(bigger.Size()));
    memoryUsed_ += static_cast<int64_t>(bigger.Size()) - static_cast<int64_t>(old);
    itemBlock_ = std::move(bigger);
    return true;
}

namespace {

// MSD radix sort of items by key byte `depth` on, falling back to a comparison sort
// for small groups and for groups whose keys have all ended.
struct RadixSorter {
    bool OffsetDescending;
    // Entries passed over since the window last had a chance to answer.
    size_t Unanswered = 0;

    template <class It> void Compare(It first, It last, size_t depth) {
        std::sort(first, last, [&](const auto& a, const auto& b) {
            // Within a group the prefixes hold the same bytes of every key, so
            // different prefixes decide without reading the entries.
            if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
            EntryView x = ViewOf(a.Entry), y = ViewOf(b.Entry);
            // The first `depth` bytes are equal in the whole group.
            const size_t skip = std::min<size_t>({depth, x.KeyLength, y.KeyLength});
            x.Key += skip;
            y.Key += skip;
            x.KeyLength -= static_cast<uint32_t>(skip);
            y.KeyLength -= static_cast<uint32_t>(skip);
            return CompareEntries(x, y, OffsetDescending) < 0;
        });
    }

    template <class T> void Sort(T* a, size_t n, size_t depth) {
        std::array<size_t, 256> count;
        std::array<size_t, 257> start;
        for (;;) {
            // A table sorted on the window's thread lets the window answer every few
            // thousand entries passed over, not at each of its many small groups.
            if ((Unanswered += n) >= AnswerEvery) {
                Unanswered = 0;
                KeepAnswering();
            }
            if (n < SmallSort) {
                Compare(a, a + n, depth);
                return;
            }
            const size_t slot = depth % 8;
            if (slot == 0 && depth > 0)
                for (size_t i = 0; i < n; ++i) {
                    if (i + PrefetchAhead < n) __builtin_prefetch(a[i + PrefetchAhead].Entry);
                    const EntryView v = ViewOf(a[i].Entry);
                    a[i].Prefix = LoadPrefix(v.Key, v.KeyLength, depth);
                }
            const int shift = 56 - 8 * static_cast<int>(slot);
            count.fill(0);
            for (size_t i = 0; i < n; ++i) ++count[(a[i].Prefix >> shift) & 0xFF];
            size_t only = 256;
            for (size_t b = 0; b < 256; ++b)
                if (count[b] == n) only = b;
            if (only != 256) {
                // One bucket: when it is the padding of keys that all ended, only the
                // lengths and offsets are left to decide.
                if (only == 0) {
                    bool ended = true;
                    for (size_t i = 0; i < n && ended; ++i) ended = ViewOf(a[i].Entry).KeyLength <= depth;
                    if (ended) {
                        Compare(a, a + n, depth);
                        return;
                    }
                }
                ++depth;
                continue;
            }
            start[0] = 0;
            for (size_t b = 0; b < 256; ++b) start[b + 1] = start[b] + count[b];
            // In-place permutation, bucket by bucket.
            std::array<size_t, 256> next;
            for (size_t b = 0; b < 256; ++b) next[b] = start[b];
            for (size_t b = 0; b < 256; ++b) {
                while (next[b] < start[b + 1]) {
                    T v = a[next[b]];
                    size_t d = (v.Prefix >> shift) & 0xFF;
                    while (d != b) {
                        std::swap(v, a[next[d]++]);
                        d = (v.Prefix >> shift) & 0xFF;
                    }
                    a[next[b]++] = v;
                }
            }
            for (size_t b = 0; b < 256; ++b)
                if (count[b] > 1) Sort(a + start[b], count[b], depth + 1);
            return;
        }
    }
};

} // namespace

void KeySort::SortItems(Item* items, size_t count) const {
    if (inOrder_) return;
    RadixSorter sorter{options_.OffsetDescending};
    sorter.Sort(items, count, 0);
}

bool KeySort::Spill() {
    auto run = std::make_unique<Run>();
    run->PayloadBytes = options_.PayloadBytes;
    run->Path = options_.NewRunFile();
    if (run->Path.empty()) return Fail(run->Path);
    const bool opened = run->File.Open(run->Path, NativeFile::Mode::CreateReadWrite);
    runs_.push_back(std::move(run));
    Run& r = *runs_.back();
    if (!opened) return Fail(r.Path, r.File.LastError());
    const int64_t estimate = entryBytes_;
    r.Cached = ThroughCache(estimate);
    RunWriter out(r, writerBytes_, Io());
    peakMemory_ = std::max(peakMemory_, memoryUsed_ + static_cast<int64_t>(writerBytes_));
    SortItems(Items(), itemCount_);
    const bool ok = WriteRun(Items(), itemCount_, out);
    if (r.Cached) cachedRunBytes_ += r.Size - estimate; // the entries dropped took nothing
    ResetMemory(false);
    return ok || Fail(r.Path, r.File.LastError());
}

// Writes the sorted entries of one run to its file (with FirstOfGroupOnly only the first
// of each group); false when a write failed.
bool KeySort::WriteRun(const Item* items, size_t count, RunWriter& out) {
    const char* last = nullptr; // the entry written last
    for (size_t i = 0; i < count; ++i) {
        if (i % AnswerEvery == 0) KeepAnswering();
        if (i + PrefetchAhead < count) __builtin_prefetch(items[i + PrefetchAhead].Entry);
        const char* entry = items[i].Entry;
        if (options_.FirstOfGroupOnly && last != nullptr && SameLeadingText(KeyOf(last), KeyOf(entry))) {
            ++droppedInRuns_;
            continue;
        }
        out.Add(std::string_view(entry, EntryBytes(entry)));
        last = entry;
    }
    return out.Finish();
}

// Merges runs into fewer, larger runs until at most MaxFanIn are left, so that the
// final merge keeps few files open, each with a useful buffer.
bool KeySort::ReduceRuns() {
    while (runs_.size() > MaxFanIn) {
        const size_t take = std::min(MaxFanIn, runs_.size() - MaxFanIn + 1);
        if (!OpenMerge(0, take, true)) return false;
        auto merged = std::make_unique<Run>();
        merged->PayloadBytes = options_.PayloadBytes;
        int64_t estimate = 0;
        for (size_t i = 0; i < take; ++i) estimate += runs_[i]->Size;
        merged->Cached = ThroughCache(estimate);
        merged->Path = options_.NewRunFile();
        if (merged->Path.empty() || !merged->File.Open(merged->Path, NativeFile::Mode::CreateReadWrite)) {
            const std::string path = merged->Path, reason = merged->File.LastError();
            runs_.push_back(std::move(merged));
            return Fail(path, reason);
        }
        RunWriter out(*merged, writerBytes_, Io());
        KeyEntry e;
        next_ = 0;
        passed_ = 0;
        inGroup_ = false;
        merging_ = true;
        int64_t kept = 0;
        while (Next(e)) {
            out.Add(runs_[first_ + static_cast<size_t>(tree_[0])]->Current);
            if (++kept % AnswerEvery == 0) KeepAnswering();
        }
        droppedInRuns_ += passed_ - kept;
        passed_ = 0;
        merging_ = false;
        if (failed_) return false;
        if (!out.Finish()) {
            const std::string path = merged->Path, reason = merged->File.LastError();
            runs_.push_back(std::move(merged));
            return Fail(path, reason);
        }
        if (merged->Cached) cachedRunBytes_ += merged->Size - estimate;
        if (discarder_) discarder_->Drain();
        for (size_t i = 0; i < take; ++i) RemoveRun(*runs_[i]);
        runs_.erase(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(take));
        runs_.push_back(std::move(merged));
    }
    return true;
}

bool KeySort::Finish() {
    if (failed_) return false;
    if (!runs_.empty()) {
        if (itemCount_ > 0 && !Spill()) return false;
        ResetMemory(true); // the merge's buffers take the budget now
        if (!ReduceRuns()) return false;
        next_ = 0; // nothing handed out yet
        merging_ = true;
    } else {
        SortItems(Items(), itemCount_);
    }
    return Rewind();
}

bool KeySort::OpenMerge() {
    return OpenMerge(0, runs_.size(), options_.ReadOnce);
}

// Runs first .. last - 1 into the merge, each with its share of the budget as buffer.
// The merge is a tree of losers: every inner node holds the run that lost the match
// there, node 0 the winner, so the next entry costs one match per level.
bool KeySort::OpenMerge(size_t first, size_t last, bool discard) {
    first_ = first;
    const size_t k = last - first;
    bool bad = false;
    const size_t buffer = static_cast<size_t>(
        std::clamp<int64_t>(options_.MemoryBudget / static_cast<int64_t>(k + 1), 4096, RunBufferBytes));
    heads_.assign(k, nullptr);
    if (discard && !discarder_) discarder_ = std::make_unique<Worker>(1);
    for (size_t i = 0; i < k; ++i) {
        Run& r = *runs_[first + i];
        if (!r.Open(buffer, Io(), discard ? discarder_.get() : nullptr))
            return Fail(r.Path, r.File.LastError());
        if (r.Advance(bad)) heads_[i] = r.Current.data();
        if (bad) return Fail(r.Path, r.Lost.empty() ? r.File.LastError() : r.Lost);
    }
    std::vector<int> winners(2 * k);
    for (size_t i = 0; i < k; ++i) winners[k + i] = static_cast<int>(i);
    tree_.assign(std::max<size_t>(k, 1), 0);
    for (size_t n = k; n-- > 1;) {
        const int a = winners[2 * n], b = winners[2 * n + 1];
        const bool aFirst = Before(a, b);
        winners[n] = aFirst ? a : b;
        tree_[n] = aFirst ? b : a;
    }
    tree_[0] = k > 1 ? winners[1] : 0;
    return true;
}

// Whether merge input a's entry comes before b's; an input that has ended comes last.
bool KeySort::Before(int a, int b) const {
    const char* x = heads_[static_cast<size_t>(a)];
    const char* y = heads_[static_cast<size_t>(b)];
    if (x == nullptr || y == nullptr) return y == nullptr && x != nullptr;
    return CompareEntries(ViewOf(x), ViewOf(y), options_.OffsetDescending) < 0;
}

bool KeySort::Rewind() {
    if (merging_ && options_.ReadOnce && next_ > 0) return Fail(""); // the runs are given back
    next_ = 0;
    passed_ = 0;
    inGroup_ = false;
    if (failed_) return false;
    return merging_ ? OpenMerge() : true;
}

bool KeySort::Next(KeyEntry& entry) {
    while (NextEntry(entry)) {
        ++passed_;
        if (!options_.FirstOfGroupOnly) return true;
        if (inGroup_ && SameLeadingText(group_, entry.Key)) continue;
        group_.assign(entry.Key.substr(0, LeadingTextLength(entry.Key)));
        inGroup_ = true;
        return true;
    }
    return false;
}

bool KeySort::NextEntry(KeyEntry& entry) {
    if (failed_) return false;
    if (!merging_) {
        if (next_ >= itemCount_) return false;
        // In key order the entries lie scattered over the chunks.
        if (next_ + PrefetchAhead < itemCount_) __builtin_prefetch(Items()[next_ + PrefetchAhead].Entry);
        const EntryView v = ViewOf(Items()[next_++].Entry);
        SetEntry(v, options_.PayloadBytes, entry);
        return true;
    }
    // The entry handed out last is replaced by its run's next one, which then plays
    // its way up from its leaf.
    if (next_ > 0 && !heads_.empty()) {
        int w = tree_[0];
        Run& r = *runs_[first_ + static_cast<size_t>(w)];
        bool bad = false;
        heads_[static_cast<size_t>(w)] = r.Advance(bad) ? r.Current.data() : nullptr;
        if (bad) return Fail(r.Path, r.Lost.empty() ? r.File.LastError() : r.Lost);
        for (size_t n = (static_cast<size_t>(w) + heads_.size()) / 2; n >= 1; n /= 2)
            if (Before(tree_[n], w)) std::swap(tree_[n], w);
        tree_[0] = w;
    }
    if (heads_.empty() || heads_[static_cast<size_t>(tree_[0])] == nullptr) return false;
    ++next_;
    // The winner stays in its run's buffer until the next call.
    SetEntry(ViewOf(heads_[static_cast<size_t>(tree_[0])]), options_.PayloadBytes, entry);
    return true;
}

} // namespace dv
