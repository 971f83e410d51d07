// The duplicate-distribution dialog (processing 50): key field and distribution field
// by spins that move the view's current and marked fields, sort first, key options.
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxSpinCtrl;

namespace dv {

class CDblFuriwake : public CShoriDlgFrame {
public:
    explicit CDblFuriwake(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxSpinCtrl* keySpin_ = nullptr;
    wxSpinCtrl* distSpin_ = nullptr;
    wxCheckBox* sort_ = nullptr;
    std::array<wxCheckBox*, 5> options_{};
};

} // namespace dv
