// The vertical-split dialog (processing 70): the field before which the records are
// cut, and the folder of "A.csv" and "B.csv".
#pragma once

#include <memory>

#include "view/ShoriDlgFrame.h"

class wxSpinCtrl;

namespace dv {

class OutputFolderChooser;

class CFileSepaTate : public CShoriDlgFrame {
public:
    explicit CFileSepaTate(wxWindow* parent);
    ~CFileSepaTate() override;

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxSpinCtrl* field_ = nullptr;
    std::unique_ptr<OutputFolderChooser> folder_;
};

} // namespace dv
