/*
 * Maps command ids to small changes of the settings record and the store, and tells the caller
 * what to redraw. ReadFrameViewState takes a snapshot of the store, and FrameCommandState derives
 * the enabled and pressed states from it and from the settings. The Apply functions make the
 * change and answer with a ViewUpdate or a bool, leaving the drawing to the caller. Font sizes are
 * computed from their ids, so they are tested before the switches.
 */
#include "app/FrameCommands.h"

#include <algorithm>
#include <climits>
#include <string>

#include "app/CommandIds.h"
#include "common/AppState.h"
#include "common/Clipboard.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/Tables.h"
#include "document/WorkStore.h"
#include "view/ViewCommands.h"

namespace dv {

namespace {

// Id 718 gives size 12, so the font ids must rise in step with their sizes.
constexpr int kFontIdOffset = 706; // ID_FONT_nn - nn
// Default for the profile read that tells a stored 0 from a missing entry.
constexpr int kNoProcessing = INT_MAX;

bool IsFontSize(int id) {
    return id >= cmd::ID_FONT_08 && id <= cmd::ID_FONT_30;
}

} // namespace

FrameViewState ReadFrameViewState(const WorkStore& store, DataState data) {
    FrameViewState v;
    v.Data = std::move(data);
    v.RecordSelected = store.SelFirstRecord >= 0;
    v.CurrentField = store.CurrentField;
    const int fields = std::min(store.FieldCount, MaxFields);
    // With no fields the loop does not run and this stays true, which disables the command that
    // marks all fields.
    v.AllFieldsMarked = true;
    for (int f = 0; f < fields; ++f)
        if (!store.FieldMarks[static_cast<size_t>(f)]) v.AllFieldsMarked = false;
    return v;
}

// The first value of the pair is enabled, the second pressed. The lambda adds the editing check to
// each answer, so a case that passes true is still disabled during editing.
std::optional<std::pair<bool, bool>> FrameCommandState(int id, const FrameViewState& v, AppState& app) {
    const DataState& s = v.Data;
    const bool loaded = s.Loaded && !s.Editing;
    const bool ready = loaded && !s.MultiSplitMode && !s.StringCountOpen;
    // Nothing runs while a field is edited in place.
    auto state = [&s](bool enabled, bool pressed = false) {
        return std::make_pair(enabled && !s.Editing, pressed);
    };
    if (IsFontSize(id)) return state(true, app.FontSize == id - kFontIdOffset);
    switch (id) {
    case cmd::ID_ALL_SEL_BTN:
        return state(IsEnabled(EnableRule::Ready, s));
    case cmd::ID_SEL_CLS_BTN:
    case cmd::ID_REC_DEL:
    case cmd::ID_REC_DEL_2:
        return state(ready && v.RecordSelected);
    case cmd::ID_SEL_FIELD_ALL:
        return state(ready && !v.AllFieldsMarked);
    case cmd::ID_SEL_FIELD_CLS:
    case cmd::ID_TXT_COPY_BTN:
    case cmd::ID_TAB_COPY_BTN:
        return state(ready && v.CurrentField != -1);
    case cmd::ID_KETA_BYTE:
        // The lowest bit of DspKeta is the unit, so 0 and 2 press the byte button, 1 and 3 the
        // field button.
        return state(ready, app.DspKeta % 2 == 0);
    case cmd::ID_KETA_FIELD:
        return state(ready, app.DspKeta % 2 == 1);
    case cmd::ID_FIELD_ALIGN:
        return state(true, app.FieldAlign == 1);
    case cmd::ID_RNO_BTN:
        return state(ready, app.DspRno == 1);
    case cmd::ID_FONT_SMALL:
        // The three size ranges meet without a gap, so one of these buttons is pressed for each
        // size: 14 is small, 15 to 23 middle, 24 big.
        return state(true, app.FontSize < 15);
    case cmd::ID_FONT_MID:
        return state(true, app.FontSize >= 15 && app.FontSize <= 23);
    case cmd::ID_FONT_BIG:
        return state(true, app.FontSize >= 24);
    case cmd::ID_FONT_MINCHO:
        return state(true, app.FontName == 1);
    case cmd::ID_FONT_GOTHIC:
        return state(true, app.FontName == 0);
    case cmd::ID_FONT_BOLD:
        return state(true, app.FontBold == 1);
    case cmd::ID_ALIGN_L:
    case cmd::ID_ALIGN_C:
    case cmd::ID_ALIGN_R:
        // AlignField is the distance from ID_ALIGN_L, so the three ids must stay consecutive.
        return state(true, app.AlignField == id - cmd::ID_ALIGN_L);
    case cmd::ID_RE_SHORI:
        return state(LastProcessingNumber(app) >= 0);
    case cmd::ID_PATH_BTN:
        return state(IsEnabled(EnableRule::Ready, s));
    case cmd::ID_CSV_TO_TSV:
        // Tests `loaded` and not `ready`, so both conversions stay enabled in multi-split mode and
        // while the string count is open. A single field has no delimiter to convert.
        return state(loaded && s.Delimiter == "," && s.FieldCount != 1);
    case cmd::ID_TSV_TO_CSV:
        return state(loaded && s.Delimiter != "," && s.FieldCount != 1);
    default:
        return std::nullopt;
    }
}

ViewUpdate ApplyFrameDisplayCommand(AppState& app, WorkStore& store, int id, bool editing) {
    if (editing) return ViewUpdate::None;
    if (IsFontSize(id)) {
        // Choosing the current size again must not scroll the view back to the left.
        if (app.FontSize == id - kFontIdOffset) return ViewUpdate::None;
        app.FontSize = id - kFontIdOffset;
        return ViewUpdate::LayoutScrollLeft;
    }
    switch (id) {
    case cmd::ID_KETA_BYTE:
    case cmd::ID_KETA_FIELD:
        return ApplyDisplayCommand(app, id, 0) ? ViewUpdate::Layout : ViewUpdate::None;
    case cmd::ID_FIELD_ALIGN:
        app.FieldAlign = app.FieldAlign ? 0 : 1;
        // The store keeps both widths, so switching the aligned display needs no new measuring of
        // the lines.
        store.LongestLine = app.FieldAlign ? store.TotalFieldWidth : store.MeasuredLongestLine;
        return ViewUpdate::Redraw;
    case cmd::ID_RNO_BTN:
        app.DspRno = app.DspRno ? 0 : 1;
        return ViewUpdate::Layout;
    case cmd::ID_FONT_MINCHO:
    case cmd::ID_FONT_GOTHIC: {
        const int face = id == cmd::ID_FONT_MINCHO ? 1 : 0;
        if (app.FontName == face) return ViewUpdate::None;
        app.FontName = face;
        return ViewUpdate::Redraw;
    }
    case cmd::ID_FONT_BOLD:
        app.FontBold = app.FontBold ? 0 : 1;
        return ViewUpdate::Redraw;
    case cmd::ID_ALIGN_L:
    case cmd::ID_ALIGN_C:
    case cmd::ID_ALIGN_R:
        if (app.AlignField == id - cmd::ID_ALIGN_L) return ViewUpdate::None;
        app.AlignField = id - cmd::ID_ALIGN_L;
        return ViewUpdate::Redraw;
    default:
        return ViewUpdate::None;
    }
}

bool ApplyFrameSelectionCommand(WorkStore& store, int id) {
    // The same selections as the view's menu commands.
    switch (id) {
    case cmd::ID_ALL_SEL_BTN:
        return ApplySelectionCommand(store, 577, -1);
    case cmd::ID_SEL_CLS_BTN:
        return ApplySelectionCommand(store, 578, -1);
    case cmd::ID_SEL_FIELD_ALL:
        return ApplySelectionCommand(store, 635, -1);
    case cmd::ID_SEL_FIELD_CLS:
        return ApplySelectionCommand(store, 579, -1);
    default:
        return false;
    }
}

// Gives 0 as well when the text could not be put on the clipboard.
int CopyMarkedFields(WorkStore& store, UiOwner owner, int id) {
    const std::string text = GetSelectionText(store, owner, 2, id == cmd::ID_TAB_COPY_BTN ? 1 : 0);
    if (text.empty()) return 0;
    return SetClipboardText(owner, text, 0) ? 1 : 0;
}

int LastProcessingNumber(AppState& app) {
    const int n = app.GetProfile().GetInt("Last", "ShoriNo", kNoProcessing);
    return n == kNoProcessing ? -1 : n;
}

void ShowDocumentFolder(WorkStore& store, UiOwner owner) {
    const std::string& path = store.DocumentPath;
    if (!store.WorkingFile || path.empty()) return;
    constexpr std::string_view untitled = DefaultNewFileName;
    // A path that ends in the default new file name counts as data without a file. The length is
    // compared first because the unsigned subtraction would wrap for a shorter path.
    if (path.size() >= untitled.size() &&
        path.compare(path.size() - untitled.size(), untitled.size(), untitled) == 0) {
        MessageBoxById(owner, "", 30312, mb::Ok | mb::IconInformation);
        return;
    }
    OpenFolderInExplorer(owner, path);
}

} // namespace dv
