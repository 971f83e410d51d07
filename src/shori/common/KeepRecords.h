// The record deletes keep or drop whole records and differ only in which records
// they keep. KeepRecords is their one pass over the working file: records outside
// the target range are copied, each target record is split once into field views
// (an array allocated once per run), a predicate decides, kept records are written
// to the output and deleted ones counted. The end of a delete run (nothing deleted,
// everything deleted, the deleted count) is reported here too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class WorkStore;

// One target record as the predicates see it: views into the line.
struct RecordFields {
    std::string_view Line;
    const std::string_view* Fields = nullptr;
    // The record's fields among those split (at most the fields asked for).
    int Count = 0;
    // Field i (0-based); empty when the record has no such field.
    std::string_view Field(int i) const { return i >= 0 && i < Count ? Fields[i] : std::string_view(); }
};

struct KeepCounts {
    int64_t Kept = 0;    // target records written
    int64_t Deleted = 0; // target records dropped
};

// Returns true to keep (write) the record.
using KeepPredicate = std::function<bool(const RecordFields&)>;

// Streams the working file from its start into the begun output (StreamAllRecords).
// `fieldsNeeded` limits the split to the leading fields the predicate reads (0: all
// of the data's fields). 1 done; 0 after a failed read or when memory ran out
// (30001 shown).
int KeepRecords(WorkStore& store, UiOwner owner, const RecordRange& range, int fieldsNeeded,
                const KeepPredicate& keep, KeepCounts& counts);

// The checks at the end of a delete run: nothing deleted shows `noneText` (UTF-8,
// "条件に合致する" or "条件に合致しない") followed by 30096; every record of the data
// deleted shows 30327. True when the run may be committed.
bool CheckDeleteOutcome(UiOwner owner, const KeepCounts& counts, int recordCount,
                        const std::string& noneText);

// "条件に合致する" or "条件に合致しない".
std::string MatchWordsText(bool matching);

// The deleted count with thousands separators followed by 30144 (information).
void ShowDeletedCount(UiOwner owner, int64_t deleted);

} // namespace dv
