// Enclosed strings (processing 19): the strings between an opening and a closing
// bracket string inside the target fields are deleted, replaced by a fixed string,
// written to "OutFile.txt" on the desktop, or keep their place while the two brackets
// around them are replaced. The brackets are one of eight built-in pairs or the user's.
//
// The closing bracket is searched from the end of the opening one, so a bracket can
// never pair with itself or with a part of the other.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct BoxDelOptions {
    int BoxMoji = 0;      // bracket pair 0..8 (8: the user's)
    std::string BoxMojiL; // opening bracket last used (CP932)
    std::string BoxMojiR; // closing bracket last used
    int Shori = 0;        // 0 delete, 1 replace, 2 extract to a file, 3 replace the brackets
    std::string RepMoji;  // replacement string
    std::string BoxL;     // new opening bracket
    std::string BoxR;     // new closing bracket
    int OnlyNum = 0;      // only enclosed strings of half-width digits
    int TargetOwn = 0;    // the brackets belong to the processed text

    // Every setting: its key, member, default and range.
    static const SettingList<BoxDelOptions>& Settings();
    void Load(Profile& p);
    // The dialog saves the brackets once checked, each text of the action once checked
    // (SaveGroup), then the action and the two switches (Save).
    enum SaveGroups { BracketsGroup = 1, ReplacementGroup, OpeningGroup, ClosingGroup };
    void SaveGroup(Profile& p, int group) const;
    void Save(Profile& p) const;
};

// The opening and closing string of built-in pair 0..7 (CP932).
std::pair<std::string, std::string> BuiltInBrackets(int boxMoji);

// One field with opening O and closing C (in options.BoxMojiL / BoxMojiR): the new text,
// with the processed enclosures added to `count`.
std::string ProcessEnclosuresInField(std::string_view field, const BoxDelOptions& options, long long& count);

// The same written into `out`; false (out unspecified) when no enclosure was processed.
bool ProcessEnclosuresInto(std::string_view field, const BoxDelOptions& options, std::string& out,
                           long long& count);

// The worker of actions 0, 1 and 3. Adds the processed enclosures to `count`.
int ProcessEnclosedStrings(WorkStore& store, UiOwner owner, RecordRange range, const BoxDelOptions& options,
                           long long& count);

// Action 2: the first enclosed string of each target field, one line each, written to
// `path` (replaced only when every line was written). The data are only read. 1 when
// written; 0 after the path and 30039.
int ExtractEnclosedStrings(WorkStore& store, UiOwner owner, RecordRange range, const BoxDelOptions& options,
                           const std::string& path);

} // namespace dv
