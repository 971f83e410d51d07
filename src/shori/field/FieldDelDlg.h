// The field deletion dialog (processing 49). It keeps its own copy of the record
// range: the record spin highlights records in the view without changing the range.
#pragma once

#include "view/ShoriDlgFrame.h"

class wxRadioButton;
class wxSpinButton;
class wxSpinEvent;

namespace dv {

class CFieldDel : public CShoriDlgFrame {
public:
    explicit CFieldDel(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;
    void RecordRangeChanged() override;

private:
    void OnRecordSpin(wxSpinEvent& e);
    void ShowGivenRecord();

    wxRadioButton* checkField_ = nullptr; // 1003
    wxRadioButton* containing_ = nullptr; // 1005
    wxTextCtrl* record_ = nullptr;        // 1002
    wxSpinButton* spin_ = nullptr;        // 1047
    wxTextCtrl* moji_ = nullptr;          // 1001
    wxRadioButton* del_ = nullptr;        // 1013
    wxRadioButton* keep_ = nullptr;       // 1008
    int first_ = -1, last_ = -1;          // the dialog's own record range
    int given_ = 0;                       // the given record, 0-based
};

} // namespace dv
