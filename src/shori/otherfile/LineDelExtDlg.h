// The dialog of deleting records by another file (processing 22).
#pragma once

#include "shori/otherfile/OtherFileSetupPanel.h"
#include "view/ShoriDlgFrame.h"

class wxRadioButton;

namespace dv {

class CLineDelExt : public CShoriDlgFrame {
public:
    explicit CLineDelExt(wxWindow* parent);
    int SetOtherFile(const std::string& path) { return panel_.SetOtherFile(path); }
    OtherFileSetupPanel& Panel() { return panel_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    OtherFileSetupPanel panel_;
    wxRadioButton* whenFound_ = nullptr;
    wxRadioButton* whenMissing_ = nullptr;
};

// The options of the key-matching dialogs: the frame with target records, view scroll
// buttons and the help font button, under the given profile section.
CShoriDlgFrame::Options OtherFileDialogOptions(const char* section, unsigned extraFeatures = 0);

} // namespace dv
