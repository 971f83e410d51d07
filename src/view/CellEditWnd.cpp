/*
 * Runs the edit of one grid cell from opening to commit. CellEditor asks the view for the cell's
 * frame and text, opens a CMyEdit over the cell, or a CTextDlg when the text is longer than
 * MaxInPlaceEditBytes, and hands the result to dv::CommitFieldEdit. The view's EditRecord,
 * EditField and EditRect name the cell being edited and also steer the view's painting, so they
 * are set and cleared here with care for the order. Text is CP932 towards the store and wxString
 * in the controls; ToUi and FromUi convert between them. EditOriginalText has to be set before a
 * commit, which compares against it.
 */
#include "view/CellEditWnd.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/clrpicker.h>
#include <wx/dcclient.h>
#include <wx/fontdata.h>
#include <wx/fontdlg.h>
#include <wx/fontenum.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "common/SjisChar.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "view/CellEdit.h"
#include "view/ChildView.h"

namespace dv {

namespace {

wxColour ToColour(long bgr) {
    return FromRef(static_cast<int32_t>(bgr));
}
unsigned long FromColour(const wxColour& c) {
    return static_cast<unsigned long>(ToRef(c));
}

// Without the classic face on the system the matching IPA face is used, so that the editor and the
// grid show the same letters.
wxString GridFace(int face) {
    const wxString ms = W(face == 0 ? "ＭＳ ゴシック" : "ＭＳ 明朝");
    if (wxFontEnumerator::IsValidFacename(ms)) return ms;
    return face == 0 ? "IPAGothic" : "IPAMincho";
}

wxString ToUi(const std::string& cp932) {
    return WxFromUtf8(Cp932ToUtf8(cp932, " "));
}
std::string FromUi(const wxString& text) {
    return Utf8ToCp932(text.utf8_string(), " ");
}

} // namespace

long CaretBeforeX(const std::string& cp932, int x, int charWidth) {
    // Characters whose middle lies left of x come before the caret.
    long index = 0;
    // No column width is known before the grid has measured its font; the caret then goes to the
    // start.
    if (charWidth <= 0) return 0;
    for (size_t b = 0; b < cp932.size(); ++index) {
        const size_t width = IsLeadByte(static_cast<unsigned char>(cp932[b])) && b + 1 < cp932.size() ? 2 : 1;
        // Both sides are doubled to avoid halves. With columns of 8 pixels and x = 9, a
        // double-byte first character has its middle at 8, as 18 < 16 fails, so it is passed; a
        // single-byte second one has it at 20, as 18 < 40 holds, and the caret goes before it, at
        // index 1.
        if (2 * x < static_cast<int>(2 * b + width) * charWidth) break;
        b += width;
    }
    return index;
}

// ---- CMyEdit --------------------------------------------------------------------------------

CMyEdit::CMyEdit(wxWindow* parent, const wxRect& rect)
    : wxTextCtrl(parent, 8900, wxEmptyString, rect.GetPosition(), rect.GetSize(),
                 wxBORDER_NONE | wxTE_PROCESS_TAB | wxTE_PROCESS_ENTER) {
    Bind(wxEVT_KEY_DOWN, &CMyEdit::OnKeyDown, this);
    // With wxTE_PROCESS_ENTER the control reports Enter as an event; the empty handler takes it,
    // so it goes no further.
    Bind(wxEVT_TEXT_ENTER, [](wxCommandEvent&) {});
}

// A key that is not skipped ends here, so TAB, Enter and Esc never reach the text control or the
// navigation between windows.
void CMyEdit::OnKeyDown(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_TAB:
        if (OnTab) OnTab(event.ShiftDown());
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_ESCAPE:
        return;
    default:
        event.Skip();
    }
}

