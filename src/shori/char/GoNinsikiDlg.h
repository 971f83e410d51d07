// The look-alike correction dialog (processing 61): the look-alike list of the chosen
// character type, the survey's preview of hits and the start that replaces the checked
// ones.
#pragma once

#include <array>
#include <vector>

#include "shori/char/GoNinsiki.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxRadioButton;
class wxStaticText;

namespace dv {

class CGoNinsiki : public CShoriDlgFrame {
public:
    explicit CGoNinsiki(wxWindow* parent);

    // The survey over the target fields with the options now shown (button 1017).
    void OnSurvey();
    // Shows the hit of preview row `row` in the view behind the dialog.
    void JumpToPreviewHit(long row);
    // Checks (or unchecks) every preview row.
    void CheckAllPreviewRows(bool check);

    wxListCtrl* LookalikeList() const { return lookalikes_; }
    wxListCtrl* PreviewList() const { return preview_; }
    wxStaticText* CountLabel() const { return count_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void FillLookalikeList();
    void ClearPreview();
    void OnTypeChosen(int type);
    long FirstSelectedRow() const;

    std::array<wxRadioButton*, 3> types_{}; // 1003, 1005, 1013
    wxCheckBox* check1_ = nullptr;          // 1024
    wxCheckBox* check2_ = nullptr;          // 1037
    wxListCtrl* lookalikes_ = nullptr;      // 1069
    wxListCtrl* preview_ = nullptr;         // 1070
    wxStaticText* count_ = nullptr;         // 1000
    int type_ = 0;
    std::vector<LookalikeHit> hits_; // one per preview row
};

} // namespace dv
