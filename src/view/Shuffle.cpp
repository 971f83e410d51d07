/*
 * Permutes a range of the working file into a new output, by whole records, by field values or by
 * the characters within fields. ConfirmAndShuffle settles the range and fields through target_,
 * which changes the caller's selection directly, and opens the output only after the last
 * confirmation. ShuffleSelection then writes the records before the range, the range itself
 * through the worker for the mode, and the records after it. A failed seek or record read returns
 * 0, which drops the output; readFailure_ carries the reason when one is known. The steps share
 * one stream position, so sequential reading of a section starts with a SeekRecord.
 */
#include "view/Shuffle.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/RandomText.h"
#include "common/SjisChar.h"
#include "common/Tokens.h"
#include "document/IndexEntry.h"
#include "document/WorkStore.h"
#include "platform/CrtRand.h"
#include "view/TargetRange.h"

namespace dv {

// Without hooks, hooks_ points at this object's own defaultHooks_, so a copied object would still
// refer to the first one.
CShuffle::CShuffle(WorkStore& store, QuickTarget target, int shuffleMode, QuickViewHooks* hooks)
    : owner(store), mode(shuffleMode), target_(target), hooks_(hooks ? hooks : &defaultHooks_) {
    hooks_->Store = &store;
}

// The bound on FieldCount matters because the marks array is longer than the record: "select all"
// below sets MaxFields flags, and those past the last field must not count.
bool CShuffle::IsTargetField(int f) const {
    return f >= 0 && f < owner.FieldCount && target_.FieldMarks[f];
}

void CShuffle::ConfirmAndShuffle() {
    AppState& app = App();
    const UiOwner ui = hooks_->Owner();
    if (!owner.IsLoaded() || owner.RecordCount < 1) {
        MessageBoxById(ui, "", 30082, mb::Ok | mb::IconInformation);
        return;
    }

    // 1. Records.
    std::string summary = "対象レコード : ";
    const bool none = target_.SelFirstRecord == -1;
    // One record has no partner to exchange with, so Records and Fields need at least two. Chars
    // works inside each field and accepts a single record.
    const bool single = !none && target_.SelFirstRecord == target_.SelLastRecord && mode != Chars;
    if (none || single) {
        const std::string prefix = single ? "1レコードしか選択されていないときは、処理できません\n" : "";
        if (MessageBoxById(ui, prefix, 30004, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;
        // These assignments go through references, so the widened selection stays in the view even
        // if a later question is declined.
        target_.SelFirstRecord = 0;
        target_.SelLastRecord = owner.RecordCount - 1;
        hooks_->RedrawGrid();
        summary += "全レコード\n";
    } else {
        // A selection may reach past the data: with 100 records, a last record of 120 becomes 99,
        // so the counts derived from it cover existing records.
        target_.SelLastRecord = std::min(target_.SelLastRecord, owner.RecordCount - 1);
        summary +=
            GroupDigits(target_.SelFirstRecord + 1) + " ～ " + GroupDigits(target_.SelLastRecord + 1) + "\n";
    }

    // 2. Fields.
    int targetFields = 0;
    if (mode != Records) {
        for (int f = 0; f < owner.FieldCount; ++f) targetFields += IsTargetField(f);
        if (targetFields == 0) {
            if (MessageBoxById(ui, "", 30331, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;
            std::fill(target_.FieldMarks, target_.FieldMarks + MaxFields, 1);
            if (target_.CurrentField == -1) target_.CurrentField = 0;
            hooks_->RedrawGrid();
            targetFields = owner.FieldCount;
        }
        summary += "対象フィールド : ";
        bool firstOne = true;
        for (int f = 0; f < owner.FieldCount; ++f) {
            if (!IsTargetField(f)) continue;
            if (!firstOne) summary += ", ";
            summary += std::to_string(f + 1);
            firstOne = false;
        }
    }

    // 3. Keep the values of one record together?
    keepCombination = 0;
    // With one target field there is no combination to keep, so the question is skipped. The
    // answer is also passed on as the second argument of ShuffleStringArray.
    if (mode == Fields && targetFields >= 2 &&
        MessageBoxById(ui, "", 30335, mb::YesNo | mb::IconQuestion) == mb::IdYes)
        keepCombination = 1;

    // 4. Confirmation.
    summary += "\n上記の範囲で『";
    summary += mode == Records ? "レコード" : mode == Fields ? "フィールド" : "文字列";
    summary += "シャッフル』";
    if (MessageBoxById(ui, summary, 30097, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;

    // 5-7. Output.
    if (!owner.BeginOutput(ui)) return;
    int done;
    {
        // The inner block ends the busy state before a failure message can appear.
        BusyScope busy(app.GetUi());
        done = ShuffleSelection();
    }
    if (!done) {
        // A record that could not be read fails the shuffle by name; the data stay.
        if (readFailure_.empty())
            owner.ShowDataReadFailure(ui);
        else
            owner.ShowDataReadFailure(ui, readFailure_);
        owner.DropOutput();
        return;
    }
    if (owner.CommitOutput(ui, 0)) {
        ShowProcessingTime(app);
        owner.Modified = 1;
        hooks_->RedrawGrid();
    }
}

// Copies from the current stream position, so the caller must seek first. A count of 0 writes
// nothing, and the loop ends early if the stream does.
void CShuffle::CopyRecord(int count) {
    std::string line;
    for (int i = 0; i < count && owner.WorkingFile->ReadLine(line); ++i) owner.OutputFile->WriteLine(line);
}

bool CShuffle::SeekRecord(int record) {
    return SeekRecordStart(owner, record, readFailure_);
}

// Record numbers are zero-based. With 10 records and the range 3 to 6, it copies 3 records,
// shuffles 4, seeks to record 7 and copies 10 - 6 - 1 = 3.
int CShuffle::ShuffleSelection() {
    if (!SeekRecord(0)) return 0;
    CopyRecord(target_.SelFirstRecord);
    const int ok = mode == Records ? ShuffleRecords() : mode == Fields ? ShuffleFields() : ShuffleChars();
    if (!ok) return 0;
    if (target_.SelLastRecord < owner.RecordCount - 1) {
        // The seek is required because ShuffleRecords leaves the stream wherever its last random
        // read ended.
        if (!SeekRecord(target_.SelLastRecord + 1)) return 0;
        CopyRecord(owner.RecordCount - target_.SelLastRecord - 1);
    }
    return 1;
}

// Shuffles record numbers instead of record texts, so memory holds only the numbers; each record
// is then fetched by position and written at once.
int CShuffle::ShuffleRecords() {
    AppState& app = App();
    Ui& ui = app.GetUi();
    const int n = target_.SelLastRecord - target_.SelFirstRecord + 1;
    // The table is made in a moment: the bar shows the writing alone.
    ui.SetStatusInfo("テーブル作成中...");
    RecordOrder.clear();
    RecordOrder.reserve(static_cast<size_t>(n));
    // The numbers are kept as decimal text because the shared shuffler works on strings. A range
    // of 3 to 6 gives "3", "4", "5", "6", and std::stoi turns them back below.
    for (int i = 0; i < n; ++i) RecordOrder.push_back(std::to_string(target_.SelFirstRecord + i));

    ui.SetStatusInfo("シャッフル中...");
    ShuffleStringArray(RecordOrder, 0);

    const int step = InitProgress(n);
    ui.SetStatusInfo("書き込み中...");
    std::string line;
    int written = 0;
    for (const std::string& entry : RecordOrder) {
        const int record = std::stoi(entry);
        if (!owner.ReadRecord(record, line)) {
            // The record's entry, or else the working stream, is why.
            if (owner.GetRecordOffset(record) < 0)
                readFailure_ = IndexEntryFailure(owner.IndexFile.get(), record);
            return 0;
        }
        owner.OutputFile->WriteLine(line);
        if (++written % step == 0) ui.SetProgressPos(std::min(written / step, 100));
    }
    ui.SetProgressPos(0);
    ui.SetStatusInfo("");
    app.StatusInfoText.clear();
    return 1;
}

// Works in two passes over the range: the first collects the target columns in memory and the
// second rereads the records and puts the permuted values in.
int CShuffle::ShuffleFields() {
    AppState& app = App();
    Ui& ui = app.GetUi();
    const std::string& delim = app.FieldDelimiter;
    const char delimiter = delim.empty() ? ',' : delim[0];
    const int fieldCount = std::max(owner.FieldCount, 1);
    std::vector<std::string> fields(static_cast<size_t>(fieldCount));
    const int n = target_.SelLastRecord - target_.SelFirstRecord + 1;
    int step = InitProgress(n);
    // Only target fields get n slots. The other columns stay empty, so any access by record must
    // be guarded by IsTargetField.
    FieldColumns.assign(static_cast<size_t>(owner.FieldCount), {});
    for (int f = 0; f < owner.FieldCount; ++f)
        if (IsTargetField(f)) FieldColumns[f].assign(static_cast<size_t>(n), {});
    ui.SetStatusInfo("テーブル作成中...");

    // The table: the value of every target field in every record of the range, and how
    // many fields each record has.
    std::vector<int> counts(static_cast<size_t>(n), 0);
    if (!SeekRecord(target_.SelFirstRecord)) return 0;
    std::string line;
    for (int i = 0; i < n && owner.WorkingFile->ReadLine(line); ++i) {
        // A record that is not reached keeps the count 0 and so takes no part in the exchange.
        // GetToken counts fields from 1, hence f + 1.
        counts[i] = owner.CountFieldsInLine(line);
        for (int f = 0; f < owner.FieldCount; ++f)
            if (IsTargetField(f)) FieldColumns[f][i] = GetToken(line, f + 1, delimiter);
        if ((i + 1) % step == 0) ui.SetProgressPos(std::min((i + 1) / step, 100));
    }

    // Values move only among records that have the field, so no value lands on a record
    // that cannot hold it. With the combination kept, the records that have every target
    // field are permuted alike (the same seed for every field); the others keep theirs.
    ui.SetStatusInfo("シャッフル中...");
    int highest = -1;
    for (int f = 0; f < owner.FieldCount; ++f)
        if (IsTargetField(f)) highest = f;
    std::vector<std::string> column;
    std::vector<int> holders;
    for (int f = 0; f < owner.FieldCount; ++f) {
        if (!IsTargetField(f)) continue;
        // With targets 0 and 2 kept together, needed is 2 for both, so a record with two fields is
        // left out even for field 0. Shuffled separately, that record still takes part for field
        // 0.
        const int needed = keepCombination ? highest : f;
        holders.clear();
        column.clear();
        for (int i = 0; i < n; ++i) {
            if (counts[i] <= needed) continue;
            holders.push_back(i);
            column.push_back(std::move(FieldColumns[f][i]));
        }
        // Keeping combinations relies on every column having the same length here, which holds
        // because needed, and therefore holders, is then the same for each field.
        ShuffleStringArray(column, keepCombination);
        // Position k in the shortened column belongs to record holders[k]. With holders 0, 2, 3,
        // the second value goes to record 2 and record 1 keeps its own.
        for (size_t k = 0; k < holders.size(); ++k) FieldColumns[f][holders[k]] = std::move(column[k]);
    }

    step = InitProgress(n);
    ui.SetStatusInfo("書き込み中...");
    if (!SeekRecord(target_.SelFirstRecord)) return 0;
    for (int i = 0; i < n && owner.WorkingFile->ReadLine(line); ++i) {
        // The cap keeps the field loop within the slots of fields when a line has more fields than
        // FieldCount.
        const int c = std::min(owner.CountFieldsInLine(line), fieldCount);
        SplitFields(line, fields, fieldCount, c, delim);
        for (int f = 0; f < c; ++f)
            if (IsTargetField(f)) fields[f] = FieldColumns[f][i];
        FieldRow row{fields, c, target_.FieldMarks, delim};
        owner.OutputFile->WriteLine(row.Join());
        if ((i + 1) % step == 0) ui.SetProgressPos(std::min((i + 1) / step, 100));
    }
    ui.SetProgressPos(0);
    return 1;
}

// Needs no table, since characters never leave their field: each record is read, changed and
// written in a single pass.
int CShuffle::ShuffleChars() {
    AppState& app = App();
    Ui& ui = app.GetUi();
    const std::string& delim = app.FieldDelimiter;
    const int fieldCount = std::max(owner.FieldCount, 1);
    std::vector<std::string> fields(static_cast<size_t>(fieldCount));
    const int n = target_.SelLastRecord - target_.SelFirstRecord + 1;
    const int step = InitProgress(n);
    if (!SeekRecord(target_.SelFirstRecord)) return 0;
    ui.SetStatusInfo("シャッフル中...");
    std::string line;
    for (int i = 0; i < n && owner.WorkingFile->ReadLine(line); ++i) {
        const int c = std::min(owner.CountFieldsInLine(line), fieldCount);
        SplitFields(line, fields, fieldCount, c, delim);
        for (int f = 0; f < c; ++f)
            if (IsTargetField(f)) fields[f] = ShuffleText(fields[f]);
        FieldRow row{fields, c, target_.FieldMarks, delim};
        owner.OutputFile->WriteLine(row.Join());
        if ((i + 1) % step == 0) ui.SetProgressPos(std::min((i + 1) / step, 100));
    }
    ui.SetProgressPos(0);
    return 1;
}

// The cells are views into text, so text must stay unchanged until out is built. A one-byte, a
// two-byte and a one-byte character give three cells from four bytes.
std::string CShuffle::ShuffleText(const std::string& text) {
    // Cut into characters (a lead byte takes the next byte with it).
    std::vector<std::string_view> cells;
    cells.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t len = ByteTestCharLen(text, i);
        cells.emplace_back(text.data() + i, len);
        i += len;
    }
    const int k = static_cast<int>(cells.size());
    if (k <= 1) return text;
    // Makes k swaps of two random positions. Both may be the same, so the result can equal the
    // input, but no character is lost or doubled.
    for (int r = 0; r < k; ++r) {
        const int a = CrtRand() % k;
        const int b = CrtRand() % k;
        std::swap(cells[a], cells[b]);
    }
    std::string out;
    out.reserve(text.size());
    for (auto c : cells) out += c;
    return out;
}

} // namespace dv
