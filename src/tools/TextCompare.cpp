/*
 * Compares two texts by the words they share and prepares the figures for display. CutWords splits
 * a text into runs of one character class and AddWord filters and limits them; the resulting lists
 * feed WordSimilarityPercent and WordListEntries. The remaining functions convert between the
 * edit's UTF-8 and CP932, cut a text to a byte limit, and compute its digests.
 */
#include "tools/TextCompare.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unordered_map>

#include "common/CharClass.h"
#include "common/ListSort.h"
#include "common/Numbers.h"
#include "common/SettingList.h"
#include "common/SjisPos.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "tools/FileHash.h"

namespace dv {

namespace {
// A separate group lets SaveCase write the digest case alone, without storing a word length or
// distance choice that has not yet been used.
constexpr int kCaseGroup = 1;
} // namespace

const SettingList<TextCompareSettings>& TextCompareSettings::Settings() {
    using O = TextCompareSettings;
    static const SettingList<O> list{
        Int("MinLen", &O::MinLen, 1, 20),
        Flag("DspLSD", &O::DspLSD),
        Flag("Komoji", &O::Komoji).SavedIn(kCaseGroup),
    };
    return list;
}

void TextCompareSettings::Load(Profile& profile) {
    Settings().Load(profile, "HikakuBun", *this);
}

void TextCompareSettings::Save(Profile& profile) const {
    Settings().Save(profile, "HikakuBun", *this);
}

void TextCompareSettings::SaveCase(Profile& profile) const {
    Settings().SaveGroup(profile, "HikakuBun", *this, kCaseGroup);
}

namespace {

// The text's first `n` bytes equal the word without regard to the case of letters.
bool BeginsWithIgnoringCase(const std::string& text, const std::string& word) {
    // The length is tested first, so a text shorter than the word never counts as beginning with
    // it.
    return text.size() >= word.size() &&
           CompareMbText(std::string_view(text).substr(0, word.size()), word, false) == 0;
}

} // namespace

// The open run ends when a character of another class follows. TAB and LF are passed over before
// classification, so "ab", TAB, "cd" gives the one word "abcd", while "abcd1234" gives "abcd" and
// "1234".
int TextComparer::CutWords(int index, const std::string& text, std::vector<std::string>& words) {
    CharClass open = CharClass::None;
    std::string word;
    for (size_t i = 0, len = 1; i < text.size(); i += len) {
        // ClassifyChar reports the character's byte length through len. The reset makes a skipped
        // TAB or LF advance by one byte even after a two-byte character.
        len = 1;
        if (text[i] == '\t' || text[i] == '\n') continue;
        const CharClass cls = ClassifyChar(text, i, len);
        if (open != CharClass::None && open != cls) {
            AddWord(index, word, words);
            open = CharClass::None;
        }
        // An unclassified character has already closed the open word above and starts no new one.
        if (cls == CharClass::None) continue;
        if (open == cls) {
            word.append(text, i, len);
        } else {
            open = cls;
            word.assign(text, i, len);
        }
    }
    // The last run has no following character to close it.
    if (open != CharClass::None) AddWord(index, word, words);
    return 1;
}

// The length test comes first, so short words neither use up a place nor set the overflow flag.
// The flag is raised here but not cleared.
void TextComparer::AddWord(int index, const std::string& word, std::vector<std::string>& words) {
    if (static_cast<int>(word.size()) < MinWordLength) return;
    if (static_cast<int>(words.size()) < MaxComparedWords)
        words.push_back(word);
    else
        Overflow[static_cast<size_t>(index)] = 1;
}

// The counts must not exceed the sizes of their lists. With a, a, b against a, b, c, the second a
// finds no partner left, so the total is 4 and the result 400 / 6, about 66.67.
double WordSimilarityPercent(int count1, int count2, const std::vector<std::string>& words1,
                             const std::vector<std::string>& words2) {
    if (count1 + count2 == 0) return 0;
    // A word of text 1 matches while text 2 has an unmatched equal word left.
    std::unordered_map<std::string, int> left;
    for (int j = 0; j < count2; ++j) ++left[words2[static_cast<size_t>(j)]];
    int64_t total = 0;
    for (int i = 0; i < count1; ++i) {
        auto it = left.find(words1[static_cast<size_t>(i)]);
        if (it != left.end() && it->second > 0) {
            --it->second;
            total += 2;
        }
    }
    return static_cast<double>(total) * 100.0 / (count1 + count2);
}

std::vector<std::string> WordListEntries(const std::vector<std::string>& words) {
    // Occurrences from each word to the end: the first one carries the word's total.
    std::unordered_map<std::string, int> after;
    std::vector<int> number(words.size());
    // Counting backwards gives a word's first occurrence the full total: x, y, x gets 2, 1, 1.
    for (size_t i = words.size(); i-- > 0;) number[i] = ++after[words[i]];
    std::vector<std::string> entries;
    for (size_t i = 0; i < words.size(); ++i) {
        // The test is on the beginning of an entry, so the order of words matters. After "abcdef"
        // a later "abcd" is left out, but "abcd" followed by "abcdef" lists both.
        const bool listed = std::any_of(entries.begin(), entries.end(), [&](const std::string& e) {
            return BeginsWithIgnoringCase(e, words[i]);
        });
        if (!listed) entries.push_back(words[i] + " (" + std::to_string(number[i]) + ")");
    }
    std::stable_sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
        return CompareMbText(a, b, false) < 0;
    });
    return entries;
}

