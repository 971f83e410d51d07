// The record loop of the commands that rewrite every record as a whole (the text
// conversions): each record of the working file is rebuilt by the command into the
// output of the processing protocol, which the caller has begun. A rebuilt record
// the store would not load again stops the run with the record-limit check's message
// (30136) before anything is committed. A template, so that the per-record step costs
// no indirect call on files of millions of records.
#pragma once

#include <string>
#include <string_view>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/RecordLimit.h"
#include "document/WorkStore.h"

namespace dv {

// rebuild(line, out) writes the new record into `out` (cleared before each call).
// `delimiter`: the delimiter the committed data will be read with. 1 when every record
// was written; 0 after the record-limit message or the message of a failed read.
template <class Rebuild>
int RewriteRecordsChecked(WorkStore& store, UiOwner owner, char delimiter, Rebuild rebuild) {
    if (!store.WorkingFile || !store.OutputFile || !store.WorkingFile->Seek(0)) return 0;
    Ui& ui = App().GetUi();
    const int every = InitProgress(store.RecordCount);
    int pos = 0, record = 0;
    std::string_view line;
    int64_t length = 0;
    std::string out;
    TextStream& in = *store.WorkingFile;
    TextStream& sink = *store.OutputFile;
    while (in.ReadLineView(line, length)) {
        out.clear();
        rebuild(line, out);
        if (const char* what = RecordLimitExceeded(out, delimiter)) {
            MessageBoxById(owner, what, 30136, mb::Ok | mb::IconError);
            ui.SetProgressPos(0);
            return 0;
        }
        sink.WriteLine(out);
        if (++record % every == 0) ui.SetProgressPos(++pos);
    }
    ui.SetProgressPos(0);
    if (in.Failed()) {
        store.ShowDataReadFailure(owner);
        return 0;
    }
    return 1;
}

} // namespace dv
