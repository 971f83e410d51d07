// The multi-file search dialog (processing 59). While a search runs, every other
// window is disabled and the dialog's own events pass between two files, so that its
// cancel asks whether to stop.
#pragma once

#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxColourPickerCtrl;
class wxListCtrl;
class wxRadioButton;
class wxTextCtrl;

namespace dv {

class CSearchFile : public CShoriDlgFrame {
public:
    explicit CSearchFile(wxWindow* parent);
    wxListCtrl* List() const { return list_; }

    bool StopRequested = false;
    bool MayClose = true;

    void OnDeleteSelectedFiles();
    void OnRestoreFileList();

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void OnCancelCommand();
    // Asked before each file: false when the user stops the search.
    bool BetweenFiles();
    void SaveFileList();

    wxListCtrl* list_ = nullptr;
    wxTextCtrl *term_ = nullptr, *termA_ = nullptr, *termB_ = nullptr;
    wxRadioButton* lengths_[5] = {};
    wxRadioButton* names_[3] = {};
    wxRadioButton* conditions_[6] = {};
    wxRadioButton* types_[5] = {};
    wxCheckBox *underLine_ = nullptr, *skipInside_ = nullptr, *exclude_ = nullptr, *marker_ = nullptr,
               *allText_ = nullptr;
    wxColourPickerCtrl* colour_ = nullptr;
};

} // namespace dv
