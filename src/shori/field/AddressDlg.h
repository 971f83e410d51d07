// The address processing dialog (processing 77): the job, the forms of the prefecture
// code and name, and the split options; a click on a job's own options selects the job.
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxRadioButton;

namespace dv {

class CAddress : public CShoriDlgFrame {
public:
    explicit CAddress(wxWindow* parent);

    // The job radio of `index` becomes the only checked one.
    void SelectAddressJob(int index);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void OnPrefCodeForm(wxCommandEvent&) { SelectAddressJob(1); }
    void OnPrefNameForm(wxCommandEvent&) { SelectAddressJob(2); }
    void OnSplitOption(wxCommandEvent&) { SelectAddressJob(3); }

    std::array<wxRadioButton*, 4> job_{};      // 1003, 1005, 1013, 1008
    std::array<wxRadioButton*, 4> codeForm_{}; // 1033, 1036, 1041, 1044
    std::array<wxRadioButton*, 2> nameForm_{}; // 1065, 1066
    wxCheckBox* addPostNo_ = nullptr;          // 1024
    wxCheckBox* underOoaza_ = nullptr;         // 1037
    wxCheckBox* toZenKata_ = nullptr;          // 1050
};

} // namespace dv
