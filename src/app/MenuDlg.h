// "処理選択メニュー": the processings one at a time, a picture of each dialog above its
// name and explanation; a click on the picture chooses the one shown.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>

#include "app/MenuGeometry.h"

class wxChoice;
class wxStaticLine;
class wxTextCtrl;

class CMenuDlg : public wxDialog {
public:
    explicit CMenuDlg(wxWindow* parent);
    ~CMenuDlg() override;

    wxSize MinTrackSize; // the size it opened with, its smallest
    int Current = 0;
    int Result = -1;
    int ItemCount = 0;
    int HLine = 66;
    bool Dragging = false;
    int32_t PictureBkColour = 0, ExplanationBkColour = 0, ExplanationTextColour = 0xFFFFFF;

    void ShowProcessing(int number);
    wxRect PictureArea() const;
    int SplitterY() const;
    const wxBitmap& Picture() const { return picture_; }

private:
    void LayoutControls();
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnCommand(wxCommandEvent& event);
    void ChangeColour(int32_t& colour);
    void Step(int delta);
    void Choose();
    void SetHint(const char* hint, const wxCursor& cursor);

    wxChoice* combo_ = nullptr;
    wxStaticLine* line_ = nullptr;
    wxTextCtrl* text_ = nullptr;
    wxBitmap picture_;
};
