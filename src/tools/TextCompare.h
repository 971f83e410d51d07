// The comparison of two typed texts: words by character class, a similarity from the
// words the texts share, the word lists with their numbers of occurrences, and the
// digests of each text. Texts are CP932 with CR LF line ends, as the edits hold them.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace dv {

class Profile;
template <class S> class SettingList;

// The text comparison's settings (processing 63), profile section "HikakuBun".
struct TextCompareSettings {
    int MinLen = 4; // TextComparer::MinWordLength, 1 to 20
    int DspLSD = 0; // the edit distance is shown
    int Komoji = 0; // the digests in lower case

    static const SettingList<TextCompareSettings>& Settings();
    void Load(Profile& profile);
    // The word length and the distance choice, as a comparison starts.
    void Save(Profile& profile) const;
    // The digests' case, as it is switched.
    void SaveCase(Profile& profile) const;
};

inline constexpr int MaxComparedWords = 5000;
inline constexpr size_t MaxComparedTextBytes = 307200;

// The word half of the text-comparison dialog.
class TextComparer {
public:
    // Words shorter in bytes are dropped (1 to 20; "HikakuBun"/"MinLen").
    int MinWordLength = 4;
    // Set when a text had more than MaxComparedWords words of the required length.
    std::array<int, 2> Overflow{};

    // Cuts text `index` (0 or 1) into runs of one class (katakana, kanji, digits,
    // letters) and passes each to AddWord. TAB and LF neither belong to a word nor end
    // one. Returns 1.
    int CutWords(int index, const std::string& text, std::vector<std::string>& words);
    // Keeps the word when it is long enough and fewer than MaxComparedWords are kept.
    void AddWord(int index, const std::string& word, std::vector<std::string>& words);
};

// 2 per word of text 1 matched by a not yet matched equal word of text 2 (case kept),
// times 100, divided by the word count of both; 0 without words.
double WordSimilarityPercent(int count1, int count2, const std::vector<std::string>& words1,
                             const std::vector<std::string>& words2);

// The entries of a text's word list in their shown order: "word (n)" for each word
// whose text no earlier entry begins with (case ignored), n its number in the text;
// sorted without regard to case.
std::vector<std::string> WordListEntries(const std::vector<std::string>& words);

// "50.00000%".
std::string SimilarityText(double percent);
// A word count with thousands separators and " over" after an overflow.
std::string WordCountText(int count, int overflow);
// The distance as shown: "0 (合致)" (CP932), "?…" unchanged, else the figure + "コスト".
std::string DistanceText(const std::string& distance);

// The texts of the edits converted: UTF-8 with LF to CP932 with CR LF; characters
// without a CP932 form become a half-width blank, as from the clipboard.
std::string EditTextToCp932(const std::string& utf8);
// Back for the edit (CR LF to LF).
std::string Cp932ToEditText(const std::string& cp932);
// The longest start of a CP932 text of whole characters, not ending in the CR of a
// line end, within `limit` bytes.
std::string CutToByteLimit(const std::string& cp932, size_t limit);

// SHA-256, MD5 and CRC-32 of a text (its bytes as given), upper-case unless lowerCase.
struct TextDigests {
    std::string Sha256, Md5, Crc;
};
TextDigests DigestsOfText(const std::string& cp932, int lowerCase);

} // namespace dv
