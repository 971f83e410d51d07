// The run-count dialog (processing 75): the field and its part, what counts as
// consecutive, blanks, and the list of run lengths, from which the listed records can
// be shown one after another in the grid. The dialog stays open after a run.
#pragma once

#include <array>
#include <vector>

#include "shori/record/CutControlsWx.h"
#include "shori/record/DblCount.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxListCtrl;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

namespace dv {

class CDblCount : public CShoriDlgFrame {
public:
    explicit CDblCount(wxWindow* parent);

    wxListCtrl* List() const { return list_; }
    // Shows the next listed record of row `row` in the grid.
    void ShowNextRecord(long row);
    void ExportToExcel();
    void DragOut();

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxSpinCtrl* field_ = nullptr;
    CutControls cut_;
    std::array<wxRadioButton*, 3> joken_{};
    wxTextCtrl* given_ = nullptr;
    wxTextCtrl* lower_ = nullptr;
    wxTextCtrl* upper_ = nullptr;
    wxCheckBox* blanks_ = nullptr;
    wxListCtrl* list_ = nullptr;
    int shownField_ = 0; // the examined field of the last run
};

} // namespace dv
