/*
 * Exchanges the one-byte field delimiter throughout the working file, leaving every other byte
 * where it is. One direction looks for a candidate character absent from the data, the other first
 * checks that no comma is there; both end in SwapDelimiter, which rewrites the file and then
 * brings the store and AppState into line. The new character's absence beforehand is what lets a
 * half-done rewrite be undone.
 */
#include "document/DelimiterConvert.h"

#include <algorithm>
#include <string>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Tables.h"
#include "document/StoreDetail.h"
#include "document/WorkStore.h"

namespace dv {

namespace {

int Rewrite(const SameLengthRewrite& rewrite, TextStream* stream, std::string_view from,
            std::string_view to) {
    return rewrite ? rewrite(stream, from, to) : ReplaceInFileSameLength(stream, from, to);
}

// Replaces the delimiter in place and takes the new one, or reports the failed write.
int SwapDelimiter(WorkStore& store, UiOwner owner, const std::string& to, const Redraw& redraw,
                  const SameLengthRewrite& rewrite) {
    AppState& app = App();
    // Towards a comma, the old delimiter is what AppState holds; towards anything else it is taken
    // to be a comma.
    const std::string from = to == "," ? app.FieldDelimiter : std::string(",");
    // The data are rewritten in place only while they are the store's.
    if (!store.ProveData(owner)) return 0;
    if (!ReplaceAbsentInPlace(store.WorkingFile.get(), from, to, rewrite)) {
        store::ShowWorkWriteFailure(owner,
                                    store.WorkingFile ? store.WorkingFile->LastError() : std::string());
        return 0;
    }
    // Reached after a complete rewrite, so a failed one leaves Modified and FieldDelimiter as they
    // were.
    store.Modified = 1;
    store.ChangedInPlace();
    app.FieldDelimiter = to;
    if (redraw) redraw();
    store.UpdateStatusPanes();
    return 1;
}

} // namespace

int ReplaceAbsentInPlace(TextStream* stream, std::string_view from, std::string_view to,
                         const SameLengthRewrite& rewrite) {
    // Example: a,b,c stopped after the first comma is a<TAB>b,c, and turning each TAB back gives
    // a,b,c. A TAB already in the data would become a comma too.
    if (Rewrite(rewrite, stream, from, to)) return 1;
    // What was replaced is the only place the new character occurs.
    if (stream) ReplaceInFileSameLength(stream, to, from);
    return 0;
}

int ConvertCsvToTsv(WorkStore& store, UiOwner owner, const Redraw& redraw, const SameLengthRewrite& rewrite) {
    if (!store.WorkingFile) return 0;
    const int found = FindAbsentCandidate(*store.WorkingFile);
    if (found < 0) {
        MessageBoxById(owner, "", 30306, mb::Ok | mb::IconError);
        return 0;
    }
    const std::string delimiter(1, DelimiterCandidates[static_cast<size_t>(found)]);
    Profile& profile = App().GetProfile();
    // Neither answer stops the conversion: No just stores DspSepa 0, which skips this message from
    // then on.
    if (profile.GetInt("Sys", "DspSepa", 1) == 1 &&
        MessageBoxById(owner, "「" + delimiter + "」", 30302, mb::YesNo | mb::IconQuestion) == mb::IdNo)
        profile.WriteInt("Sys", "DspSepa", 0);
    return SwapDelimiter(store, owner, delimiter, redraw, rewrite);
}

int ConvertTsvToCsv(WorkStore& store, UiOwner owner, const Redraw& redraw, const ShowRecord& show,
                    const SameLengthRewrite& rewrite) {
    if (!store.WorkingFile) return 0;
    const int line = WorkStore::FindLineContaining(store.WorkingFile.get(), ",");
    // The search moved the stream, so it is rewound whether or not a comma was found.
    store.WorkingFile->Seek(0);
    if (line >= 0) {
        if (show) show(line);
        if (redraw) redraw();
        MessageBoxById(owner, "", 30305, mb::Ok | mb::IconError);
        return 0;
    }
    return SwapDelimiter(store, owner, ",", redraw, rewrite);
}

} // namespace dv
