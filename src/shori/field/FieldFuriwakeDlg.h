// The field distribution dialog (processing 48).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxRadioButton;
class wxSpinCtrl;

namespace dv {

class CFieldFuriwake : public CShoriDlgFrame {
public:
    explicit CFieldFuriwake(wxWindow* parent);

    // Button 1022: after the question 30318, every condition box is emptied (the
    // profile keeps its texts until the next start).
    void OnClearConditions(wxCommandEvent&);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    static constexpr size_t kBoxes = 10;
    wxSpinCtrl* field_ = nullptr;                               // 1001 (spin 1046)
    std::array<wxTextCtrl*, kBoxes> boxes_{};                   // 5000 .. 5009
    std::array<std::array<wxRadioButton*, 4>, kBoxes> kinds_{}; // per distribution, match kinds 0 .. 3
    std::array<wxRadioButton*, 2> andOr_{};                     // 1003 AND, 1005 OR
    std::array<wxCheckBox*, 5> opt_{};                          // 1025, 1040, 1050, 1058, 1066
    wxCheckBox* setBlank_ = nullptr;                            // 1024
    wxCheckBox* onlyOne_ = nullptr;                             // 1037
};

} // namespace dv
