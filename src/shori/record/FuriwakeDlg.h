// The record-distribution dialog (processing 37): target records, key field, output
// folder, the key's part and comparison options, the header record and the extension.
#pragma once

#include <array>
#include <memory>

#include "shori/record/CutControlsWx.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

namespace dv {

class OutputFolderChooser;

class CFuriwakeDlg : public CShoriDlgFrame {
public:
    explicit CFuriwakeDlg(wxWindow* parent);
    ~CFuriwakeDlg() override;

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxSpinCtrl* field_ = nullptr;
    std::unique_ptr<OutputFolderChooser> folder_;
    CutControls cut_;
    std::array<wxCheckBox*, 5> options_{};
    wxCheckBox* addTitle_ = nullptr;
    std::array<wxRadioButton*, 4> ext_{};
    wxTextCtrl* extText_ = nullptr;
};

} // namespace dv
