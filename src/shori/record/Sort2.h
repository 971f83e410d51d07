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

// The order of two entries: their encoded sort values, then their offsets.
int CompareSortEntries(const KeyEntry& a, const KeyEntry& b);

} // namespace dv
