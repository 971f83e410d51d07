// The key totals dialog (processing 62): key, count and sub-key fields, the column
// titles, decimals and order of "Total.csv" on the desktop, and the ".kts" settings
// files. It only reads the data and closes after a run.
#pragma once

#include <array>

#include "shori/field/KeyTotal.h"
#include "view/ShoriDlgFrame.h"

class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

namespace dv {

class CKeyTotal : public CShoriDlgFrame {
public:
    explicit CKeyTotal(wxWindow* parent);

    // The settings as the controls and the view's range stand.
    KeyTotalSettings CurrentSettings() const;
    // Puts settings into the controls, and the range, brought into the data, into the
    // view, control 633 and the grid.
    void ApplySettings(const KeyTotalSettings& settings, int lines);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void OnToggleUnitMode(wxCommandEvent& event);
    void OnPreviewKeyPosition();
    void OnSetDefaultTitles();
    void OnKeyPositionSpin();
    // A field spin moved: that field (at least the first) becomes the only marked one.
    void OnFieldSpinDelta(int position);
    void SaveKeyTotalSettings();
    void LoadKeyTotalSettings();
    void PutControls(const KeyTotalParams& p);

    wxSpinCtrl* key1_ = nullptr;            // 1001 (spin 1046)
    wxSpinCtrl* key2_ = nullptr;            // 1006 (spin 1049)
    wxSpinCtrl* cnt_ = nullptr;             // 1008 (spin 1050)
    wxSpinCtrl* sub_ = nullptr;             // 1009 (spin 1051)
    wxSpinCtrl* pos_ = nullptr;             // 1002 (spin 1047)
    wxSpinCtrl* len_ = nullptr;             // 1004 (spin 1048)
    wxSpinCtrl* shosu_ = nullptr;           // 1005 (spin 1052)
    std::array<wxRadioButton*, 3> type_{};  // 1084, 1086, 1087
    std::array<wxTextCtrl*, 6> titles_{};   // 1054, 1056, 1060, 1062, 1069, 1010
    std::array<wxRadioButton*, 2> order_{}; // 1077 ascending, 1078 descending
};

} // namespace dv
