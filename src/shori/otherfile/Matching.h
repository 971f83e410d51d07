// Matching files: every line of a source file (CSV, or the first sheet of a workbook)
// goes to one of two new files named after the source, "(新規)" when its composite key
// (plain form, up to three key pairs) occurs among the keys of the loaded data's
// records, "(重複)" when it does. The loaded data are only read.
#pragma once

#include <array>
#include <string>

#include "common/CompareKey.h"
#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

inline constexpr int MatchingPairCount = 3;

struct MatchingParams {
    static constexpr const char* Section = "Matching";
    std::string SourcePath;                         // native path of the source
    std::string SourceExt;                          // "csv", "xls" or "xlsx" (lower case)
    int SourceFieldCount = 0;                       // as the preview reported it
    std::array<int, MatchingPairCount> DataPos{};   // 1-based data fields; 0 = pair not used
    std::array<int, MatchingPairCount> SourcePos{}; // 1-based source fields
    MatchOptions Opt{};
    int Folder = 1;         // 0 = the source's folder, 1 = a new desktop folder, 2 = FolderPath
    std::string FolderPath; // edit 1025
    int KekkaExt = 1;       // 1 = CSV results, 2 = workbooks

    // Every setting: its key, member, default and range.
    static const SettingList<MatchingParams>& Settings();
    // "Opt0".."Opt4", "Folder", "KekkaExt", "FolderPath" (the key fields are never kept).
    void Load(Profile& profile);
    void SaveOptions(Profile& profile) const;
    void SaveFolder(Profile& profile) const;     // "Folder"
    void SaveFolderPath(Profile& profile) const; // "FolderPath"
    void SaveKekkaExt(Profile& profile) const;   // "KekkaExt"
};

// What a successful run wrote: the two final results.
struct MatchingResult {
    std::string NewPath, DupPath;
    long long NewLines = 0, DupLines = 0;
};

// Writes the two results into outputFolder (no trailing separator). 1 when both were
// written; 0 after a message, or without one when the source has no base name. Both
// results are written whole before either is put in place, so a failed run leaves
// earlier ones as they were. A workbook source and workbook results pass through CSV
// files of the run's own in the work folder, removed when the run ends.
int WriteMatchingFiles(WorkStore& store, UiOwner owner, const MatchingParams& params,
                       const std::string& outputFolder, MatchingResult* result = nullptr);

} // namespace dv
