// The character-type deletion dialog (processing 55).
#pragma once

#include <array>

#include "common/CharClass.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

class CMojiTypeDel : public CShoriDlgFrame {
public:
    explicit CMojiTypeDel(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // Sets the boxes from `first` to `last`, both included.
    void SetChecks(size_t first, size_t last, bool value);

    // Indexed by character class, like MojiTypeDelOptions::Check; each pointer is null until the
    // constructor has created its box.
    std::array<wxCheckBox*, CharTypeCount> checks_{};
    wxCheckBox* setMoji_ = nullptr; // 1104
    wxTextCtrl* moji_ = nullptr;    // 1001
};

} // namespace dv
