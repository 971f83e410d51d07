// The field-rewrite workers over the working file.
#include <new>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/ProgressScope.h"
#include "document/WorkStore.h"
#include "view/FieldRewrite.h"
#include "view/GridState.h"

namespace dv {

namespace {

char Delimiter() {
    const std::string& d = App().FieldDelimiter;
    return d.empty() ? ',' : d[0];
}

} // namespace

int StreamAllRecords(
    WorkStore& store, UiOwner owner,
    const std::function<RecordAction(int record, std::string_view line, std::string& out)>& step) {
    if (!store.WorkingFile || !store.OutputFile) return 0;
    Ui& ui = App().GetUi();
    try {
        const int every = InitProgress(store.RecordCount);
        int pos = 0;
        std::string_view line;
        int64_t length = 0;
        std::string out;
        int record = 0;
        while (store.WorkingFile->ReadLineView(line, length)) {
            switch (step(record, line, out)) {
            case RecordAction::Keep:
                store.OutputFile->WriteLine(line);
                break;
            case RecordAction::Write:
                store.OutputFile->WriteLine(out);
                break;
            case RecordAction::Drop:
                break;
            case RecordAction::Stop:
                return 0;
            }
            ++record;
            if (record % every == 0) ui.SetProgressPos(++pos);
        }
        if (store.WorkingFile->Failed()) {
            store.ShowDataReadFailure(owner);
            return 0;
        }
        return 1;
    } catch (const std::bad_alloc&) {
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
        return 0;
    }
}

int RewriteAllRecords(
    WorkStore& store, UiOwner owner,
    const std::function<void(int record, std::string_view line, std::string& out)>& rewrite) {
    return StreamAllRecords(store, owner, [&](int record, std::string_view line, std::string& out) {
        rewrite(record, line, out);
        return RecordAction::Write;
    });
}

int WriteWithoutFields(WorkStore& store, UiOwner owner, int mode) {
    const char d = Delimiter();
    const int* marks = store.FieldMarks.data();
    const int count = static_cast<int>(store.FieldMarks.size());
    return RewriteAllRecords(store, owner, [&](int, std::string_view line, std::string& out) {
        RecordWithoutFields(line, d, marks, count, mode, out);
    });
}

int PasteFields(WorkStore& store, const GridState& grid, UiOwner owner, int target, int side) {
    int moved = 0;
    const int* list = nullptr;
    if (grid.CopiedFields[0] >= 0) {
        list = grid.CopiedFields.data();
    } else if (grid.MovedFields[0] >= 0) {
        list = grid.MovedFields.data();
        moved = 1;
    } else {
        return 0;
    }
    if (target < 0) return 0;
    const char d = Delimiter();
    return RewriteAllRecords(store, owner, [&](int, std::string_view line, std::string& out) {
        RecordWithPastedFields(line, d, list, moved, target, side, out);
    });
}

int RunFieldsProcessing(WorkStore& store, UiOwner owner, const std::function<int()>& worker) {
    // The caller's text ("更新中...") goes with the run's progress.
    ProgressScope progress;
    if (!store.WorkingFile) return 0;
    if (!store.BeginOutput(owner)) return 0;
    // Only a worker's 1 is an output to commit: 0 failed, and 2 (nothing to change, said
    // by the worker) leaves the data and the undo levels as they were.
    if (!store.WorkingFile->Seek(0) || worker() != 1) {
        store.DropOutput();
        App().GetUi().SetProgressPos(0);
        return 0;
    }
    App().GetUi().SetProgressPos(0);
    if (!store.CommitOutput(owner, 0)) return 0;
    ShowProcessingTime(App());
    store.Modified = 1;
    return 1;
}

int JoinFields(WorkStore& store, UiOwner owner, int target, int before, int keepSources) {
    if (target < 0) return 0;
    const char d = Delimiter();
    const int* marks = store.FieldMarks.data();
    const int count = static_cast<int>(store.FieldMarks.size());
    return RunFieldsProcessing(store, owner, [&] {
        return RewriteAllRecords(store, owner, [&](int, std::string_view line, std::string& out) {
            RecordWithJoinedFields(line, d, marks, count, target, before, keepSources, out);
        });
    });
}

int ClickCut(WorkStore& store, UiOwner owner, int record, int field, int column, int clickCutMode) {
    App().GetUi().SetStatusInfo("更新中...");
    const AppState& app = App();
    const char d = Delimiter();
    const int top = store.TopRecord;
    const int64_t topOffset = store.TopRecordOffset;
    const int done = RunFieldsProcessing(store, owner, [&] {
        return RewriteAllRecords(store, owner, [&](int r, std::string_view line, std::string& out) {
            if (r == record)
                out = RecordWithClickCut(app, line, d, field, column, clickCutMode);
            else
                out.assign(line);
        });
    });
    if (done) {
        store.TopRecord = top;
        store.TopRecordOffset = topOffset;
    }
    return done;
}

} // namespace dv
