/*
 * Implements the common base of the processing dialogs: a target-range grid, a body for each
 * dialog's own controls, a button bar and a help pane. The dialog reaches the data and the grid
 * through the ShoriFrameLink that FrameLink() returns, whose default methods answer from the main
 * store. ShowModal first calls PrepareShow, which fixes the opening size, fills the target range
 * and ends with InitShori; the start button calls OnStart, and RunShori puts a worker between
 * opening and committing an output. App().DialogMinSize holds the opening rectangle that the size
 * limits and the help pane are computed from, so InitProcessingDialog has to run before
 * ShowHelpPane. The free functions at the end work directly on the dialog's members.
 */
#include "view/ShoriDlgFrame.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <utility>
#include <vector>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/fontdata.h>
#include <wx/fontdlg.h>
#include <wx/fontenum.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/ProgressScope.h"
#include "common/RemText.h"
#include "common/UnitChoice.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"
#include "platform/WxText.h"
#include "view/GridSelection.h"
#include "view/GridState.h"
#include "view/MainStore.h"
#include "view/TargetRange.h"

namespace dv {
namespace {

ShoriFrameLink g_defaultLink;
// Not null: SetShoriFrameLink turns a null argument back into the default link, so FrameLink() can
// dereference it without a test.
ShoriFrameLink* g_link = &g_defaultLink;

// The face of the help pane when none is stored: the grid's face choice, or its
// stand-in when that face is not installed.
wxString DefaultPaneFace(int fontName) {
    const wxString ms = WxFromUtf8(fontName == 0 ? "ＭＳ ゴシック" : "ＭＳ 明朝");
    if (wxFontEnumerator::IsValidFacename(ms)) return ms;
    return fontName == 0 ? "IPAGothic" : "IPAMincho";
}

constexpr int kPaneBelowExtra = 320; // height added when the pane goes below
constexpr int kPaneRightLines = 40;  // line feeds the pane to the right is padded to
constexpr int kPaneUsefulRoom = 200; // less room than this on the side asked for: the other side

// The frame's pictures under the names of the program's picture resources, drawn
// with the toolkit's stock art. The unit button shows its unit as text ("B"/"M").
const wxArtID IDB_FLAG32 = wxART_TICK_MARK;
const wxArtID IDB_END32 = wxART_CROSS_MARK;
const wxArtID IDB_BOTTOM32 = wxART_GO_DOWN;   // picture 489: the help pane goes below
const wxArtID IDB_RIGHT32 = wxART_GO_FORWARD; // picture 490: the help pane goes right
const wxArtID IDB_PREV32 = wxART_GO_BACK;
const wxArtID IDB_NEXT32 = wxART_GO_FORWARD;
const wxArtID IDB_UNDO32 = wxART_UNDO;
const wxArtID IDB_REDO32 = wxART_REDO;
const wxArtID IDB_FOLDER32 = wxART_FOLDER_OPEN;
const wxArtID IDB_BYTE32;

// A button without a label gets wxBU_EXACTFIT, so a picture-only button shrinks to its picture. An
// empty art id skips the bitmap, which is how the unit button stays text only, and an empty tip
// sets no tooltip.
wxButton* PictureButton(wxWindow* parent, int id, const wxString& label, const wxArtID& art,
                        const wxString& tip) {
    auto* b =
        new wxButton(parent, id, label, wxDefaultPosition, wxDefaultSize, label.empty() ? wxBU_EXACTFIT : 0);
    if (!art.empty()) b->SetBitmap(wxArtProvider::GetBitmapBundle(art, wxART_BUTTON));
    if (!tip.empty()) b->SetToolTip(tip);
    return b;
}

} // namespace

// --- the link's answers from the store ---------------------------------------

namespace {
// Null when there is no application. The link methods test for that and then do nothing or give a
// neutral answer: 0 for counts and columns, -1 for selection and field positions, false for
// states.
WorkStore* Store() {
    return HasApp() ? MainStore() : nullptr;
}
GridState* Grid() {
    return HasApp() ? MainGrid() : nullptr;
}
} // namespace

std::string ShoriFrameLink::HelpText(int number) {
    return Cp932ToUtf8(GetRemText(number));
}
// The last column that can stand first is above 0 exactly when the grid has something to scroll
// to; PrepareShow enables the scroll buttons by this.
bool ShoriFrameLink::ViewHasHorizontalScrollBar() {
    return Grid() && Grid()->MaxFirstColumn > 0;
}
int ShoriFrameLink::FirstVisibleColumn() {
    return Grid() ? Grid()->FirstVisibleColumn : 0;
}
int ShoriFrameLink::MaxFirstColumn() {
    return Grid() ? Grid()->MaxFirstColumn : 0;
}
void ShoriFrameLink::SetFirstVisibleColumn(int column) {
    if (Grid()) Grid()->FirstVisibleColumn = column;
}
void ShoriFrameLink::EnsureRecordVisible(int record) {
    if (!Store()) return;
    // The dv:: qualifier is needed because this member hides the free function of the same name.
    // With a store but no grid, only the store's top record is worked out and set.
    if (Grid())
        dv::EnsureRecordVisible(*Store(), *Grid(), record);
    else
        Store()->TopRecord = EnsureRecordVisibleTop(record, Store()->TopRecord, 0, Store()->RecordCount);
}
int ShoriFrameLink::RecordCount() {
    return Store() ? Store()->RecordCount : 0;
}
int ShoriFrameLink::SelFirstRecord() {
    return Store() ? Store()->SelFirstRecord : -1;
}
int ShoriFrameLink::SelLastRecord() {
    return Store() ? Store()->SelLastRecord : -1;
}
void ShoriFrameLink::SetSelRecords(int first, int last) {
    if (!Store()) return;
    Store()->SelFirstRecord = first;
    Store()->SelLastRecord = last;
}
std::string ShoriFrameLink::DocumentPath() {
    return Store() ? Store()->DocumentPath : std::string();
}
// The undo argument is 1 to undo and 0 to redo, as the two button handlers of the dialog pass it.
void ShoriFrameLink::UndoRedo(wxWindow* owner, int undo) {
    if (Store()) Store()->UndoRedo(owner, undo);
}
bool ShoriFrameLink::UndoAvailable() {
    return Store() && Store()->UndoAvailable == 1;
}
bool ShoriFrameLink::RedoAvailable() {
    return Store() && Store()->RedoAvailable == 1;
}
bool ShoriFrameLink::BeginOutput(wxWindow* owner) {
    return Store() && Store()->BeginOutput(owner) != 0;
}
// Without a store there is nothing to compare, so this answers true, whereas BeginOutput and
// CommitOutput answer false in that case.
bool ShoriFrameLink::ProveData(wxWindow* owner) {
    return !Store() || Store()->ProveData(owner);
}
bool ShoriFrameLink::CommitOutput(wxWindow* owner, int redetect) {
    return Store() && Store()->CommitOutput(owner, redetect) != 0;
}
void ShoriFrameLink::DropOutput() {
    if (Store()) Store()->DropOutput();
}
void ShoriFrameLink::SetModified() {
    if (Store()) Store()->Modified = 1;
}
bool ShoriFrameLink::HasData() {
    return Store() && Store()->IsLoaded();
}

namespace {
// The target-range operations over the store's selection; the grid is redrawn when
// they changed it.
template <class F> auto OnStoreRange(ShoriFrameLink& link, F f) {
    // The callers have tested Store() already; it is dereferenced here without a check. The
    // function passed in must return a value, because the result is held while the grid is
    // redrawn, so operations without a result return 0.
    WorkStore& s = *Store();
    TargetRange range{
        {s.SelFirstRecord, s.SelLastRecord, s.FieldMarks.data(), s.CurrentField, s.RecordCount, s.FieldCount},
        App().GetProfile()};
    const auto result = f(range);
    if (range.Redraw) link.RedrawGrid();
    return result;
}
} // namespace

void ShoriFrameLink::SelectSingleField(int field) {
    if (!Store()) return;
    OnStoreRange(*this, [field](TargetRange& r) {
        r.SelectSingleField(field);
        return 0;
    });
}
void ShoriFrameLink::OnCurrentFieldSpin(int field) {
    if (!Store()) return;
    OnStoreRange(*this, [field](TargetRange& r) {
        r.OnCurrentFieldSpin(field);
        return 0;
    });
}
void ShoriFrameLink::OnMarkFieldSpin(int field) {
    if (!Store()) return;
    OnStoreRange(*this, [field](TargetRange& r) {
        r.MarkField(field);
        return 0;
    });
}
int ShoriFrameLink::CurrentField() {
    return Store() ? Store()->CurrentField : -1;
}
// The bounds are tested before the array is indexed. The upper limit is the capacity MaxFields,
// not the number of fields in the loaded data, so an index past FieldCount still reads its mark.
bool ShoriFrameLink::FieldMarked(int field) {
    return Store() && field >= 0 && field < MaxFields && Store()->FieldMarks[static_cast<size_t>(field)] != 0;
}
int ShoriFrameLink::FieldCount() {
    return Store() ? Store()->FieldCount : 0;
}
int ShoriFrameLink::EstablishSingleTargetField(int savedField) {
    if (!Store()) return -1;
    return OnStoreRange(*this,
                        [savedField](TargetRange& r) { return r.EstablishSingleTargetField(savedField); });
}

ShoriFrameLink& FrameLink() {
    return *g_link;
}

// The link is not owned: whoever passes one in keeps it alive until another is set. Null brings
// back the default link.
void SetShoriFrameLink(ShoriFrameLink* link) {
    g_link = link ? link : &g_defaultLink;
}

// One font shared by all dialogs, constructed at the first call instead of at program start.
// ApplyHelpPaneFont gives it its value, so it is not usable as a font before that has run.
wxFont& HelpPaneFont() {
    static wxFont font;
    return font;
}

// Turns CR LF pairs into LF and keeps a CR that stands alone. For a pane to the right, "a\r\nb"
// becomes "a\nb" with one feed counted, then 39 more are appended to reach 40; a text that already
// has 40 or more is not padded.
wxString HelpPaneText(const std::string& text, bool paneRight) {
    std::string lf;
    lf.reserve(text.size() + kPaneRightLines);
    int feeds = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n') ++feeds;
        lf += text[i];
    }
    // To the right the pane is as tall as the dialog; padding keeps its scroll range.
    if (paneRight)
        for (; feeds < kPaneRightLines; ++feeds) lf += '\n';
    return WxFromUtf8(lf);
}

