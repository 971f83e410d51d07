/*
 * Finds the first occurrence of a byte string by comparing whole blocks of start positions at
 * once. FindBytes settles the empty, impossible and one-byte cases itself and passes longer
 * patterns to a search routine picked once per process. The vector routines turn each block into a
 * bit mask of likely starts, which Candidates confirms in ascending order, so the earliest match
 * wins. When too little text is left for a full block, they hand their position to Scalar, which
 * finishes the range.
 */
#include "common/ByteSearch.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define DV_SEARCH_SSE2 1
#endif
// GCC and clang on x86 also get a 32-byte variant, chosen at run time.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define DV_SEARCH_AVX2 1
#endif

namespace dv {

namespace {

constexpr size_t npos = std::string_view::npos;

// Checks the candidates of one window: bit k set means the first two and the last byte
// of the pattern match at position i + k (a double-byte first character whole, so its
// lead byte, frequent in Japanese text, alone does not make a candidate).
inline size_t Candidates(const char* t, size_t i, uint32_t mask, const char* p, size_t m) {
    while (mask) {
        const size_t at = i + static_cast<size_t>(std::countr_zero(mask));
        // The mask has already proved bytes 0, 1 and m - 1, so only the m - 3 bytes between are
        // compared: for m = 5, offsets 2 and 3. Testing m <= 3 first also keeps the unsigned m - 3
        // from wrapping when m is 2.
        if (m <= 3 || std::memcmp(t + at + 2, p + 2, m - 3) == 0) return at;
        mask &= mask - 1;
    }
    return npos;
}

// The plain search over [i, n), for what the vector loops leave.
size_t Scalar(const char* t, size_t n, size_t i, const char* p, size_t m) {
    for (; i + m <= n; ++i) {
        // The count is the number of starts that still fit: n = 10, m = 4, i = 2 gives 5,
        // positions 2 to 6.
        const void* q = std::memchr(t + i, p[0], n - m + 1 - i);
        if (!q) return npos;
        i = static_cast<size_t>(static_cast<const char*>(q) - t);
        if (t[i + m - 1] == p[m - 1] && std::memcmp(t + i, p, m) == 0) return i;
    }
    return npos;
}

#ifdef DV_SEARCH_SSE2
size_t Sse2(const char* t, size_t n, size_t i, const char* p, size_t m) {
    const __m128i first = _mm_set1_epi8(p[0]);
    const __m128i second = _mm_set1_epi8(p[1]);
    const __m128i last = _mm_set1_epi8(p[m - 1]);
    // The load at i + m - 1 reaches furthest, so it sets the bound. With n = 40 and m = 4, blocks
    // start at 0 and 16, and Scalar takes over at 32.
    for (; i + m - 1 + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 1));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + m - 1));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last));
        const uint32_t mask =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(both, _mm_cmpeq_epi8(a2, second))));
        if (mask) {
            const size_t at = Candidates(t, i, mask, p, m);
            if (at != npos) return at;
        }
    }
    return Scalar(t, n, i, p, m);
}
#endif

#ifdef DV_SEARCH_AVX2
// The target attribute enables AVX2 for this function alone, so it may run only after the CPU
// check in ChooseSearch.
__attribute__((target("avx2"))) size_t Avx2(const char* t, size_t n, size_t i, const char* p, size_t m) {
    const __m256i first = _mm256_set1_epi8(p[0]);
    const __m256i second = _mm256_set1_epi8(p[1]);
    const __m256i last = _mm256_set1_epi8(p[m - 1]);
    for (; i + m - 1 + 32 <= n; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
        const __m256i a2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i + 1));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i + m - 1));
        const __m256i both = _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last));
        const uint32_t mask = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_and_si256(both, _mm256_cmpeq_epi8(a2, second))));
        if (mask) {
            const size_t at = Candidates(t, i, mask, p, m);
            if (at != npos) return at;
        }
    }
    return Scalar(t, n, i, p, m);
}
#endif

using SearchFn = size_t (*)(const char*, size_t, size_t, const char*, size_t);

SearchFn ChooseSearch() {
#ifdef DV_SEARCH_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return Avx2;
#endif
#ifdef DV_SEARCH_SSE2
    return Sse2;
#else
    return Scalar;
#endif
}

} // namespace

size_t FindBytes(std::string_view text, std::string_view pattern, size_t from) {
    const size_t n = text.size(), m = pattern.size();
    // Testing from > n first keeps n - from from wrapping.
    if (m == 0 || from > n || m > n - from) return npos;
    // The vector routines read p[1], so they need at least two bytes.
    if (m == 1) {
        const void* q = std::memchr(text.data() + from, pattern[0], n - from);
        return q ? static_cast<size_t>(static_cast<const char*>(q) - text.data()) : npos;
    }
    static const SearchFn search = ChooseSearch();
    return search(text.data(), n, from, pattern.data(), m);
}

} // namespace dv
