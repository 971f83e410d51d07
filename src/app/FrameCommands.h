// The main frame's own commands that are no processing: selection and copy of the
// "操作" panel, the display settings of the "表示" panel, the repeat of the last
// processing, the document's folder and the in-place delimiter conversions. Each is a
// small function over the settings record and the store, and one table gives the
// enabled and pressed state of them all, so the frame only attaches them.
#pragma once

#include <optional>
#include <utility>

#include "app/ProcessingTable.h"
#include "platform/Ui.h"

namespace dv {

class AppState;
class WorkStore;

// What the states read of the view besides the data state.
struct FrameViewState {
    DataState Data;
    bool RecordSelected = false; // SelFirstRecord >= 0
    int CurrentField = -1;
    bool AllFieldsMarked = false; // each of the first FieldCount fields is marked
};
FrameViewState ReadFrameViewState(const WorkStore& store, DataState data);

// Enabled and pressed state of a command of this group; nothing for other commands.
std::optional<std::pair<bool, bool>> FrameCommandState(int id, const FrameViewState& view, AppState& app);

// What the view must do after a display command.
enum class ViewUpdate { None, Redraw, Layout, LayoutScrollLeft };
// The display commands (ruler units, aligned fields, record numbers, font size, face
// and weight, alignment): the setting changed in the settings record and, for the
// aligned display, the store's line width. Nothing while a field is edited.
ViewUpdate ApplyFrameDisplayCommand(AppState& app, WorkStore& store, int id, bool editing);

// Selection commands 565, 566, 573, 574: true when the selection changed (redraw).
bool ApplyFrameSelectionCommand(WorkStore& store, int id);
// Copy commands 575 (delimiter kept) and 576 (TAB): the marked fields of all records to
// the clipboard. 1 when text went there, 0 when the selection gave none.
int CopyMarkedFields(WorkStore& store, UiOwner owner, int id);

// The number of the last processing ("Last"/"ShoriNo"), or -1 when none is stored.
int LastProcessingNumber(AppState& app);

// Opens the folder of the document; 30312 for data without a file of their own.
void ShowDocumentFolder(WorkStore& store, UiOwner owner);

} // namespace dv
