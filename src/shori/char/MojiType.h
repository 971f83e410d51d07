// Character-type extraction (processing 40): the runs of the ticked character types
// (half-width digits, letters, letters and digits, full-width katakana, kanji) in the
// whole working file, each distinct run of an allowed byte length with its count. The
// file is read block by block, so memory holds only the strings found.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class TextStream;

struct MojiTypeOptions {
    int Num = 0, Alp = 0, AlpNum = 0, Kata = 0, Kanji = 0;
    int CRCut = 0;    // line ends neither end nor extend a run
    int SpaceCut = 0; // blanks (half- and full-width) are skipped
    int Upper = 0;    // strings that differ only in letter case are one
    int Name = 0;     // a letter run may not begin with a lower-case letter
    int MinLen = 1, MaxLen = 1;
    int MaxChar = 1000;

    // Every setting: its key, member, default and range.
    static const SettingList<MojiTypeOptions>& Settings();
    void Load(Profile& p);
    // The type flags, then the rest as the start writes them.
    void SaveTypes(Profile& p) const;
    void SaveOptions(Profile& p) const;
    // The maximum, as the dialog's drop-down changes.
    void SaveMaxChar(Profile& p) const;
    bool AnyType() const { return Num || Alp || AlpNum || Kata || Kanji; }
};

// The drop-down's entries of the maximum.
inline constexpr int kMaxCharChoices[] = {200, 500, 1000, 2000, 4000, 6000, 9000};

// A string found with its count (also the rows of the result grid).
struct CountedString {
    std::string Text;
    int64_t Count = 0;
};

class CharacterTypeExtractor {
public:
    explicit CharacterTypeExtractor(const MojiTypeOptions& options);
    // The next bytes of the file (line ends as CR LF or LF), in order. A CR is dropped
    // before characters are paired, and a lead byte before a line end or TAB stands alone.
    void Feed(std::string_view bytes);
    // Ends the scan: hands the open run over.
    void Finish();

    std::vector<CountedString> Strings; // in the order first found
    bool Overflow = false;              // a new distinct run found no place

private:
    void Character(std::string_view ch);
    void AddExtractedString();
    // The index in Strings of the string equal to `text` (letter case aside under
    // "Upper"), -1 when none.
    int FindExtractedString(std::string_view text) const;
    std::string Key(std::string_view run) const;

    MojiTypeOptions o_;
    std::string run_;
    bool on_[5] = {}; // katakana, kanji, letters and digits, digits, letters
    bool ticked_[5] = {};
    char lead_ = 0; // a lead byte waiting for the byte after it
    std::unordered_map<std::string, size_t> index_;
};

// The list sort of the results: by string (multibyte order, case counts) or by count,
// ascending or descending.
void SortCountedStrings(std::vector<CountedString>& rows, bool byCount, bool ascending);

// ExtractCharacterTypes over the working file from its start: 1, or 0 when it could
// not be read.
int ExtractCharacterTypes(TextStream& file, const MojiTypeOptions& options,
                          std::vector<CountedString>& strings, bool& overflow);

} // namespace dv
