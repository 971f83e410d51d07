#include "document/LineScan.h"

#include <climits>
#include <cstring>

#include "document/TextStream.h"
#include "document/WorkStore.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define DV_SCAN_SSE2 1
#endif

namespace dv {

namespace {

constexpr int64_t MaxIndexedOffset = 99999999999LL; // what 11 characters can hold
constexpr size_t EntriesPerFlush = 64 * 1024;

inline int CountTrailingZeros(uint64_t v) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(v);
#else
    int n = 0;
    while (!(v & 1)) {
        v >>= 1;
        ++n;
    }
    return n;
#endif
}

inline bool AddOverflow(uint64_t a, uint64_t b, uint64_t* out) {
    *out = a + b;
    return *out < a;
}

struct Masks {
    uint64_t lead = 0, delim = 0, cr = 0, lf = 0;
};

inline Masks Classify(const char* p, char delimiter) {
    Masks m;
#ifdef DV_SCAN_SSE2
    const __m128i d = _mm_set1_epi8(delimiter);
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i lo1 = _mm_set1_epi8(static_cast<char>(0x80)); // > 0x80 (signed -128)
    const __m128i hi1 = _mm_set1_epi8(static_cast<char>(0xA0)); // < 0xA0
    const __m128i lo2 = _mm_set1_epi8(static_cast<char>(0xDF)); // > 0xDF
    const __m128i hi2 = _mm_set1_epi8(static_cast<char>(0xFF)); // < 0xFF
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i r1 = _mm_and_si128(_mm_cmpgt_epi8(v, lo1), _mm_cmpgt_epi8(hi1, v));
        const __m128i r2 = _mm_and_si128(_mm_cmpgt_epi8(v, lo2), _mm_cmpgt_epi8(hi2, v));
        const int shift = 16 * k;
        m.lead |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_or_si128(r1, r2))))
                  << shift;
        m.delim |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, d))))
                   << shift;
        m.cr |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr))))
                << shift;
        m.lf |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))))
                << shift;
    }
#else
    for (int i = 0; i < 64; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        const uint64_t bit = uint64_t(1) << i;
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE)) m.lead |= bit;
        if (p[i] == delimiter) m.delim |= bit;
        if (c == '\r') m.cr |= bit;
        if (c == '\n') m.lf |= bit;
    }
#endif
    return m;
}

// Positions consumed as trail bytes by a preceding odd-length run of lead-range bytes,
// for bytes outside such runs (the pairing inside a run does not matter to the scan).
inline uint64_t TrailsAfterRuns(uint64_t runs, uint64_t& prevOdd) {
    constexpr uint64_t even = 0x5555555555555555ULL;
    const uint64_t startEdges = runs & ~(runs << 1);
    const uint64_t evenStartMask = even ^ prevOdd;
    const uint64_t evenStarts = startEdges & evenStartMask;
    const uint64_t oddStarts = startEdges & ~evenStartMask;
    const uint64_t evenCarries = runs + evenStarts;
    uint64_t oddCarries;
    const bool endsOdd = AddOverflow(runs, oddStarts, &oddCarries);
    oddCarries |= prevOdd;
    prevOdd = endsOdd ? 1 : 0;
    const uint64_t evenCarryEnds = evenCarries & ~runs;
    const uint64_t oddCarryEnds = oddCarries & ~runs;
    return (evenCarryEnds & ~even) | (oddCarryEnds & even);
}

// Adds `delta` to a right-aligned decimal entry in place (offsets only grow, by a
// record at a time, so this touches a few digits instead of converting anew).
inline void AddToEntry(char* e, int64_t delta) {
    int carry = 0;
    for (int i = IndexEntryBytes - 1; i >= 0 && (delta > 0 || carry); --i) {
        int d = (e[i] == ' ' ? 0 : e[i] - '0') + static_cast<int>(delta % 10) + carry;
        delta /= 10;
        carry = d >= 10;
        if (carry) d -= 10;
        e[i] = static_cast<char>('0' + d);
    }
}

} // namespace

LineScanner::LineScanner(char delimiter, int* widths, TextStream* index)
    : delimiter_(delimiter), widths_(widths), index_(index) {
    if (index_) {
        entriesSize_ = EntriesPerFlush * IndexEntryBytes;
        entries_.reset(new char[entriesSize_]);
    }
    std::memset(entry_, ' ', IndexEntryBytes);
    entry_[IndexEntryBytes - 1] = '0';
}

