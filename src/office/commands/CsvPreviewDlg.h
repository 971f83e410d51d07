// The CSV preview dialog (processing 71): a folder's files in a list (name, size) with
// the browse and up buttons in place of a shell list, and the first lines of the chosen
// CSV file split into columns.
#pragma once

#include <string>

#include "office/commands/CsvPreview.h"
#include "view/ShoriDlgFrame.h"

class wxListCtrl;
class wxListEvent;
class wxTextCtrl;

namespace dv {

class CPreviewListCtrl;

class CCsvPreview : public CShoriDlgFrame {
public:
    explicit CCsvPreview(wxWindow* parent);

    // Shows the folder's files and stores it as "Path".
    void ShowPreviewFolder(const std::string& folder);
    // Previews the file; true when the preview shows it now.
    bool PreviewCsvFile(const std::string& path);
    void OnUpFolder();

    wxTextCtrl* FolderBox() const { return folder_; }
    wxListCtrl* Files() const { return files_; }
    CPreviewListCtrl* Preview() const { return preview_; }
    const std::string& Folder() const { return current_; }
    const CsvPreviewer& Previewer() const { return previewer_; }

protected:
    bool InitShori() override;

private:
    void OnFileSelected(wxListEvent& event);

    wxTextCtrl* folder_ = nullptr;
    wxListCtrl* files_ = nullptr;
    CPreviewListCtrl* preview_ = nullptr;
    std::string current_;
    CsvPreviewer previewer_;
    bool ready_ = false;
};

} // namespace dv
