// The CSV/TSV to text dialog: processing 3 for CSV data (mode 1) and 1003 for
// TAB-separated data (mode 0, with its own caption).
#pragma once

#include "view/ShoriDlgFrame.h"

class wxRadioButton;
class wxTextCtrl;

namespace dv {

class CCsvToTxt : public CShoriDlgFrame {
public:
    CCsvToTxt(wxWindow* parent, int mode = 1);

    const int Mode; // 1 CSV, 0 TSV
    wxRadioButton* Comma(int i) const { return comma_[i]; }
    wxTextCtrl* Moji() const { return moji_; }
    wxRadioButton* RecMent(int i) const { return recMent_[i]; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxRadioButton* comma_[2]{};
    wxTextCtrl* moji_ = nullptr;
    wxRadioButton* recMent_[2]{};
};

} // namespace dv
