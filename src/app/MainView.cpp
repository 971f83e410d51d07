/*
 * Puts the grid view into the main frame and connects the two in both directions. Commands of the
 * frame reach the view through pairs of callbacks, one that runs the command and one that works
 * out its enabled and pressed state when asked. Requests of the shell go through ViewDocument,
 * which forwards them to the view and its Store and turns int results and flags into bool. Search
 * and display settings pass through the shared App() state. The callbacks hold plain pointers and
 * references, so the view and the frame must outlive their use.
 */
#include "app/MainView.h"

#include <algorithm>

#include "app/AppSettings.h"
#include "app/CommandIds.h"
#include "app/Dispatcher.h"
#include "app/FrameCommands.h"
#include "app/MainFrame.h"
#include "app/MyRibbonBar.h"
#include "app/ShellDialogs.h"
#include "common/AppState.h"
#include "common/Message.h"
#include "document/DelimiterConvert.h"
#include "document/RecordLengths.h"
#include "office/commands/OfficeCommands.h"
#include "shori/char/CharCommandsWx.h"
#include "shori/field/FieldCommandsWx.h"
#include "shori/otherfile/OtherFileCommands.h"
#include "shori/record/RecordCommandsWx.h"
#include "tools/ToolCommands.h"
#include "view/ChildView.h"
#include "view/Search.h"
#include "view/ViewCommands.h"
#include "view/ViewCommandsWx.h"

