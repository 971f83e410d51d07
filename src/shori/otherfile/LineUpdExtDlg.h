// The dialog of updating records from another file (processing 23).
#pragma once

#include "shori/otherfile/OtherFileKeyDlg.h"

class wxCheckBox;

namespace dv {

class CLineUpdExt : public COtherFileKeyDlg {
public:
    explicit CLineUpdExt(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxCheckBox* newAdd_ = nullptr;
    wxCheckBox* updAdd_ = nullptr;
};

} // namespace dv
