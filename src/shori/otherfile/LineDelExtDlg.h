// The dialog of deleting records by another file (processing 22).
#pragma once

#include "shori/otherfile/OtherFileKeyDlg.h"

class wxRadioButton;

namespace dv {

class CLineDelExt : public COtherFileKeyDlg {
public:
    explicit CLineDelExt(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxRadioButton* whenFound_ = nullptr;
    wxRadioButton* whenMissing_ = nullptr;
};

} // namespace dv
