// The before/after-conditioned replacement dialog (processing 60) with its survey list.
#pragma once

#include <array>
#include <vector>

#include "common/CharClass.h"
#include "shori/char/ZengoRep.h"
#include "view/ShoriDlgFrame.h"

class wxListCtrl;
class wxListEvent;
class wxRadioButton;

namespace dv {

class CZengoRep : public CShoriDlgFrame {
public:
    explicit CZengoRep(wxWindow* parent);

    // The survey (button 1023), and a listed hit shown in the view.
    void OnSurvey(wxCommandEvent&);
    void ShowSurveyRow(long row);
    void OnCopySurveyRow(wxCommandEvent&);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // The controls into `o`, then ReadConditionSettings; false after its message.
    bool ReadSettings(ZengoRepOptions& o);
    void SetSideClasses(size_t side, bool value);
    long SelectedRow() const;

    wxTextCtrl* term_ = nullptr; // 1001
    wxTextCtrl* put_ = nullptr;  // 1007
    std::array<std::array<wxRadioButton*, 4>, 2> kinds_{};
    std::array<wxTextCtrl*, 2> sideText_{}; // 1054, 1056
    std::array<std::array<wxCheckBox*, CharTypeCount>, 2> classes_{};
    wxListCtrl* list_ = nullptr; // 1069
    std::vector<SurveyHit> hits_;
};

} // namespace dv
