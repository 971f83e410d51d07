/*
 * Tallies characters and fields over data that is read front to back, a block or a record at a
 * time. CountCharacters and CountDataCharacters differ only in their byte source: each passes a
 * read function to CountRead, which splits the bytes into line ends, single bytes and pairs, while
 * a Counter made for that pass turns each character into totals and table rows. The field
 * functions go through ForEachRecord instead, which numbers the records from 0. Both loops take a
 * failed read for the end of the data, so the failure is asked for after the pass and decides
 * whether the counts are complete.
 */
#include "app/CharCount.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/ProgressScope.h"
#include "common/Tokens.h"
#include "document/TextStream.h"
#include "document/WorkStore.h"

namespace dv {

namespace {

// The gap between the two ranges, 0xA0 to 0xDF, holds the single-byte katakana of Shift_JIS, so
// those bytes count as half-width.
inline bool IsLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFE);
}

// The counting state of one pass: a slot per code (-1 = not in the table).
class Counter {
public:
    // Rows must be empty here, because slots are indexes into it. A negative maxChar becomes 0,
    // which leaves the table empty and shows no message. With 65536 slots every one- or two-byte
    // code has its own, so Add needs no range check.
    Counter(UiOwner owner, int maxChar, int charType, CharCountResult& out)
        : owner_(owner), limit_(static_cast<size_t>(std::max(0, maxChar))), type_(charType), out_(out),
          slot_(new int32_t[65536]) {
        std::fill(slot_.get(), slot_.get() + 65536, -1);
    }

