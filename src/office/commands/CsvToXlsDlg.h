// The CSV to XLS dialog (processing 26): output place, column widths, how the files
// are written; started on files chosen on disk or on the loaded CSV data.
#pragma once

#include <memory>

#include "view/OutputFolderChooser.h"
#include "view/ShoriDlgFrame.h"

class wxButton;
class wxRadioButton;

namespace dv {

class CCsvToXls : public CShoriDlgFrame {
public:
    explicit CCsvToXls(wxWindow* parent);
    ~CCsvToXls() override;

    // The common start of both start buttons (source 0: files, 1: the loaded data).
    bool StartCsvToXls(int source);

    OutputFolderChooser& Folder() { return *folder_; }
    wxButton* DataStart() const { return dataStart_; }

protected:
    bool InitShori() override;
    void OnStart() override { StartCsvToXls(0); }

private:
    std::unique_ptr<OutputFolderChooser> folder_;
    wxRadioButton* widths_[2]{};
    wxRadioButton* makeTypes_[3]{};
    wxButton* dataStart_ = nullptr;
};

} // namespace dv