int CMyEdit::SetupEditor(const std::string& text) {
    const AppState& app = App();
    wxClientDC dc(this);
    const int ppi = dc.GetPPI().y > 0 ? dc.GetPPI().y : 96;
    // The size in points becomes a pixel height: 12 points at 96 pixels per inch give 12 * 96 / 72
    // = 16.
    EditorFont = wxFont(wxFontInfo(wxSize(0, app.FontSize * ppi / 72)).FaceName(GridFace(app.FontName)));
    if (!EditorFont.IsOk()) return 0;
    SetFont(EditorFont);
    // CaretBeforeX counts from the left edge of the box, so a margin would shift the caret against
    // the pointer.
    SetMargins(0, 0);
    SetForegroundColour(*wxBLACK);
    if (app.EditFieldCol != NoColour) {
        EditorBrush = ToColour(app.EditFieldCol);
        SetBackgroundColour(EditorBrush);
    }
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    ChangeValue(ToUi(text));
    Show();
    // Focus first: a text box may select all of its text when it gets the focus. Then
    // the caret goes to the character under the pointer with nothing selected, so
    // that a keystroke inserts.
    SetFocus();
    // The grid shows one column per byte, so the pointer's column gives the character.
    const long pos = CaretBeforeX(text, ScreenToClient(wxGetMousePosition()).x, GridCharWidth);
    PlaceCaret(pos);
    // Some toolkits select the text only when the focus arrives, after this call.
    CallAfter([this, pos] {
        long from = 0, to = 0;
        GetSelection(&from, &to);
        // Only a selection of the whole text is undone; a part the user has marked in the meantime
        // stays.
        if (from == 0 && to > 0 && to == GetLastPosition()) PlaceCaret(pos);
    });
    return 1;
}

void CMyEdit::PlaceCaret(long pos) {
    // The position was counted in the CP932 text, so it is kept within what the control really
    // holds.
    pos = std::clamp(pos, 0L, GetLastPosition());
    SetSelection(pos, pos);
    SetInsertionPoint(pos);
    ShowPosition(pos);
}

// ---- CTextDlg -------------------------------------------------------------------------------

CTextDlg::CTextDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, W("テキストの編集"), wxDefaultPosition, wxSize(560, 420),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    bytes_ = new wxStaticText(this, 328, "( 123 )");
    auto* save = new wxButton(this, 1017, W("保存終了(&S)"));
    auto* cancel = new wxButton(this, wxID_CANCEL, W("中止(&C)"));
    auto* fontButton = new wxButton(this, 639, W("フォント(&F)..."));
    fontButton->SetToolTip(W("文字のフォントと色を選びます"));
    colour_ = new wxColourPickerCtrl(this, 1033);
    row->Add(bytes_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    row->AddStretchSpacer();
    row->Add(new wxStaticText(this, wxID_ANY, W("背景:")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    row->Add(colour_, 0, wxALL, 2);
    row->Add(fontButton, 0, wxALL, 2);
    row->Add(save, 0, wxALL, 2);
    row->Add(cancel, 0, wxALL, 2);
    edit_ = new wxTextCtrl(this, 1001, "", wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_WORDWRAP | wxVSCROLL | wxBORDER_SIMPLE);
    top->Add(row, 0, wxEXPAND);
    top->Add(edit_, 1, wxEXPAND | wxRIGHT | wxBOTTOM, 5);
    SetSizer(top);
    CentreOnParent();
    SetEscapeId(wxID_CANCEL);
    SetAffirmativeId(wxID_NONE);

    edit_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateByteCount(); });
    edit_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        UpdateByteCount();
        e.Skip();
    });
    // Enter neither inserts a line break nor closes the dialog.
    edit_->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& e) {
        if (e.GetKeyCode() != WXK_RETURN && e.GetKeyCode() != WXK_NUMPAD_ENTER) e.Skip();
    });
    // EditText is replaced only here. Leaving the dialog in another way keeps the text it was
    // opened with.
    save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        EditText = FromUi(edit_->GetValue());
        EndModal(wxID_OK);
    });
    fontButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ApplyTextFont(1); });
    colour_->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent& e) {
        EditBkColor = FromColour(e.GetColour());
        // The background colour is stored as soon as it is picked, so it lasts even when the
        // dialog is then cancelled.
        App().GetProfile().WriteInt("TextDlg", "refEditBk", static_cast<int>(EditBkColor));
        ApplyColours();
    });
}

// Loads the text and the saved look each time the dialog runs, so EditText must be set before the
// call. ChangeValue sends no text event, which is why the byte count is brought up to date by
// hand.
int CTextDlg::ShowModal() {
    Profile& p = App().GetProfile();
    edit_->ChangeValue(ToUi(EditText));
    UpdateByteCount();
    EditBkColor = static_cast<unsigned long>(p.GetInt("TextDlg", "refEditBk", 0xFFFFFF));
    colour_->SetColour(ToColour(static_cast<long>(EditBkColor)));
    // This also applies the colours, so the background has to be read from the profile before it.
    ApplyTextFont(0);
    edit_->SetInsertionPoint(0);
    edit_->ShowPosition(0);
    edit_->SetFocus();
    return wxDialog::ShowModal();
}

