// The file list (processing 46): the entries of one folder with counts, sizes, times,
// attributes and digests; the user walks the folder tree and hands the list on.
#pragma once

#include <array>
#include <string>

#include "tools/FileList.h"
#include "view/ShoriDlgFrame.h"

class wxListCtrl;
class wxStaticText;

namespace dv {

class CFileList : public CShoriDlgFrame {
public:
    explicit CFileList(wxWindow* parent);

    // Lists the folder, remembers it in "FileList"/"Path" and shows its path.
    void ShowFolderInList(const std::string& folder);
    // Replaces the rows with the folder's listing. Returns 1.
    int FillFileList(const std::string& folder);
    void OpenSubfolder(long row);
    void GoUp();
    void SortByColumn(int column);

    wxListCtrl* List() const { return list_; }
    std::string ShownFolder() const;

private:
    wxListCtrl* list_ = nullptr;
    wxStaticText* path_ = nullptr;     // 1000: the shown folder
    wxStaticText* progress_ = nullptr; // 1002: the data file being counted
    std::string folderName_;
    std::string shownFolder_; // the bytes of the folder path_ shows
    std::array<int, FileListColumnCount> sortAscending_{};
};

} // namespace dv
