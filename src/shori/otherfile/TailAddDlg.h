// The dialog of adding another file's fields by key (processing 11).
#pragma once

#include <array>

#include "shori/otherfile/OtherFileSetupPanel.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxSpinCtrl;

namespace dv {

class CTailAdd : public CShoriDlgFrame {
public:
    explicit CTailAdd(wxWindow* parent);
    int SetOtherFile(const std::string& path) { return panel_.SetOtherFile(path); }
    OtherFileSetupPanel& Panel() { return panel_; }

    // The target range the run uses: taken when the dialog opens and by the buttons
    // 637 and 702 (0-based, inclusive).
    int FirstRecord = -1, LastRecord = -1;

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void KeepRange();

    OtherFileSetupPanel panel_;
    std::array<wxSpinCtrl*, 5> addFields_{};
    wxSpinCtrl* addPos_ = nullptr;
    wxCheckBox* addBlunk_ = nullptr;
    wxCheckBox* allRecord_ = nullptr;
};

} // namespace dv
