// The character deletion dialog (processing 66).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxRadioButton;
class wxSpinCtrl;
class wxSpinEvent;

namespace dv {

class CMojiDel : public CShoriDlgFrame {
public:
    explicit CMojiDel(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // Turns the method's button on unless it is on already.
    void SelectMethodButton(int method);
    // Selects `method` unless the method on lies from `first` to `last`.
    void SelectUnlessIn(int first, int last, int method);
    int Method() const;
    void OnInvertMask(wxCommandEvent&);
    void OnStartPosSpin(wxSpinEvent& event);
    void OnLengthSpin(wxSpinEvent& event);
    void OnStringsEdited(wxCommandEvent&);
    void OnMaskEdited(wxCommandEvent&);

    std::array<wxRadioButton*, 10> methods_{};
    wxSpinCtrl* startPos_ = nullptr; // 1046 with its edit 1001
    wxSpinCtrl* length_ = nullptr;   // 1047 with its edit 1026
    wxTextCtrl* mojiA_ = nullptr;    // 1054
    wxTextCtrl* mojiB_ = nullptr;    // 1056
    wxCheckBox* ownDel_ = nullptr;   // 1024
    wxTextCtrl* mask_ = nullptr;     // 1009
};

} // namespace dv