namespace dv {

namespace {

// The cast is unchecked: the owner must really have been made from a wxWindow pointer.
wxWindow* Window(UiOwner owner) {
    return static_cast<wxWindow*>(owner);
}

// Search commands the view runs (its hooks decide when they are enabled).
constexpr int kViewSearchCommands[] = {cmd::ID_SEARCH_PREV,     cmd::ID_SEARCH_NEXT, cmd::ID_SEARCH_SEL_PREV,
                                       cmd::ID_SEARCH_SEL_NEXT, cmd::ID_SEARCH_LIST, cmd::ID_RE_SEARCH};
// Search settings the ribbon sets: combine modes, the exchange of the terms, context sizes.
constexpr int kSearchSettings[] = {cmd::ID_AND_BTN,
                                   cmd::ID_OR_BTN,
                                   cmd::ID_NOR_BTN,
                                   cmd::ID_XOR_BTN,
                                   cmd::ID_SEARCH_CHANGE,
                                   648,
                                   649,
                                   650,
                                   651,
                                   652};

constexpr int kClickCutLeft = 907;
constexpr int kClickCutRight = 908;

// Pressed state of the search buttons, derived from App() so that one combine mode shows at a
// time. The ID_HIT_DSP ids count from 1: a HitLen of 3 presses ID_HIT_DSP1 + 2, so these ids must
// stay consecutive. An id with no case and outside that range is never pressed.
bool IsPressed(int id) {
    const AppState& app = App();
    switch (id) {
    case cmd::ID_AND_BTN:
        return app.SearchCombineMode == 0;
    case cmd::ID_OR_BTN:
        return app.SearchCombineMode == 1;
    case cmd::ID_NOR_BTN:
        return app.SearchCombineMode == 2;
    case cmd::ID_XOR_BTN:
        return app.SearchCombineMode == 3;
    case cmd::ID_SEARCH_LIST:
        return app.SearchListVisible != 0;
    default:
        return id >= cmd::ID_HIT_DSP1 && id <= cmd::ID_HIT_DSP5 && app.HitLen == id - cmd::ID_HIT_DSP1 + 1;
    }
}

// Clears both search histories after asking: the profile values stay, empty.
void ClearSearchHistory(CMainFrame& frame) {
    if (MessageBoxById(&frame, "", 30304, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;
    // Not a recursion: the overload that takes the profile is found through its argument's
    // namespace, although the function here hides the outer name.
    ClearSearchHistory(App().GetProfile());
    CMyRibbonBar* ribbon = frame.RibbonBar();
    for (wxComboBox* box : {ribbon->SearchTermCombo1, ribbon->SearchTermCombo2}) {
        if (!box) continue;
        box->Clear();
        box->SetValue(" ");
        box->Refresh();
    }
}

// The frame's own commands of the "表示" and "操作" panels, the repeat, the folder and
// the in-place conversions.
void AttachFrameCommands(CMainFrame& frame, CChildView& view) {
    // The inner callbacks capture the frame and view objects themselves, not this function's
    // parameters, so they stay usable after it returns. FrameCommandState must give a value for an
    // id attached here, because its result is dereferenced without a test.
    auto attach = [&frame, &view](int id, std::function<void()> run) {
        frame.AttachCommand(id, std::move(run), [&frame, &view, id] {
            return *FrameCommandState(id, ReadFrameViewState(view.Store, frame.ReadDataState()), App());
        });
    };
    std::vector<int> display = {
        cmd::ID_KETA_BYTE,   cmd::ID_KETA_FIELD, cmd::ID_FIELD_ALIGN, cmd::ID_RNO_BTN, cmd::ID_FONT_MINCHO,
        cmd::ID_FONT_GOTHIC, cmd::ID_FONT_BOLD,  cmd::ID_ALIGN_L,     cmd::ID_ALIGN_C, cmd::ID_ALIGN_R};
    // The loop takes in the whole id range, both ends included, so no id of another kind may be
    // placed between these two.
    for (int id = cmd::ID_FONT_08; id <= cmd::ID_FONT_30; ++id) display.push_back(id);
    for (int id : display)
        attach(id, [&view, id] {
            // The command changes the settings, and its result says how much the view has to redo.
            // The last argument tells whether a record is being edited: EditRecord is negative
            // when none is.
            switch (ApplyFrameDisplayCommand(App(), view.Store, id, view.EditRecord >= 0)) {
            case ViewUpdate::Redraw:
                view.RedrawGrid();
                break;
            case ViewUpdate::LayoutScrollLeft:
                // The column goes back to the first one before the fall-through, so that the
                // layout below is already calculated from there.
                view.Grid.FirstVisibleColumn = 0;
                [[fallthrough]];
            case ViewUpdate::Layout:
                view.RecalcLayout();
                break;
            case ViewUpdate::None:
                break;
            }
        });
    // The font-size menu buttons only open their menus.
    for (int id : {cmd::ID_FONT_SMALL, cmd::ID_FONT_MID, cmd::ID_FONT_BIG}) attach(id, [] {});

    for (int id : {cmd::ID_ALL_SEL_BTN, cmd::ID_SEL_CLS_BTN, cmd::ID_SEL_FIELD_ALL, cmd::ID_SEL_FIELD_CLS})
        attach(id, [&view, id] {
            if (ApplyFrameSelectionCommand(view.Store, id)) view.RedrawGrid();
        });
    for (int id : {cmd::ID_TXT_COPY_BTN, cmd::ID_TAB_COPY_BTN})
        attach(id, [&frame, &view, id] { CopyMarkedFields(view.Store, &frame, id); });
    // The view runs the deletion, but the enabled state still comes from FrameCommandState through
    // attach.
    for (int id : {cmd::ID_REC_DEL, cmd::ID_REC_DEL_2}) attach(id, [&view, id] { view.RunViewCommand(id); });

    attach(cmd::ID_RE_SHORI, [&frame] {
        // A negative number means there is nothing to repeat, and the command then does nothing.
        if (const int n = LastProcessingNumber(App()); n >= 0) frame.RunProcessing(n);
    });
    attach(cmd::ID_PATH_BTN, [&frame, &view] { ShowDocumentFolder(view.Store, &frame); });
    attach(cmd::ID_CSV_TO_TSV,
           [&frame, &view] { ConvertCsvToTsv(view.Store, &frame, [&view] { view.RedrawGrid(); }); });
    attach(cmd::ID_TSV_TO_CSV, [&frame, &view] {
        ConvertTsvToCsv(
            view.Store, &frame, [&view] { view.RedrawGrid(); },
            [&view](int record) {
                // The callback hands on record + 1, so record 9 is looked up as 10. The offset on
                // the next line is read for the new TopRecord; the two must change together and in
                // this order.
                view.Store.TopRecord = TopRecordForEntry(view.Store, view.Grid, record + 1);
                view.Store.TopRecordOffset = view.Store.GetRecordOffset(view.Store.TopRecord);
            });
    });
}

} // namespace

// One list serves both CreateMainView, which attaches these numbers, and the ViewDocument
// destructor, which detaches them. A number added here is therefore covered at both ends. The list
// is static, so the returned reference stays valid.
const std::vector<int>& ViewProcessingNumbers() {
    static const std::vector<int> numbers = {34, 41, 42, 43, 44, 45, 54, 57, 58};
    return numbers;
}

ViewDocument::~ViewDocument() {
    // The attached handlers hold a plain pointer to the view. Replacing them with null keeps the
    // dispatcher from calling into a view that is gone.
    for (int n : ViewProcessingNumbers()) Dispatcher().Attach(n, nullptr);
}

// Gives a snapshot by value: it does not follow later changes, so it has to be asked for again
// after the data, the selection or the edit state changes.
DataState ViewDocument::GetDataState() {
    DataState s;
    s.Loaded = view_.Store.IsLoaded();
    s.Editing = view_.EditRecord >= 0;
    s.MultiSplitMode = view_.Grid.MultiSplitMode != 0;
    s.FieldCount = view_.Store.FieldCount;
    s.SelectedFields = view_.Selection().MarkedFieldCount();
    s.Delimiter = App().FieldDelimiter;
    s.UndoAvailable = view_.Store.UndoAvailable != 0;
    s.RedoAvailable = view_.Store.RedoAvailable != 0;
    return s;
}

bool ViewDocument::OpenWorkingFile(UiOwner owner, const std::string& path) {
    // The data loaded before are closed first (asking to save them when modified), and
    // so is what a refused processing left in the undo slot with nothing loaded.
    if (view_.Store.CloseWithPrompt(owner, 0) != 1) return false;
    // The store reports success as 1, and another result counts as failure. A failure here comes
    // after the earlier data were closed; nothing in this method brings them back, and the layout
    // is not recalculated.
    if (view_.Store.OpenWorkingFile(owner, path, 1, "") != 1) return false;
    view_.RecalcLayout();
    return true;
}

// Unlike OpenWorkingFile, this neither closes the earlier data nor recalculates the layout itself;
// it only passes on the store's answer.
bool ViewDocument::OpenFiles(UiOwner owner, const std::vector<std::string>& paths) {
    // Each file from its own full path: no common folder.
    return view_.Store.OpenFiles(owner, static_cast<int>(paths.size()), "", paths, 1) == 1;
}

bool ViewDocument::CloseWithPrompt(UiOwner owner, bool forExit) {
    return view_.Store.CloseWithPrompt(owner, forExit ? 1 : 0) == 1;
}

bool ViewDocument::SaveDataTo(UiOwner owner, const std::string& path, bool askOverwrite) {
    return view_.Store.SaveDataTo(owner, path, askOverwrite ? 1 : 0) == 1;
}

void ViewDocument::CloseWorkingFile() {
    // The interface passes no owner for this call, so the main window stands in as one.
    view_.Store.CloseWorkFiles(dv::App().MainWindowOwner());
}

std::string ViewDocument::DocumentPath() {
    return view_.Store.DocumentPath;
}

void ViewDocument::SetDocumentPath(const std::string& path) {
    view_.Store.DocumentPath = path;
}

void ViewDocument::SetModified(bool modified) {
    // Sets the flag alone. Title and status panes are refreshed by their own methods, which the
    // caller has to call.
    view_.Store.Modified = modified ? 1 : 0;
}

void ViewDocument::UpdateFrameTitle() {
    view_.Store.UpdateFrameTitle();
}

void ViewDocument::UpdateStatusPanes() {
    view_.Store.UpdateStatusPanes();
}

std::string ViewDocument::WorkingFilePath() {
    return view_.Store.WorkingPath;
}

bool ViewDocument::UndoAvailable() {
    return view_.Store.UndoAvailable != 0;
}

bool ViewDocument::RedoAvailable() {
    return view_.Store.RedoAvailable != 0;
}

void ViewDocument::UndoRedo(UiOwner owner, bool undo) {
    view_.Store.UndoRedo(owner, undo ? 1 : 0);
}

void ViewDocument::SetMultiSplitMode(UiOwner owner, bool on) {
    view_.SetMultiSplitMode(Window(owner), on ? 1 : 0);
}

void ViewDocument::RecalcLayout() {
    view_.RecalcLayout();
}

PaneData ViewDocument::GetPaneData() {
    PaneData d;
    d.FieldCount = view_.Store.FieldCount;
    d.Delimiter = App().FieldDelimiter;
    d.RecordCount = view_.Store.RecordCount;
    d.SelFirstRecord = view_.Store.SelFirstRecord;
    d.SelLastRecord = view_.Store.SelLastRecord;
    d.MostFieldsRecord = view_.Store.MostFieldsRecord;
    d.FewestFields = view_.Store.FewestFields;
    d.FewestFieldsRecord = view_.Store.FewestFieldsRecord;
    // The two lengths are worked out by helpers from the store, while the record numbers beside
    // them are read directly from its fields.
    d.LongestLine = LongestRecordBytes(view_.Store);
    d.LongestLineRecord = view_.Store.LongestLineRecord;
    d.ShortestLine = ShortestRecordBytes(view_.Store);
    d.ShortestLineRecord = view_.Store.ShortestLineRecord;
    d.VisibleRows = view_.Grid.VisibleRows;
    d.TopRecord = view_.Store.TopRecord;
    return d;
}

void ViewDocument::ApplyPaneJump(const PaneJump& jump) {
    // Besides skipping a useless jump, this keeps the clamp below valid: with no records, last
    // would be -1, and std::clamp is undefined when its upper bound is below its lower one.
    if (!view_.Store.IsLoaded() || view_.Store.RecordCount <= 0) return;
    const int last = view_.Store.RecordCount - 1;
    if (jump.Scroll) {
        // The limits are applied in 64 bits, before the value is narrowed to int. With 100
        // records, a TopRecord of 250 becomes 99 and one of -5 becomes 0.
        view_.Store.TopRecord = static_cast<int>(std::clamp<int64_t>(jump.TopRecord, 0, last));
        view_.Store.TopRecordOffset = view_.Store.GetRecordOffset(view_.Store.TopRecord);
    }
    // A negative Record leaves the selection alone, while one past the end selects the last
    // record. First and last get the same value, so exactly one record is selected. Scrolling and
    // selecting are independent: a jump may ask for either or both.
    if (jump.Select && jump.Record >= 0) {
        view_.Store.SelFirstRecord = view_.Store.SelLastRecord =
            static_cast<int>(std::min<int64_t>(jump.Record, last));
    }
    view_.RedrawGrid();
}

CChildView* CreateMainView(CMainFrame& frame) {
    // The view is made with the frame as its parent and is not deleted here. The callbacks below
    // share this plain pointer.
    auto* view = new CChildView(&frame);
    InstallViewCommands(*view);
    frame.AttachView(view, std::make_unique<ViewDocument>(*view));

    // The view's own commands that reach the frame as menu events (accelerators).
    frame.ViewHandlesCommand = [view](int id) { return view->IsCommandEnabled(id); };

    // The ribbon's search group.
    for (int id : kViewSearchCommands)
        frame.AttachCommand(
            id, [view, id] { view->RunViewCommand(id); },
            [view, id] { return std::make_pair(view->IsCommandEnabled(id), IsPressed(id)); });
    // These commands change App() only and ask for no redraw. They are enabled even with no data
    // loaded.
    for (int id : kSearchSettings)
        frame.AttachCommand(
            id, [id] { ApplySearchSetting(App(), id); },
            [id] { return std::make_pair(true, IsPressed(id)); });
    // The enabled state depends on the Goku1 entry alone, read from the profile at each query. The
    // button never shows as pressed.
    frame.AttachCommand(
        cmd::ID_SEARCH_CLS, [&frame] { ClearSearchHistory(frame); },
        [] { return std::make_pair(!App().GetProfile().GetString("SGoku1", "Goku1", "").empty(), false); });

    // Click-cut modes: each button switches its side on, or off when it is on.
    for (int side : {0, 1})
        frame.AttachCommand(
            side == 0 ? kClickCutLeft : kClickCutRight,
            [view, side] {
                // One value holds the mode, so the two sides exclude each other. With the left
                // side on (0), its own button gives -1, which is off, and the right button gives
                // 1, which also releases the left.
                view->ClickCutMode = view->ClickCutMode == side ? -1 : side;
                view->RedrawGrid();
            },
            [view, side] { return std::make_pair(view->Store.IsLoaded(), view->ClickCutMode == side); });

    // The colours of the "表示" panel: each takes its button's colour.
    for (const ColourCommand& c : ColourCommands())
        frame.AttachCommand(
            c.Id,
            [&frame, view, id = c.Id] {
                // The colour is read from the ribbon when the command runs, not when it is
                // attached. The grid is redrawn only if the settings report that a redraw is due.
                // The id is captured as a copy, so the callback does not depend on the loop's
                // element.
                if (ApplyColourCommand(App(), id, frame.RibbonBar()->ColourButtonColour(id)))
                    view->RedrawGrid();
            },
            [] { return std::make_pair(true, false); });

    AttachFrameCommands(frame, *view);

    // Processing numbers the view runs itself.
    for (int n : ViewProcessingNumbers())
        Dispatcher().Attach(n, [view, n](UiOwner) { RunDispatchedViewCommand(*view, n); });

    // The command families, one line each: every family attaches its processing numbers
    // and its commands through the frame's registry and knows nothing of the shell.
    AttachToolCommands(frame);
    AttachOtherFileCommands(frame);
    AttachRecordCommands(frame);
    AttachFieldCommands(frame);
    AttachCharCommands(frame);
    AttachOfficeCommands(frame);
    // The shell's own dialogs.
    AttachShellDialogs(frame, *view);
    // The caller gets the pointer for use, not to delete: the frame already holds the view.
    return view;
}

} // namespace dv
