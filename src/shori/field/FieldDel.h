// Field deletion (processing 49): columns chosen once, before the record loop (the
// marked fields, or the fields of one given record that contain a given text), are
// deleted from the target records, or every other column is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct FieldDelOptions {
    std::string Moji;   // the given text (CP932)
    int CheckField = 1; // 1 the marked fields, 0 the fields containing Moji in the given record
    int Del = 1;        // 1 delete the chosen columns, 0 keep only them

    // Every setting: its key, member, default and range.
    static const SettingList<FieldDelOptions>& Settings();
    void Load(Profile& p);
    void Save(Profile& p) const;
};

// A typed record number: "," removed, read as a number, clamped to 1 .. recordCount.
int ParseRecordNumber(std::string_view typed, int recordCount);

// Marks in `columns` (FieldCount entries, cleared first) the fields of record `record`
// (0-based) whose text contains `what`; the count, or -1 when the record cannot be read.
int FindFieldsContaining(WorkStore& store, int record, std::string_view what, std::vector<char>& columns);

// The columns of a run: the marked fields (checkField 1) or FindFieldsContaining.
// 1 chosen; 0 refused: every field (30323) or none (30319) shown, or the record could
// not be read (nothing shown).
int ChooseDeleteColumns(WorkStore& store, UiOwner owner, int checkField, int record, std::string_view what,
                        std::vector<char>& columns);

// The worker over the dialog's own range: del 1 removes the chosen columns, 0 keeps
// only them; a record that keeps no field becomes an empty line.
int DeleteTargetFields(WorkStore& store, UiOwner owner, RecordRange range, const std::vector<char>& columns,
                       int del);

} // namespace dv
