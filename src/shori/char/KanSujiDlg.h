// The kanji-numeral dialog (processing 56).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxRadioButton;

namespace dv {

class CKanSuji : public CShoriDlgFrame {
public:
    explicit CKanSuji(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // In each radio array the position is the stored option value: sepa_[2] is AddSepa 2. The
    // controls belong to their parent window, which deletes them, so these pointers own nothing.
    std::array<wxRadioButton*, 2> houhou_{}; // 1003, 1005
    wxCheckBox* onePass_ = nullptr;          // 1024
    std::array<wxRadioButton*, 3> sepa_{};   // 1065, 1066, 1067
    std::array<wxRadioButton*, 3> hyouki_{}; // 1033, 1036, 1041
    wxCheckBox* kanSepa_ = nullptr;          // 1050
};

} // namespace dv