void LineScanner::Feed(const char* data, size_t n) {
    // The hot loop keeps the line's state in locals: the width counters are ints too,
    // and stores through them would otherwise make every member be read again.
    const char delimiter = delimiter_;
    int* const widths = widths_;
    while (n >= 64 && error_ == Error::None) {
        const Masks m = Classify(data, delimiter);
        const uint64_t trails = TrailsAfterRuns(m.lead, prevOdd_);
        uint64_t delims = m.delim & ~trails;
        const uint64_t eol = m.cr | m.lf;
        if (eol == 0 && pendingCr_ < 0) {
            int fields = fields_;
            int64_t fieldStart = fieldStart_;
            while (delims) {
                const int64_t pos = total_ + CountTrailingZeros(delims);
                delims &= delims - 1;
                if (widths && fields <= MaxFields) {
                    const int w = static_cast<int>(pos - fieldStart);
                    if (w > widths[fields - 1]) widths[fields - 1] = w;
                }
                ++fields;
                fieldStart = pos + 1;
            }
            fields_ = fields;
            fieldStart_ = fieldStart;
        } else {
            Events(data, total_, delims | eol);
        }
        total_ += 64;
        data += 64;
        n -= 64;
    }
    if (error_ != Error::None) {
        total_ += static_cast<int64_t>(n);
        return;
    }
    if (n > 0) {
        // The rest as a block padded with zero bytes (neither events nor lead bytes).
        char tail[64] = {};
        std::memcpy(tail, data, n);
        Block(tail, total_, n);
        total_ += static_cast<int64_t>(n);
    }
    // A CR followed by anything but LF is a line end of its own; only a CR that is the
    // last byte fed waits for the next bytes.
    if (pendingCr_ >= 0 && pendingCr_ + 1 < total_ && error_ == Error::None) {
        const int64_t cr = pendingCr_;
        pendingCr_ = -1;
        clean_ = false;
        LineEnd(cr, cr + 1, cr - lineStart_ + 2);
    }
}

void LineScanner::Events(const char* p, int64_t base, uint64_t events) {
    while (events) {
        const int bit = CountTrailingZeros(events);
        events &= events - 1;
        const int64_t pos = base + bit;
        const char byte = p[bit];
        bool consumed = false;
        if (pendingCr_ >= 0) ResolveCr(pos, byte, consumed);
        if (consumed) continue;
        if (byte == '\r') {
            pendingCr_ = pos;
        } else if (byte == '\n') {
            clean_ = false;
            LineEnd(pos, pos + 1, pos - lineStart_ + 2);
        } else {
            Delimiter(pos);
        }
        if (error_ != Error::None) return;
    }
}

void LineScanner::Block(const char* p, int64_t base, size_t valid) {
    const Masks m = Classify(p, delimiter_);
    // The delimiter character can never be a lead byte (it is ASCII), so the only
    // question is whether it is a trail byte.
    const uint64_t trails = TrailsAfterRuns(m.lead, prevOdd_);
    // After a short block the next bytes continue the run it ended in, if any.
    if (valid < 64) prevOdd_ = (trails >> valid) & 1;
    Events(p, base, (m.delim & ~trails) | m.cr | m.lf);
}

void LineScanner::ResolveCr(int64_t pos, char byte, bool& consumed) {
    const int64_t cr = pendingCr_;
    pendingCr_ = -1;
    if (byte == '\n' && pos == cr + 1) {
        LineEnd(cr, pos + 1, cr - lineStart_ + 2);
        consumed = true;
        return;
    }
    clean_ = false; // a lone CR
    LineEnd(cr, cr + 1, cr - lineStart_ + 2);
}

void LineScanner::Delimiter(int64_t pos) {
    if (widths_ && fields_ <= MaxFields) {
        const int w = static_cast<int>(pos - fieldStart_);
        if (w > widths_[fields_ - 1]) widths_[fields_ - 1] = w;
    }
    ++fields_;
    fieldStart_ = pos + 1;
}

void LineScanner::LineEnd(int64_t end, int64_t next, int64_t counted) {
    if (error_ != Error::None) return;
    if (counted > MaxRecordBytes + 2) {
        error_ = Error::RecordTooLong;
        errorLength_ = counted;
        return;
    }
    const int L = static_cast<int>(counted);
    if (L > LongestLine) {
        LongestLine = L;
        LongestLineRecord = Records;
    }
    if (L < ShortestLine) {
        ShortestLine = L;
        ShortestLineRecord = Records;
    }
    if (next > MaxIndexedOffset || Records == INT_MAX - 1) {
        error_ = Error::TooLarge;
        return;
    }
    if (index_) {
        AddToEntry(entry_, next - entryValue_);
        entryValue_ = next;
        std::memcpy(entries_.get() + used_, entry_, IndexEntryBytes);
        used_ += IndexEntryBytes;
        if (used_ == entriesSize_) FlushEntries();
    }
    if (fields_ > MaxFields) {
        error_ = Error::TooManyFields;
        return;
    }
    if (widths_) {
        const int w = static_cast<int>(end - fieldStart_);
        if (w > widths_[fields_ - 1]) widths_[fields_ - 1] = w;
    }
    if (fields_ > FieldCount) {
        FieldCount = fields_;
        MostFieldsRecord = Records;
    }
    if (fields_ < FewestFields) {
        FewestFields = fields_;
        FewestFieldsRecord = Records;
    }
    ++Records;
    lineStart_ = fieldStart_ = next;
    fields_ = 1;
}

void LineScanner::FlushEntries() {
    if (!index_ || used_ == 0) return;
    index_->Write(std::string_view(entries_.get(), used_));
    used_ = 0;
}

bool LineScanner::Finish(bool addLineEnd) {
    if (error_ == Error::None) {
        if (pendingCr_ >= 0) {
            // A CR as the very last byte.
            const int64_t cr = pendingCr_;
            pendingCr_ = -1;
            clean_ = false;
            LineEnd(cr, cr + 1, cr - lineStart_ + 2);
        } else if (lineStart_ < total_) {
            const int64_t t = total_ - lineStart_;
            if (addLineEnd)
                LineEnd(total_, total_ + 2, t + 2);
            else
                LineEnd(total_, total_, t + 1);
        }
    }
    FlushEntries();
    if (index_ && !index_->Flush()) indexFailed_ = true;
    return !indexFailed_;
}

} // namespace dv
