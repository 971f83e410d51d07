// Record split at a field (processing 30) and record union (processing 29). Both
// stream the working file into the output of the processing protocol; records
// outside the target range are copied as read.
#pragma once

#include "platform/Profile.h"
#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;

class WorkStore;

struct RecSepParams {
    int SplitField = 1; // 0-based field that starts the new record (at least 1)
    int InsPos = 1;     // 1: the new record after the first part, 2: before it

    // Every setting: its key, member, default and range.
    static const SettingList<RecSepParams>& Settings();
    void Load(Profile& p); // "SelField" is read by the dialog (the view's current field first)
    void Save(Profile& p) const;
};

// A target record is cut before SplitField: fields before it (padded with empty fields
// up to it) and the rest become two records; an empty part is not written. A part over
// the record limit stops the run with 30136 before the commit.
int RecSepWorker(WorkStore& store, UiOwner owner, const RecSepParams& params, RecordRange range);

struct RecUnionParams {
    int RecCnt = 2;  // N, 2..999
    int RecTail = 1; // 1: joined directly, 2: with the field delimiter between

    // Every setting: its key, member, default and range.
    static const SettingList<RecUnionParams>& Settings();
    void Load(Profile& p);
    void Save(Profile& p) const;
};

// The start checks: fewer than two target records (30334) or N times the data's
// field count over the field limit (30110). True when the run may begin.
bool RecUnionCheck(const WorkStore& store, UiOwner owner, const RecUnionParams& params, RecordRange range);
// Every N target records become one; a joined record over 29,999 bytes stops the run
// with 30136 and the data stay.
int RecUnionWorker(WorkStore& store, UiOwner owner, const RecUnionParams& params, RecordRange range);

} // namespace dv
