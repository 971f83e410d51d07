// The windows of in-place editing: the borderless edit box over a cell (CMyEdit),
// the resizable cell text dialog (CTextDlg, "テキストの編集") and the controller that
// starts, moves and ends an edit on the grid view. The commit itself is CellEdit's.
#pragma once

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <string>

class CChildView;
class wxColourPickerCtrl;
class wxStaticText;

namespace dv {

// Index of the character before which the caret goes for a point x pixels from the
// start of a cell showing `cp932` in columns of `charWidth` (one per byte).
long CaretBeforeX(const std::string& cp932, int x, int charWidth);

class CMyEdit : public wxTextCtrl {
public:
    CMyEdit(wxWindow* parent, const wxRect& rect);
    // Font of the grid, colours, the text (CP932), the caret under the mouse, focus.
    // 0 when the font cannot be made (the editor is not shown).
    int SetupEditor(const std::string& text);
    // TAB and Shift+TAB move the edit; Enter and Esc do nothing.
    std::function<void(bool previous)> OnTab;
    wxFont EditorFont;
    int GridCharWidth = 0; // the grid's column width, which places the caret
    wxColour EditorBrush;  // background behind the text

private:
    void OnKeyDown(wxKeyEvent& event);
    void PlaceCaret(long pos);
};

class CTextDlg : public wxDialog {
public:
    explicit CTextDlg(wxWindow* parent);
    int ShowModal() override;

    std::string EditText; // CP932, set before the dialog runs and read after OK
    unsigned long EditTextColor = 0;
    unsigned long EditBkColor = 0xFFFFFF;
    wxFont EditFont;
    wxTextCtrl* Edit() const { return edit_; }
    wxStaticText* ByteLabel() const { return bytes_; }
    void UpdateByteCount();

private:
    void ApplyTextFont(int choose);
    void ApplyColours();
    wxTextCtrl* edit_ = nullptr;
    wxStaticText* bytes_ = nullptr;
    wxColourPickerCtrl* colour_ = nullptr;
};

// The running in-place edit of one view (EditWnd and EditOriginalText).
class CellEditor {
public:
    explicit CellEditor(CChildView& view) : view_(view) {}
    ~CellEditor();
    int StartFieldEdit(int record, int field);
    void EndFieldEdit();
    void CommitFieldEdit(const std::string& text);
    void OnEditNextField();
    void OnEditPreviousField();
    void OnEditFieldText();
    bool IsNearEditGrip(int x, int y) const;
    CMyEdit* EditWnd() const { return edit_; }
    // The cell's text when the editor or the dialog opened (CP932).
    std::string EditOriginalText;

private:
    void DestroyEditor();
    CChildView& view_;
    CMyEdit* edit_ = nullptr;
};

} // namespace dv
