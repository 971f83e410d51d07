// The settings of appending files, profile section "AddRead": the append command edits
// them, and the store reads them when several files are opened at once.
#pragma once

namespace dv {

class Profile;
template <class S> class SettingList;

struct AddReadOptions {
    static constexpr const char* Section = "AddRead";
    int FirstRec = 1; // each added file from this record on, 1 .. 10
    int AddJun = 1;   // 0 as chosen, 1 names ascending, 2 descending
    int AddPos = 1;   // 0 in front of the loaded records, 1 after them
    int AddName = 0;  // before each file opened with others: 1 a line with its name, 2 with folder and name

    // Every setting: its key, member, default and range.
    static const SettingList<AddReadOptions>& Settings();
    // The stored values, order and position clamped into their radio groups.
    void Load(Profile& p);
    // Every value but "AddName", which no window sets; or "FirstRec" alone (the start
    // from record 1 the user agreed to).
    void Save(Profile& p) const;
    void SaveFirstRec(Profile& p) const;
};

} // namespace dv
