// Update records from another file (A the data, B the other file), by composite keys of
// the marked form: "新規" adds every line of B whose key occurs in no target record of A,
// "更新" replaces every target record of A whose key occurs in B by the first line of B
// with that key. With both, B's new lines come first, then the records of A.
#pragma once

#include <string>

#include "platform/Ui.h"
#include "shori/otherfile/OtherFile.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct LineUpdExtParams : OtherFileKeys {
    static constexpr const char* Section = "LineUpdExt";
    int NewAdd = 0; // "新規"
    int UpdAdd = 0; // "更新"

    // Every setting: its key, member, default and range.
    static const SettingList<LineUpdExtParams>& Settings();
    void Load(Profile& profile, int fieldCount);
    // "NewAdd", "UpdAdd" and "Opt0".."Opt4" (the start button, after its checks).
    void SaveOptions(Profile& profile) const;
};

// Writes the updated data to the store's output. 1 when the output is complete (the
// result message in App().ResultMessage), 0 after a message.
int UpdateRecordsFromOtherFile(WorkStore& store, UiOwner owner, const LineUpdExtParams& params, int& added,
                               int& updated);

} // namespace dv
