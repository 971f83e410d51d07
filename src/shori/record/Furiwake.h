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

    void Load(Profile& profile, int fieldCount);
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
// desktop folder is made after the questions and returned in `folder`). 1 when every
// key was handled (written, or skipped after Yes) and some file was written; 0 when
// the run did not start, was ended by No or stopped by the user (the status bar then
// says so), wrote no file (30118 shown), a key's file could not be written (its path
// and 30039 shown; an existing file of that name stays as it was), or a workbook could
// not be made (its CSV file then stays). `written`: the files written and those skipped.
int RunDistribution(WorkStore& store, UiOwner owner, AppState& app, const FuriwakeParams& params,
                    RecordRange target, std::string& folder, FilesWritten* written = nullptr);

} // namespace dv
