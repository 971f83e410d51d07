// The enclosed field rejoin dialog (processing 86).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxRadioButton;

namespace dv {

// Adds the enclosing texts and the treatment to the common processing frame; the field range is
// not among the features it asks for.
class CFieldConne : public CShoriDlgFrame {
public:
    explicit CFieldConne(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxTextCtrl* open_ = nullptr;                // 1001
    wxTextCtrl* close_ = nullptr;               // 1007
    // Indexed by the stored AtoShori value.
    std::array<wxRadioButton*, 3> treatment_{}; // 1003, 1005, 1013
    wxTextCtrl* newOpen_ = nullptr;             // 1009
    wxTextCtrl* newClose_ = nullptr;            // 1025
    // False until InitShori has filled the controls; meanwhile text events leave the treatment
    // alone.
    bool initialised_ = false;
};

} // namespace dv
