// The part-of-a-field row that record distribution, item counts and run counts share:
// a check box, "開始位置" (0-99) and "文字列長" (1-99) spins and a "確認" button that
// shows the part of the view's top record.
#pragma once

#include <wx/sizer.h>

class wxButton;
class wxCheckBox;
class wxSpinCtrl;
class wxWindow;

namespace dv {

class CShoriDlgFrame;

struct CutControls {
    wxCheckBox* Use = nullptr;
    wxSpinCtrl* Pos = nullptr;
    wxSpinCtrl* Len = nullptr;
    wxButton* Check = nullptr;

    // Adds the row to `sizer` (controls are children of `parent`). `fieldSpin` gives the
    // field the sample is taken from (1-based spin); `checkOnSpin` ticks the box when a
    // spin moves.
    void Build(CShoriDlgFrame* dialog, wxWindow* parent, wxSizer* sizer, const char* useLabel,
               const char* checkLabel, int useId, int posId, int lenId, int checkId, wxSpinCtrl* fieldSpin,
               bool checkOnSpin);
    void Set(int use, int pos, int len);
    int UseValue() const;
    int PosValue() const; // clamped 0..99
    int LenValue() const; // clamped 1..99
};

} // namespace dv
