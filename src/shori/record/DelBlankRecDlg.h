// The blank-record delete dialog (processing 52).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxRadioButton;

namespace dv {

class CDelBlankRec : public CShoriDlgFrame {
public:
    explicit CDelBlankRec(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // Indexed by DelBlankRecParams::Rule, so the buttons must keep the enum's order; the wx parent
    // window owns them.
    std::array<wxRadioButton*, 3> rule_{};
};

} // namespace dv
