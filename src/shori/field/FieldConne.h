// Enclosed field rejoin (processing 86): in each target record every run of fields
// that opens with the opening text and closes with the closing text (a value cut
// apart by delimiters inside it) becomes one field again; the enclosing texts are
// removed, kept or replaced.
#pragma once

#include <string>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct FieldConneOptions {
    std::string KMojiA, KMojiB; // opening and closing text (CP932)
    std::string RMojiA, RMojiB; // their replacements for treatment 2
    int AtoShori = 0;           // 0 remove, 1 keep, 2 replace

    // Every setting: its key, member, default and range.
    static const SettingList<FieldConneOptions>& Settings();
    void Load(Profile& p);
    // The opening text once it is given (SaveOpening), then the rest (Save).
    void SaveOpening(Profile& p) const;
    void Save(Profile& p) const;
};

int RejoinEnclosedFields(WorkStore& store, UiOwner owner, RecordRange range,
                         const FieldConneOptions& options);

} // namespace dv
