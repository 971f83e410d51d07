#include "common/RandomText.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "common/AppState.h"
#include "common/DateTime.h"
#include "common/Numbers.h"
#include "common/SjisChar.h"
#include "common/SjisPos.h"
#include "common/Tables.h"
#include "platform/Cp932.h"
#include "platform/CrtRand.h"

namespace dv {
namespace {

// One draw over n entries: rand() * rand() modulo n + 1 (the product fits 31 bits).
int64_t Draw(size_t n) {
    const int64_t product = static_cast<int64_t>(CrtRand()) * CrtRand();
    return product % static_cast<int64_t>(n + 1);
}

std::string Grouped(int64_t value) {
    return InsertThousandsSeparators(std::to_string(value));
}

// The characters of a text as numbers (byte test): a double-byte character is
// lead << 8 | trail; a lead byte at the very end stands alone.
std::vector<uint16_t> CharCodes(std::string_view text) {
    std::vector<uint16_t> codes;
    codes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c) && i + 1 < text.size())
            codes.push_back(static_cast<uint16_t>(c << 8 | static_cast<unsigned char>(text[++i])));
        else
            codes.push_back(c);
    }
    return codes;
}

// Levenshtein distance by the bit-parallel method of Myers in Hyyro's block form:
// the rows (characters of the shorter text) go in blocks of 64 bits, and each block
// sweeps all columns, handing the horizontal difference at its bottom row down to the
// next block. Exact, in about m * n / 64 word steps and O(m + n) memory.
int64_t LevenshteinDistance(const std::vector<uint16_t>& x, const std::vector<uint16_t>& y) {
    const std::vector<uint16_t>& p = x.size() <= y.size() ? x : y; // rows
    const std::vector<uint16_t>& t = x.size() <= y.size() ? y : x; // columns
    const size_t m = p.size(), n = t.size();
    if (m == 0) return static_cast<int64_t>(n);
    // Horizontal differences along a block's top row; the first row rises by 1 a column.
    std::vector<int8_t> h(n, 1);
    // Match bits of the current block per character: kept per thread and cleared
    // after each block, so that a short text does not pay for the whole table.
    thread_local std::vector<uint64_t> peq(65536, 0);
    for (size_t row0 = 0; row0 < m; row0 += 64) {
        const size_t w = std::min<size_t>(64, m - row0);
        for (size_t i = 0; i < w; ++i) peq[p[row0 + i]] |= uint64_t{1} << i;
        const uint64_t high = uint64_t{1} << (w - 1);
        uint64_t pv = ~uint64_t{0}, mv = 0; // the first column rises by 1 a row
        for (size_t j = 0; j < n; ++j) {
            const int hin = h[j];
            const uint64_t hinNeg = hin < 0 ? 1 : 0;
            uint64_t eq = peq[t[j]];
            const uint64_t xv = eq | mv;
            eq |= hinNeg;
            const uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
            uint64_t ph = mv | ~(xh | pv);
            uint64_t mh = pv & xh;
            h[j] = static_cast<int8_t>((ph & high) ? 1 : (mh & high) ? -1 : 0);
            ph = (ph << 1) | (hin > 0 ? 1 : 0);
            mh = (mh << 1) | hinNeg;
            pv = mh | ~(xv | ph);
            mv = ph & xv;
        }
        for (size_t i = 0; i < w; ++i) peq[p[row0 + i]] = 0;
    }
    // The bottom row starts at m and changes by the last block's differences.
    int64_t d = static_cast<int64_t>(m);
    for (int8_t v : h) d += v;
    return d;
}

// The two forms of a list of entries that the shuffle and the blanking work on.
size_t EntryCount(const std::vector<std::string>& e) {
    return e.size();
}
size_t EntryCount(const OrderedTextList& e) {
    return e.Size();
}
std::string_view Entry(const std::vector<std::string>& e, size_t i) {
    return e[i];
}
std::string_view Entry(const OrderedTextList& e, size_t i) {
    return e[i];
}
void SetEntry(std::vector<std::string>& e, size_t i, std::string_view text) {
    e[i] = text;
}
void SetEntry(OrderedTextList& e, size_t i, std::string_view text) {
    e.Set(i, text);
}
void SwapEntries(std::vector<std::string>& e, size_t i, size_t j) {
    std::swap(e[i], e[j]);
}
void SwapEntries(OrderedTextList& e, size_t i, size_t j) {
    e.Swap(i, j);
}

