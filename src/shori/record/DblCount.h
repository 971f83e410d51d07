// Run counts (processing 75): over the target records, runs of consecutive records
// whose field value is "consecutive" (a leading part of the run's first value, equal
// to a given string, or a number within a range); per run length of two or more, how
// many runs had it and the numbers of the records where they ended. The working file
// is only read. Run lengths are looked up by hash, with the list's limits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class AppState;
class Profile;
template <class S> class SettingList;
class WorkStore;

inline constexpr int MaxRunEntries = 1000;
inline constexpr int MaxListedRecords = 99;

struct DblCountParams {
    static constexpr const char* Section = "DblCount";
    int ByteMoji = 0;
    int SelField = 0; // 0-based
    int DoCut = 0, CutPos = 0, CutLen = 6;
    int Joken = 0;     // 0 same as the run's first value, 1 the given string, 2 a number in range
    std::string RText; // CP932
    std::string Min, Max;
    int SpcMusi = 0; // records with an empty field are passed over

    // Every setting: its key, member, default and range.
    static const SettingList<DblCountParams>& Settings();
    void Load(Profile& profile, int fieldCount);
    // The field, the cut and the condition before the range's check (SaveChoices), then
    // the rest (Save); "ByteMoji" is the unit switch's.
    void SaveChoices(Profile& profile) const;
    void Save(Profile& profile) const;
};

// Which edit a refused start puts the focus on.
enum class DblCountRefusal { None, GivenString, LowerBound };

// The start's checks: an empty given string (30008), a given string whose length in the
// cut's unit differs from the cut length (30123), no bound for a range (30008), a lower
// bound above the upper one (30149). The bounds: an empty text is no bound.
DblCountRefusal CheckDblCountInput(UiOwner owner, const DblCountParams& params, double& lower, double& upper);

struct RunEntry {
    int Length = 0;
    int Occurrences = 0;
    std::string Records; // 1-based record numbers joined by ",", at most 99
};

// The entries in order of the first run of each length; false when reading failed
// (message shown).
bool CountRuns(WorkStore& store, UiOwner owner, AppState& app, const DblCountParams& params,
               RecordRange target, double lower, double upper, std::vector<RunEntry>& entries);

// "%8ld" of a run length, as the list shows it.
std::string FormatRunLength(int length);

// The record (0-based) to show next from a record list: the first listed record after
// `current`, or the first listed one when none lies after it; -1 for an empty list.
int NextListedRecord(std::string_view records, int current);

} // namespace dv
