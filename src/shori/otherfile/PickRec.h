// Record extraction from saved files: the lines of a list of CSV files that pass up to
// five conditions, reduced to the chosen output fields, copied into one new CSV file.
// Also the ".prs" settings files that save and restore the whole set-up.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;
struct FilesRead;

inline constexpr int PickConditionCount = 5;

// One extraction condition. Texts are CP932 data texts.
struct PickCondition {
    int Field = 0;                      // 1-based field; 0 = not used
    int Kijun = 0;                      // 0 range by codes, 1 range by value, 2 contains, 3 equals
    std::string CharRange1, CharRange2; // bounds of method 0; empty = open
    std::string NumRange1, NumRange2;   // bounds of method 1 as typed; empty = open
    double NumValue1 = 0, NumValue2 = 0;
    int RangeType = 0;     // 0 whole field, 1 before RightMoji, 2 after it, 3 at Start/Length
    std::string RightMoji; // delimiter text of range kinds 1 and 2
    int Start = 0;         // 0-based, bytes or characters
    int Length = 6;
    std::string Moji; // the text of methods 2 and 3

    // The numeric bound values parsed again from their texts.
    void ParseBounds();
    // The part of the field the method compares. False for range kinds 1 and 2 when
    // the delimiter text does not occur in the field: the condition then fails.
    bool RangeText(std::string_view field, int byteUnits, std::string& out) const;
    bool Passes(std::string_view field, int byteUnits) const;
};

// A file of the list, in processing order.
struct PickSource {
    std::string Path; // native
    std::string Name; // the file name (native) written by "add file name"
};

struct PickRecParams {
    static constexpr const char* Section = "PickRec";
    int ByteMoji = 0;
    int AllRec = 1;
    int StartRec = 1; // 1..99
    int Kankaku = 1;  // 1..99
    std::array<PickCondition, PickConditionCount> Cond{};
    int And = 1;
    int Folder = 0;         // 0 = new desktop folder, 1 = FolderPath
    std::string FolderPath; // native
    std::string FileName;   // native, without ".csv"
    int AddFileName = 1;
    int AddMidashi = 1;
    std::string LastPath; // the settings file loaded last (UTF-8)
    int OutputFieldCount = 0;
    std::vector<int> OutputFlags;    // per output field, 1 = written
    std::vector<std::string> Titles; // column titles of the output-field list (CP932)

    // Every setting: its key, member, default and range.
    static const SettingList<PickRecParams>& Settings();
    // The profile values (field numbers and the lists are never kept there).
    void Load(Profile& profile);
    // The dialog saves the sampling before the output's and the conditions' checks, the
    // joining of the conditions before the current condition's check, then the rest.
    void SaveSampling(Profile& profile) const;
    void SaveAnd(Profile& profile) const;
    void Save(Profile& profile) const;
    // LastPath, as a settings file is loaded.
    void SaveLastPath(Profile& profile) const;

    // Whether a line (0-based index e within its file) is a candidate.
    bool Sampled(long long e) const;
    // Whether the fields of a candidate pass the conditions in use.
    bool Passes(const std::vector<std::string_view>& fields) const;
    // The output line of an accepted line, with ",name" when AddFileName.
    void OutputLine(const std::vector<std::string_view>& fields, std::string_view name,
                    std::string& out) const;
    // The header line (titles of the output fields joined by ",").
    std::string HeaderLine() const;
};

// folder + separator + fileName + ".csv".
std::string PickResultPath(const std::string& folder, const std::string& fileName);
// True when the result path names one of the listed files (the same file or path): the
// run would overwrite a source while reading it.
bool ResultIsSource(const std::string& result, const std::vector<PickSource>& sources);

// The run into `resultPath`. A source that cannot be read asks 30037: Yes passes it over,
// No ends the run (what was written is kept). A run that read no source saves nothing
// (30118 unless the user ended it). 1 when the result was saved; 0 after a message or
// the user's No. `read` receives the sources read and those passed over.
int RunExtraction(UiOwner owner, const PickRecParams& params, const std::vector<PickSource>& sources,
                  const std::string& resultPath, FilesRead* read = nullptr);

// ---- Settings files ---------------------------------------------------------------
// The lines of a settings file: the data's texts (CP932), and the paths and the result's
// name as their bytes.
std::vector<std::string> BuildSettingsLines(const PickRecParams& params,
                                            const std::vector<PickSource>& sources);
// Writes a settings file; 1, or 0 after the message 30039.
int WriteSettingsFile(UiOwner owner, const std::string& path, const PickRecParams& params,
                      const std::vector<PickSource>& sources);

// What a settings file holds: everything of the parameters except byte units, and the
// listed paths.
struct PickSettings {
    PickRecParams Params;
    std::vector<std::string> Paths; // native: the bytes written
    bool Complete = false;          // false when the file ended before a needed line
    int LinesRead = 0;
};
// Reads a settings file. Refusals (not ".prs", not a regular file or cannot be opened,
// a count or field number beyond the data's limits, a line longer than a record) show
// their messages and return 0; a short file returns 1 with Complete false and what was
// read set.
int ReadSettingsFile(UiOwner owner, const std::string& path, PickSettings& settings);
// Names in one message what a read set-up lists that is not there now, each with the
// system's reason: every listed path that is no regular file (the first ten one by one)
// and, when the result goes to the chosen folder, that folder when it is no folder. The
// number of places named; no message when none.
int NameMissingPlaces(UiOwner owner, const PickSettings& settings);

} // namespace dv