template <class Entries> int ShuffleEntries(Entries& entries, int fixedSeed) {
    if (fixedSeed == 1) CrtSrand(2);
    const size_t n = EntryCount(entries);
    int failed = 0; // failed draws, shared by consecutive entries until it runs out
    for (size_t i = 0; i < n; ++i) {
        for (;;) {
            const int64_t r = Draw(n);
            if (r == static_cast<int64_t>(n) || r == static_cast<int64_t>(i)) {
                if (++failed < 10) continue;
                failed = 0; // entry i stays where it is
                break;
            }
            SwapEntries(entries, i, static_cast<size_t>(r));
            break;
        }
    }
    return 1;
}

template <class Entries> int BlankEntries(Entries& entries, int percent) {
    CrtSrand(static_cast<uint32_t>(Now().EpochSeconds));
    const size_t n = EntryCount(entries);
    if (n == 0) return 1;
    const std::string& delim = App().FieldDelimiter;
    const std::string blank =
        delim.empty()
            ? std::string()
            : std::string(static_cast<size_t>(CountDelimiters(Entry(entries, 0), delim[0]) - 1), delim[0]);
    // The share is counted per full hundred entries (250 at 10 % give 20, fewer than
    // 100 give none), and checked only after a blank, so one entry is blanked at least.
    const int64_t target = static_cast<int64_t>(percent) * static_cast<int64_t>(n / 100);
    int64_t blanked = 0;
    for (size_t drawn = 0; drawn < 2 * n; ++drawn) {
        const int64_t r = Draw(n);
        if (r >= static_cast<int64_t>(n) || Entry(entries, static_cast<size_t>(r)) == blank) continue;
        SetEntry(entries, static_cast<size_t>(r), blank);
        if (++blanked >= target) break;
    }
    return 1;
}

} // namespace

int ShuffleStringArray(std::vector<std::string>& entries, int fixedSeed) {
    return ShuffleEntries(entries, fixedSeed);
}

int ShuffleStringArray(OrderedTextList& entries, int fixedSeed) {
    return ShuffleEntries(entries, fixedSeed);
}

int BlankRandomEntries(std::vector<std::string>& entries, int percent) {
    return BlankEntries(entries, percent);
}

int BlankRandomEntries(OrderedTextList& entries, int percent) {
    return BlankEntries(entries, percent);
}

std::string EditDistanceText(std::string a, int countA, std::string b, int countB, int noteOnFailure) {
    if (a == b) return "0";
    static const std::string note = Sjis(u8" (文字列が長過ぎて、作業メモリを確保できませんでした)");
    const std::string failure = noteOnFailure == 1 ? "?" + note : "?";
    if (countA == 0) return Grouped(countB);
    if (countB == 0) return Grouped(countA);
    if (countA < 0 || countB < 0) return failure;
    try {
        // The characters come from the texts themselves, so a count the caller got
        // wrong can never make the scan read past a text.
        return Grouped(LevenshteinDistance(CharCodes(a), CharCodes(b)));
    } catch (const std::bad_alloc&) {
        return failure;
    }
}

std::string PrependPrefectureCode(std::string address, int mode) {
    const auto& table = PrefectureTable();
    for (int i = 0; i < PrefectureCount; ++i) {
        const std::string_view row = table[static_cast<size_t>(i)];
        const std::string_view name = row.substr(2);
        if (address.compare(0, name.size(), name) != 0) continue;
        const std::string sep = mode == 2001   ? ""
                                : mode == 2002 ? " "
                                : mode == 2003 ? "_"
                                               : App().FieldDelimiter;
        return std::string(row.substr(0, 2)) + sep + address; // no name begins with a digit: one code at most
    }
    return address;
}

} // namespace dv
