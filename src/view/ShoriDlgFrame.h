// The frame that every processing dialog shares: caption "≪処理 n≫　name", opening
// size and minimum size, the target-range controls, the help pane below or to the
// right (font and colours of the user's choice), the byte/character unit indicator,
// the view-scroll buttons, undo and redo inside the dialog, the output-folder row,
// the wheel filter and the progress convention of a run.
//
// A processing dialog derives from CShoriDlgFrame, puts its own controls into Body(),
// reads its options in InitShori() and starts its engine from OnStart() through
// RunShori(). Shared controls carry the same identifiers in every dialog, so the grid
// view fills the range texts by identifier (633, 634).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/font.h>

#include "platform/Ui.h"
#include "platform/WxText.h"

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxSpinCtrl;
class wxStaticText;
class wxStaticBoxSizer;
class wxTextCtrl;

namespace dv {

// Identifiers of the shared controls.
namespace fid {
inline constexpr int HelpPosition = 489; // button: pane below / to the right
inline constexpr int HelpToggle = 1038;  // check box: pane shown
inline constexpr int HelpPane = 1039;    // read-only multi-line edit
inline constexpr int HelpFont = 639;     // button: font of the pane
inline constexpr int ScrollLeft = 1019;  // default pair of view-scroll buttons
inline constexpr int ScrollRight = 1020;
inline constexpr int UnitButton = 700; // byte/character switch
inline constexpr int UnitLabel = 701;  // "　バイト単位処理　"
inline constexpr int UndoButton = 480;
inline constexpr int RedoButton = 629;
inline constexpr int OutputFolder = 1025;    // read-only edit of the output folder
inline constexpr int TargetRecords = 633;    // read-only edit of the record range
inline constexpr int TargetFields = 634;     // read-only edit of the target fields
inline constexpr int AllRecords = 637;       // button: all records
inline constexpr int FromSecondRecord = 702; // button: records from the second
inline constexpr int AllFields = 638;        // button: all fields
} // namespace fid

// What the frame needs of the rest of the program. The base class answers from the
// store behind MainStore(), the grid behind MainGrid() and the help texts (GetRemText);
// the grid view's target range and redraw, the processing-name table and the elapsed-time
// display are hooks that the view's link (ViewFrameLink, installed with the view
// commands) overrides. Without data the answers are those of an empty view.
class ShoriFrameLink {
public:
    virtual ~ShoriFrameLink() = default;

    // Name of processing number n (UTF-8); empty when n is outside the name table.
    virtual std::string ProcessingName(int /*shoriNo*/) { return {}; }
    // Help text of a help number (processing number + 1), UTF-8, lines ending in CR LF.
    virtual std::string HelpText(int number);

    // Target range of the grid view; the view writes the texts into controls 633/634
    // of the dialog. Results as the view defines them (-1 or 0 refuse where noted).
    virtual int SetupTargetRange(wxWindow* /*dialog*/) { return 3; }
    virtual int ShowTargetRecords(wxWindow* /*dialog*/) { return 1; }
    virtual int ShowTargetFields(wxWindow* /*dialog*/, int /*forbidAll*/) { return 1; }
    virtual void OnTargetAllRecords(wxWindow* /*dialog*/) {}
    virtual void OnTargetFromSecondRecord(wxWindow* /*dialog*/) {}
    virtual void SelectAllFieldsForDialog(wxWindow* /*dialog*/) {}

    // Grid scrolling and drawing.
    virtual bool ViewHasHorizontalScrollBar();
    virtual int FirstVisibleColumn();
    virtual int MaxFirstColumn();
    virtual void SetFirstVisibleColumn(int column);
    // Brings a record, or a 1-based field, into the grid's view. Without a grid a record
    // becomes the top one and a field needs nothing.
    virtual void EnsureRecordVisible(int record);
    virtual void EnsureFieldVisible(int /*field*/) {}
    virtual void RedrawGrid() {}
    // Shows the record that holds byte `offset` of the working file, the column at the
    // offset plus `column` in the middle; the target range stays.
    virtual void ShowRecordAtOffset(int64_t /*offset*/, int /*column*/) {}

    // Records and selection (for the small dialogs) and the loaded file's path.
    virtual int RecordCount();
    virtual int SelFirstRecord();
    virtual int SelLastRecord();
    virtual void SetSelRecords(int first, int last);
    virtual std::string DocumentPath();

    // Undo and redo of the store; owner is the dialog that asks.
    virtual void UndoRedo(wxWindow* owner, int undo);
    virtual bool UndoAvailable();
    virtual bool RedoAvailable();

