// Delete records by another file: a target record whose composite key (marked form)
// occurs among the other file's keys is deleted ("合致削除"), or one whose key does not
// occur there ("不合致削除"). Empty records and records outside the range pass unchanged.
#pragma once

#include <string>

#include "platform/Ui.h"
#include "shori/otherfile/OtherFile.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct LineDelExtParams : OtherFileKeys {
    static constexpr const char* Section = "LineDelExt";
    int WhenHit = 0; // 0 = delete when found, 1 = delete when not found

    // Every setting: its key, member, default and range.
    static const SettingList<LineDelExtParams>& Settings();
    void Load(Profile& profile, int fieldCount);
    // "WhenHit" and "Opt0".."Opt4" (the start button); the key fields are SaveFields'.
    void SaveOptions(Profile& profile) const;
};

// Writes the kept records to the store's output. 1 when the output is complete (the
// result message in App().ResultMessage), 0 after a message.
int DeleteRecordsByOtherFile(WorkStore& store, UiOwner owner, const LineDelExtParams& params, int& deleted);

} // namespace dv
