// The string-count survey (processing 39): how often each survey string occurs in the
// working file read as one text (line ends and TABs removed, so a string may match
// across the end of a record), under the comparison options of NormalizeForMatch.
// The file is read block by block and every string of one add or load is counted in
// the same pass (an automaton over all of them): occurrences begin only at a character
// start and do not overlap within one string.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/CompareKey.h"
#include "platform/Ui.h"

namespace dv {

class AppState;
class Profile;
template <class S> class SettingList;
class TextStream;

inline constexpr size_t MaxSurveyStrings = 3000;
inline constexpr size_t MaxSurveyStringBytes = 40;

// Profile section "MojiCnt": the comparison options, "Opt0" … "Opt4" in the order the
// window lists them; saved before each count.
struct MojiCntOptions {
    MatchOptions Opt{};

    // Every setting: its key, member, default and range.
    static const SettingList<MojiCntOptions>& Settings();
    void Load(Profile& p);
    void Save(Profile& p) const;
};

// True when a listed string equals `text` byte for byte.
bool IsSurveyStringListed(const std::vector<std::string>& listed, const std::string& text);

// The survey list's check of a typed string: 0, 30105 (over 40 bytes), 30884 (already
// listed) or 30130 (the list is full).
int CheckSurveyString(const std::vector<std::string>& listed, const std::string& text);

// The survey list's load: appends to `listed` the lines of the file at `path` that are not
// listed yet, in file order, up to MaxSurveyStrings (`full` then tells). 1; 0 when the
// file could not be opened or read (said, with `listed` left as it was).
int LoadSurveyStrings(UiOwner owner, const std::string& path, std::vector<std::string>& listed, bool& full);

// The counts of `strings` (CP932) in `file` from its start, one per string. An empty
// string (or one the options empty) counts 0. 1, or 0 when the file could not be read.
int CountSurveyStrings(AppState& app, TextStream& file, const MatchOptions& options,
                       const std::vector<std::string>& strings, std::vector<int64_t>& counts);

} // namespace dv
