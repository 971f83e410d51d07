// Field order editor (processing 9): the fields of the target records are written in
// the order the user gave by dragging the columns of a sample list.
#pragma once

#include <string>
#include <vector>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class WorkStore;

// Up to `count` lines from record `first` on (fewer at the end of the file), each cut
// into FieldCount cells at the delimiter (a missing field is an empty cell).
std::vector<std::vector<std::string>> ReadSampleRows(WorkStore& store, int first, int count);

// True when order[p] == p for every position: nothing was moved.
bool IsUnchangedOrder(const std::vector<int>& order);

// The worker: position p of every target record takes field order[p] of the record as
// read. A record shorter than FieldCount is written as FieldCount fields, its missing
// fields empty, so that no field is lost wherever it moves.
int ReorderFields(WorkStore& store, UiOwner owner, RecordRange range, const std::vector<int>& order);

} // namespace dv
