// The grid view: the one window that shows the loaded data. It owns the working-file
// store (Store, a WorkStore, which MainStore() names for the rest of the program) and
// observes it, and it owns the grid's own state (Grid, a GridState: rows, scrolling,
// pixel geometry, which MainGrid() names), which its GridGeometry computes and reads in
// place.
//
// Everything is drawn on the view's own canvas into screen-sized offscreen images
// that the paint handler copies; the scroll bars are the window's own, with the
// vertical range scaled to 0..32767 for long files. Each redraw reads the visible
// records again from the working file by the index: the view keeps no records.
// The arithmetic of layout, scrolling and hit tests is GridGeometry's; the
// selection transitions are GridSelection's; the target range is TargetRange's.
//
// Commands that belong to other parts of the program (quick operations, the view
// commands that change data, the in-place editor, the field workers) reach the view
// through hooks: a context-menu item without a hook is shown disabled.
#pragma once

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/dcmemory.h>
#include <wx/window.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "view/GridGeometry.h"
#include "view/GridSelection.h"
#include "view/GridState.h"
#include "view/TargetRange.h"

class wxMenu;

// Command numbers of the view's keys and menus.
enum ViewCommandId {
    ID_JUMP_TOP = 33806,
    ID_JUMP_END = 33805,
    ID_LINE_START = 467,
    ID_LINE_END = 468,
    ID_SELECT_ALL_RECORDS = 577,
    ID_SELECT_FROM_SECOND = 673,
    ID_SELECT_ALL_FIELDS = 635,
    ID_SELECT_ALL = 494,
    ID_CLEAR_RECORD_SELECTION = 578,
    ID_CLEAR_FIELD_SELECTION = 579,
    ID_ALL_SEL_KAIJO = 496,
    ID_SELECT_TO_LAST = 776,
    ID_SELECT_TO_FIRST = 777,
    ID_DELETE_SELECTION = 703,
    ID_PASTE = 499,
    ID_COPY_RECORDS = 757,
    ID_RNO_HIDE = 33792,
    ID_KETA_HIDE = 33793,
    ID_KETA_BYTE = 606,
    ID_KETA_FIELD = 607,
    ID_BUNKATU_OFF = 595,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
};

// The seven context sub-menus, by position.
enum class ViewMenu { NoOpen = 0, View = 1, SelRecord = 2, SelField = 3, Keta = 4, Rno = 5, BunkatuMode = 6 };

// The grid's face for index 0 (gothic) or another (mincho): the two classic faces when
// installed, else the IPA faces.
wxString GridFaceName(int face);

class CChildView;
// The grid view while it lives and stands behind MainStore(); null in a run without a
// window (the tests of engines, the bench).
CChildView* MainGridView();

class CChildView : public wxWindow, public dv::StoreObserver {
public:
    // The data the view shows, and the grid's own state beside them: their one owner.
    dv::WorkStore Store;
    dv::GridState Grid;

private:
    // The references below point into it. Built on Grid.
    dv::GridGeometry Geo;

public:
    explicit CChildView(wxWindow* parent);
    ~CChildView() override;

    // ---- Hooks of later parts ----------------------------------------------------
    // A command of the context menus or the accelerators. `Enabled` may be empty (always on).
    struct CommandHook {
        std::function<void()> Run;
        std::function<bool()> Enabled;
    };
    // The one table of wired commands: a menu item whose number is missing is disabled.
    std::map<int, CommandHook> CommandHooks;
    void SetCommandHook(int id, std::function<void()> run, std::function<bool()> enabled = {});
    // Field workers of the grid's drags and click-cut; each returns 1 on success.
    std::function<int(int record, int field, int column)> ClickCut;
    std::function<int(int target, int after)> PasteFields; // writes OutputFile from the working file
    std::function<int(int target, int before, int keep)> JoinFields;
    // The in-place editor: start on a cell, end and apply, near the frame's red dot.
    std::function<void(int record, int field)> StartCellEdit;
    std::function<void()> EndCellEdit;
    std::function<bool(int x, int y)> NearEditHandle;
    // Shows the elapsed time of a processing the grid ran (a field drop).
    std::function<void()> ShowTimeHook;
    // The string-count window's term box (CP932 text).
    std::function<void(const std::string&)> SetCountTerm;

