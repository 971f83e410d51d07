// Record distribution (processing 37): the target records go into one new file per
// distinct key, named after the key, in data order, optionally headed by the data's
// first record. The loaded data are not changed.
//
// One survey pass numbers the distinct keys in order of first appearance (a hash of
// the keys) and chains each key's records (one int32 per target record); then each
// key's file is written from its chain, the records read by offset through the index
// and the RecordReader, one file open at a time.
#pragma once

#include <string>
#include <string_view>

#include "common/CompareKey.h"
#include "common/Paths.h"
#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class AppState;
class Profile;
template <class S> class SettingList;
class WorkStore;

struct FuriwakeParams {
    static constexpr const char* Section = "Furiwake";
    int ByteMoji = 0;
    int KeyField = 0; // 0-based
    int Folder = 1;   // 1 = new desktop folder, 2 = FolderPath
    std::string FolderPath;
    int KeyPart = 0;
    int KeyPos = 0;
    int KeyLen = 6;
    MatchOptions Options{};
    int AddTitle = 0;
    int SelExt = 1;      // 0 none, 1 ".csv", 2 ExtMoji, 3 workbook
    std::string ExtMoji; // native text, without the point

    // Every setting: its key, member, default and range.
    static const SettingList<FuriwakeParams>& Settings();
    void Load(Profile& profile, int fieldCount);
    // As a start checks them: the key field and the place (SaveField) before the folder
    // is checked, the folder and the heading choice (SavePath) before the heading record
    // is checked, then the rest (Save); "ByteMoji" is the unit switch's.
    void SaveField(Profile& profile) const;
    void SavePath(Profile& profile) const;
    void Save(Profile& profile) const;
    // "", "csv", the typed text or "xls".
    std::string Extension() const;
};

// The key of a record as grouping key and file base name (CP932): the field, its part,
// the comparison key when an option is on, then the characters and control bytes that
// file names do not allow removed. Empty: the record goes to no file.
std::string DistributionKey(AppState& app, const FuriwakeParams& params, std::string_view line,
                            char delimiter);

// Runs the distribution of the target records into `folder` (for Folder 1 the new
// desktop folder is made after the questions and returned in `folder`). A key's file
// that cannot be made is asked about (an existing file of that name stays as it was);
// Yes passes it over, No ends the run. Workbooks are made from CSV files of the run's
// own in the work folder, so nothing but workbooks is written into `folder`.
// 1 when some file was written, whether the run went through every key or ended early
// (by No, by the user's 中止 while a workbook was made — the status bar then says so —
// or by a failure, shown); `written` counts the files written and those not. 0 when the
// run did not start or wrote no file (30118 shown unless it was ended early).
int RunDistribution(WorkStore& store, UiOwner owner, AppState& app, const FuriwakeParams& params,
                    RecordRange target, std::string& folder, FilesWritten* written = nullptr);

} // namespace dv
