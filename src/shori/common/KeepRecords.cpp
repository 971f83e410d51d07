/*
 * Filters the working file by a predicate and reports how the filtering ended. KeepRecords fills
 * the counts during its pass; CheckDeleteOutcome then judges them, and ShowDeletedCount tells the
 * user the number. Records outside the range appear in neither count.
 */
#include "shori/common/KeepRecords.h"

#include <algorithm>
#include <vector>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "document/WorkStore.h"
#include "view/FieldRewrite.h"

namespace dv {

int KeepRecords(WorkStore& store, UiOwner owner, const RecordRange& range, int fieldsNeeded,
                const KeepPredicate& keep, KeepCounts& counts) {
    counts = {};
    if (!store.WorkingFile || !store.OutputFile || !store.WorkingFile->Seek(0)) return 0;
    const int dataFields = std::clamp(store.FieldCount, 1, MaxFields);
    const int limit = fieldsNeeded > 0 ? std::min(fieldsNeeded, dataFields) : dataFields;
    const std::string& d = App().FieldDelimiter;
    const char delimiter = d.empty() ? ',' : d[0];
    // One more slot than needed, so that the last field read ends at its delimiter.
    std::vector<std::string_view> fields;
    // If three fields are needed, "a,b,c,d,e" is split into "a", "b", "c" and "d,e". With only
    // three slots the third field would read "c,d,e".
    fields.reserve(static_cast<size_t>(limit) + 1);
    RecordFields rec;
    const int done = StreamAllRecords(store, owner, [&](int record, std::string_view line, std::string&) {
        if (!range.Contains(record)) return RecordAction::Keep;
        SplitFieldViews(line, delimiter, limit + 1, fields);
        rec.Line = line;
        rec.Fields = fields.data();
        // Hides the extra slot with the rest of the line from the predicate.
        rec.Count = std::min(static_cast<int>(fields.size()), limit);
        if (keep(rec)) {
            ++counts.Kept;
            return RecordAction::Keep;
        }
        ++counts.Deleted;
        return RecordAction::Drop;
    });
    App().GetUi().SetProgressPos(0);
    return done;
}

std::string MatchWordsText(bool matching) {
    return matching ? "条件に合致する" : "条件に合致しない";
}

bool CheckDeleteOutcome(UiOwner owner, const KeepCounts& counts, int recordCount,
                        const std::string& noneText) {
    if (counts.Deleted == 0) {
        MessageBoxById(owner, noneText, 30096, mb::Ok | mb::IconInformation);
        return false;
    }
    // Compared with the record count passed in, not with the size of the target range, so a range
    // may be deleted whole while other records remain. Empty data never get here, as zero
    // deletions return above.
    if (counts.Deleted == recordCount) {
        MessageBoxById(owner, "", 30327, mb::Ok | mb::IconError);
        return false;
    }
    return true;
}

void ShowDeletedCount(UiOwner owner, int64_t deleted) {
    MessageBoxById(owner, InsertThousandsSeparators(std::to_string(deleted)), 30144,
                   mb::Ok | mb::IconInformation);
}

} // namespace dv
