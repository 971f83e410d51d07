// The commit of an in-place edit over the working file.
#include <algorithm>
#include <new>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"
#include "view/CellEdit.h"
#include "view/FieldRewrite.h"

namespace dv {

int CommitFieldEdit(WorkStore& store, UiOwner owner, int record, int field, const std::string& typed,
                    const std::string& originalText) {
    AppState& app = App();
    if (!store.WorkingFile || record < 0 || field < 0) return 0;
    const std::string text = CellTextFromEditor(typed);
    if (text == originalText) return 0;
    if (store.FieldCount != 1 && FindAtCharStart(text, app.FieldDelimiter) != std::string_view::npos) {
        // No keeps the cell as it was.
        if (MessageBoxById(owner, "", 30342, mb::YesNo | mb::IconQuestion) != mb::IdYes) return 0;
    }
    const int len = store.GetRecordTextLength(record, field, text);
    if (len > MaxRecordBytes) {
        MessageBoxById(app.MainWindowOwner(),
                       std::to_string(len) + "バイト\n" + std::to_string(MaxRecordBytes), 30005,
                       mb::Ok | mb::IconError);
        return 0;
    }
    if (!WriteEditedField(store, owner, record, field, text)) return 0;
    store.Modified = 1;
    return 1;
}

int WriteEditedField(WorkStore& store, UiOwner owner, int record, int field, const std::string& text) {
    AppState& app = App();
    app.GetUi().SetStatusInfo("更新中...");
    const char d = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
    return RunFieldsProcessing(store, owner, [&] {
        std::vector<std::string_view> fields;
        return RewriteAllRecords(store, owner, [&](int r, std::string_view line, std::string& out) {
            if (r != record) {
                out.assign(line);
                return;
            }
            SplitLineFields(line, d, fields);
            if (static_cast<size_t>(field) >= fields.size()) fields.resize(static_cast<size_t>(field) + 1);
            fields[static_cast<size_t>(field)] = text;
            JoinLineFields(fields, d, out);
        });
    });
}

bool NextEditCell(WorkStore& store, int record, int field, int& nextRecord, int& nextField) {
    if (record < 0) return false;
    nextRecord = record;
    nextField = field + 1;
    if (nextField >= store.CountFieldsOfRecord(record)) {
        nextRecord = record + 1;
        nextField = 0;
        if (nextRecord >= std::min(store.RecordCount, store.TopRecord + store.VisibleRows)) return false;
    }
    return true;
}

bool PreviousEditCell(WorkStore& store, int record, int field, int& prevRecord, int& prevField) {
    if (record < 0) return false;
    prevRecord = record;
    prevField = field - 1;
    if (prevField < 0) {
        prevRecord = record - 1;
        if (prevRecord < store.TopRecord) return false;
        prevField = std::max(store.CountFieldsOfRecord(prevRecord) - 1, 0);
    }
    return true;
}

} // namespace dv
