// The view commands that read or rewrite the working file.
#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

#include "common/AppState.h"
#include "common/Clipboard.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/ProgressScope.h"
#include "common/SjisChar.h"
#include "common/Tables.h"
#include "common/ToolFiles.h"
#include "document/DelimiterConvert.h"
#include "document/IndexEntry.h"
#include "document/WorkStore.h"
#include "platform/AtomicOutputFile.h"
#include "platform/TempFiles.h"
#include "view/FieldRewrite.h"
#include "view/GridState.h"
#include "view/SearchBoxes.h"
#include "view/ShoriSub.h"
#include "view/ViewCommands.h"

namespace dv {

namespace {

// The held delimiter as one byte: the first of the setting, or a comma while the setting is empty,
// so that it can be compared with the bytes of a line.
char Delimiter() {
    const std::string& d = App().FieldDelimiter;
    return d.empty() ? ',' : d[0];
}

int MarkedFieldCount(const WorkStore& s) {
    int m = 0;
    for (int i = 0; i < std::min(s.FieldCount, MaxFields); ++i)
        if (s.FieldMarks[static_cast<size_t>(i)]) ++m;
    return m;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::u8path(path), ec);
}

// Token k (from 1) of the line by the field rule; empty when the line has fewer.
std::string_view TokenView(std::string_view line, int k, char delimiter) {
    std::string_view token;
    int field = 0;
    // The callback returns true to go on and false to stop. For k = 3, fields 1 and 2 pass, the
    // third is kept and the walk ends. The token points into the line and is valid only as long as
    // the line's text.
    ForEachLineField(line, delimiter, [&](std::string_view f) {
        if (++field < k) return true;
        token = f;
        return false;
    });
    return token;
}

// Offers the folder of a file just written.
void ReportSaved(UiOwner owner, const std::string& path) {
    if (MessageBoxById(owner, "", 30116, mb::YesNo | mb::IconQuestion) == mb::IdYes)
        OpenFolderInExplorer(owner, path);
}

// TopRecord and TopRecordOffset are a pair and must change together. Without loaded records the
// offset is 0 and the store is not asked for it.
void SetTop(WorkStore& s, int top) {
    s.TopRecord = top;
    s.TopRecordOffset = s.IsLoaded() && s.RecordCount > 0 ? s.GetRecordOffset(top) : 0;
}

} // namespace

// ---- Quick operations --------------------------------------------------------------------

int RunQuickOperation(WorkStore& store, int& clickedRecord, int& clickedField, QuickViewHooks* hooks,
                      int type, int argument) {
    return RunQuickOperation(store, QuickTarget::Of(store, clickedRecord, clickedField), hooks, type,
                             argument);
}

int RunPadOperation(WorkStore& store, int& clickedRecord, int& clickedField, QuickViewHooks* hooks,
                    int type) {
    CShoriSub sub(store, QuickTarget::Of(store, clickedRecord, clickedField), hooks);
    return sub.PadFieldsToLongest(type);
}

// ---- Deleting or keeping fields and records -------------------------------------------------

int RunWithoutFields(WorkStore& store, UiOwner owner, int mode) {
    return RunFieldsProcessing(store, owner, [&] { return WriteWithoutFields(store, owner, mode); });
}

int DeleteOrKeepMarkedFields(WorkStore& store, UiOwner owner, int mode) {
    const int m = MarkedFieldCount(store);
    // With 5 fields, 1 to 4 marks go on to the rewrite. The Delete key calls RunWithoutFields
    // directly and does not pass this test.
    if (m == 0 || m >= store.FieldCount) return 0;
    return RunWithoutFields(store, owner, mode);
}

DeleteKeyAction ChooseDeleteKeyAction(WorkStore& store, UiOwner owner) {
    const int m = MarkedFieldCount(store);
    if (store.SelFirstRecord < 0) return m ? DeleteKeyAction::Fields : DeleteKeyAction::Nothing;
    if (m == 0) return DeleteKeyAction::Records;
    switch (MessageBoxById(owner, "", 30367, mb::YesNoCancel | mb::IconQuestion)) {
    case mb::IdYes:
        return DeleteKeyAction::Records;
    case mb::IdNo:
        return DeleteKeyAction::Fields;
    default:
        return DeleteKeyAction::Nothing;
    }
}

