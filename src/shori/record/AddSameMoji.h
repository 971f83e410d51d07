// Same-key fill (processing 89), on data sorted by a key field: within each run of
// neighbouring records of the target range whose key fields are equal, the one text
// the processing field holds in some of them is set into all of them (fill mode 0) or
// kept only in the run's first record (fill mode 1); when the run holds different
// texts the conflict rule applies instead. One pass over the file; a run of two or
// more records is read a second time from its first record's offset to be written.
#pragma once

#include <string>

#include "platform/Ui.h"

namespace dv {

class AppState;
class Profile;
template <class S> class SettingList;
class WorkStore;

struct AddSameMojiParams {
    static constexpr const char* Section = "AddSameMoji";
    int KeyField = 0;        // 0-based
    int ShoriField = 0;      // 0-based
    int Kubun = 0;           // fill mode: 0 all records, 1 the first record only
    int Shori = 1;           // conflict rule: 0 unchanged, 1 empty, 2 "(text)", 3 prefix + text
    std::string AddMoji;     // the prefix of rule 3 (CP932)
    int First = 0, Last = 0; // 0-based target records, inclusive

    // Every setting: its key, member, default and range.
    static const SettingList<AddSameMojiParams>& Settings();
    // "KeyField" and "ShoriField" clamped to the fields, "Kubun" 1 or 0, "Shori"
    // clamped to 0..3, "AddMoji".
    void Load(Profile& profile, int fieldCount);
    // "KeyField" and "ShoriField" before their check, then the rest.
    void SaveFields(Profile& profile) const;
    void Save(Profile& profile) const;
};

// "「キーフィールド」と「処理フィールド」を" + 30131 when the two fields are one.
bool CheckSameKeyFields(UiOwner owner, const AddSameMojiParams& params);

// Writes the data with the runs filled into the output the caller has begun. A record
// with fewer fields than the processing field counts as empty and is written as it is.
// False when the working file could not be read (message shown).
bool FillSameKeys(WorkStore& store, UiOwner owner, AppState& app, const AddSameMojiParams& params);

} // namespace dv
