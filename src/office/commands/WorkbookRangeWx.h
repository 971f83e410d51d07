// The workbook range group of the dialogs that read workbooks: sheet, row and column
// boxes with thousands separators and spins, the column boxes' letters (red on light
// yellow) and the buttons that set whole ranges.
#pragma once

#include <functional>
#include <string>

#include "platform/Ui.h"

class wxButton;
class wxSizer;
class wxSpinButton;
class wxTextCtrl;
class wxWindow;

namespace dv {

struct WorkbookRange;

// A number box with thousands separators and a spin button beside it.
struct NumberBox {
    wxTextCtrl* Text = nullptr;
    wxSpinButton* Spin = nullptr;
    int Low = 1, High = 9999;
    int Value() const; // the box's number without its separators
    void Set(int value);
    // Makes the box and its spin (range low .. high) as children of `parent` and adds
    // them side by side to `sizer`. The box must not move afterwards (the spin refers to it).
    void Create(wxWindow* parent, wxSizer* sizer, int low, int high, int width);
};

class WorkbookRangeBoxes {
public:
    // Adds the grid and the buttons "すべての範囲(&Z)", "全シート範囲(&K)", "全行範囲(&A)" and
    // the all-columns button (its label given) to `sizer`; controls are children of `parent`.
    WorkbookRangeBoxes(wxWindow* parent, wxSizer* sizer, const char* allColumnsLabel);

    // Boxes: sheets 0 and 1, rows 2 and 3, columns 4 and 5.
    NumberBox& Box(int i) { return boxes_[i]; }
    wxTextCtrl* Letters(int e) const { return letters_[e]; }
    // Buttons in the order all, sheets, rows, columns.
    wxButton* RangeButton(int i) const { return buttons_[i]; }

    void Set(const WorkbookRange& range);
    // Reads each box (its separators removed) clamped to its box's range, a row of boxes
    // at a time; after each row `rowRead(row)` (the dialog saves it), then an end before
    // its start: 30087 (error icon), the focus on that end box, false.
    bool Read(UiOwner owner, WorkbookRange& range, const std::function<void(int row)>& rowRead);

private:
    void SetRange(int which, int from, int to);
    void ShowLetters();

    NumberBox boxes_[6];
    wxTextCtrl* letters_[2]{};
    wxButton* buttons_[4]{};
};

} // namespace dv