int DeleteRecords(WorkStore& store, const GridState& grid, int& clickedRecord, int& clickedField,
                  QuickViewHooks* hooks, int type) {
    // Remembered before the operation, which may move the view, so that the clamp in
    // FinishRecordDeletion starts from the position the user last saw.
    const int top = store.TopRecord;
    const int result = RunQuickOperation(store, clickedRecord, clickedField, hooks, type, 0);
    FinishRecordDeletion(store, grid, top);
    // Record numbers from before the deletion may now mean other records, so the clicked cell is
    // dropped even when the operation was cancelled.
    clickedRecord = clickedField = -1;
    return result;
}

void FinishRecordDeletion(WorkStore& store, const GridState& grid, int rememberedTop) {
    store.SelFirstRecord = store.SelLastRecord = -1;
    // The last top record that still fills the window. With 100 records and 30 visible rows it is
    // 70: a remembered 85 becomes 70 and 40 stays. With 20 records it is -10 and the top becomes
    // 0.
    const int last = store.RecordCount - grid.VisibleRows;
    SetTop(store, last < 0 ? 0 : std::min(rememberedTop, last));
}

// ---- Field cut, copy and paste -------------------------------------------------------

void TakeMarkedFields(WorkStore& store, GridState& grid, UiOwner owner, int cut) {
    // The two lists exclude each other: both are emptied with -1 and one is refilled, so a cut
    // forgets an earlier copy and the reverse. Marks on fields 2 and 5 give 2, 5, -1 and so on, in
    // ascending order.
    auto& taken = cut ? grid.MovedFields : grid.CopiedFields;
    auto& other = cut ? grid.CopiedFields : grid.MovedFields;
    other.fill(-1);
    taken.fill(-1);
    size_t j = 0;
    for (int i = 0; i < std::min(store.FieldCount, MaxFields); ++i)
        if (store.FieldMarks[static_cast<size_t>(i)]) taken[j++] = i;
    const int savedFirst = store.SelFirstRecord;
    // With no record selected, GetSelectionText returns empty text when no field is marked, and
    // the clipboard stays as it was. With the selection left in place it would return a bare line
    // end for each record. The selection is put back straight after.
    store.SelFirstRecord = -1;
    const std::string text = GetSelectionText(store, owner, 2, 0);
    store.SelFirstRecord = savedFirst;
    if (!text.empty()) SetClipboardText(owner, text, 0);
}

int PasteTakenFields(WorkStore& store, const GridState& grid, UiOwner owner, int side) {
    const int target = store.CurrentField;
    if (target < 0) return 0;
    return RunFieldsProcessing(store, owner, [&] { return PasteFields(store, grid, owner, target, side); });
}

// ---- Transposition -----------------------------------------------------------------------