    // ---- Layout and drawing ------------------------------------------------------
    bool PreCreateWindow();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    int CreateOffscreenImages();
    // ---- What the store tells the view (StoreObserver) ----------------------------
    void RecalcLayout() override;
    void RedrawGrid() override;
    void ForgetGridFields() override { Grid.ForgetTakenFields(Store.FieldCount); }
    void ClearGridImage() override;
    void LeaveSplitMode() override;
    void ResetScrollBars() override;
    dv::UiOwner MainWindow() const override;
    void SelectGridFont(wxDC& dc);
    // Builds the grid font into `font`, selects it into dc and returns the previous font.
    wxFont CreateGridFont(wxFont& font, wxDC& dc, int size, int bold, int face);
    void FillGridBackground(wxDC& dc, wxSize size);
    int DrawGrid(wxDC& dc, wxDC* rnoDc, int x, int y);
    void DrawRuler(wxDC& dc, wxFont& font, int x, const std::vector<int>& firstRow, int firstRowFields);
    // Draws a long CP932 text in chunks of at most 500 bytes at x of row `top`.
    void DrawLongText(wxDC& dc, std::string_view text, int x, int top);
    void DrawLineEndMark(wxDC& dc, int x0, int y0);
    void DrawEditFrame(wxDC& dc);
    void ScrollToCell(int record, int column, int select);
    // Record or 1-based field brought into view (GridState's scrolling): 1 when it was
    // in view already, 0 when the grid scrolled.
    int EnsureRecordVisible(int record) { return dv::EnsureRecordVisible(Store, Grid, record); }
    int EnsureFieldVisible(int field) { return Grid.EnsureFieldVisible(field, GetClientSize().x); }
    void SetMultiSplitMode(wxWindow* owner, int on);

    // ---- Hit tests (window coordinates) -------------------------------------------
    int RowFromPoint(int y);
    int FieldFromPoint(int x, int y);
    int RulerFieldFromPoint(int x);
    int HitRulerHandle(wxPoint point);
    int HitSplitLine(int x);
    int SnapSplitColumn(int x);
    int GetCellRect(int record, int field, wxRect& rect, std::string& text);
    int GetCharPosition(int x, int y, int& record, int& column);
    std::string GetTextBetween(int record1, int column1, int record2, int column2);

    // ---- Scrolling, keys, drops, menus --------------------------------------------
    // Key-down, scroll and wheel events of the view.
    void WindowProc(wxEvent& event);
    // Keys before dispatch: the view's accelerators. True when consumed.
    bool PreTranslateMessage(wxKeyEvent& event);
    void OnJumpTop();
    void OnJumpEnd();
    void OnLineStart();
    void OnLineEnd();
    bool OnUpdateNeedsData() const { return Store.IsLoaded(); }
    bool OnUpdateLineEnd() const { return Store.IsLoaded() && Store.SelFirstRecord > -1; }
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnRButtonUp(wxMouseEvent& event);
    // The sub-menu (ViewMenu) a right click at (x, y) opens, -1 for none; sets
    // ClickedCell and the current field as the click does.
    int ContextMenuAt(int x, int y, bool& onSelectedCell);
    // Menu item ids of the toolkit stop at 32767: commands from 32000 up are shifted.
    static int MenuItemId(int command) { return command >= 32000 ? command - 20000 : command; }
    static int CommandOfMenuItem(int item) { return item >= 12000 && item < 20000 ? item + 20000 : item; }
    // One sub-menu with its items greyed and checked for the present state.
    wxMenu* BuildContextMenu(ViewMenu which, bool onSelectedRecordCell);
    // Files dropped on the view (full paths).
    void OnDropFiles(const std::vector<std::string>& paths);
    // Runs a command of the menus or accelerators.
    void RunViewCommand(int id);
    bool IsCommandEnabled(int id) const;
    // True when the view runs the command itself or a hook is installed for it.
    bool HasCommand(int id) const;

    // ---- Mouse -------------------------------------------------------------------
    void OnLButtonDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void DrawSplitDragBar(int x);
    void RestoreSplitStrip(wxDC& dc);

