// Side-by-side join of other files: each record of the loaded data gets the record with
// the same number of each of up to 20 other text files, after it or in front of it,
// joined with the data's delimiter; each file's records optionally padded to its most
// fields. All files are read in step with the working file; one result record is held.
#pragma once

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

inline constexpr int MaxJoinFiles = 20;

struct RecJoinParams {
    static constexpr const char* Section = "RecJoin";
    int JoinPos = 1;   // 1: the other records after the data's record; 0: in front of it
    int NoOverRec = 1; // 1: as many result records as the data have
    int MentField = 1; // 1: each record padded to its file's most fields first
    // The other files of the last run, read and written by LoadPaths and SavePaths.
    std::array<std::string, MaxJoinFiles> Paths;

    // Every setting: its key, member, default and range.
    static const SettingList<RecJoinParams>& Settings();
    void Load(Profile& profile);
    void SaveOptions(Profile& profile) const;
    // "Path0".."Path19" of the last run (empty ones too).
    static std::vector<std::string> LoadPaths(Profile& profile);
    // "Path0".."Path<k-1>"; higher numbers keep what they held.
    static void SavePaths(Profile& profile, const std::vector<std::string>& paths);
};

// What the list shows of a file.
struct JoinFileStats {
    int Records = 0;
    int Shortest = INT_MAX, Longest = 0; // line lengths in bytes
    int Fewest = INT_MAX, Most = 0;      // field counts
};

// Checks a file as an added file (control bytes refuse it; user-defined characters
// are asked about once and, on Yes, replaced by the full-width blank in the file on
// disk) and measures it in the data's delimiter. 1, or 0 after a message.
int ScanFileStatistics(WorkStore& store, UiOwner owner, const std::string& path, char delimiter,
                       JoinFileStats& stats);

// A file that takes part in a run, as measured when it was listed.
struct JoinFile {
    std::string Path;
    int Records = 0;
    int Longest = 0;
    int MostFields = 0;
};

// The start's limits on the measured figures: the data's longest record plus every
// file's longest line below 30,000 bytes, the data's field count plus every file's
// most fields below 2,000. 1, or 0 after "レコード長が"/"フィールド数が" + 30136.
int CheckJoinLimits(UiOwner owner, int longestLine, int fieldCount, const std::vector<JoinFile>& files);

// Writes every result record to the store's output (begun by the caller). 1 when
// complete; 0 after a message.
int RunRecordJoin(WorkStore& store, UiOwner owner, const RecJoinParams& params,
                  const std::vector<JoinFile>& files);

} // namespace dv
