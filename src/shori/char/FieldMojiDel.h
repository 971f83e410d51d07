// Deleting consecutive characters (processing 47): a run of one repeated half-width
// character is deleted from the target fields (the run at the start, at the end, or
// the one that begins at the first occurrence), optionally with a string in its place.
// The run at the end stops where a double-byte character ends: its trail byte is never
// taken for the character.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct FieldMojiDelOptions {
    std::string DelMoji; // one byte
    int DelPos = 0;      // 0 from the start, 1 from the end, 2 from the first occurrence
    int SetMoji = 0;     // put Moji in place of the run
    std::string Moji;

    // Every setting: its key, member, default and range.
    static const SettingList<FieldMojiDelOptions>& Settings();
    void Load(Profile& p);
    void Save(Profile& p) const;
    // The character box's check: 0, 30008 (empty) or 30046 (not one byte).
    int Refusal() const;
};

// One field: the new text.
std::string DeleteRunInField(std::string_view field, const FieldMojiDelOptions& options);

// The worker.
int DeleteConsecutiveChars(WorkStore& store, UiOwner owner, RecordRange range,
                           const FieldMojiDelOptions& options);

} // namespace dv
