// The dialog of replacing values from a reference file (processing 14).
#pragma once

#include "shori/otherfile/OtherFileKeyDlg.h"

class wxCheckBox;
class wxRadioButton;
class wxSpinCtrl;

namespace dv {

class CCodeCng : public COtherFileKeyDlg {
public:
    explicit CCodeCng(wxWindow* parent);
    // 0-based preview column shown as the key column.
    int KeyColumn() const { return keyColumn_; }
    // A click on preview column c (0-based): it becomes the key column and the field
    // of the checked radio button.
    void OnPreviewColumnClick(int column);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void ShowKeyColumn(int column);
    void OnSpin(wxSpinCtrl* spin, wxRadioButton* radio);

    int keyColumn_ = 0;
    wxRadioButton* compareRadio_ = nullptr;
    wxRadioButton* replaceRadio_ = nullptr;
    wxSpinCtrl* compareField_ = nullptr;
    wxSpinCtrl* replaceField_ = nullptr;
    wxCheckBox* caseInc_ = nullptr;
    wxCheckBox* onlyOnce_ = nullptr;
};

} // namespace dv