    // Output protocol of the store around a run, and what follows a commit.
    virtual bool BeginOutput(wxWindow* owner);
    // Before a run that only reads the data for outputs of its own: the store's proof
    // of its working copy (refused with its message: false).
    virtual bool ProveData(wxWindow* owner);
    virtual bool CommitOutput(wxWindow* owner, int redetect);
    virtual void DropOutput();
    virtual void SetModified();
    virtual void ShowProcessingTime() {}
    // Grid layout recomputed (widths, counts, scroll ranges) and redrawn.
    virtual void RecalcLayout() { RedrawGrid(); }
    // Whether data are loaded: a commit whose re-open failed leaves none.
    virtual bool HasData();

    // Field selection of the one-field dialogs (both redraw the grid when they change it):
    // field (1-based) becomes the only marked and current field, none for 0 or less;
    virtual void SelectSingleField(int field);
    // the current field becomes the only marked one, or, without a current field, the
    // saved field (0-based, clamped to the data) does. Returns the current field.
    virtual int EstablishSingleTargetField(int savedField);
    // The shared field spins of the key and distribution fields (0-based field): the
    // current field moves there, or the field becomes the one marked besides it.
    virtual void OnCurrentFieldSpin(int field);
    virtual void OnMarkFieldSpin(int field);
    // The grid's current field (0-based, -1 none) and its marks.
    virtual int CurrentField();
    virtual bool FieldMarked(int field);
    virtual int FieldCount();
};

// The installed link (a default one until SetShoriFrameLink is called); null restores it.
ShoriFrameLink& FrameLink();
void SetShoriFrameLink(ShoriFrameLink* link);

// Process-wide font of the help pane, made by ApplyHelpPaneFont.
wxFont& HelpPaneFont();

class CShoriDlgFrame;

// Free operations of the frame, by the names the dialogs use.
void InitProcessingDialog(CShoriDlgFrame& dialog);
void ShowUnitMode(CShoriDlgFrame& dialog, int bytes);
void SwitchHelpPanePosition(CShoriDlgFrame& dialog);
void ShowHelpPane(CShoriDlgFrame& dialog);
void LayoutHelpPane(CShoriDlgFrame& dialog);
void ApplyHelpPaneFont(CShoriDlgFrame& dialog, int choose);
void SetHelpPaneColors(wxWindow* control);
// Validates a typed file name; on failure the message names the character and the
// dialog's control `controlId` gets the focus.
int ValidateFileName(const std::string& name, wxWindow* dialog, int controlId);

// A spin control at its own best width for its range, so that GTK shows its entry and
// both of its buttons. A spin whose range is set later (a field spin that follows the
// data) passes the largest value it may then take as `widest`: it keeps room for it.
wxSpinCtrl* MakeSpin(wxWindow* parent, int id, int low, int high, int initial, int widest = 0);
// Sets a spin's range after construction; when its largest value needs a wider control
// than it has, the window is laid out again (and grown if it must) so that it gets it.
void SetSpinRange(wxSpinCtrl* spin, int low, int high);

// The dialog's rectangle while its help pane shows, and the side the pane takes. The
// dialog at `opening` grows by the pane (to twice its width with the pane to the right,
// by 320 pixels with it below) only as far as the work area `work` allows: the pane
// gives up room, never the dialog's own controls, and the dialog moves in from the
// edges it would cross. When the side asked for leaves the pane too little room, the
// pane takes the side where it is larger.
struct HelpPanePlace {
    wxRect Rect;
    bool Right = false;
};
HelpPanePlace PlaceHelpPane(const wxRect& opening, bool right, const wxRect& work);

// The help text as the pane shows it: line ends as LF; to the right of the dialog
// padded to 40 line feeds.
wxString HelpPaneText(const std::string& text, bool paneRight);
// The new "fontRemSize" for a Ctrl+wheel turn: away from the user (rotation > 0)
// one smaller, towards the user one larger, kept within 8 .. 30.
int HelpFontSizeAfterWheel(int size, int rotation);

class CShoriDlgFrame : public wxDialog {
public:
    // What the dialog carries besides the help pane, by flags.
    enum Feature : unsigned {
        FontButton = 1u << 0,      // 639
        ViewScroll = 1u << 1,      // a pair of view-scroll buttons
        UnitSwitch = 1u << 2,      // 700, 701 with "ByteMoji" in the dialog's section
        UndoRedo = 1u << 3,        // 480, 629
        RecordRange = 1u << 4,     // 633, 637, 702
        FieldRange = 1u << 5,      // 634
        AllFieldsButton = 1u << 6, // 638
        AllRecordsText = 1u << 7   // the record line reads "1 対象レコード： 全レコード"
    };
    // Which pre-translation the dialog uses: all three begin or end with the wheel
    // filter; the tool-tip variants widen long tips where the platform needs it.
    enum class PreTranslateKind { Processing, TipFirst, FilterFirst };
    // How the dialog takes its target range when it opens.
    enum class Target { None, Setup, RecordsOnly, FieldsOnly };

