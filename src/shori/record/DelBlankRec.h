// Blank-record delete (processing 52): deletes the target records whose target
// fields are empty, by one of three rules. A field is empty when it has no byte at
// all (a blank is text); a target field beyond the end of a record takes no part.
#pragma once

#include "platform/Profile.h"
#include "platform/Ui.h"
#include "shori/common/KeepRecords.h"

namespace dv {

class Profile;
template <class S> class SettingList;

class WorkStore;

struct DelBlankRecParams {
    enum Rule { And = 0, Or = 1, Only = 2 };
    int Rule = And; // profile "DelBlankRec"/"And"

    // Every setting: its key, member, default and range.
    static const SettingList<DelBlankRecParams>& Settings();
    void Load(Profile& p);
    void Save(Profile& p) const;
};

// Whether the record is deleted under the rule; marks: one flag per field of the data.
bool IsBlankRecord(const RecordFields& rec, const int* marks, int rule);

// The worker over the target records of the view's selection and its marked fields;
// sets ResultMessage to the deleted count. The caller has begun the output.
int DelBlankRecWorker(WorkStore& store, UiOwner owner, const DelBlankRecParams& params, KeepCounts& counts);

} // namespace dv