// One wheel event moves the size by one, however large the rotation: a positive rotation takes 12
// to 11, a negative one takes it to 13. The result stays within 8 to 30, so 30 remains 30. A
// rotation of zero would count as negative; FilterHelpPaneWheel leaves before that.
int HelpFontSizeAfterWheel(int size, int rotation) {
    const int step = rotation > 0 ? -1 : 1;
    return std::clamp(size + step, 8, 30);
}

// Null is accepted, so the result of FindWindow can be passed straight in for a dialog without a
// unit label. A control with another id keeps its colours and is merely repainted.
void SetHelpPaneColors(wxWindow* control) {
    if (!control) return;
    if (control->GetId() == fid::UnitLabel) {
        control->SetForegroundColour(FromRef(0x00FFFF)); // yellow
        control->SetBackgroundColour(*wxBLACK);
    } else if (control->GetId() == fid::HelpPane) {
        control->SetForegroundColour(FromRef(App().refRemText));
        control->SetBackgroundColour(FromRef(App().refRemBk));
    }
    control->Refresh();
}

int ValidateFileName(const std::string& name, wxWindow* dialog, int controlId) {
    // The control is looked up when the callback runs, not beforehand, so a null dialog or an id
    // that the dialog does not have simply leaves the focus where it is.
    return ValidateFileName(name, dialog, [dialog, controlId] {
        if (wxWindow* w = dialog ? dialog->FindWindow(controlId) : nullptr) w->SetFocus();
    });
}

// Makes a spin control whose range may grow later: widest is the largest upper limit to leave room
// for. With low 1, high 9 and widest 99999 it is created and measured for five digits, then
// narrowed to 1 to 9 with the measured size as its minimum.
wxSpinCtrl* MakeSpin(wxWindow* parent, int id, int low, int high, int initial, int widest) {
    // No fixed width: a width below the best one cuts off the plus button.
    auto* spin = new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                low, std::max(high, widest), initial);
    if (widest > high) {
        // The best width follows the range: measured at the widest one, then kept.
        spin->SetMinSize(spin->GetBestSize());
        spin->SetRange(low, high);
        // Set again once the final range is in force, so the control ends on the initial value
        // whatever the range change did to it.
        spin->SetValue(initial);
    }
    return spin;
}

// Changes the range and, when the new numbers need more width than the control has, makes room for
// them. A control that is already wide enough causes no layout at all, so the dialog does not jump
// on ordinary range changes.
void SetSpinRange(wxSpinCtrl* spin, int low, int high) {
    spin->SetRange(low, high); // the best size follows the range's widest value
    if (spin->GetSize().x >= spin->GetBestSize().x) return;
    // Collects the windows from the spin's parent up to the top-level window, since the spin may
    // sit inside nested panels. The control must have a parent, because the last entry is taken
    // without a test for an empty list.
    std::vector<wxWindow*> chain;
    for (wxWindow* w = spin->GetParent(); w; w = w->GetParent()) {
        chain.push_back(w);
        if (w->IsTopLevel()) break;
    }
    wxWindow* top = chain.back();
    if (wxSizer* sizer = top->GetSizer()) {
        wxSize size = top->GetSize();
        // IncTo only enlarges, per direction, so a window the user has made bigger than its
        // content needs is not shrunk back.
        size.IncTo(sizer->ComputeFittingWindowSize(top));
        if (size != top->GetSize()) top->SetSize(size);
    }
    // From the window down to the spin's parent, so each sizer on the way passes the width on.
    for (auto w = chain.rbegin(); w != chain.rend(); ++w) (*w)->Layout();
}

