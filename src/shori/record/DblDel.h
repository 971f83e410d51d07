// Duplicate records (processing 6): records whose comparison key (the marked fields
// joined, optionally normalised) is equal form a group; one of four modes keeps or
// deletes them. Every record's key goes into a key table with its offset; the table
// is sorted by key (and, for the sort-key order, by up to five sort keys) and walked,
// and each kept record is read again by its offset and written. The output lists the
// kept records in key order.
//
// Equal entries are ordered by their offset, so "first" is first in the chosen order
// and, among full ties, first in the file. Mode 0 keeps that first entry of each group;
// the table drops the others as it writes its runs and merges them, and never hands
// them out.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/CompareKey.h"
#include "platform/Ui.h"
#include "shori/common/KeySort.h"
#include "shori/common/SortKeySet.h"

namespace dv {

class AppState;
class Profile;
template <class S> class SettingList;
class RecordReader;
class RecordSpanWriter;
class WorkStore;

// The four modes, as stored in "DelType".
enum DblDelMode { KeepOnePerKey = 0, KeepUniqueOnly = 1, KeepFirstOfDuplicates = 2, KeepDuplicatesOnly = 3 };

struct DblDelParams {
    static constexpr const char* Section = "DblDel";
    int DelType = KeepOnePerKey;       // a DblDelMode
    int DblDataJun = 0;                // 0 data order, 1 the sort keys
    MatchOptions Opt{};                // blanks, case, hyphens, parentheses, old/new kanji
    std::vector<SortKeySpec> SortKeys; // in force for order 1, in the user's directions
    KeySort::Options Sort;             // memory budget and run files of the key table

    // Every setting: its key, member, default and range.
    static const SettingList<DblDelParams>& Settings();
    // "DelType", "DblDataJun" (other values read as 0) and "Opt0".."Opt4".
    void Load(Profile& profile);
    // The mode and the order before the sort keys are checked (SaveChoices), then the
    // options (Save).
    void SaveChoices(Profile& profile) const;
    void Save(Profile& profile) const;
};

class DblDelRun {
public:
    DblDelRun(WorkStore& store, UiOwner owner, AppState& app, const DblDelParams& params);
    ~DblDelRun();

    // Builds the key table, sorts it and walks it with the mode's walk; the caller has
    // begun the output. False (nothing to commit) when no record would remain (30327)
    // or a file could not be read or written (its message shown).
    bool Run();

    bool BuildKeyTable();
    bool WalkGroups(DblDelMode mode);

    int64_t Written() const { return written_; }

private:
    // Writes the record: the one carried, else the one at its offset (in a span with the
    // records before it that it follows in the data).
    bool Write(int64_t offset, int32_t length, bool carried, std::string_view record);
    bool WalkFailed();
    void Step();

    WorkStore& store_;
    UiOwner owner_;
    AppState& app_;
    const DblDelParams& params_;
    KeySort table_;
    std::unique_ptr<RecordReader> reader_;
    std::unique_ptr<RecordSpanWriter> spans_;
    int64_t written_ = 0;
    int step_ = 1;
    int64_t shown_ = 0; // the bar's position
};

// The worker of processing 6 over the store's data.
bool DeleteDuplicateRecords(WorkStore& store, UiOwner owner, const DblDelParams& params);

} // namespace dv
