#include "document/LineScan.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "document/TextStream.h"
#include "document/WorkStore.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define DV_SCAN_SSE2 1
#endif
// GCC and clang on x86 also get a 32-byte variant, chosen at run time.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define DV_SCAN_AVX2 1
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

// Classifies `count` blocks of 64 bytes.
void ClassifyBlocks(const char* p, size_t count, char delimiter, Masks* out) {
    for (size_t i = 0; i < count; ++i) out[i] = Classify(p + 64 * i, delimiter);
}

#ifdef DV_SCAN_AVX2
#define DV_AVX2 __attribute__((target("avx2")))
DV_AVX2 inline uint64_t Bits(__m256i v) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(v));
}

DV_AVX2 inline __m256i LeadBytes(__m256i v) {
    const __m256i lo1 = _mm256_set1_epi8(static_cast<char>(0x80)); // > 0x80 (signed -128)
    const __m256i hi1 = _mm256_set1_epi8(static_cast<char>(0xA0)); // < 0xA0
    const __m256i lo2 = _mm256_set1_epi8(static_cast<char>(0xDF)); // > 0xDF
    const __m256i hi2 = _mm256_set1_epi8(static_cast<char>(0xFF)); // < 0xFF
    return _mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi8(v, lo1), _mm256_cmpgt_epi8(hi1, v)),
                           _mm256_and_si256(_mm256_cmpgt_epi8(v, lo2), _mm256_cmpgt_epi8(hi2, v)));
}

DV_AVX2 void ClassifyBlocksAvx2(const char* p, size_t count, char delimiter, Masks* out) {
    const __m256i d = _mm256_set1_epi8(delimiter);
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    for (size_t i = 0; i < count; ++i, p += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        Masks& m = out[i];
        m.lead = Bits(LeadBytes(a)) | Bits(LeadBytes(b)) << 32;
        m.delim = Bits(_mm256_cmpeq_epi8(a, d)) | Bits(_mm256_cmpeq_epi8(b, d)) << 32;
        m.cr = Bits(_mm256_cmpeq_epi8(a, cr)) | Bits(_mm256_cmpeq_epi8(b, cr)) << 32;
        m.lf = Bits(_mm256_cmpeq_epi8(a, lf)) | Bits(_mm256_cmpeq_epi8(b, lf)) << 32;
    }
}
#undef DV_AVX2
#endif

using ClassifyFn = void (*)(const char*, size_t, char, Masks*);

ClassifyFn ChooseClassify() {
#ifdef DV_SCAN_AVX2
    if (__builtin_cpu_supports("avx2")) return ClassifyBlocksAvx2;
#endif
    return ClassifyBlocks;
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

// Writes `v` as decimal digits right-aligned in an index entry, blanks on the left;
// two digits at a time.
inline void FormatEntry(char* e, uint64_t v) {
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    std::memcpy(e, "           ", IndexEntryBytes);
    char* p = e + IndexEntryBytes;
    while (v >= 100) {
        const uint64_t q = v / 100;
        p -= 2;
        std::memcpy(p, pairs + 2 * (v - 100 * q), 2);
        v = q;
    }
    if (v >= 10) {
        p -= 2;
        std::memcpy(p, pairs + 2 * v, 2);
    } else {
        *--p = static_cast<char>('0' + v);
    }
}

} // namespace

LineScanner::LineScanner(char delimiter, int* widths, TextStream* index)
    : delimiter_(delimiter), widths_(widths), index_(index) {
    if (index_) {
        entriesSize_ = EntriesPerFlush * IndexEntryBytes;
        entries_ = PageMemory(entriesSize_);
    }
}

// The delimiters of `d` (bits of the block at `base`), all inside the current line.
inline void LineScanner::Delimiters(uint64_t d, int64_t base) {
    // The line's state in locals: the width counters are ints too, and stores through
    // them would otherwise make every member be read again.
    int* const widths = widths_;
    int fields = fields_;
    int64_t fieldStart = fieldStart_;
    while (d) {
        const int64_t pos = base + CountTrailingZeros(d);
        d &= d - 1;
        if (widths && fields <= MaxFields) {
            const int w = static_cast<int>(pos - fieldStart);
            if (w > widths[fields - 1]) widths[fields - 1] = w;
        }
        ++fields;
        fieldStart = pos + 1;
    }
    fields_ = fields;
    fieldStart_ = fieldStart;
}

void LineScanner::Feed(const char* data, size_t n) {
    static const ClassifyFn classify = ChooseClassify();
    constexpr size_t Batch = 64; // blocks classified at once
    Masks masks[Batch];
    while (n >= 64 && error_ == Error::None) {
        const size_t count = std::min(n / 64, Batch);
        classify(data, count, delimiter_, masks);
        for (size_t i = 0; i < count && error_ == Error::None; ++i) {
            const Masks& m = masks[i];
            const uint64_t trails = TrailsAfterRuns(m.lead, prevOdd_);
            const uint64_t delims = m.delim & ~trails;
            const uint64_t eol = m.cr | m.lf;
            if (eol == 0 && pendingCr_ < 0)
                Delimiters(delims, total_);
            else
                Events(data, total_, delims, eol, 64);
            total_ += 64;
            data += 64;
            n -= 64;
        }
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
}

// The events of one block in order: the delimiters before each line end go in one run,
// then the line end. A CR as the block's last data byte waits for the next byte.
void LineScanner::Events(const char* p, int64_t base, uint64_t delims, uint64_t eol, size_t valid) {
    if (pendingCr_ >= 0) {
        // The CR was the last byte before this block.
        const int64_t cr = pendingCr_;
        pendingCr_ = -1;
        if (p[0] == '\n') {
            eol &= ~uint64_t(1);
            LineEnd(cr, base + 1, cr - lineStart_ + 2);
        } else {
            clean_ = false;
            LineEnd(cr, cr + 1, cr - lineStart_ + 2);
        }
        if (error_ != Error::None) return;
    }
    for (;;) {
        const uint64_t before = eol ? (eol & (0 - eol)) - 1 : ~uint64_t(0);
        if (delims & before) Delimiters(delims & before, base);
        delims &= ~before;
        if (!eol) return;
        const int bit = CountTrailingZeros(eol);
        eol &= eol - 1;
        const int64_t pos = base + bit;
        if (p[bit] == '\r') {
            if (static_cast<size_t>(bit) + 1 >= valid) {
                pendingCr_ = pos;
                return;
            }
            if (p[bit + 1] == '\n') {
                eol &= eol - 1; // the LF, the next event
                LineEnd(pos, pos + 2, pos - lineStart_ + 2);
            } else {
                clean_ = false; // a lone CR
                LineEnd(pos, pos + 1, pos - lineStart_ + 2);
            }
        } else {
            clean_ = false; // a lone LF
            LineEnd(pos, pos + 1, pos - lineStart_ + 2);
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
    Events(p, base, m.delim & ~trails, m.cr | m.lf, valid);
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
        FormatEntry(entries_.Data() + used_, static_cast<uint64_t>(next));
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
    index_->Write(std::string_view(entries_.Data(), used_));
    used_ = 0;
}

bool LineScanner::Finish(bool addLineEnd) {
    if (error_ == Error::None) {
        if (pendingCr_ >= 0) {
            // A CR as the very last byte; the caller's added line end makes it CR LF.
            const int64_t cr = pendingCr_;
            pendingCr_ = -1;
            clean_ = false;
            LineEnd(cr, addLineEnd ? cr + 2 : cr + 1, cr - lineStart_ + 2);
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
