// The record split by length dialog (processing 38).
#pragma once

#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxSpinCtrl;

namespace dv {

class CRecSepExt : public CShoriDlgFrame {
public:
    explicit CRecSepExt(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxSpinCtrl* length_ = nullptr; // 1046
    // Read and saved even while minNG_ is off; SegmentsToRecords uses the value only when that box
    // is checked.
    wxSpinCtrl* minLen_ = nullptr; // 1047
    wxCheckBox* kuten_ = nullptr;  // 1024
    wxCheckBox* period_ = nullptr; // 1037
    wxCheckBox* minNG_ = nullptr;  // 1050
    wxCheckBox* wordNG_ = nullptr; // 1058
};

} // namespace dv
