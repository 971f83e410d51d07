#include "common/RandomText.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "common/AppState.h"
#include "common/CompareKey.h"
#include "common/DateTime.h"
#include "common/SjisChar.h"
#include "platform/Cp932.h"
#include "platform/CrtRand.h"

namespace dv {
namespace {

// One draw over n entries: rand() * rand() modulo n + 1 (the product fits 31 bits).
int64_t Draw(size_t n) {
    const int64_t product = static_cast<int64_t>(CrtRand()) * CrtRand();
    return product % static_cast<int64_t>(n + 1);
}

// The characters of a text as codes (lead << 8 | trail for a double-byte character),
// by the byte test of the program's scans.
std::vector<uint16_t> CharCodes(const std::string& text) {
    std::vector<uint16_t> codes;
    codes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c) && i + 1 < text.size()) {
            codes.push_back(static_cast<uint16_t>((c << 8) | static_cast<unsigned char>(text[i + 1])));
            ++i;
        } else {
            codes.push_back(c);
        }
    }
    return codes;
}

std::string Grouped(int64_t value) {
    return keytext::InsertThousandsSeparators(std::to_string(value));
}

// The 47 prefectures in the order of their codes 01-47.
const std::vector<std::string>& PrefectureNames() {
    static const std::vector<std::string> names = [] {
        const char8_t* const utf8[47] = {
            u8"北海道", u8"青森県", u8"岩手県", u8"宮城県", u8"秋田県", u8"山形県",   u8"福島県", u8"茨城県",
            u8"栃木県", u8"群馬県", u8"埼玉県", u8"千葉県", u8"東京都", u8"神奈川県", u8"新潟県", u8"富山県",
            u8"石川県", u8"福井県", u8"山梨県", u8"長野県", u8"岐阜県", u8"静岡県",   u8"愛知県", u8"三重県",
            u8"滋賀県", u8"京都府", u8"大阪府", u8"兵庫県", u8"奈良県", u8"和歌山県", u8"鳥取県", u8"島根県",
            u8"岡山県", u8"広島県", u8"山口県", u8"徳島県", u8"香川県", u8"愛媛県",   u8"高知県", u8"福岡県",
            u8"佐賀県", u8"長崎県", u8"熊本県", u8"大分県", u8"宮崎県", u8"鹿児島県", u8"沖縄県",
        };
        std::vector<std::string> v;
        for (const char8_t* s : utf8) v.push_back(Sjis(s));
        return v;
    }();
    return names;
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
        std::vector<uint16_t> ca = CharCodes(a);
        std::vector<uint16_t> cb = CharCodes(b);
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
    const auto& names = PrefectureNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (address.compare(0, names[i].size(), names[i]) != 0) continue;
        char code[3] = {static_cast<char>('0' + (i + 1) / 10), static_cast<char>('0' + (i + 1) % 10), 0};
        const std::string sep = mode == 2001   ? ""
                                : mode == 2002 ? " "
                                : mode == 2003 ? "_"
                                               : App().FieldDelimiter;
        return code + sep + address; // no name begins with a digit: one code at most
    }
    return address;
}

} // namespace dv
