// The XLS to CSV dialog (processing 27): output place, fast or range job with its
// sheet, row and column boxes, how files are made and of which type.
#pragma once

#include <memory>

#include "view/OutputFolderChooser.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxRadioButton;
class wxSpinButton;
class wxTextCtrl;

namespace dv {

// A number box with thousands separators and a spin button beside it.
struct NumberBox {
    wxTextCtrl* Text = nullptr;
    wxSpinButton* Spin = nullptr;
    int Low = 1, High = 9999;
    int Value() const; // the box's number without its separators
    void Set(int value);
};

class CXlsToCsv : public CShoriDlgFrame {
public:
    explicit CXlsToCsv(wxWindow* parent);
    ~CXlsToCsv() override;

    // The dialog's controls, for its test.
    OutputFolderChooser& Folder() { return *folder_; }
    NumberBox& Box(int i) { return boxes_[i]; } // sheet, row, column: start at 2i, end at 2i+1
    wxTextCtrl* Letters(int i) const { return letters_[i]; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void ShowLetters();
    void SetRange(int which, int from, int to);

    std::unique_ptr<OutputFolderChooser> folder_;
    wxRadioButton* jobs_[2]{};
    NumberBox boxes_[6];
    wxTextCtrl* letters_[2]{};
    wxCheckBox* spcBreak_ = nullptr;
    wxRadioButton* makeTypes_[3]{};
    wxRadioButton* fileTypes_[2]{};
};

} // namespace dv
