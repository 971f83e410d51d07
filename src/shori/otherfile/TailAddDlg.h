// The dialog of adding another file's fields by key (processing 11).
#pragma once

#include <array>

#include "shori/otherfile/OtherFileKeyDlg.h"

class wxCheckBox;
class wxSpinCtrl;

namespace dv {

class CTailAdd : public COtherFileKeyDlg {
public:
    explicit CTailAdd(wxWindow* parent);

    // The target range the run uses: taken when the dialog opens and by the buttons
    // 637 and 702 (0-based, inclusive).
    int FirstRecord = -1, LastRecord = -1;

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void KeepRange();

    std::array<wxSpinCtrl*, 5> addFields_{};
    wxSpinCtrl* addPos_ = nullptr;
    wxCheckBox* addBlunk_ = nullptr;
    wxCheckBox* allRecord_ = nullptr;
};

} // namespace dv
