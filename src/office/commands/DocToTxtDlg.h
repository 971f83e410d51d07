// The DOC to TXT/PDF dialog (processing 83): a list of documents (chosen or dropped),
// the kinds of output, the output place and the up-to-date check.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "view/OutputFolderChooser.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxListCtrl;

namespace dv {

class CDocToTxt : public CShoriDlgFrame {
public:
    explicit CDocToTxt(wxWindow* parent);
    ~CDocToTxt() override;

    // Appends rows for folder (ending in a separator) + each name.
    void AddFilesToList(const std::string& folder, int count, const std::vector<std::string>& names);
    // Dropped paths in drop order: only .doc/.docx files of the first item's folder are
    // taken, the scan ending at the first other kind; folders are passed over.
    void AddDroppedFiles(const std::vector<std::string>& paths);
    // The worker over the listed rows; always 1.
    int ConvertListedFiles();

    wxListCtrl* List() const { return list_; }
    OutputFolderChooser& Folder() { return *folder_; }
    int Count() const { return count_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void RemoveRow(long row);

    wxListCtrl* list_ = nullptr;
    wxCheckBox* makeTxt_ = nullptr;
    wxCheckBox* makePdf_ = nullptr;
    wxCheckBox* noChange_ = nullptr;
    std::unique_ptr<OutputFolderChooser> folder_;
    std::string outputFolder_;
    int count_ = 0;
    int notMade_ = 0; // outputs of the last run that were not made
};

} // namespace dv