// ---------------------------------------------------------------------------

CShoriDlgFrame::CShoriDlgFrame(wxWindow* parent, const wxString& caption, Options options)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      options_(std::move(options)) {
    BuildSharedControls();
    // The toolkit keeps the bare pointer in a program-wide filter list, so the destructor has to
    // take it out again before the member goes away.
    wxEvtHandler::AddFilter(&wheelFilter_);
}

CShoriDlgFrame::~CShoriDlgFrame() {
    wxEvtHandler::RemoveFilter(&wheelFilter_);
}

// Builds the nesting that the rest of the class relies on: outer_ holds column_ and the help pane,
// and column_ holds the range grid, body_ and the button bar from top to bottom. body_ is left
// empty here for the dialog's own groups. The Features bits decide which optional controls exist,
// so later code finds those by id and allows for null.
void CShoriDlgFrame::BuildSharedControls() {
    const unsigned f = options_.Features;
    outer_ = new wxBoxSizer(wxVERTICAL);
    column_ = new wxBoxSizer(wxVERTICAL);

    if (f & (RecordRange | FieldRange | AllRecordsText)) {
        // Three cells to a row: label, text, buttons. The middle column takes the spare width.
        auto* grid = new wxFlexGridSizer(3, wxSize(4, 4));
        grid->AddGrowableCol(1);
        auto rangeEdit = [this](int id) {
            return new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(220, -1), wxTE_READONLY);
        };
        if (f & AllRecordsText) {
            grid->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("1 対象レコード：")), 0,
                      wxALIGN_CENTER_VERTICAL);
            grid->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("全レコード")), 0, wxALIGN_CENTER_VERTICAL);
            // Fills the third cell; without it the label of the next row would move up into this
            // one. The field row does the same when it has no button.
            grid->AddSpacer(0);
        }
        if (f & RecordRange) {
            grid->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("1 対象レコード：")), 0,
                      wxALIGN_CENTER_VERTICAL);
            grid->Add(rangeEdit(fid::TargetRecords), 1, wxEXPAND);
            auto* buttons = new wxBoxSizer(wxHORIZONTAL);
            buttons->Add(PictureButton(this, fid::AllRecords, WxFromUtf8("全"), wxART_LIST_VIEW,
                                       WxFromUtf8("対象レコードをすべてのレコードにします")));
            buttons->Add(PictureButton(this, fid::FromSecondRecord, WxFromUtf8("2～"), wxART_GO_DOWN,
                                       WxFromUtf8("対象レコードを第2レコードからすべてのレコードにします")));
            grid->Add(buttons);
            Bind(
                wxEVT_BUTTON,
                [this](wxCommandEvent&) {
                    // The link changes the selection first and RecordRangeChanged follows, so the
                    // hook already sees the new range.
                    FrameLink().OnTargetAllRecords(this);
                    RecordRangeChanged();
                },
                fid::AllRecords);
            Bind(
                wxEVT_BUTTON,
                [this](wxCommandEvent&) {
                    FrameLink().OnTargetFromSecondRecord(this);
                    RecordRangeChanged();
                },
                fid::FromSecondRecord);
        }
        if (f & FieldRange) {
            grid->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("2 対象フィールド：")), 0,
                      wxALIGN_CENTER_VERTICAL);
            grid->Add(rangeEdit(fid::TargetFields), 1, wxEXPAND);
            if (f & AllFieldsButton) {
                grid->Add(PictureButton(this, fid::AllFields, WxFromUtf8("全"), wxART_LIST_VIEW,
                                        WxFromUtf8("対象フィールドをすべてのフィールドにします")));
                Bind(
                    wxEVT_BUTTON, [this](wxCommandEvent&) { FrameLink().SelectAllFieldsForDialog(this); },
                    fid::AllFields);
            } else {
                grid->AddSpacer(0);
            }
        }
        column_->Add(grid, 0, wxEXPAND | wxALL, 8);
    }

    body_ = new wxBoxSizer(wxVERTICAL);
    column_->Add(body_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    if (!options_.StartLabel.empty()) {
        auto* start =
            PictureButton(this, wxID_OK, options_.StartLabel, IDB_FLAG32, WxFromUtf8("処理を開始します"));
        // Makes Enter start the processing. A dialog with an empty start label has no such button.
        start->SetDefault();
        bar->Add(start, 0, wxRIGHT, 4);
    }
    bar->Add(PictureButton(this, wxID_CANCEL, options_.CancelLabel, IDB_END32,
                           WxFromUtf8("処理を中止して戻ります")),
             0, wxRIGHT, 12);
    position_ = PictureButton(this, fid::HelpPosition, WxFromUtf8("処理説明"), IDB_BOTTOM32,
                              WxFromUtf8("処理説明の表示位置を切り替えます"));
    bar->Add(position_, 0, wxALIGN_CENTER_VERTICAL);
    toggle_ = new wxCheckBox(this, fid::HelpToggle, "");
    bar->Add(toggle_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    if (f & FontButton)
        bar->Add(PictureButton(this, fid::HelpFont, "", wxART_HELP_SETTINGS,
                               WxFromUtf8("処理説明の文字の大きさなどを設定します")),
                 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    if (f & ViewScroll) {
        bar->AddSpacer(12);
        bar->Add(PictureButton(this, options_.ScrollLeftId, "", IDB_PREV32,
                               WxFromUtf8("ビューを左へスクロールします")),
                 0, wxALIGN_CENTER_VERTICAL);
        bar->Add(PictureButton(this, options_.ScrollRightId, "", IDB_NEXT32,
                               WxFromUtf8("ビューを右へスクロールします")),
                 0, wxALIGN_CENTER_VERTICAL);
        Bind(wxEVT_BUTTON, &CShoriDlgFrame::OnScrollViewLeft, this, options_.ScrollLeftId);
        Bind(wxEVT_BUTTON, &CShoriDlgFrame::OnScrollViewRight, this, options_.ScrollRightId);
    }
    if (f & UnitSwitch) {
        bar->AddSpacer(12);
        unitButton_ =
            PictureButton(this, fid::UnitButton, "M", IDB_BYTE32,
                          WxFromUtf8("位置や長さの処理単位をバイト単位(B)・文字単位(M)で切替えます"));
        unitLabel_ = new wxStaticText(this, fid::UnitLabel, WxFromUtf8("　バイト単位処理　"),
                                      wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
        SetHelpPaneColors(unitLabel_);
        bar->Add(unitButton_, 0, wxALIGN_CENTER_VERTICAL);
        bar->Add(unitLabel_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
        Bind(wxEVT_BUTTON, &CShoriDlgFrame::OnToggleUnit, this, fid::UnitButton);
    }
    if (f & UndoRedo) {
        bar->AddSpacer(12);
        bar->Add(PictureButton(this, fid::UndoButton, "", IDB_UNDO32, ""), 0, wxALIGN_CENTER_VERTICAL);
        bar->Add(PictureButton(this, fid::RedoButton, "", IDB_REDO32, ""), 0, wxALIGN_CENTER_VERTICAL);
        Bind(wxEVT_BUTTON, &CShoriDlgFrame::OnUndoInDialog, this, fid::UndoButton);
        Bind(wxEVT_BUTTON, &CShoriDlgFrame::OnRedoInDialog, this, fid::RedoButton);
    }
    column_->Add(bar, 0, wxALL, 8);

    pane_ = new wxTextCtrl(this, fid::HelpPane, "", wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL);
    pane_->SetMinSize(wxSize(40, 40));
    // Hidden from the start, so that fitting the dialog in InitProcessingDialog measures the
    // column alone and the opening size does not include the pane.
    pane_->Hide();

    // The column has proportion 0 and the pane 1, so room gained along the sizer's direction goes
    // to the pane. ShowHelpPane switches the orientation of outer_ to put the pane below or to the
    // right.
    outer_->Add(column_, 0, wxEXPAND);
    outer_->Add(pane_, 1, wxEXPAND | wxALL, 6);
    SetSizer(outer_);

    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // While this is set, EndAfterRun only notes its code in heldEnd_. The dialog therefore
            // stays modal until OnStart has returned, and code that OnStart has after RunShori
            // still runs in an open dialog.
            starting_ = true;
            heldEnd_ = 0;
            OnStart();
            starting_ = false;
            // Takes the noted code and clears it in one step; 0 means that no end was asked for.
            // EndModal may only be called on a modal dialog, hence the test.
            const int code = std::exchange(heldEnd_, 0);
            if (code != 0 && IsModal()) EndModal(code);
        },
        wxID_OK);
    Bind(wxEVT_BUTTON, &CShoriDlgFrame::OnSwitchHelpPanePosition, this, fid::HelpPosition);
    Bind(wxEVT_CHECKBOX, &CShoriDlgFrame::OnToggleHelpPane, this, fid::HelpToggle);
    if (f & FontButton) Bind(wxEVT_BUTTON, &CShoriDlgFrame::OnChooseHelpFont, this, fid::HelpFont);
    Bind(wxEVT_SIZE, &CShoriDlgFrame::OnProcessingDlgSize, this);
}

// The controls hold Unicode and the data is CP932, so text is converted on the way out here and on
// the way in by SetDataText. A null control reads as empty text.
std::string CShoriDlgFrame::DataText(const wxTextCtrl* edit) {
    return edit ? Utf8ToCp932(Utf8FromWx(edit->GetValue())) : std::string();
}

void CShoriDlgFrame::SetDataText(wxTextCtrl* edit, const std::string& cp932) {
    // ChangeValue, unlike SetValue, sends no text event, so filling a field from code does not set
    // off the handlers for user input.
    if (edit) edit->ChangeValue(WxFromUtf8(Cp932ToUtf8(cp932)));
}

// The focus is moved after the message has been closed, so the user returns to the field that was
// refused. Pass null to leave the focus alone.
void CShoriDlgFrame::Refuse(int messageId, wxWindow* focus) {
    MessageBoxById(static_cast<wxWindow*>(this), "", messageId, mb::IconError);
    if (focus) focus->SetFocus();
}

wxStaticBoxSizer* CShoriDlgFrame::AddGroup(const char* label) {
    return AddGroup(label, body_);
}

wxStaticBoxSizer* CShoriDlgFrame::AddGroup(const char* label, wxSizer* into) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8(label));
    into->Add(box, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
    return box;
}

// The ids, the texts and the returned boxes share one order: ids[0] belongs to the box for
// removing blanks, ids[4] to the one for old and new character forms.
std::array<wxCheckBox*, 5> CShoriDlgFrame::AddMatchBoxGroup(const char* label,
                                                            const std::array<int, 5>& ids) {
    static const char* const texts[] = {"空白を削除(&A)", "ハイフンを削除(&H)", "かっこ(　)を削除(&G)",
                                        "大文字・小文字を区別しない(&B)", "旧字体・新字体を区別しない(&F)"};
    wxStaticBoxSizer* group = AddGroup(label);
    auto* grid = new wxGridSizer(3, wxSize(8, 2));
    std::array<wxCheckBox*, 5> boxes{};
    for (size_t i = 0; i < boxes.size(); ++i) {
        // The static box is the parent, not the dialog, as the toolkit recommends for controls
        // laid out in a wxStaticBoxSizer.
        boxes[i] = new wxCheckBox(group->GetStaticBox(), ids[i], WxFromUtf8(texts[i]));
        grid->Add(boxes[i]);
    }
    group->Add(grid, 0, wxALL, 3);
    return boxes;
}

// The text control always gets the id fid::OutputFolder, and OnOpenOutputFolder finds it by that
// id. A second row in the same dialog would leave the lookup with two controls of one id.
wxTextCtrl* CShoriDlgFrame::AddOutputFolderRow(wxSizer* sizer, int buttonId) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* edit =
        new wxTextCtrl(this, fid::OutputFolder, "", wxDefaultPosition, wxSize(260, -1), wxTE_READONLY);
    row->Add(edit, 1, wxALIGN_CENTER_VERTICAL);
    row->Add(PictureButton(this, buttonId, WxFromUtf8("場所を開く(&O)"), IDB_FOLDER32, ""), 0,
             wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    sizer->Add(row, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
    Bind(wxEVT_BUTTON, &CShoriDlgFrame::OnOpenOutputFolder, this, buttonId);
    return edit;
}

// Reads the check box, not the pane's own visibility. Between a click and the end of ShowHelpPane
// the two can differ, and the box is what the pane is made to follow.
int CShoriDlgFrame::HelpPaneShown() const {
    return toggle_ && toggle_->IsChecked() ? 1 : 0;
}

// Gets the dialog ready once; a later call returns true at once without repeating the work. A
// false result from the first call makes ShowModal answer wxID_CANCEL without showing anything.
bool CShoriDlgFrame::PrepareShow() {
    if (prepared_) return true;
    prepared_ = true;
    InitProcessingDialog(*this);
    // Nothing to scroll when the grid shows every column.
    if (options_.Features & ViewScroll) {
        const bool can = FrameLink().ViewHasHorizontalScrollBar();
        if (auto* w = FindWindow(options_.ScrollLeftId)) w->Enable(can);
        if (auto* w = FindWindow(options_.ScrollRightId)) w->Enable(can);
    }
    if (options_.Features & UndoRedo) UpdateUndoButtons();

    ShoriFrameLink& link = FrameLink();
    // The target range is settled before InitShori runs, so that hook can rely on it. The failure
    // values differ: SetupTargetRange reports -1, the two others report 0.
    switch (options_.TargetMode) {
    case Target::Setup:
        TargetRangeState = link.SetupTargetRange(this);
        if (TargetRangeState == -1) return false;
        break;
    case Target::RecordsOnly:
        if (link.ShowTargetRecords(this) == 0) return false;
        break;
    case Target::FieldsOnly:
        if (link.ShowTargetFields(this, options_.ForbidAllFields) == 0) return false;
        break;
    case Target::None:
        break;
    }
    // A dialog without a profile section has nowhere to read the unit from and keeps the one it
    // was built with.
    if ((options_.Features & UnitSwitch) && !options_.Section.empty()) {
        UnitChoice unit;
        unit.Load(App().GetProfile(), options_.Section);
        byteMoji_ = unit.ByteMoji;
        ShowUnitMode(*this, byteMoji_);
    }
    return InitShori();
}

int CShoriDlgFrame::ShowModal() {
    if (!PrepareShow()) return wxID_CANCEL;
    return wxDialog::ShowModal();
}

bool CShoriDlgFrame::RunShori(const std::function<bool()>& worker) {
    // Capturing the worker by reference is enough, because the other overload has finished with it
    // before it returns.
    return RunShori([&worker] { return worker() ? WorkerOutcome::Done : WorkerOutcome::Failed; },
                    RunOptions{});
}

// Runs a worker that writes a new output and commits it. True comes back only after a successful
// commit; a worker that did not finish, a refusing BeforeCommit or an exception drops the output,
// so the data stays as it was. The steps after the commit depend on their order: the change is
// marked, AfterCommit runs, the grid is brought up to date, and only then are the result message
// and the end of the dialog dealt with.
bool CShoriDlgFrame::RunShori(const std::function<WorkerOutcome()>& worker, const RunOptions& options) {
    ShoriFrameLink& link = FrameLink();
    AppState& app = App();
    // The dialog stays open after a run that did not end well: its bar and text go with
    // the run, not with the dialog.
    ProgressScope progress;
    // The options the dialog has stored reach the disk before the run: a run that does
    // not end (a crash, a kill) leaves them kept.
    app.GetProfile().Flush();
    // Nothing has been opened yet when this is refused, so there is no output to drop.
    if (!link.BeginOutput(this)) return false;
    app.ResultMessage.clear();
    WorkerOutcome outcome = WorkerOutcome::Failed;
    {
        // The busy state is confined to this block and is over before the BeforeCommit hook, the
        // commit and the result message.
        BusyScope busy(app.GetUi());
        try {
            outcome = worker();
        } catch (const std::bad_alloc&) {
            app.GetUi().SetProgressPos(0);
            link.DropOutput();
            MessageBoxById(static_cast<wxWindow*>(this), "", 30001, mb::IconError);
            return false;
        } catch (...) {
            // Never leave an output open behind the data.
            app.GetUi().SetProgressPos(0);
            link.DropOutput();
            // Other exceptions go on to the caller once the output has been dropped; only running
            // out of memory is reported here.
            throw;
        }
        app.GetUi().SetProgressPos(0); // the bar is empty after every run
    }
    // BeforeCommit is asked only when the worker reports Done, and a missing hook counts as
    // consent.
    if (outcome != WorkerOutcome::Done || (options.BeforeCommit && !options.BeforeCommit())) {
        link.DropOutput();
        return false;
    }
    if (!link.CommitOutput(this, options.Redetect)) {
        // The failed re-open has closed the data (its message is shown): nothing is
        // left for this dialog to run on.
        if (!link.HasData()) EndAfterRun(wxID_CANCEL);
        return false;
    }
    link.ShowProcessingTime();
    link.SetModified();
    if (options.AfterCommit) options.AfterCommit();
    if (options.Recalc)
        link.RecalcLayout();
    else
        link.RedrawGrid();
    if (!app.ResultMessage.empty()) {
        // Results are UI text; a result that quotes data may still be CP932.
        const std::string text =
            IsValidUtf8(app.ResultMessage) ? app.ResultMessage : Cp932ToUtf8(app.ResultMessage);
        app.GetUi().MessageBox(static_cast<wxWindow*>(this), text, "処理結果", mb::IconInformation);
        // Cleared after showing as well as before the run, so a text is shown once and not left
        // for whatever reads it next.
        app.ResultMessage.clear();
    }
    // An open dialog needs its undo and redo buttons refreshed, since the commit may have changed
    // what can be undone. Otherwise the dialog ends with wxID_OK, at once or when OnStart returns.
    if (options.StayOpen)
        UpdateUndoButtons();
    else
        EndAfterRun(wxID_OK);
    return true;
}

// During the start button's handler the code is only stored, and that handler ends the dialog
// later. Called from elsewhere it ends a modal dialog directly; for a dialog that is not modal it
// does nothing.
void CShoriDlgFrame::EndAfterRun(int code) {
    if (starting_)
        heldEnd_ = code;
    else if (IsModal())
        EndModal(code);
}

// The counterpart of RunShori for workers that leave the data alone: no output is begun, committed
// or dropped, and the dialog stays open whatever the result. Only an out-of-memory exception is
// turned into a message and false; others pass through to the caller.
bool CShoriDlgFrame::RunReadOnly(const std::function<bool()>& worker) {
    AppState& app = App();
    ProgressScope progress;
    app.GetProfile().Flush(); // as before a run that changes the data
    // The outputs are made of the store's data only: a changed working copy is refused.
    if (!FrameLink().ProveData(this)) return false;
    // Started once the check has passed, so a refused run leaves the clock as it was.
    app.StartProcessingClock();
    bool ok = false;
    {
        BusyScope busy(app.GetUi());
        try {
            ok = worker();
        } catch (const std::bad_alloc&) {
            app.GetUi().SetProgressPos(0);
            MessageBoxById(static_cast<wxWindow*>(this), "", 30001, mb::IconError);
            return false;
        }
        app.GetUi().SetProgressPos(0);
    }
    if (ok) FrameLink().ShowProcessingTime();
    return ok;
}

// Shows the selected records, which are stored from 0 with both ends included and displayed from
// 1. Of 10 records, a selection of 1 to 8 reads "2 ～ 9" and 0 to 9 reads as all records. With no
// selection, all records are selected and written back to the link, so the processing works on
// what is displayed.
void CShoriDlgFrame::ShowOwnTargetRecords() {
    ShoriFrameLink& link = FrameLink();
    const int count = link.RecordCount();
    int first = link.SelFirstRecord(), last = link.SelLastRecord();
    std::string text;
    if (first < 0) {
        first = 0;
        last = count - 1;
        link.SetSelRecords(first, last);
        link.RedrawGrid();
        text = "1 ～ " + GroupDigits(count);
    } else if (first == 0 && last == count - 1) {
        text = "全レコード";
    } else {
        text = GroupDigits(first + 1) + " ～ " + GroupDigits(last + 1);
    }
    // A dialog built without the record row has no such control; the selection is then still set,
    // just not displayed.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(fid::TargetRecords)))
        edit->ChangeValue(WxFromUtf8(text));
}

int CShoriDlgFrame::EstablishSingleTargetField(int savedField) {
    return FrameLink().EstablishSingleTargetField(savedField);
}

// Finds two fields to work with, the key and a different marked one, preferring what is set in the
// grid to the saved values. With key 2 and marks on 2 and 5, the first search gives 2, which is
// the key, so the search from the end gives 5. With a mark on 2 alone, both searches give 2 and
// savedMark is used.
std::pair<int, int> CShoriDlgFrame::EstablishKeyAndMarkFields(int savedKey, int savedMark) {
    ShoriFrameLink& link = FrameLink();
    const int fields = std::max(link.FieldCount(), 1);
    int key = link.CurrentField();
    if (key < 0) {
        key = savedKey;
        // The saved key is also passed to the link, so the grid shows the field that is returned
        // here. The saved mark is passed on in the same way below.
        link.OnCurrentFieldSpin(key);
    }
    int mark = -1;
    for (int f = 0; f < fields && mark < 0; ++f)
        if (link.FieldMarked(f)) mark = f;
    if (mark == key)
        for (int f = fields - 1; f >= 0; --f)
            if (link.FieldMarked(f)) {
                mark = f;
                break;
            }
    if (mark < 0 || mark == key) {
        mark = savedMark;
        link.OnMarkFieldSpin(mark);
    }
    return {key, mark};
}

void CShoriDlgFrame::OnSelectFieldSpin(int position) {
    FrameLink().SelectSingleField(position);
}

// The spin counts fields from 1 and the link from 0, so position 3 sets field 2. OnMarkFieldSpin
// converts in the same way.
void CShoriDlgFrame::OnCurrentFieldSpin(int position) {
    FrameLink().OnCurrentFieldSpin(position - 1);
}

void CShoriDlgFrame::OnMarkFieldSpin(int position) {
    FrameLink().OnMarkFieldSpin(position - 1);
}

// Shows the side that is chosen in RemBtm, where 1 means below. PlaceHelpPane may still use the
// other side for lack of room without changing this picture.
void CShoriDlgFrame::ShowPositionPicture() {
    const bool below = App().RemBtm == 1;
    position_->SetBitmap(wxArtProvider::GetBitmapBundle(below ? IDB_BOTTOM32 : IDB_RIGHT32, wxART_BUTTON));
}

// The buttons are looked up by id because they exist only with the UndoRedo feature; RunShori can
// call this for a dialog that has none.
void CShoriDlgFrame::UpdateUndoButtons() {
    if (auto* w = FindWindow(fid::UndoButton)) w->Enable(FrameLink().UndoAvailable());
    if (auto* w = FindWindow(fid::RedoButton)) w->Enable(FrameLink().RedoAvailable());
}

void CShoriDlgFrame::OnScrollViewLeft(wxCommandEvent&) {
    ShoriFrameLink& link = FrameLink();
    // Moves by four columns and stops at the edge: from column 2 the result is 0, not -2. The move
    // to the right stops at MaxFirstColumn in the same way, so 8 with a maximum of 10 gives 10.
    link.SetFirstVisibleColumn(std::max(0, link.FirstVisibleColumn() - 4));
    link.RedrawGrid();
}

void CShoriDlgFrame::OnScrollViewRight(wxCommandEvent&) {
    ShoriFrameLink& link = FrameLink();
    link.SetFirstVisibleColumn(std::min(link.MaxFirstColumn(), link.FirstVisibleColumn() + 4));
    link.RedrawGrid();
}

void CShoriDlgFrame::OnScrollViewHome(wxCommandEvent&) {
    ShoriFrameLink& link = FrameLink();
    link.SetFirstVisibleColumn(0);
    link.RedrawGrid();
}

void CShoriDlgFrame::OnSwitchHelpPanePosition(wxCommandEvent&) {
    SwitchHelpPanePosition(*this);
}

void CShoriDlgFrame::OnToggleHelpPane(wxCommandEvent&) {
    ShowHelpPane(*this);
}

void CShoriDlgFrame::OnChooseHelpFont(wxCommandEvent&) {
    ApplyHelpPaneFont(*this, 1);
}

void CShoriDlgFrame::OnUndoInDialog(wxCommandEvent&) {
    FrameLink().UndoRedo(this, 1);
    // Both buttons are refreshed, because an undo can use up the last undo step and make a redo
    // possible.
    UpdateUndoButtons();
}

void CShoriDlgFrame::OnRedoInDialog(wxCommandEvent&) {
    FrameLink().UndoRedo(this, 0);
    UpdateUndoButtons();
}

void CShoriDlgFrame::OnOpenOutputFolder(wxCommandEvent&) {
    auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(fid::OutputFolder));
    if (!edit) return;
    const std::string folder = PathFromWx(edit->GetValue());
    // With no folder chosen yet the click is ignored without a message.
    if (folder.empty()) return;
    std::error_code ec;
    // The overload with an error code does not throw; a path that cannot be examined counts as no
    // directory and leads to the message.
    if (std::filesystem::is_directory(std::filesystem::path(folder), ec))
        OpenFolderInExplorer(static_cast<wxWindow*>(this), folder + "/");
    else
        MessageBoxById(static_cast<wxWindow*>(this), folder + "\n", 30115, mb::IconError);
}

void CShoriDlgFrame::OnToggleUnit(wxCommandEvent&) {
    byteMoji_ = byteMoji_ ? 0 : 1;
    ShowUnitMode(*this, byteMoji_);
    // Stored at the moment of switching, not at closing, so the choice survives a cancelled dialog
    // and PrepareShow finds it the next time.
    if (!options_.Section.empty()) UnitChoice{byteMoji_}.Save(App().GetProfile(), options_.Section);
}

void CShoriDlgFrame::FilterHelpPaneWheel(wxMouseEvent& event) {
    if (!HelpPaneShown() || !event.ControlDown() || event.GetWheelRotation() == 0) return;
    Profile& p = App().GetProfile();
    // The new size goes through the profile because ApplyHelpPaneFont reads it from there. With
    // nothing stored the step starts from 12, the same default that function uses.
    p.WriteInt("Last", "fontRemSize",
               HelpFontSizeAfterWheel(p.GetInt("Last", "fontRemSize", 12), event.GetWheelRotation()));
    ApplyHelpPaneFont(*this, 0);
}

// Sees events of the whole program, so the event type is tested first and then whether the window
// belongs to this dialog. The answer is Event_Skip on all paths: the filter only looks on, and the
// event goes on to its normal handlers.
int CShoriDlgFrame::WheelFilter::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_MOUSEWHEEL && type != wxEVT_MOTION) return Event_Skip;
    auto* w = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!w || wxGetTopLevelParent(w) != &dlg_) return Event_Skip;
    switch (dlg_.options_.PreTranslate) {
    case PreTranslateKind::TipFirst:
        dlg_.TipFirstPreTranslate(event);
        break;
    case PreTranslateKind::FilterFirst:
        dlg_.FilterFirstPreTranslate(event);
        break;
    case PreTranslateKind::Processing:
        dlg_.ProcessingDlgPreTranslate(event);
        break;
    }
    return Event_Skip;
}

