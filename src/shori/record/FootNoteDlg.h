// The footnote dialog (processing 85).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxRadioButton;
class wxTextCtrl;

namespace dv {

// Holds the controls between InitShori, which fills them from the profile, and OnStart, which
// reads them.
class CFootNote : public CShoriDlgFrame {
public:
    explicit CFootNote(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    std::array<wxRadioButton*, 5> recognition_{}; // 1033 1036 1041 1044 1045
    std::array<wxRadioButton*, 3> marker_{};      // 1003 1005 1006
    std::array<wxRadioButton*, 3> numbering_{};   // 1065 1066 1067
    // The edits belong to recognition_[4] (boxA1_, boxA2_) and marker_[1] (boxB1_, boxB2_); typing
    // in one selects that button.
    wxTextCtrl* boxA1_ = nullptr;                 // 1001
    wxTextCtrl* boxA2_ = nullptr;                 // 1007
    wxTextCtrl* boxB1_ = nullptr;                 // 1009
    wxTextCtrl* boxB2_ = nullptr;                 // 1025
};

} // namespace dv