    struct Options {
        std::string Section; // profile section of the dialog ("DblDel")
        unsigned Features = FontButton;
        Target TargetMode = Target::None;
        int ForbidAllFields = 0; // for Target::FieldsOnly
        int ScrollLeftId = fid::ScrollLeft;
        int ScrollRightId = fid::ScrollRight;
        // An empty start label leaves the start button out (dialogs that only show something).
        wxString StartLabel = W("開始(&S)");
        wxString CancelLabel = W("中止(&C)");
        PreTranslateKind PreTranslate = PreTranslateKind::Processing;
    };

    // `caption`: the dialog's own caption, kept when the processing number has no name.
    CShoriDlgFrame(wxWindow* parent, const wxString& caption, Options options);
    ~CShoriDlgFrame() override;

    // Runs the opening steps (frame, scroll buttons, target range, InitShori) and, when
    // none refused, the modal loop. A refusal returns wxID_CANCEL without showing.
    int ShowModal() override;
    // The opening steps alone; false when the target range or InitShori refused.
    bool PrepareShow();

    // The progress convention: BeginOutput, wait cursor, worker, then CommitOutput,
    // elapsed time, modified mark, redraw, result message and OK; on failure the output
    // is dropped and the dialog stays open. Returns true when the data were replaced.
    bool RunShori(const std::function<bool()>& worker);

    // What a worker of the longer form reports: a failure (already shown), the output
    // written, or nothing to change (the output is dropped and the data stay; the
    // worker has said so, and the run does not count as failed).
    enum class WorkerOutcome { Failed, Done, NothingToChange };
    struct RunOptions {
        bool StayOpen = false;             // after a commit the dialog stays open, its undo/redo refreshed
        bool Recalc = false;               // RecalcLayout in place of RedrawGrid after a commit
        std::function<void()> AfterCommit; // a step after the commit, before the redraw
        // A step between the worker and the commit (a confirmation): false drops the
        // output, the data stay and the dialog stays open.
        std::function<bool()> BeforeCommit;
        int Redetect = 0; // 1: the commit chooses the delimiter again, as an open does
    };
    // RunShori with those choices. Returns true when the data were replaced.
    // A commit whose re-open failed leaves no data to run on, so it closes the dialog.
    // Run from the start button, the dialog closes once OnStart has returned, so a
    // message the command shows after the run comes while the dialog is still on
    // screen: a hidden dialog kept alive under a message box can leave the window
    // system's frame sizes wrong for the next dialog (opened at the top-left, cut short).
    bool RunShori(const std::function<WorkerOutcome()>& worker, const RunOptions& options);
    // A run that only reads the data: the start time is noted, the worker runs under
    // the wait cursor and the elapsed time is shown; no output, no commit. Returns
    // the worker's result.
    bool RunReadOnly(const std::function<bool()>& worker);

    // The record display of dialogs with their own variant: with no record range all
    // records become the range ("1 ～ N"), else "全レコード" for all records or
    // "first ～ last" (control 633).
    void ShowOwnTargetRecords();
    // The dialog's one target field (see ShoriFrameLink); returns the current field.
    int EstablishSingleTargetField(int savedField);
    // The key field and the field marked besides it (0-based), for dialogs with a key
    // spin and a mark spin: the current field, else savedKey (made current); the first
    // marked field, else the last one, unless it is the key field, else savedMark (marked).
    std::pair<int, int> EstablishKeyAndMarkFields(int savedKey, int savedMark);
    // A field spin moved to `position` (1-based): that field becomes the only marked one.
    void OnSelectFieldSpin(int position);
    // Key-field spin moved to `position` (1-based): that field becomes the current one
    // (and marked), the old current field loses its mark.
    void OnCurrentFieldSpin(int position);
    // Distribution-field spin moved to `position` (1-based): that field becomes the one
    // marked besides the current field.
    void OnMarkFieldSpin(int position);

    // Adds the output-folder row (edit 1025 and the open button `buttonId`) to a sizer.
    wxTextCtrl* AddOutputFolderRow(wxSizer* sizer, int buttonId);

    const std::string& Section() const { return options_.Section; }
    // What SetupTargetRange answered when the dialog opened (-1 declined, 0 all set after
    // the question, 1 records given, 2 fields given, 3 both).
    int TargetRangeState = -1;
    int ByteUnits() const { return byteMoji_; }
    int HelpPaneShown() const;
    wxSize OpeningSize() const { return openingSize_; }

