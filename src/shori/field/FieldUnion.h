// Field join (processing 10): in every target record the texts of the marked fields
// are joined into the first marked field, with a joining text between them and
// optionally the current field first; the other marked fields leave the record.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct FieldUnionOptions {
    int UnionText = 0; // joining text: 0 none, 1 " ", 2 "　", 3 Moji
    std::string Moji;  // the user's joining text (CP932)
    int TopMain = 0;   // the current field first

    // Every setting: its key, member, default and range.
    static const SettingList<FieldUnionOptions>& Settings();
    void Load(Profile& p);
    // The choice of joining text before the text's check (SaveChoice), then the rest (Save).
    void SaveChoice(Profile& p) const;
    void Save(Profile& p) const;
    // The joining text the choice stands for (CP932).
    std::string JoiningText() const;
};

// The worker over the view's target range. 1 done, 0 after a reported failure.
int JoinTargetFields(WorkStore& store, UiOwner owner, std::string_view joiner, int topMain);

} // namespace dv
