// The date and time series dialog (processing 90). It stays open after each run, with
// undo and redo of the last processing, so several fields can be filled in a row.
#pragma once

#include <array>

#include "common/TextList.h"
#include "view/ShoriDlgFrame.h"

class wxRadioButton;
class wxSpinCtrl;

namespace dv {

class DateFormPanel;
class TimeFormPanel;

class CDateTimeBat : public CShoriDlgFrame {
public:
    explicit CDateTimeBat(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxSpinCtrl* field_ = nullptr;               // 1001 with its spin
    std::array<wxRadioButton*, 3> makeField_{}; // 1059 1080 1082
    std::array<wxRadioButton*, 2> makeData_{};  // 1085 1003
    DateFormPanel* dates_ = nullptr;
    TimeFormPanel* times_ = nullptr;

    // The values of a run, one per record, built before the output begins.
    TextList SeriesValues;
    int SeriesRecordCount = 0;
};

} // namespace dv