int TransposeToFile(WorkStore& store, UiOwner owner) {
    if (!store.WorkingFile) return 0;
    const bool csv = App().FieldDelimiter == ",";
    const std::string path = SelectFileToSave(csv ? "CSVファイル|*.csv||" : "TSVファイル|*.tsv||", "",
                                              csv ? "csv" : "tsv", "行列逆転");
    if (path.empty()) return 0;
    // An existing file is replaced only when the user agrees.
    if (FileExists(path) && MessageBoxById(owner, "", 30009, mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return 0;
    // The clock starts after the dialogs so that the time shown does not include waiting for the
    // user.
    App().StartProcessingClock();
    if (!WriteTransposedFile(store, owner, path)) return 0;
    ShowProcessingTime(App());
    App().GetUi().SetProgressPos(0);
    ReportSaved(owner, path);
    return 1;
}

int WriteTransposedFile(WorkStore& store, UiOwner owner, const std::string& path) {
    // Written beside the target and put in place only when complete.
    AtomicOutputFile file;
    std::unique_ptr<TextStream> out;
    std::string reason;
    if (file.Create(path)) out = TextStream::Open(file.TempPath(), TextStream::Mode::ReadWrite, &reason);
    if (!out) {
        ShowOpenFailure(owner, path, file.LastError().empty() ? reason : file.LastError());
        return 0;
    }
    Ui& ui = App().GetUi();
    const char d = Delimiter();
    // Held delimiters other than the comma are written as TAB, in line with the TSV file type that
    // TransposeToFile offers for them.
    const char separator = d == ',' ? ',' : '\t';
    ui.SetProgressRange(0, store.FieldCount);
    ui.SetProgressPos(0);
    std::string row;
    // One whole pass over the working file per field, so that a single output line is held in
    // memory. Records "a,b" and "c,d" give "a,c" in the first pass and "b,d" in the second. The
    // time grows with fields times records.
    for (int k = 1; k <= store.FieldCount; ++k) {
        if (!store.WorkingFile->Seek(0)) break;
        row.clear();
        std::string_view line;
        int64_t length = 0;
        for (bool first = true; store.WorkingFile->ReadLineView(line, length); first = false) {
            // The separator goes in even when the record has no field k, so that its column stays
            // in line with the others.
            if (!first) row += separator;
            row += TokenView(line, k, d);
        }
        out->WriteLine(row);
        ui.SetProgressPos(k);
    }
    // The stream is closed before the commit so that its buffered text is in the file. Read
    // failures are tested in between: a file cut short by one must not replace the target.
    const bool closed = out->Close();
    if (store.WorkingFile->Failed()) {
        store.ShowDataReadFailure(owner);
        return 0;
    }
    if (!closed || !file.Commit(true)) {
        ShowWriteFailure(owner, path, closed ? file.LastError() : out->LastError());
        return 0;
    }
    return 1;
}

// ---- Pasting text ------------------------------------------------------------------

int OpenTextAsNewData(WorkStore& store, UiOwner owner, const std::string& text) {
    // New data: whatever is loaded, or a refused processing left in the undo slot, is
    // asked about and closed first.
    if (GetWorkFolder(owner, "").empty()) return 0;
    return store.OpenNewData(owner, text, "");
}

int PasteText(WorkStore& store, UiOwner owner, const std::string& input) {
    if (input.empty()) return 0;
    const std::string text = ClipboardTextAsLines(input);
    // Shared by the two ways to new data: nothing loaded, or the loaded data given up. Modified is
    // set because the pasted text has not been saved to a file the user chose.
    auto openNew = [&] {
        if (!OpenTextAsNewData(store, owner, text)) return 0;
        store.Modified = 1;
        return 1;
    };
    if (!store.WorkingFile) return openNew();
    // Yes appends, No closes the loaded data and opens the text as new, and every other answer
    // stops here.
    const int answer = MessageBoxById(owner, "", 30054, mb::YesNoCancel | mb::IconQuestion);
    if (answer == mb::IdNo) {
        if (!store.CloseWithPrompt(owner, 0)) return 0;
        return openNew();
    }
    if (answer != mb::IdYes) return 0;

    if (GetWorkFolder(owner, "").empty()) return 0;
    // The text goes through a file of its own, removed once appended.
    const RunTempFile pasted(MakeTempFileName());
    // The system error is read directly after the attempt to make the file, before another call
    // can replace it. WriteWorkFile is given the same string for its own reason.
    std::string error = pasted.Made() ? std::string() : LastSystemError();
    if (!pasted.Made() || !WriteWorkFile(pasted.Path(), text, &error)) {
        ShowTempFileFailure(owner, WorkFolderPath(), error);
        return 0;
    }
    // The append ends the data with a line end first when it has none; the text is
    // taken whole, whatever the append dialog last stored.
    if (!store.AppendWholeFile(owner, pasted.Path())) return 0;
    store.Modified = 1;
    return 1;
}

int PasteClipboardText(WorkStore& store, UiOwner owner) {
    std::string text = GetClipboardText();
    if (text.empty()) return 0;
    // Converted before the question so that the preview shows the lines as they will be pasted.
    // With data loaded, PasteText asks its own question after this one.
    text = ClipboardTextAsLines(text);
    if (MessageBoxById(owner, PastePreview(text) + "\n\n", 30124, mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return 0;
    return PasteText(store, owner, text);
}

// ---- Held delimiter --------------------------------------------------------------------

int ChangeHeldDelimiter(WorkStore& store, const GridState& grid, UiOwner owner, int command,
                        const std::function<void()>& redraw) {
    if (command < cmd::DelimiterFirst || command > cmd::DelimiterLast || !store.WorkingFile) return 0;
    AppState& app = App();
    // The command number gives the index: 535 - 532 = 3 is the fourth candidate. The range test
    // above keeps the index within 0 to 19 and must stay before this line.
    const std::string c(1, DelimiterCandidates[static_cast<size_t>(command - cmd::DelimiterFirst)]);
    if (c == app.FieldDelimiter) return 0;
    // A character already in the data could not be told from a separator after the change, so one
    // occurrence is enough to refuse.
    const int line = WorkStore::FindLineContaining(store.WorkingFile.get(), c);
    if (line >= 0) {
        SetTop(store, std::max(std::min(line, store.RecordCount - grid.VisibleRows), 0));
        if (redraw) redraw();
        MessageBoxById(owner, "「" + c + "」", 30303, mb::Ok | mb::IconError);
        return -1;
    }
    // The data are rewritten in place only while they are the store's.
    if (!store.ProveData(owner) || !ReplaceAbsentInPlace(store.WorkingFile.get(), app.FieldDelimiter, c))
        return 0;
    store.Modified = 1;
    store.ChangedInPlace();
    // The setting changes only after the replacement succeeded: the replacement needs the old
    // delimiter to search for, and a failure must leave the setting as it was.
    app.FieldDelimiter = c;
    store.UpdateStatusPanes();
    return 1;
}

// ---- Selection text and clipboard copy --------------------------------------------------------

namespace {

// Room for the text of records first..last, reserved at once so that filling it never
// moves it: the text is never longer than those records in the working file (a field
// and its separator take no more room than in the record, LF less than CR LF). Only the
// pages written are touched. Without that much room the text grows as it is filled.
void ReserveRecordsText(WorkStore& store, int first, int last, std::string& text) {
    // For records 2 to 4 the room is the offset of record 5 less that of record 2; when the range
    // ends with the last record, the file size stands in for the next offset. A negative offset or
    // an empty range reserves nothing.
    const int64_t begin = store.GetRecordOffset(first);
    const int64_t end =
        last + 1 < store.RecordCount ? store.GetRecordOffset(last + 1) : store.WorkingFile->Size();
    if (begin < 0 || end <= begin) return;
    try {
        text.reserve(static_cast<size_t>(end - begin));
    } catch (const std::exception&) {
    }
}

} // namespace

std::string GetSelectionText(WorkStore& store, UiOwner owner, int mode, int useTab) {
    if (!store.WorkingFile) return {};
    const int marked = MarkedFieldCount(store);
    if (store.SelFirstRecord < 0 && marked == 0) return {};
    if ((mode == 1 || mode == 3) && store.SelFirstRecord < 0) return {};
    AppState& app = App();
    const char d = Delimiter();
    std::string text;
    try {
        if (mode == 1) {
            ReserveRecordsText(store, store.SelFirstRecord, store.SelLastRecord, text);
            std::string failure;
            if (!SeekRecordStart(store, store.SelFirstRecord, failure)) {
                store.ShowDataReadFailure(owner, failure);
                return {};
            }
            std::string_view line;
            int64_t length = 0;
            for (int r = store.SelFirstRecord;
                 r <= store.SelLastRecord && store.WorkingFile->ReadLineView(line, length); ++r) {
                const size_t start = text.size();
                text += line;
                if (useTab)
                    for (size_t i = start; i < text.size(); ++i) {
                        // A lead byte and the byte after it are stepped over together. The second
                        // byte of a Shift_JIS character can equal a delimiter such as "|" (0x7C)
                        // and must not become a TAB.
                        if (IsLeadByte(static_cast<unsigned char>(text[i])))
                            ++i;
                        else if (text[i] == d)
                            text[i] = '\t';
                    }
                text += '\n';
            }
            if (store.WorkingFile->Failed()) {
                // Part of the selection is no copy of it.
                store.ShowDataReadFailure(owner);
                return {};
            }
            return text;
        }
        int h = -1;
        // h ends as the index of the last marked field. It tells where the walk through a line
        // stops and which field takes no separator.
        for (int i = 0; i < std::min(store.FieldCount, MaxFields); ++i)
            if (store.FieldMarks[static_cast<size_t>(i)]) h = i;
        const char separator = useTab ? '\t' : d;
        app.StartProcessingClock();
        BusyScope busy(app.GetUi());
        ProgressScope progress;
        const int first = mode == 2 ? 0 : store.SelFirstRecord;
        const int last = mode == 2 ? store.RecordCount - 1 : store.SelLastRecord;
        const int step = InitProgress(last - first + 1);
        int pos = 0;
        ReserveRecordsText(store, first, last, text);
        // A start that cannot be read is no empty selection: the text fails by name.
        std::string failure;
        const bool started = SeekRecordStart(store, first, failure);
        if (started) {
            std::string_view line;
            int64_t length = 0;
            for (int r = first; r <= last && store.WorkingFile->ReadLineView(line, length); ++r) {
                // The fields after the last marked one are not looked at.
                int k = 0;
                ForEachLineField(line, d, [&](std::string_view field) {
                    // Marks on fields 0 and 2 turn "a,b,c,d" into "a,c": a gets a separator, b is
                    // passed over, c is field h and ends the walk. A record with just "a" gives
                    // "a,", because the separator belongs to the field before.
                    if (store.FieldMarks[static_cast<size_t>(k)]) {
                        text += field;
                        if (k != h) text += separator;
                    }
                    return k++ < h;
                });
                text += '\n';
                if ((r - first + 1) % step == 0) app.GetUi().SetProgressPos(++pos);
            }
        }
        app.GetUi().SetProgressPos(0);
        if (!started) {
            store.ShowDataReadFailure(owner, failure);
            return {};
        }
        if (store.WorkingFile->Failed()) {
            store.ShowDataReadFailure(owner);
            return {};
        }
        ShowProcessingTime(app);
        return text;
    } catch (const std::bad_alloc&) {
        // The busy and progress scopes lie inside the try and have ended by now; the bar is set
        // back before the message appears.
        app.GetUi().SetProgressPos(0);
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
        return {};
    }
}

int CopySelectionCommand(WorkStore& store, UiOwner owner, int command) {
    struct Row {
        int Command, Mode, Tab, Append;
    };
    // 759 and 760 repeat 757 and 758 with the append flag that is handed to SetClipboardText. The
    // field copies, modes 2 and 3, have no appending form.
    static constexpr Row rows[] = {{757, 1, 0, 0}, {758, 1, 1, 0}, {759, 1, 0, 1}, {760, 1, 1, 1},
                                   {762, 2, 0, 0}, {763, 2, 1, 0}, {755, 3, 0, 0}, {756, 3, 1, 0}};
    for (const Row& row : rows) {
        if (row.Command != command) continue;
        const std::string text = GetSelectionText(store, owner, row.Mode, row.Tab);
        if (text.empty()) return 0;
        return SetClipboardText(owner, text, row.Append);
    }
    return -1;
}

int SaveClipboardTextToFile(UiOwner owner) {
    const std::string path =
        SelectFileToSave("CSVファイル|*.csv|すべてのファイル|*.*||", "保存するファイルを指定", "csv", "無題");
    if (path.empty()) return 0;
    if (FileExists(path) && MessageBoxById(owner, "", 30009, mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return 0;
    // Every line the program writes ends in CR LF, the last one too.
    const std::string text = GetClipboardText();
    // An empty clipboard gives an empty file; the conversion would otherwise add a line end to it.
    if (!WriteWholeFile(path, text.empty() ? text : ClipboardTextAsLines(text))) {
        MessageBoxById(owner, "", 30003, mb::Ok | mb::IconError);
        return 0;
    }
    ReportSaved(owner, path);
    return 1;
}

// ---- Search term ---------------------------------------------------------------------

bool CopyCellToSearchTerm(WorkStore& store, int clickedRecord, int clickedField, int which) {
    // A cleared clicked cell (-1) and a record above the top one are refused. The search boxes
    // count from 0, so 1 and 2 become 0 and 1 below.
    if (!store.WorkingFile || clickedRecord < store.TopRecord || clickedRecord >= store.RecordCount ||
        clickedField < 0 || (which != 1 && which != 2))
        return false;
    SearchBoxes& boxes = ShellSearchBoxes();
    boxes.SetSearchTerm(which - 1, store.GetFieldOfRecord(clickedRecord, clickedField));
    boxes.ShowSearchBoxes();
    return true;
}

} // namespace dv