void CShoriDlgFrame::ProcessingDlgPreTranslate(wxEvent& event) {
    // The wheel never stops here: the control under the mouse still scrolls.
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) FilterHelpPaneWheel(static_cast<wxMouseEvent&>(event));
}

void CShoriDlgFrame::TipFirstPreTranslate(wxEvent& event) {
#ifdef __WXMSW__
    // The maximum width is a setting for all tooltips, not for one control; long tips wrap at 512
    // pixels instead of running on in one line.
    if (event.GetEventType() == wxEVT_MOTION) wxToolTip::SetMaxWidth(512);
#endif
    ProcessingDlgPreTranslate(event);
}

void CShoriDlgFrame::FilterFirstPreTranslate(wxEvent& event) {
    ProcessingDlgPreTranslate(event);
#ifdef __WXMSW__
    if (event.GetEventType() == wxEVT_MOTION) wxToolTip::SetMaxWidth(512);
#endif
}

void CShoriDlgFrame::OnProcessingDlgSize(wxSizeEvent& event) {
    // Lets the toolkit's own size handling continue; without it the handler would swallow the
    // event.
    event.Skip();
    LayoutHelpPane(*this);
    // The window system may take the frame's borders out of a dialog that has just been
    // shown, when the toolkit's remembered border sizes were wrong (after a window kept
    // hidden, such as the string-count window): the dialog is then cut short and placed
    // at the screen's corner. It gets its content's size back, centred again.
    if (!prepared_ || HelpPaneShown() || regrowing_ || !GetSizer()) return;
    const wxSize need = GetSizer()->GetMinSize(), have = GetClientSize();
    if (have.x >= need.x && have.y >= need.y) return;
    regrowing_ = true;
    // Put off until the current event is finished, so the dialog is not resized from inside its
    // own size handler.
    CallAfter([this] {
        // The old limits are lifted first, because the maximum is fixed at the opening size while
        // the pane is hidden and could hold the new size back. New limits follow once the
        // corrected rectangle has been stored.
        SetMinSize(wxDefaultSize);
        SetMaxSize(wxDefaultSize);
        SetClientSize(GetSizer()->GetMinSize());
        CentreOnParent();
        openingSize_ = GetSize();
        const wxRect r = GetRect();
        App().DialogMinSize = {r.GetLeft(), r.GetTop(), r.GetRight() + 1, r.GetBottom() + 1};
        OnProcessingDlgMinMaxInfo();
        regrowing_ = false;
    });
}

