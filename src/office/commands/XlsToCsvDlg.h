// The XLS to CSV dialog (processing 27): output place, fast or range job with its
// sheet, row and column boxes, how files are made and of which type.
#pragma once

#include <memory>

#include "office/commands/WorkbookRangeWx.h"
#include "view/OutputFolderChooser.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

namespace dv {

class CXlsToCsv : public CShoriDlgFrame {
public:
    explicit CXlsToCsv(wxWindow* parent);
    ~CXlsToCsv() override;

    // The dialog's controls, for its test.
    OutputFolderChooser& Folder() { return *folder_; }
    NumberBox& Box(int i) { return range_->Box(i); } // sheet, row, column: start at 2i, end at 2i+1
    wxTextCtrl* Letters(int i) const { return range_->Letters(i); }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    std::unique_ptr<OutputFolderChooser> folder_;
    wxRadioButton* jobs_[2]{};
    std::unique_ptr<WorkbookRangeBoxes> range_;
    wxCheckBox* spcBreak_ = nullptr;
    wxRadioButton* makeTypes_[3]{};
    wxRadioButton* fileTypes_[2]{};
};

} // namespace dv
