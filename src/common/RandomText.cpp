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

// The characters of a text as cells (byte test).
std::vector<CharCell> Cells(std::string_view text) {
    std::vector<CharCell> cells(static_cast<size_t>(CountCharsInByteRange(text, 0, -1)));
    SplitIntoChars(text, cells.data(), static_cast<int>(cells.size()));
    return cells;
}

} // namespace

int ShuffleStringArray(std::vector<std::string>& entries, int fixedSeed) {
    if (fixedSeed == 1) CrtSrand(2);
    const size_t n = entries.size();
    int failed = 0; // failed draws, shared by consecutive entries until it runs out
    for (size_t i = 0; i < n; ++i) {
        for (;;) {
            const int64_t r = Draw(n);
            if (r == static_cast<int64_t>(n) || r == static_cast<int64_t>(i)) {
                if (++failed < 10) continue;
                failed = 0; // entry i stays where it is
                break;
            }
            std::swap(entries[i], entries[static_cast<size_t>(r)]);
            break;
        }
    }
    return 1;
}

int BlankRandomEntries(std::vector<std::string>& entries, int percent) {
    CrtSrand(static_cast<uint32_t>(Now().EpochSeconds));
    const size_t n = entries.size();
    if (n == 0) return 1;
    const std::string& delim = App().FieldDelimiter;
    const std::string blank =
        delim.empty() ? std::string()
                      : std::string(static_cast<size_t>(CountDelimiters(entries[0], delim[0]) - 1), delim[0]);
    const int64_t target = static_cast<int64_t>(percent) * static_cast<int64_t>(n) / 100;
    int64_t blanked = 0;
    for (size_t drawn = 0; drawn < 2 * n; ++drawn) {
        const int64_t r = Draw(n);
        if (r >= static_cast<int64_t>(n) || entries[static_cast<size_t>(r)] == blank) continue;
        entries[static_cast<size_t>(r)] = blank;
        // Checked only after a blank, so at least one entry is blanked.
        if (++blanked >= target) break;
    }
    return 1;
}

std::string EditDistanceText(std::string a, int countA, std::string b, int countB, int noteOnFailure) {
    if (a == b) return "0";
    static const std::string note = Sjis(u8" (文字列が長過ぎて、作業メモリを確保できませんでした)");
    const std::string failure = noteOnFailure == 1 ? "?" + note : "?";
    if (countA == 0) return Grouped(countB);
    if (countB == 0) return Grouped(countA);
    if (countA < 0 || countB < 0) return failure;
    try {
        // The cells come from the texts' own character counts, so a count the caller got
        // wrong can never make the table read past a text.
        std::vector<CharCell> ca = Cells(a);
        std::vector<CharCell> cb = Cells(b);
        if (ca.size() < cb.size()) ca.swap(cb); // the row runs over the shorter text
        // Two rows of the distance table: the previous row and the one being filled.
        std::vector<int64_t> prev(cb.size() + 1), cur(cb.size() + 1);
        for (size_t j = 0; j <= cb.size(); ++j) prev[j] = static_cast<int64_t>(j);
        for (size_t i = 1; i <= ca.size(); ++i) {
            cur[0] = static_cast<int64_t>(i);
            for (size_t j = 1; j <= cb.size(); ++j) {
                int64_t best = std::min(prev[j] + 1, cur[j - 1] + 1);
                cur[j] = std::min(best, prev[j - 1] + (ca[i - 1] == cb[j - 1] ? 0 : 1));
            }
            prev.swap(cur);
        }
        return Grouped(prev[cb.size()]);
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
