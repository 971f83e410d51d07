// The dialog of updating records from another file (processing 23).
#pragma once

#include "shori/otherfile/OtherFileSetupPanel.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;

namespace dv {

class CLineUpdExt : public CShoriDlgFrame {
public:
    explicit CLineUpdExt(wxWindow* parent);
    int SetOtherFile(const std::string& path) { return panel_.SetOtherFile(path); }
    OtherFileSetupPanel& Panel() { return panel_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    OtherFileSetupPanel panel_;
    wxCheckBox* newAdd_ = nullptr;
    wxCheckBox* updAdd_ = nullptr;
};

} // namespace dv