void CShoriDlgFrame::OnProcessingDlgMinMaxInfo() {
    // A frame style cannot change once the window exists, so sizing is allowed or
    // refused by the limits: never below the opening size, and fixed at it while the
    // help pane is hidden.
    const AppState::Rect& r = App().DialogMinSize;
    // Right and Bottom are stored one past the last pixel, so the difference is the full size: a
    // dialog at 100 with width 400 has GetRight() 499, is stored as 500, and gives 400 again here.
    const wxSize size0(r.Right - r.Left, r.Bottom - r.Top);
    // A rectangle without area gives no usable size, so the limits are left untouched.
    if (size0.x <= 0 || size0.y <= 0) return;
    SetMinSize(size0);
    // wxDefaultSize stands for no maximum, which lets the dialog grow while the pane is visible.
    SetMaxSize(HelpPaneShown() ? wxDefaultSize : size0);
}

void CShoriDlgFrame::OnProcessingDlgCtlColor() {
    SetHelpPaneColors(FindWindow(fid::UnitLabel));
    SetHelpPaneColors(pane_);
}

// ---------------------------------------------------------------------------

void InitProcessingDialog(CShoriDlgFrame& dlg) {
    AppState& app = App();
    // Counted from 0 and displayed from 1, so 4 gives a title with the number 5. A negative
    // number, or a processing without a name, keeps the caption given to the constructor.
    const int n = app.CurrentShoriNo;
    const std::string name = n >= 0 ? FrameLink().ProcessingName(n) : std::string();
    if (!name.empty()) dlg.SetTitle(wxString::Format(WxFromUtf8("≪処理 %d≫　%s"), n + 1, WxFromUtf8(name)));

    // The order matters: the dialog is fitted and centred first, then its rectangle is stored, and
    // only then can the limits be taken from it.
    dlg.Layout();
    dlg.Fit();
    dlg.CentreOnParent();
    dlg.openingSize_ = dlg.GetSize();
    const wxRect r = dlg.GetRect();
    app.DialogMinSize = {r.GetLeft(), r.GetTop(), r.GetRight() + 1, r.GetBottom() + 1};
    dlg.ShowPositionPicture();
    dlg.OnProcessingDlgMinMaxInfo();
    dlg.OnProcessingDlgCtlColor();
    ApplyHelpPaneFont(dlg, 0);
}