void CTextDlg::UpdateByteCount() {
    // The count is that of the CP932 text as it would be stored: one double-byte and one
    // single-byte character count as 3.
    bytes_->SetLabel(ByteCountLabel(FromUi(edit_->GetValue()).size()));
}

void CTextDlg::ApplyColours() {
    edit_->SetForegroundColour(ToColour(static_cast<long>(EditTextColor)));
    edit_->SetBackgroundColour(ToColour(static_cast<long>(EditBkColor)));
    edit_->Refresh();
}

// With `choose` 1 the font dialog runs and the outcome is saved to the profile; otherwise font and
// text colour are read from the profile. Both ways end by applying them to the edit box.
void CTextDlg::ApplyTextFont(int choose) {
    Profile& p = App().GetProfile();
    wxFont font = edit_->GetFont();
    if (choose == 1) {
        wxFontData data;
        data.SetInitialFont(font);
        data.SetColour(ToColour(static_cast<long>(EditTextColor)));
        data.EnableEffects(true);
        wxFontDialog dlg(this, data);
        if (dlg.ShowModal() == wxID_OK) {
            font = dlg.GetFontData().GetChosenFont();
            EditTextColor = FromColour(dlg.GetFontData().GetColour());
        }
        // Reached after a cancelled font dialog too; the font and colour in use are then written
        // back unchanged.
        p.WriteString("TextDlg", "fontEditName", Utf8ToCp932(font.GetFaceName().utf8_string()));
        p.WriteInt("TextDlg", "fontEditSize", std::abs(font.GetPixelSize().y));
        p.WriteInt("TextDlg", "fontEditWeight", font.GetNumericWeight());
        p.WriteInt("TextDlg", "refEditText", static_cast<int>(EditTextColor));
    } else {
        const std::string face = p.GetString("TextDlg", "fontEditName", "");
        const int size = p.GetInt("TextDlg", "fontEditSize", 12);
        const int weight = p.GetInt("TextDlg", "fontEditWeight", 400);
        EditTextColor = static_cast<unsigned long>(p.GetInt("TextDlg", "refEditText", 0));
        // The stored size is a pixel height, as GetPixelSize gave it when saving, and at least 1.
        // Without a stored face the grid's face is taken.
        font = wxFont(wxFontInfo(wxSize(0, std::max(size, 1)))
                          .FaceName(face.empty() ? GridFace(App().FontName) : ToUi(face)));
        font.SetNumericWeight(weight);
    }
    // A font that cannot be made leaves the box with its earlier one; the colours are applied all
    // the same.
    if (font.IsOk()) {
        EditFont = font;
        edit_->SetFont(EditFont);
    }
    ApplyColours();
}

// ---- CellEditor -----------------------------------------------------------------------------

CellEditor::~CellEditor() = default;

void CellEditor::DestroyEditor() {
    if (!edit_) return;
    CMyEdit* e = edit_;
    // The pointer is cleared before the window goes, so that code run by its destruction finds no
    // editor through EditWnd.
    edit_ = nullptr;
    e->Destroy();
}

// Opens the cell for editing and closes nothing first: a running edit is committed by EndFieldEdit
// beforehand. 1 means that the editor is open or that the dialog was left with its save button,
// even if the text was the same; 0 means that no edit took place.
int CellEditor::StartFieldEdit(int record, int field) {
    CChildView& v = view_;
    // The running edit's own cell: the editor was widened and takes its new frame.
    if (edit_ && record == v.EditRecord && field == v.EditField && !v.EditRect.IsEmpty()) {
        edit_->Hide();
        v.Refresh();
        v.Update();
        edit_->SetSize(v.EditRect);
        edit_->Show();
        edit_->SetFocus();
        return 1;
    }
    v.EditRect = wxRect();
    v.EditResizing = 0;
    v.EditRecord = record;
    v.EditField = field;
    // DrawGrid tells Geo which row is the one in EditRecord, and GetCellRect then works from
    // EditRowFieldPos. The redraw therefore comes after EditRecord is set and before the cell is
    // measured.
    v.RedrawGrid();
    wxRect rect;
    std::string text;
    if (record < v.Store.TopRecord || field < 0 || !v.GetCellRect(record, field, rect, text)) {
        v.EditRecord = v.EditField = -1;
        return 0;
    }
    if (static_cast<int>(text.size()) > MaxInPlaceEditBytes) {
        EditOriginalText = text;
        CTextDlg dlg(&v);
        dlg.EditText = text;
        if (dlg.ShowModal() != wxID_OK) {
            v.EditRecord = v.EditField = -1;
            v.RedrawGrid();
            return 0;
        }
        // The commit finds its cell in EditRecord and EditField, which are still set from above,
        // and clears them.
        CommitFieldEdit(dlg.EditText);
        return 1;
    }
    DestroyEditor();
    edit_ = new CMyEdit(&v, rect);
    edit_->GridCharWidth = v.Grid.CharWidth;
    edit_->OnTab = [this](bool previous) {
        // Leave the key handler before the editor is destroyed.
        view_.CallAfter([this, previous] { previous ? OnEditPreviousField() : OnEditNextField(); });
    };
    v.EditRect = rect;
    // When the font fails, the box stays empty and the original text is made empty too.
    // EndFieldEdit then compares empty with empty and writes nothing over the cell.
    EditOriginalText = edit_->SetupEditor(text) ? text : std::string();
    v.Store.SelFirstRecord = v.Store.SelLastRecord = -1;
    v.Refresh();
    v.Update();
    // A click that started the edit may have left the mouse captured by the view, which would keep
    // it from the edit box.
    if (v.HasCapture()) v.ReleaseMouse();
    return 1;
}

