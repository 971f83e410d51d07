// The commit of an in-place edit over the working file.
#include <algorithm>
#include <new>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"
#include "view/CellEdit.h"
#include "view/FieldRewrite.h"
#include "view/GridState.h"

namespace dv {

namespace {

// The record as the edit writes it: field `field` replaced by `text`, fields missing
// before it added empty.
void EditedLine(std::string_view line, char delimiter, int field, const std::string& text,
                std::vector<std::string_view>& fields, std::string& out) {
    SplitLineFields(line, delimiter, fields);
    // A short record grows up to the field. With "a,b", field 3 and the text "x", two empty fields
    // become four and the line is "a,b,,x".
    if (static_cast<size_t>(field) >= fields.size()) fields.resize(static_cast<size_t>(field) + 1);
    // The fields are views, this one into `text`, so the strings behind them must stay alive and
    // unchanged until the join is done.
    fields[static_cast<size_t>(field)] = text;
    JoinLineFields(fields, delimiter, out);
}

// One byte is used for splitting and joining: the first of the setting, or a comma when the
// setting is empty.
char Delimiter() {
    const std::string& d = App().FieldDelimiter;
    return d.empty() ? ',' : d[0];
}

} // namespace

int CommitFieldEdit(WorkStore& store, UiOwner owner, int record, int field, const std::string& typed,
                    const std::string& originalText) {
    AppState& app = App();
    if (!store.WorkingFile || record < 0 || field < 0) return 0;
    const std::string text = CellTextFromEditor(typed);
    // The comparison comes after the conversion, so a line break typed where the cell had a blank
    // is no change and rewrites nothing.
    if (text == originalText) return 0;
    // With data of a single field the question is left out, and a delimiter in the text is taken
    // without asking.
    if (store.FieldCount != 1 && FindAtCharStart(text, app.FieldDelimiter) != std::string_view::npos) {
        // No keeps the cell as it was.
        if (MessageBoxById(owner, "", 30342, mb::YesNo | mb::IconQuestion) != mb::IdYes) return 0;
    }
    // The record is checked as it will be written (padding fields and delimiters
    // included), so that the store can load it again: nothing is written otherwise.
    std::string line, edited;
    std::vector<std::string_view> fields;
    try {
        if (!store.ReadRecord(record, line)) return 0;
        EditedLine(line, Delimiter(), field, text, fields, edited);
    } catch (const std::bad_alloc&) {
        MessageBoxById(app.MainWindowOwner(), "", 30001, mb::Ok | mb::IconError);
        return 0;
    }
    // The length of the whole joined record counts here, not that of the cell, so a short text can
    // still be refused in a long record.
    if (edited.size() > static_cast<size_t>(MaxRecordBytes)) {
        MessageBoxById(app.MainWindowOwner(),
                       std::to_string(edited.size()) + "バイト\n" + std::to_string(MaxRecordBytes), 30005,
                       mb::Ok | mb::IconError);
        return 0;
    }
    if (CountDelimiters(edited, Delimiter()) > MaxFields) {
        MessageBoxById(app.MainWindowOwner(), "", 30010, mb::Ok | mb::IconError);
        return 0;
    }
    // The data are marked only after the rewrite has succeeded; a failed one leaves Modified as it
    // was.
    if (!WriteEditedField(store, owner, record, field, text)) return 0;
    store.Modified = 1;
    return 1;
}

int WriteEditedField(WorkStore& store, UiOwner owner, int record, int field, const std::string& text) {
    App().GetUi().SetStatusInfo("更新中...");
    const char d = Delimiter();
    return RunFieldsProcessing(store, owner, [&] {
        std::vector<std::string_view> fields;
        return RewriteAllRecords(store, owner, [&](int r, std::string_view line, std::string& out) {
            // The rewrite passes through the whole file, and records other than the edited one are
            // copied unchanged.
            if (r != record) {
                out.assign(line);
                return;
            }
            EditedLine(line, d, field, text, fields, out);
        });
    });
}

bool NextEditCell(WorkStore& store, const GridState& grid, int record, int field, int& nextRecord,
                  int& nextField) {
    if (record < 0) return false;
    nextRecord = record;
    nextField = field + 1;
    // Past the last field the edit goes to the start of the next record: from field 2 of a record
    // with three fields to field 0 below.
    if (nextField >= store.CountFieldsOfRecord(record)) {
        nextRecord = record + 1;
        nextField = 0;
        // With 100 records, TopRecord 10 and 20 visible rows the end is 30, so TAB stops at record
        // 29. The output arguments are already changed by then, and a caller must look at the
        // result first.
        if (nextRecord >= std::min(store.RecordCount, store.TopRecord + grid.VisibleRows)) return false;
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
        // A record that counts no fields gives -1 here, which is raised to field 0.
        prevField = std::max(store.CountFieldsOfRecord(prevRecord) - 1, 0);
    }
    return true;
}

} // namespace dv