    // Shared handlers.
    void OnScrollViewLeft(wxCommandEvent&);
    void OnScrollViewRight(wxCommandEvent&);
    // The view behind the dialog back to its first column (button 670 where a dialog has it).
    void OnScrollViewHome(wxCommandEvent&);
    void OnSwitchHelpPanePosition(wxCommandEvent&);
    void OnToggleHelpPane(wxCommandEvent&);
    void OnChooseHelpFont(wxCommandEvent&);
    void OnUndoInDialog(wxCommandEvent&);
    void OnRedoInDialog(wxCommandEvent&);
    void OnOpenOutputFolder(wxCommandEvent&);
    void OnToggleUnit(wxCommandEvent&);
    void OnProcessingDlgSize(wxSizeEvent& event);
    // Minimum and maximum size for the pane's state.
    void OnProcessingDlgMinMaxInfo();
    // Colours of the unit label and the help pane.
    void OnProcessingDlgCtlColor();
    // Ctrl+wheel over the dialog while the pane shows: pane text size. Never consumes.
    void FilterHelpPaneWheel(wxMouseEvent& event);
    // Every mouse-wheel and mouse-move event of the dialog's windows passes here first.
    void ProcessingDlgPreTranslate(wxEvent& event);
    void TipFirstPreTranslate(wxEvent& event);
    void FilterFirstPreTranslate(wxEvent& event);

    // Helpers of the dialogs' own controls. Data texts in edits are CP932 in the
    // program and UTF-8 in the control.
    static std::string DataText(const wxTextCtrl* edit);
    static void SetDataText(wxTextCtrl* edit, const std::string& cp932);
    // A failed validation: the message (error icon) and the focus on the control.
    void Refuse(int messageId, wxWindow* focus);

protected:
    // The dialog's own controls go into this sizer (parent: the dialog).
    wxBoxSizer* Body() const { return body_; }
    // A labelled box in Body() for a group of controls; its sizer takes them.
    wxStaticBoxSizer* AddGroup(const char* label);
    // The same group in another sizer of the dialog (a second column).
    wxStaticBoxSizer* AddGroup(const char* label, wxSizer* into);
    // A group of the five comparison check boxes in the order blanks, hyphens,
    // parentheses, case, old/new kanji forms (MatchBoxes), with the dialog's ids.
    std::array<wxCheckBox*, 5> AddMatchBoxGroup(const char* label, const std::array<int, 5>& ids);
    // Called after the all-records buttons changed the view's record range.
    virtual void RecordRangeChanged() {}
    // The dialog's own options, read when it opens; false cancels the dialog.
    virtual bool InitShori() { return true; }
    // Start button: validate, store the options, run the engine with RunShori.
    virtual void OnStart() {}

private:
    friend void InitProcessingDialog(CShoriDlgFrame&);
    friend void ShowUnitMode(CShoriDlgFrame&, int);
    friend void SwitchHelpPanePosition(CShoriDlgFrame&);
    friend void ShowHelpPane(CShoriDlgFrame&);
    friend void LayoutHelpPane(CShoriDlgFrame&);
    friend void ApplyHelpPaneFont(CShoriDlgFrame&, int);

    class WheelFilter : public wxEventFilter {
    public:
        explicit WheelFilter(CShoriDlgFrame& dlg) : dlg_(dlg) {}
        int FilterEvent(wxEvent& event) override;

    private:
        CShoriDlgFrame& dlg_;
    };

    void BuildSharedControls();
    void ShowPositionPicture();
    void UpdateUndoButtons();

    Options options_;
    wxBoxSizer* outer_ = nullptr; // body column and help pane, side by side or stacked
    wxBoxSizer* column_ = nullptr;
    wxBoxSizer* body_ = nullptr;
    wxTextCtrl* pane_ = nullptr;
    wxCheckBox* toggle_ = nullptr;
    wxButton* position_ = nullptr;
    wxButton* unitButton_ = nullptr;
    wxStaticText* unitLabel_ = nullptr;
    wxSize openingSize_;
    int byteMoji_ = 0;
    bool prepared_ = false;
    bool regrowing_ = false; // a cut-short dialog is being given its size back
    // While the pane shows: where the dialog stood before the pane moved it, and where
    // the pane put it (hiding the pane returns it unless the user has moved it since).
    wxPoint placeBeforePane_;
    wxPoint placeWithPane_;
    // While OnStart runs: the dialog's end is held until it returns (see RunShori).
    bool starting_ = false;
    int heldEnd_ = 0; // the held return code; 0: none
    void EndAfterRun(int code);
    WheelFilter wheelFilter_{*this};
};

// A dispatcher runner that shows a processing dialog modally on the owner window.
template <typename Dialog> std::function<void(UiOwner)> ModalRunner() {
    return [](UiOwner owner) {
        Dialog dlg(static_cast<wxWindow*>(owner));
        dlg.ShowModal();
    };
}

} // namespace dv