// Without an open editor this only clears the split drag, so it can be called at any time to
// finish an edit.
void CellEditor::EndFieldEdit() {
    view_.SplitDragRect = wxRect();
    if (!edit_) return;
    // The text must be taken out before the editor is destroyed.
    const std::string text = FromUi(edit_->GetValue());
    DestroyEditor();
    CommitFieldEdit(text);
}

void CellEditor::CommitFieldEdit(const std::string& text) {
    CChildView& v = view_;
    const int r = v.EditRecord, f = v.EditField;
    const int top = v.Store.TopRecord, column = v.Grid.FirstVisibleColumn;
    // The cell is copied and cleared before the commit, whose questions can cause repaints:
    // OnPaint would still draw the edit frame otherwise.
    v.EditRecord = v.EditField = -1;
    v.EditRect = wxRect();
    if (dv::CommitFieldEdit(v.Store, &v, r, f, text, EditOriginalText)) {
        v.RecalcLayout();
        // RecalcLayout may move the view, so the earlier place is put back. The top is kept inside
        // the records: with 5 records it is at most 4, and with none it is 0.
        v.Store.TopRecord = std::min(top, std::max(v.Store.RecordCount - 1, 0));
        v.Store.TopRecordOffset = v.Store.GetRecordOffset(v.Store.TopRecord);
        v.Grid.FirstVisibleColumn = column;
    }
    v.RedrawGrid();
}

void CellEditor::OnEditNextField() {
    int r = 0, f = 0;
    if (view_.EditRecord < 0 ||
        !NextEditCell(view_.Store, view_.Grid, view_.EditRecord, view_.EditField, r, f))
        return;
    // The target is worked out first, because EndFieldEdit resets EditRecord and EditField. The
    // edit moves on even when the commit changed nothing.
    EndFieldEdit();
    StartFieldEdit(r, f);
}

void CellEditor::OnEditPreviousField() {
    int r = 0, f = 0;
    if (view_.EditRecord < 0 || !PreviousEditCell(view_.Store, view_.EditRecord, view_.EditField, r, f))
        return;
    EndFieldEdit();
    StartFieldEdit(r, f);
}

void CellEditor::OnEditFieldText() {
    CChildView& v = view_;
    const int r = v.ClickedCell.Record, f = v.ClickedCell.Field;
    wxRect rect;
    std::string text;
    if (r < 0 || f < 0 || r < v.Store.TopRecord || !v.GetCellRect(r, f, rect, text)) return;
    EditOriginalText = text;
    CTextDlg dlg(&v);
    dlg.EditText = text;
    if (dlg.ShowModal() != wxID_OK) return;
    // The cell is named only after the dialog was saved, since CommitFieldEdit reads it from here;
    // a cancelled dialog leaves the view untouched.
    v.EditRecord = r;
    v.EditField = f;
    CommitFieldEdit(dlg.EditText);
}

bool CellEditor::IsNearEditGrip(int x, int y) const {
    const wxRect& e = view_.EditRect;
    // GetRight and GetBottom of wxRect give the last pixel inside. For x 10 and width 5 that is
    // 14, and the grip test wants the edge after it, 15.
    return dv::IsNearEditGrip(e.GetLeft(), e.GetTop(), e.GetRight() + 1, e.GetBottom() + 1, x, y) == 1;
}

} // namespace dv
