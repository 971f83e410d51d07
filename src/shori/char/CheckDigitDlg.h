// The check-digit dialog (processing 81).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxRadioButton;
class wxTextCtrl;

namespace dv {

class CCheckDigit : public CShoriDlgFrame {
public:
    explicit CCheckDigit(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    int SelectedType() const;
    void OnTestCheckDigit();

    // Indexed by CheckDigitOptions::Type, in the row order of the Types table and not by id. The
    // array length, that table and the setting's range must agree.
    std::array<wxRadioButton*, 7> types_{}; // 1003 … 1011
    std::array<wxRadioButton*, 3> modes_{}; // 1033, 1036, 1041
    wxTextCtrl* test_ = nullptr;            // 1001
};

} // namespace dv
