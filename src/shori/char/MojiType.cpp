/*
 * Splits a CP932 byte stream into characters and counts the runs of each ticked character type.
 * Feed pairs the bytes and leaves out what the options skip, Character opens, extends and closes
 * runs, and AddExtractedString counts a closed run through index_, which maps its key to a
 * position in Strings. Blocks must be fed in file order and followed by Finish, because a lead
 * byte or a run may still be open at the end of a block. ExtractCharacterTypes drives this
 * sequence.
 */
#include "shori/char/MojiType.h"

#include <algorithm>
#include <memory>

#include "common/LetterCase.h"
#include "common/ListSort.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "document/TextStream.h"
#include "platform/Profile.h"

namespace dv {

namespace {
constexpr const char* kSection = "MojiType";
// These values index on_, ticked_ and the local array in Character, so the three must share this
// order.
enum Run { Kata, Kanji, AlpNum, Num, Alp };

bool IsUpper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsLower(unsigned char c) {
    return c >= 'a' && c <= 'z';
}
} // namespace

namespace {
// Ties the entries of the settings list to the save functions: SaveOptions asks for the first
// group, SaveMaxChar for the second.
constexpr int kOptionsGroup = 1;
constexpr int kMaxCharGroup = 2; // saved as the drop-down changes
} // namespace

const SettingList<MojiTypeOptions>& MojiTypeOptions::Settings() {
    using O = MojiTypeOptions;
    // clang-format off
    static const SettingList<O> list{
        Flag("Num", &O::Num),
        Flag("Alp", &O::Alp),
        Flag("AlpNum", &O::AlpNum),
        Flag("Kata", &O::Kata),
        Flag("Kanji", &O::Kanji),
        Flag("CRCut", &O::CRCut).SavedIn(kOptionsGroup),
        Flag("SpaceCut", &O::SpaceCut).SavedIn(kOptionsGroup),
        Flag("Upper", &O::Upper).SavedIn(kOptionsGroup),
        Flag("Name", &O::Name).SavedIn(kOptionsGroup),
        Int("MinLen", &O::MinLen, 1, 20).SavedIn(kOptionsGroup),
        Int("MaxLen", &O::MaxLen, 1, 999).SavedIn(kOptionsGroup),
        Int("MaxChar", &O::MaxChar)
            .OneOf({std::begin(kMaxCharChoices), std::end(kMaxCharChoices)}).SavedIn(kMaxCharGroup),
    };
    // clang-format on
    return list;
}

void MojiTypeOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void MojiTypeOptions::SaveTypes(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

void MojiTypeOptions::SaveOptions(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kOptionsGroup);
}

void MojiTypeOptions::SaveMaxChar(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kMaxCharGroup);
}

CharacterTypeExtractor::CharacterTypeExtractor(const MojiTypeOptions& o) : o_(o) {
    ticked_[Kata] = o.Kata;
    ticked_[Kanji] = o.Kanji;
    ticked_[AlpNum] = o.AlpNum;
    // Letters-and-digits replaces its two parts: with all three set, "AB12" is counted once as
    // "AB12", not also as "AB" and "12". The ticked types therefore never overlap, which is why a
    // single run_ is enough.
    ticked_[Num] = o.Num && !o.AlpNum;
    ticked_[Alp] = o.Alp && !o.AlpNum;
}

// Only the lookup key is folded; Strings keeps the spelling met first. Under Upper, "Abc" followed
// by "ABC" gives one entry "Abc" with count 2.
std::string CharacterTypeExtractor::Key(std::string_view run) const {
    std::string key(run);
    if (o_.Upper) UpperLetters(key);
    return key;
}

void CharacterTypeExtractor::AddExtractedString() {
    // The limits count bytes, so a run of three kanji has length 6.
    const int len = static_cast<int>(run_.size());
    if (len < o_.MinLen || len > o_.MaxLen) return;
    if (const int found = FindExtractedString(run_); found >= 0) {
        ++Strings[static_cast<size_t>(found)].Count;
        return;
    }
    // A full list still counts strings it already holds; only a new one is dropped and reported
    // through Overflow.
    if (Strings.size() >= static_cast<size_t>(o_.MaxChar)) {
        Overflow = true;
        return;
    }
    // Must come before push_back, as the size at this point is the position the new entry will
    // get.
    index_.emplace(Key(run_), Strings.size());
    Strings.push_back({run_, 1});
}

int CharacterTypeExtractor::FindExtractedString(std::string_view text) const {
    const auto it = index_.find(Key(text));
    return it == index_.end() ? -1 : static_cast<int>(it->second);
}

