/*
 * Tests one output record against the store's byte limit and then its field limit, and on a breach
 * resets the status display and shows the message for the kind found.
 */
#include "shori/common/RecordLimit.h"

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"

namespace dv {

int RecordLimitExceeded(std::string_view record, char delimiter) {
    // A record of exactly MaxRecordBytes bytes passes; one that breaks both limits is reported as
    // too long.
    if (record.size() > static_cast<size_t>(MaxRecordBytes)) return 1;
    // Fewer delimiter bytes than MaxFields cannot make too many fields: skip the count.
    if (record.size() >= static_cast<size_t>(MaxFields) && CountDelimiters(record, delimiter) > MaxFields)
        return 2;
    return 0;
}

bool CheckRecordLimit(UiOwner owner, std::string_view record, char delimiter) {
    const int kind = RecordLimitExceeded(record, delimiter);
    if (kind == 0) return true;
    AppState& app = App();
    app.GetUi().SetStatusInfo("");
    app.StatusInfoText.clear();
    app.GetUi().SetProgressPos(0);
    MessageBoxById(owner, kind == 1 ? "レコード長が" : "フィールド数が", 30136, mb::Ok | mb::IconError);
    return false;
}

} // namespace dv
