// Multi-key sort (processing 5): the records of the target range in the order of up
// to five sort keys; the records before and after the range keep their places. The
// range's entries (offset, length, encoded keys) are sorted in a key table and the
// records written in that order, each read again by its offset. Records whose keys are
// all equal keep their order in the data.
#pragma once

#include <vector>

#include "platform/Ui.h"
#include "shori/common/KeySort.h"
#include "shori/common/SortKeySet.h"

namespace dv {

class AppState;
class WorkStore;

struct Sort2Params {
    static constexpr const char* Section = "Sort2Dlg";
    std::vector<SortKeySpec> Keys; // the keys in force
    int First = 0, Last = 0;       // 0-based target records, inclusive
    KeySort::Options Sort;         // memory budget and run files of the key table
};

// Sorts the range into the output the caller has begun. False (nothing to commit)
// when a file could not be read or written (its message shown).
bool SortRange(WorkStore& store, UiOwner owner, AppState& app, const Sort2Params& params);

// The checks of the sort keys before a run or a save ("Sort2Dlg"); on success the
// settings record's sort state is set and the keys written to the profile.
bool StoreSortKeys2(UiOwner owner, AppState& app, const SortKeySet& keys);

// The start of a sort, before any output: a range of one record is refused (30321);
// otherwise the keys are checked and stored (StoreSortKeys2) and the user confirms the
// range and the number of keys (30363). True when the sort may run.
bool ConfirmSort(UiOwner owner, AppState& app, const SortKeySet& keys, int first, int last, int recordCount);

// The two ".skey" buttons. Save checks and stores the keys first, asks a file name and
// writes the 15 lines ("現在の設定を" + 30011, or the path + 30039); load asks a file and
// reads it into the slots (the path + 30003 when it cannot be opened). True when done.
bool SaveSortKeyFile(UiOwner owner, AppState& app, const SortKeySet& keys);
bool LoadSortKeyFile(UiOwner owner, AppState& app, SortKeySet& keys, int fieldCount);

// The order of two entries: their encoded sort values, then their offsets.
int CompareSortEntries(const KeyEntry& a, const KeyEntry& b);

} // namespace dv
