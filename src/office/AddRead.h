// Appending files (processing 0): the records of other text files go in front of the
// loaded data (a processing with one undo level) or at their end (in place, no undo),
// or, with nothing loaded, the chosen files become the data. The settings live in the
// profile section "AddRead", which the store also reads when several files are opened
// at once. The dialog (CAddRead) edits the settings and chooses the files.
#pragma once

#include <string>
#include <vector>

#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

// Profile section "AddRead".
struct AddReadOptions {
    static constexpr const char* Section = "AddRead";
    int FirstRec = 1; // each added file from this record on, 1 .. 10
    int AddJun = 1;   // 0 as chosen, 1 names ascending, 2 descending
    int AddPos = 1;   // 0 in front of the loaded records, 1 after them

    // Every setting: its key, member, default and range.
    static const SettingList<AddReadOptions>& Settings();
    // The stored values, order and position clamped into their radio groups.
    void Load(Profile& p);
    // Every value; or "FirstRec" alone (the start from record 1 the user agreed to).
    void Save(Profile& p) const;
    void SaveFirstRec(Profile& p) const;
};

// Validates the first record (1 .. 10; else 30420, error icon, and nothing stored) and
// stores the three settings in `options` and the profile. 1 stored.
int ReadAddReadOptions(UiOwner owner, Profile& p, int firstRec, int addJun, int addPos,
                       AddReadOptions& options);

// Writes the chosen files (each from the first record on, normalised to the data's
// delimiter by AppendFileToData) and then the loaded records into the output of the
// processing protocol, which the caller has begun and commits. With a first record
// above 1 the question 30021 is asked first: cancel fails, yes takes every file whole
// and stores "FirstRec" 1. 1 written; 0 failed (message shown).
int PrependFilesToData(WorkStore& store, UiOwner owner, AddReadOptions& options, const std::string& folder,
                       std::vector<std::string> names);

} // namespace dv