void CharacterTypeExtractor::Character(std::string_view ch) {
    const auto c = static_cast<unsigned char>(ch[0]);
    bool is[5] = {};
    if (ch.size() == 2) {
        const auto t = static_cast<unsigned char>(ch[1]);
        // The long vowel mark 81 5B counts as katakana, so a word containing it stays one run.
        is[Kata] = (c == 0x81 && t == 0x5B) || (c == 0x83 && t >= 0x40 && t <= 0x96);
        is[Kanji] = c >= 0x88;
    } else {
        const bool digit = c >= '0' && c <= '9';
        // Under Name a lower-case letter counts only inside a run that is already on: "aBc" yields
        // "Bc". With AlpNum a digit can open the run, so "1a" stays whole.
        bool letter = IsUpper(c) || IsLower(c);
        // A lower-case letter may not begin a run of the ticked letter type.
        if (letter && o_.Name && IsLower(c) && !on_[o_.AlpNum ? AlpNum : Alp]) letter = false;
        is[Num] = digit;
        is[Alp] = letter;
        is[AlpNum] = digit || letter;
    }
    // Runs are closed before new ones open because both use run_. When katakana is followed by
    // kanji, the second loop would otherwise overwrite the katakana before it was counted.
    for (int k = 0; k < 5; ++k)
        if (on_[k] && !is[k]) {
            on_[k] = false;
            if (ticked_[k]) AddExtractedString();
        }
    for (int k = 0; k < 5; ++k) {
        if (!is[k]) continue;
        if (!on_[k]) {
            on_[k] = true;
            if (ticked_[k]) run_.assign(ch);
        } else if (ticked_[k]) {
            run_.append(ch);
        }
    }
}

void CharacterTypeExtractor::Feed(std::string_view b) {
    for (const char c : b) {
        // The working copy's CR LF arrives as one line feed before characters are paired.
        if (c == '\r') continue;
        if (lead_) {
            const char lead = lead_;
            lead_ = 0;
            // A line feed or a TAB is never the second byte of a character: the lead
            // byte before it is a character of its own, so no string holds a line end.
            if (c != '\n' && c != '\t') {
                const bool blank = lead == '\x81' && c == '\x40'; // full-width blank
                const char pair[2] = {lead, c};
                if (!(blank && o_.SpaceCut)) Character(std::string_view(pair, 2));
                continue;
            }
            Character(std::string_view(&lead, 1));
        }
        // Skipped characters never reach Character, so they leave the run open: "AB", a TAB and
        // "CD" give "ABCD". A line feed that isn't skipped belongs to no type and ends the run.
        if (c == '\t' || (c == '\n' && o_.CRCut) || (c == ' ' && o_.SpaceCut)) continue;
        if (IsCp932Lead(static_cast<unsigned char>(c)))
            lead_ = c; // paired with the next byte, which may come in the next block
        else
            Character(std::string_view(&c, 1));
    }
}

void CharacterTypeExtractor::Finish() {
    if (lead_) {
        const char lone = lead_;
        lead_ = 0;
        Character(std::string_view(&lone, 1));
    }
    // At most one ticked type can be on, so the first one found is the only run left to count.
    for (int k = 0; k < 5; ++k)
        if (on_[k] && ticked_[k]) {
            AddExtractedString();
            break;
        }
    std::fill(std::begin(on_), std::end(on_), false);
}

void SortCountedStrings(std::vector<CountedString>& rows, bool byCount, bool ascending) {
    // The sort is stable and tests c > 0 for descending order, so equal rows keep their order in
    // both directions. Sorting by string and then by count lists equal counts in string order.
    std::stable_sort(rows.begin(), rows.end(), [&](const CountedString& a, const CountedString& b) {
        const int c = byCount ? (a.Count < b.Count   ? -1
                                 : a.Count > b.Count ? 1
                                                     : 0)
                              : CompareMbText(a.Text, b.Text, true);
        return ascending ? c < 0 : c > 0;
    });
}

int ExtractCharacterTypes(TextStream& file, const MojiTypeOptions& options,
                          std::vector<CountedString>& strings, bool& overflow) {
    // Both results are reset first, so a failed Seek leaves an empty list and no overflow.
    strings.clear();
    overflow = false;
    if (!file.Seek(0)) return 0;
    CharacterTypeExtractor x(options);
    const auto buffer = std::make_unique<char[]>(TextStream::BufferSize);
    for (size_t n; (n = file.Read(buffer.get(), TextStream::BufferSize)) > 0;)
        x.Feed(std::string_view(buffer.get(), n));
    x.Finish();
    strings = std::move(x.Strings);
    overflow = x.Overflow;
    return 1;
}

} // namespace dv
