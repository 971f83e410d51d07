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

    wxSize MinTrackSize; // the client size it opens with the first time, its smallest
    // "PX", "PY", "SX", "SY" as read: where the frame stood and the client size.
    int StoredX = 0, StoredY = 0, StoredWidth = 0, StoredHeight = 0;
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
    // Size and place from the stored values, with the frame as far as it is known.
    void PlaceWindow();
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
    bool placedShown_ = false;
};