    // The totals are raised before the type filter, so they cover characters that never get a row.
    void Add(unsigned code, bool full) {
        if (full)
            ++out_.FullWidth;
        else
            ++out_.HalfWidth;
        switch (type_) {
        case chartype::FullWidthOnly:
            if (!full) return;
            break;
        case chartype::HalfWidthOnly:
            if (full) return;
            break;
        case chartype::LettersOnly:
            if (!((code >= 0x41 && code <= 0x5A) || (code >= 0x61 && code <= 0x7A))) return;
            break;
        case chartype::KanjiOnly:
            if (code < 0x889F) return;
            break;
        default:
            break;
        }
        int32_t& s = slot_[code];
        if (s >= 0) {
            ++out_.Rows[static_cast<size_t>(s)].Count;
            return;
        }
        // Characters already in the table returned above, so their counts keep rising after it is
        // full; only new ones are dropped, and their slot stays -1.
        if (out_.Rows.size() >= limit_) return;
        s = static_cast<int32_t>(out_.Rows.size());
        out_.Rows.push_back({code, 1});
        // Rows grows by one at a time and never past the limit, so this holds only once per pass.
        if (out_.Rows.size() == limit_) {
            out_.LimitReached = true;
            MessageBoxById(owner_, "", 30065, mb::IconInformation);
        }
    }

private:
    UiOwner owner_;
    size_t limit_;
    int type_;
    CharCountResult& out_;
    std::unique_ptr<int32_t[]> slot_;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

namespace {

// Counts what `read(buffer, n)` gives until it gives nothing; `length` is the bytes
// expected, for the progress.
template <typename Read>
void CountRead(UiOwner owner, int64_t length, int maxChar, int charType, CharCountResult& out,
               const std::function<void(int permille)>& progress, Read read) {
    out = CharCountResult{};
    // Keeps the per mille division below from dividing by zero on empty input.
    length = std::max<int64_t>(1, length);
    Counter counter(owner, maxChar, charType, out);
    constexpr size_t kBlock = size_t(1) << 20;
    // The extra byte makes room for a carried byte in front of a full block.
    std::unique_ptr<unsigned char[]> buf(new unsigned char[kBlock + 1]);
    size_t carry = 0; // a lead byte or a CR kept for the next block
    int64_t done = 0;
    int shown = -1;
    for (;;) {
        const size_t got = read(buf.get() + carry, kBlock);
        const size_t n = carry + got;
        // Only an empty read is the end; a short one is not. A byte still carried then is counted
        // on its own.
        const bool atEnd = got == 0;
        if (n == 0) break;
        size_t i = 0;
        // At the end of a block a lead byte or a CR waits for the byte after it.
        const size_t stop = atEnd ? n : n - 1;
        while (i < stop) {
            const unsigned char b = buf[i];
            if (b == '\n') {
                ++out.LineEnds;
                ++i;
            } else if (b == '\r' && i + 1 < n && buf[i + 1] == '\n') {
                // Only the CR is skipped; the next turn counts the LF. A CR without an LF falls
                // through to the last branch as a half-width character.
                ++i; // CR LF reads as LF
            } else if (IsLead(b) && i + 1 < n && buf[i + 1] != '\r' && buf[i + 1] != '\n') {
                counter.Add(static_cast<unsigned>(b) << 8 | buf[i + 1], true);
                i += 2;
            } else {
                counter.Add(b, false);
                ++i;
            }
        }
        if (atEnd) break;
        // At most one byte is left. With 41 82 A0 82 in the buffer, stop is 3: 41 and the pair
        // 82A0 are counted, i ends at 3, and the last 82 moves to the front to meet its trail
        // byte. Had the block ended after A0, the pair would have taken i to n and nothing would
        // be carried.
        carry = n - i;
        if (carry) buf[0] = buf[i];
        done += static_cast<int64_t>(got);
        if (progress) {
            const int permille = static_cast<int>(done * 1000 / length);
            if (permille != shown) progress(shown = permille);
        }
    }
    if (progress) progress(0);
}

} // namespace

int CountCharacters(UiOwner owner, const std::string& path, int maxChar, int charType, CharCountResult& out,
                    const std::function<void(int permille)>& progress) {
    out = CharCountResult{};
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return 0;
    // The size serves the progress only; the reads run until the file gives no more.
    std::fseek(file.get(), 0, SEEK_END);
    const int64_t length = static_cast<int64_t>(std::ftell(file.get()));
    std::fseek(file.get(), 0, SEEK_SET);
    CountRead(owner, length, maxChar, charType, out, progress,
              [&](unsigned char* p, size_t n) { return std::fread(p, 1, n, file.get()); });
    // A read error ends the reads as the file's end would: it fails the count.
    return std::ferror(file.get()) ? 0 : 1;
}

std::string CountDataCharacters(UiOwner owner, WorkStore& store, int maxChar, int charType,
                                CharCountResult& out, const std::function<void(int permille)>& progress) {
    out = CharCountResult{};
    std::string error;
    auto in = store.OpenDataStream(error);
    // An empty text means success to the caller, so a failure without a reason gets a general one.
    if (!in) return error.empty() ? NativeFile::EndedEarly : error;
    CountRead(owner, in->Size(), maxChar, charType, out, progress,
              [&](unsigned char* p, size_t n) { return in->Read(reinterpret_cast<char*>(p), n); });
    // After a failure `out` still holds what was counted up to that point.
    return in->Failed() ? in->LastError() : std::string();
}

std::vector<std::string> OccurrenceCells(const CharOccurrence& c) {
    char count[32], code[16], decimal[16];
    std::snprintf(count, sizeof count, "%6lld", static_cast<long long>(c.Count));
    std::snprintf(code, sizeof code, "0x%04X", c.Code);
    std::snprintf(decimal, sizeof decimal, "%u", c.Code);
    std::string ch;
    // A code of 0x82A0 becomes the two bytes 82 A0, lead first.
    if (c.Code < 256)
        ch = std::string(1, static_cast<char>(c.Code));
    else
        ch = {static_cast<char>(c.Code >> 8), static_cast<char>(c.Code & 0xFF)};
    return {count, ch, code, decimal};
}

namespace {

// Calls `each` with every record of the data, from the first; the reason when they
// could not all be read, else the empty text.
template <typename F> std::string ForEachRecord(WorkStore& store, F each) {
    std::string error;
    auto in = store.OpenDataStream(error);
    if (!in) return error.empty() ? NativeFile::EndedEarly : error;
    std::string line;
    int64_t record = 0;
    while (in->ReadLine(line)) each(record++, line);
    return in->Failed() ? in->LastError() : std::string();
}

} // namespace

std::vector<std::pair<int, int64_t>> FieldCountHistogram(WorkStore& store, char delimiter,
                                                         std::string& failure) {
    std::vector<std::pair<int, int64_t>> rows;
    failure.clear();
    if (!store.IsLoaded()) return rows;
    const int most = store.FieldCount, fewest = store.FewestFields;
    // With equal bounds all records fall into one row, so the data is not read.
    if (most == fewest) {
        rows.emplace_back(most, store.RecordCount);
        return rows;
    }
    const int lo = std::min(most, fewest), hi = std::max(most, fewest);
    std::vector<int64_t> counts(static_cast<size_t>(hi - lo + 1), 0);
    failure = ForEachRecord(store, [&](int64_t, const std::string& line) {
        // The clamp keeps the index inside `counts`. With bounds 3 and 5 there are three slots,
        // and a record of 4 fields goes to slot 1.
        const int n = std::clamp(CountDelimitedFields(line, delimiter), lo, hi);
        ++counts[static_cast<size_t>(n - lo)];
    });
    if (!failure.empty()) return rows;
    for (int n = lo; n <= hi; ++n) rows.emplace_back(n, counts[static_cast<size_t>(n - lo)]);
    return rows;
}

FieldExtremes FindFieldExtremes(WorkStore& store, char delimiter) {
    FieldExtremes e;
    int most = -1, fewest = -1;
    ProgressScope progress;
    const int step = InitProgress(store.RecordCount);
    Ui& ui = App().GetUi();
    e.Failure = ForEachRecord(store, [&](int64_t record, const std::string& line) {
        const int n = 1 + static_cast<int>(std::count(line.begin(), line.end(), delimiter));
        // The strict comparisons keep the earliest record on a tie, and the first record sets both
        // ends.
        if (n > most) most = n, e.Most = record;
        if (fewest < 0 || n < fewest) fewest = n, e.Fewest = record;
        // The bar moves once every `step` records: with a step of 50, record 99 is the 100th and
        // sets position 2.
        if ((record + 1) % step == 0) ui.SetProgressPos(static_cast<int>((record + 1) / step));
    });
    ui.SetProgressPos(0);
    return e;
}

} // namespace dv