// Anything but 0 means bytes. The button and label exist only with the UnitSwitch feature, and the
// layout is redone because the two texts may differ in width.
void ShowUnitMode(CShoriDlgFrame& dlg, int bytes) {
    if (dlg.unitButton_) dlg.unitButton_->SetLabel(bytes ? "B" : "M");
    if (dlg.unitLabel_) {
        dlg.unitLabel_->SetLabel(WxFromUtf8(bytes ? "　バイト単位処理　" : "　文字単位処理　"));
        dlg.Layout();
    }
}

void SwitchHelpPanePosition(CShoriDlgFrame& dlg) {
    AppState& app = App();
    // Flips between 0 for right and 1 for below, so the value must be one of these. The new side
    // is used at once if the pane is showing, otherwise the next time it is shown.
    app.RemBtm = 1 - app.RemBtm;
    dlg.ShowPositionPicture();
    if (dlg.HelpPaneShown()) ShowHelpPane(dlg);
}

// Works out the enlarged rectangle and the side of the pane. An opening of 1200 by 400 on a work
// area of 1366 by 768, asked to go right, has 166 to the right, less than 200. Below it has 320,
// and 320 x 1200 is more than 166 x 400, so the pane goes below and the dialog becomes 1200 by
// 720.
HelpPanePlace PlaceHelpPane(const wxRect& opening, bool right, const wxRect& work) {
    const wxSize size0 = opening.GetSize();
    // To the right the dialog at most doubles its width. A dialog larger than the work area gets 0
    // here, not a negative room.
    const int roomRight = std::clamp(work.width - size0.x, 0, size0.x);
    const int roomBelow = std::clamp(work.height - size0.y, 0, kPaneBelowExtra);
    if ((right ? roomRight : roomBelow) < kPaneUsefulRoom) {
        // Compared as areas in 64 bits, so the product cannot overflow an int. Equal areas keep
        // the side that was asked for.
        const int64_t areaRight = int64_t{roomRight} * size0.y, areaBelow = int64_t{roomBelow} * size0.x;
        if (areaRight != areaBelow) right = areaRight > areaBelow;
    }
    const wxSize size = right ? wxSize(size0.x + roomRight, size0.y) : wxSize(size0.x, size0.y + roomBelow);
    // Wholly on the work area; a dialog larger than it keeps its top-left corner there.
    wxPoint at = opening.GetPosition();
    // The lower bound is applied last and so wins when the dialog does not fit. In the example
    // above, a top edge at 184 moves up to 768 - 720 = 48.
    at.x = std::max(work.x, std::min(at.x, work.GetRight() + 1 - size.x));
    at.y = std::max(work.y, std::min(at.y, work.GetBottom() + 1 - size.y));
    return {wxRect(at, size), right};
}

