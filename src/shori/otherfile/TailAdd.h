// Add another file's fields by key: each target record is looked up in the other file by
// a composite key of the plain form, and up to five fields of the first matching line
// (or the whole line) are inserted after a chosen number of the record's fields.
#pragma once

#include <string>

#include "platform/Ui.h"
#include "shori/otherfile/KeyIndex.h"
#include "shori/otherfile/OtherFile.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct TailAddParams : OtherFileKeys {
    static constexpr const char* Section = "TailAdd";
    KeyFields AddField{};                  // other-file fields to insert (0 = not used)
    int AddPos = 0;                        // data fields before the inserted text; 0 = in front
    int AddBlunk = 1;                      // empty fields for records without a partner
    int AllRecord = 0;                     // insert the whole line instead of the fields
    int OtherFieldCount = 0;               // of the other file, as its preview reported it
    int FirstRecord = -1, LastRecord = -1; // the dialog's own target range, 0-based

    // Every setting: its key, member, default and range.
    static const SettingList<TailAddParams>& Settings();
    void Load(Profile& profile, int fieldCount);
    // "AnotherPos*" and "AddField*", clamped to 0..otherFieldCount.
    void LoadOtherFields(Profile& profile, int otherFieldCount);
    // "NowPos*", "AnotherPos*", "AddField*" (before the start button's checks).
    void SaveFields(Profile& profile) const;
    // "AddPos", "AddBlunk", "AllRecord", "Opt0".."Opt4" (after them).
    void SaveOptions(Profile& profile) const;
};

// Reads the other file: the key of each line (empty lines give the empty key) and, for
// the first line of each key, the text to insert (values[id] for key id). 0 after 30003
// when the file cannot be opened, after the path and 30003 when a read fails, or after
// the path, the record limit and 30005 at a longer line.
int ReadOtherFileKeys(UiOwner owner, const TailAddParams& params, char delimiter, KeyIndex& keys,
                      TextTable& values);

// Writes every record with its inserted text to the store's output. 1 when complete,
// 0 after a message.
int AddFieldsFromOtherFile(WorkStore& store, UiOwner owner, const TailAddParams& params);

} // namespace dv
