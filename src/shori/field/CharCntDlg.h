// The character count dialog (processing 82): all records, the marked fields.
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxRadioButton;

namespace dv {

class CCharCnt : public CShoriDlgFrame {
public:
    explicit CCharCnt(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    std::array<wxRadioButton*, 2> type_{}; // 1003, 1005
};

} // namespace dv
