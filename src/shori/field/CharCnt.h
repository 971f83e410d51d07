// Character count fields (processing 82): behind each marked field of every record a
// new field holds that field's length in characters or in bytes.
#pragma once

#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct CharCntOptions {
    int Type = 0; // 0 characters, 1 bytes

    // Every setting: its key, member, default and range.
    static const SettingList<CharCntOptions>& Settings();
    void Load(Profile& p);
    void Save(Profile& p) const;
};

// 30110 when the marked fields added to FieldCount would exceed MaxFields, else 0.
int CheckCharCntFieldLimit(const WorkStore& store);

// The worker over all records. Counts are grouped with thousands separators, except
// with the delimiter ",", where a grouped count would read back as two fields.
int AppendCharacterCounts(WorkStore& store, UiOwner owner, int type);

} // namespace dv