std::string SimilarityText(double percent) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.5f%%", percent);
    return buf;
}

std::string WordCountText(int count, int overflow) {
    return FormatGroupedNumber(count) + (overflow ? " over" : "");
}

std::string DistanceText(const std::string& distance) {
    static const std::string match = Sjis(u8" (合致)");
    static const std::string cost = Sjis(u8"コスト");
    if (distance == "0") return distance + match;
    if (!distance.empty() && distance[0] == '?') return distance;
    return distance + cost;
}

std::string EditTextToCp932(const std::string& utf8) {
    const std::string bytes = Utf8ToCp932(utf8, " ");
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Adds a CR only where none precedes the LF, so existing CR LF pairs are not doubled.
        // Comparing single bytes works because the second byte of a CP932 character is never CR or
        // LF.
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
        out += bytes[i];
    }
    return out;
}

std::string Cp932ToEditText(const std::string& cp932) {
    std::string out;
    // Drops a CR only directly before an LF; a lone CR stays in the text.
    for (size_t i = 0; i < cp932.size(); ++i)
        if (!(cp932[i] == '\r' && i + 1 < cp932.size() && cp932[i + 1] == '\n')) out += cp932[i];
    return Cp932ToUtf8(out);
}

std::string CutToByteLimit(const std::string& cp932, size_t limit) {
    if (cp932.size() <= limit) return cp932;
    std::string cut = LeftByByteLength(static_cast<int>(limit), cp932);
    // For "ab", CR, LF, "cd" and a limit of 3, the cut ends in the CR, which is removed to leave
    // "ab". The result can thus be one byte shorter than the limit allows.
    if (!cut.empty() && cut.back() == '\r') cut.pop_back(); // never half a line end
    return cut;
}

TextDigests DigestsOfText(const std::string& cp932, int lowerCase) {
    FileHasher hasher;
    hasher.LowerCase = lowerCase;
    hasher.RunningCrc = 0;
    TextDigests d;
    // The results are filled in the order CRC, MD5, SHA-256, the reverse of their order in
    // TextDigests. All three are strings, so swapped arguments would still compile.
    hasher.HashBuffer(cp932.data(), static_cast<int64_t>(cp932.size()), d.Crc, d.Md5, d.Sha256);
    if (!lowerCase) {
        d.Crc = DigestCase(d.Crc, 0);
        d.Md5 = DigestCase(d.Md5, 0);
        d.Sha256 = DigestCase(d.Sha256, 0);
    }
    return d;
}

} // namespace dv