// Brings pane, size and position in line with the check box, for showing, hiding and changing
// sides. The size is computed from the opening size each time, not from the current one, so
// repeated calls do not make the dialog grow further.
void ShowHelpPane(CShoriDlgFrame& dlg) {
    if (!dlg.pane_ || !dlg.toggle_) return;
    AppState& app = App();
    const wxSize size0(app.DialogMinSize.Right - app.DialogMinSize.Left,
                       app.DialogMinSize.Bottom - app.DialogMinSize.Top);
    // The place the dialog had before the pane moved it, unless the user has moved it since.
    wxPoint from = dlg.GetPosition();
    // If the pane had pushed the dialog from 184 up to 48 and it is still at 48, the work starts
    // from 184 again, and hiding the pane puts it back there. At any other position the user's own
    // placement is kept.
    if (dlg.pane_->IsShown() && from == dlg.placeWithPane_) from = dlg.placeBeforePane_;
    if (!dlg.toggle_->IsChecked()) {
        dlg.pane_->Hide();
        dlg.OnProcessingDlgMinMaxInfo();
        dlg.SetSize(wxRect(from, size0));
        dlg.Layout();
        return;
    }
    const HelpPanePlace place =
        PlaceHelpPane(wxRect(from, size0), app.RemBtm == 0, wxDisplay(&dlg).GetClientArea());
    dlg.outer_->SetOrientation(place.Right ? wxHORIZONTAL : wxVERTICAL);
    // Help texts are numbered from 1, the current processing from 0.
    dlg.pane_->SetValue(HelpPaneText(FrameLink().HelpText(app.CurrentShoriNo + 1), place.Right));
    dlg.pane_->ShowPosition(0);
    dlg.pane_->Show();
    // The maximum has to be lifted before the dialog is enlarged; while the pane was hidden it was
    // fixed at the opening size.
    dlg.OnProcessingDlgMinMaxInfo();
    dlg.SetSize(place.Rect);
    // Keeps the original place, which is carried over when only the side changes, together with
    // the place set now. The next call compares the two to tell whether the user has moved the
    // dialog.
    dlg.placeBeforePane_ = from;
    dlg.placeWithPane_ = place.Rect.GetPosition();
    dlg.Layout();
}

