// Closing up fields (processing 51): inside the marked range of each target record,
// empty fields (and by choice fields that repeat or contain the leftmost marked text,
// or repeat any earlier marked text) are dropped and the remaining marked texts move
// left; the places freed at the right end of the range are left empty, filled with a
// text, or removed.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/CompareKey.h"
#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class AppState;
class Profile;
template <class S> class SettingList;
class WorkStore;

struct FieldLeftOptions {
    int Shori = 0;    // 0 empty only, 1 also equal to the leftmost, 2 also containing it, 3 also repeats
    int EmpField = 0; // freed places: 0 empty fields, 1 RepMoji, 2 removed
    std::string RepMoji;
    // The comparison check boxes in the dialog's order: blanks, hyphens, parentheses,
    // case, old/new kanji forms ("Opt0" .. "Opt4").
    MatchBoxes Opt{};

    // Every setting: its key, member, default and range.
    static const SettingList<FieldLeftOptions>& Settings();
    void Load(Profile& p);
    // The method, the freed places and their text before the text's checks (SaveChoices),
    // then the options (Save).
    void SaveChoices(Profile& p) const;
    void Save(Profile& p) const;
    // The comparison options the check boxes stand for, by their labels.
    MatchOptions Match() const;
};

// Whether a marked field left of `l` has a key equal to keys[l].
int HasEarlierEqualKey(const std::vector<std::string>& keys, const int* marks, int l);

int CloseUpFields(WorkStore& store, UiOwner owner, RecordRange range, const FieldLeftOptions& options);

} // namespace dv
