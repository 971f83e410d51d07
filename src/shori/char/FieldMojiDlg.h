// The adding-characters dialog (processing 13).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxRadioButton;
class wxSpinButton;

namespace dv {

// The radio arrays are ordered so that an index is the option value itself, which lets InitShori
// select by stored number and OnStart save the index found. Reordering the buttons would change
// the meaning of stored settings.
class CFieldMoji : public CShoriDlgFrame {
public:
    explicit CFieldMoji(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    std::array<wxRadioButton*, 5> mode_{};     // 1010 .. 1014
    std::array<wxRadioButton*, 2> padPos_{};   // 1015, 1016: 前部, 後部
    wxTextCtrl* pad_ = nullptr;                // 1001 "(1バイト)"
    std::array<wxRadioButton*, 4> addPos_{};   // 1020 .. 1023
    wxTextCtrl* addMoji_ = nullptr;            // 1002
    // Display only: offsetSpin_ holds the value that is read at the start, and its handler keeps
    // this text in step.
    wxTextCtrl* offset_ = nullptr;             // 1003
    wxSpinButton* offsetSpin_ = nullptr;       // 1004
    wxTextCtrl* pattern_ = nullptr;            // 1005
    std::array<wxRadioButton*, 6> mojiType_{}; // 1030 .. 1035
    wxTextCtrl* kakomiMae_ = nullptr;          // 1006 "(前)"
    wxTextCtrl* kakomiAto_ = nullptr;          // 1007 "(後)"
    wxTextCtrl* maMoji_ = nullptr;             // 1008
    wxCheckBox* onlyNum_ = nullptr;            // 1040
};

} // namespace dv