void LayoutHelpPane(CShoriDlgFrame& dlg) {
    if (dlg.HelpPaneShown() && dlg.pane_) dlg.Layout();
}

// Applies the stored font and text colour to the pane. With choose set to 1 it first opens the
// font dialog and stores the outcome; any other value only applies what the profile holds.
void ApplyHelpPaneFont(CShoriDlgFrame& dlg, int choose) {
    AppState& app = App();
    Profile& p = app.GetProfile();
    wxString face = WxFromUtf8(p.GetString("Last", "fontRemName", ""));
    if (face.empty()) face = DefaultPaneFace(app.FontName);
    const int height = p.GetInt("Last", "fontRemSize", 12);
    const int weight = p.GetInt("Last", "fontRemWeight", 400);
    app.refRemText = p.GetInt("Last", "refRemText", 0);

    wxFont font(wxFontInfo().FaceName(face));
    // The size is a pixel height; width 0 leaves the width to the font. The height is kept at 1 or
    // more and the weight within 1 to 1000, in case the profile holds something outside these
    // ranges.
    font.SetPixelSize(wxSize(0, std::max(1, height)));
    font.SetNumericWeight(std::clamp(weight, 1, 1000));

    if (choose == 1) {
        wxFontData data;
        data.SetInitialFont(font);
        data.SetColour(FromRef(app.refRemText));
        data.EnableEffects(true);
        wxFontDialog fontDlg(&dlg, data);
        // Started from the stored values, so a cancelled dialog or an unusable font leaves size
        // and weight as they were.
        int newHeight = height, newWeight = weight;
        if (fontDlg.ShowModal() == wxID_OK) {
            const wxFontData& chosen = fontDlg.GetFontData();
            if (chosen.GetChosenFont().IsOk()) {
                font = chosen.GetChosenFont();
                newHeight = std::abs(font.GetPixelSize().GetHeight());
                newWeight = font.GetNumericWeight();
            }
            app.refRemText = ToRef(chosen.GetColour());
        }
        // A cancelled dialog writes the values it was given.
        p.WriteString("Last", "fontRemName", Utf8FromWx(font.GetFaceName()));
        // A chosen font that reports no height keeps the previous one, so 0 is not stored from
        // here.
        p.WriteInt("Last", "fontRemSize", newHeight > 0 ? newHeight : height);
        p.WriteInt("Last", "fontRemWeight", newWeight);
        p.WriteInt("Last", "refRemText", app.refRemText);
    }
    // Kept in the shared font even if this dialog has no pane. The pane is given the font and its
    // colours together, so a newly chosen text colour shows at once.
    HelpPaneFont() = font;
    if (dlg.pane_) {
        dlg.pane_->SetFont(HelpPaneFont());
        dlg.OnProcessingDlgCtlColor();
    }
}

} // namespace dv
