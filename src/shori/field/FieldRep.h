// Conditional field replacement (processing 84): every target field whose text meets
// a condition against a given text (equal, not containing, containing, starting
// with, ending with) is replaced by a text, or gets it in front or at the end,
// optionally with the old or the added text in parentheses.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct FieldRepOptions {
    int Joken = 0;     // 0 equal, 1 not containing, 2 containing, 3 starting with, 4 ending with
    std::string MojiA; // the condition text (CP932)
    int Shori = 0;     // 0 replace, 1 add in front, 2 add at the end
    std::string MojiB; // the replacement text (CP932)
    int BoxOrg = 0;    // the old text in parentheses (adding only)
    int BoxAdd = 0;    // the added text in parentheses (adding only)

    // Every setting: its key, member, default and range.
    static const SettingList<FieldRepOptions>& Settings();
    void Load(Profile& p);
    // The condition before its text's check (SaveCondition), the text before the
    // replacement's (SaveConditionText), then the rest (Save).
    void SaveCondition(Profile& p) const;
    void SaveConditionText(Profile& p) const;
    void Save(Profile& p) const;
};

// Whether a field's text meets the condition.
bool MeetsFieldRepCondition(std::string_view text, const FieldRepOptions& o);
// The text written for a field that meets it.
void ReplacedFieldText(std::string_view old, const FieldRepOptions& o, std::string& out);

int ReplaceMatchingFields(WorkStore& store, UiOwner owner, RecordRange range, const FieldRepOptions& options);

} // namespace dv