    // ---- Target range ----------------------------------------------------------------
    int SetupTargetRange(dv::TargetRangeDialog& dlg);
    int ShowTargetRecords(dv::TargetRangeDialog& dlg);
    int ShowTargetFields(dv::TargetRangeDialog& dlg, int forbidAll);
    int ApplySavedSelection(int records, int fields);
    void SelectAllFieldsForDialog(dv::TargetRangeDialog& dlg);
    void SelectSingleField(int field);
    void MarkField(int field);
    void ShowRecordAtOffset(int64_t offset, int column);
    void OnTargetAllRecords(dv::TargetRangeDialog& dlg);
    void OnTargetFromSecondRecord(dv::TargetRangeDialog& dlg);
    void OnTargetAllRecordsKeep(dv::TargetRangeDialog& dlg);
    void OnTargetFromSecondRecordKeep(dv::TargetRangeDialog& dlg);
    void OnTargetAllFields(dv::TargetRangeDialog& dlg);
    int OnFieldSpinDelta(int position, int delta);
    int OnFieldSpinScrollTo(int position, int delta);

    dv::SelectionRef Selection() {
        return {Store.SelFirstRecord, Store.SelLastRecord, Store.FieldMarks.data(),
                Store.CurrentField,   Store.RecordCount,   Store.FieldCount};
    }
    const dv::GridGeometry& Geometry() const { return Geo; }

    // ---- Members of the drawing side ---------------------------------------------------
    wxBitmap GridBitmap, RnoBitmap, StripBitmap;
    wxMemoryDC GridDC, RnoDC, StripDC;
    int GridImageWidth = 0;
    int GridImageHeight = 0;
    int ResetHorzScroll = 0;
    int EditRecord = -1, EditField = -1;
    wxRect EditRect;
    struct CellRef {
        int Record = -1, Field = -1;
    } ClickedCell;
    int DraggedField = -1;
    int DropGap = -2;
    wxRect SplitDragRect;
    int ClickCutMode = -1;
    wxCursor ArrowCursor, HandCursor, SizeCursor, MoveDropCursor, CopyDropCursor, MoveBeforeCursor,
        MoveAfterCursor, CopyBeforeCursor, CopyAfterCursor;
    // Views of the geometry's font measures, vertical range, split drag and drawn
    // positions, under the names the program uses.
    int& CharHeight;
    int& CharDescent;
    int& ThumbScaled;
    int& ThumbRange;
    int& DraggedSplit;
    std::vector<int>& FieldRightX;
    std::vector<int>& RulerCellRight;
    std::vector<dv::GridRect>& RulerHandles;
    std::vector<dv::GridPoint>& EditRowFieldPos;
    std::vector<int>& SplitPositions;
    int& SplitCount;

    // ---- Mouse state -------------------------------------------------------------------
    int SelectingRecords = 0;
    int LastDragRecord = -1;
    int LastDragField = -1;
    int CountAnchorRecord = -1, CountAnchorColumn = -1;
    int EditResizing = 0, EditResizeX = 0;

    // The view's accelerators, used while no cell is edited in place.
    struct Accel {
        int Modifiers; // wxMOD_* flags
        int KeyCode;
        int Command;
    };
    std::vector<Accel> ViewAccel;

private:
    // The data counts, the display settings, the record at the top and the client size
    // copied into the geometry before it lays out, scrolls or tests a point.
    void CopyLayoutIn();
    void UpdateScrollBars();
    void Capture();
    void Release();
    void SetStatusInfo(const std::string& utf8);
    void ClearStatusInfo();
    bool CtrlDown() const;
    void LoadCursors();
    dv::TargetRange Range() { return {Selection(), dv::App().GetProfile()}; }
    void FinishRange(dv::TargetRange& r) {
        if (r.Redraw) RedrawGrid();
    }
    void FieldDrop(int ctrl);
    wxString ToUi(std::string_view cp932) const;
    // Draws a CP932 text from x by byte column (in one call when the font keeps to the columns).
    void DrawRun(wxDC& dc, std::string_view text, int x, int top);
    bool fontOnGrid_ = true;
    // Fonts by size, weight and face, built once: every redraw selects the same few.
    wxFont CachedFont(int size, bool bold, int face);
    std::map<int, wxFont> fontCache_;
};
