// Multi-string replacement (processing 16): an ordered list of up to 5,000 pairs of a
// before and an after string, applied to the target fields by one of seven methods
// (at the start, first occurrence, every occurrence, at the end; or the whole field
// becomes the after string when the before string stands at the start, inside or at
// the end), optionally stopping at the first pair that takes effect in a field.
// Beside it the pair files (".cng": before, 0x14, after, CR LF per pair).
//
// The pairs are applied in list order, each to the text the earlier ones left. A field
// is not tried pair by pair: the before strings are held in tries (forwards for the
// start, reversed for the end, with failure links for occurrences), and one walk over
// the field finds the lowest-numbered pair, at or after the next pair to try, that
// applies to the text as it stands. Pairs in between do not apply to that text, so
// applying the found one and searching on from the pair after it gives the result of
// trying every pair in turn.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"
#include "shori/otherfile/PatternSet.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

inline constexpr int MaxReplacementPairs = 5000;

struct CharCngOptions {
    int Houhou = 0;  // method 0..6
    int OnlyOne = 1; // one replacement per field

    // Every setting: its key, member, default and range.
    static const SettingList<CharCngOptions>& Settings();
    void Load(Profile& p);
    void Save(Profile& p) const;
};

struct ReplacementPairs {
    std::vector<std::string> BeforeStrings; // CP932, non-empty, distinct
    std::vector<std::string> AfterStrings;  // CP932, may be empty
    int PairCount() const { return static_cast<int>(BeforeStrings.size()); }
};

// Which list a refused check puts the focus on.
enum class PairListFocus { None, Before, After };

// Reads the texts of the two lists (CP932, lines ending in LF or CR LF) into pairs:
// counts, empty strings, the delimiter in the after text, equal before strings, and
// the order question (30045: Yes exchanges the two pairs for this run, No keeps the
// order, Cancel refuses). 1 when the pairs are ready, 0 after a message.
int CheckReplacementPairs(UiOwner owner, std::string_view beforeText, std::string_view afterText,
                          std::string_view delimiter, ReplacementPairs& pairs, PairListFocus* focus);

// The pairs prepared for one method.
class PairReplacer {
public:
    PairReplacer(const ReplacementPairs& pairs, int houhou, bool onlyOne);
    // The field after the pairs: true when some pair took effect (`out` holds the text).
    bool Apply(std::string_view field, std::string& out) const;

private:
    // The lowest pair >= from that applies to `text`, or -1.
    int FirstApplying(std::string_view text, int from) const;
    // Pair k applied to `text` (it applies) into `out`.
    void ApplyPair(int k, std::string_view text, std::string& out) const;

    const ReplacementPairs& pairs_;
    int houhou_;
    bool onlyOne_;
    PatternSet set_; // before strings; reversed for the end methods
    size_t longest_ = 0;
    mutable std::string reversed_;
};

// The worker: the target fields of the records in `range`. 1 when every record was written.
int ReplaceFieldsByPairs(WorkStore& store, UiOwner owner, RecordRange range, const ReplacementPairs& pairs,
                         const CharCngOptions& options);

// ---- Pair files -----------------------------------------------------------------------

// Writes the pairs, one line each; shows 30057 when done, the path and 30039 when the
// file cannot be written (an existing file then stays as it was). 1 when written.
int WritePairFile(UiOwner owner, const std::string& path, const ReplacementPairs& pairs);

// Reads a pair file into the two list texts (each line followed by CR LF): lines that
// are empty or hold no 0x14 are skipped; bytes after a further 0x14 belong to the after
// string. A path not ending in ".cng" (any case) is refused with 30028, an unreadable
// file with 30003. 1 when read.
int ReadPairFile(UiOwner owner, const std::string& path, std::string& beforeText, std::string& afterText);

// The lists' text limit: 500,000 bytes at first; raised to the text length + 200 while
// the text comes within 100 bytes of it and the list has fewer than 5,000 lines.
inline constexpr int InitialPairListLimit = 500000;
int GrownPairListLimit(int limit, int textLength, int lineCount);

} // namespace dv
