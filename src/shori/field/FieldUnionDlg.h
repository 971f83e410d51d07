// The field join dialog (processing 10).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxRadioButton;

namespace dv {

class CFieldUnion : public CShoriDlgFrame {
public:
    explicit CFieldUnion(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // In the order of UnionText: the index of the checked button is the saved value, and index 3
    // needs the text in moji_.
    std::array<wxRadioButton*, 4> text_{};
    wxTextCtrl* moji_ = nullptr;
    wxCheckBox* topMain_ = nullptr;
};

} // namespace dv
