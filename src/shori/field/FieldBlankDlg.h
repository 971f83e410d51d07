// The field blanking dialog (processing 53).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxRadioButton;
class wxSlider;

namespace dv {

// Adds the rate and the action to the common processing frame, which calls for the stored values
// through InitShori and for the run through OnStart.
class CFieldBlank : public CShoriDlgFrame {
public:
    explicit CFieldBlank(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void ShowRate();

    wxSlider* rate_ = nullptr;               // 1034
    wxStaticText* rateText_ = nullptr;       // 1000
    // Indexed by the stored Shori value.
    std::array<wxRadioButton*, 4> action_{}; // 1003, 1005, 1013, 1008
    wxTextCtrl* text_ = nullptr;             // 1001
};

} // namespace dv
