// The character-type conversion dialog (processing 21).
#pragma once

#include <array>

#include "shori/char/ChangeType.h"
#include "view/ShoriDlgFrame.h"

class wxRadioButton;

namespace dv {

class CChangeType : public CShoriDlgFrame {
public:
    explicit CChangeType(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    std::array<wxRadioButton*, ChangeTypeKinds> kinds_{}; // 1068 … 1089, in kind order
};

} // namespace dv
