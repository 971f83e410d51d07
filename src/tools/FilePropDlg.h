// The hash check (processing 35): files picked or dropped are listed with their CRC-32,
// MD5 and SHA-256 digests; one listed file can be compared with another (CCompHash).
#pragma once

#include <array>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "tools/FileHash.h"
#include "view/ShoriDlgFrame.h"

class wxButton;
class wxListCtrl;
class wxStaticText;
class wxTextCtrl;

namespace dv {

class CFileProp : public CShoriDlgFrame, public FileHasher {
public:
    explicit CFileProp(wxWindow* parent);

    // Hashes folder + each name and adds a row for every file that could be hashed; a
    // row keeps the number of its place in the call even when a file before it failed.
    void AddFilesToHashList(const std::string& folder, int count, const std::vector<std::string>& names);
    // Dropped paths in drop order: the folder of the first serves for all, folders are
    // passed over, at most 1,000 items are looked at.
    void AddDroppedFiles(const std::vector<std::string>& paths);

    // Context-menu commands on a row (-1: none) and the header sort, for the window's events.
    void CompareRow(int row);
    void CopyRow(int row);
    void ToggleLowerCase();
    void SortByColumn(int column);

    wxListCtrl* List() const { return list_; }

protected:
    bool InitShori() override;

private:
    void OnContextMenu(wxContextMenuEvent& event);

    wxListCtrl* list_ = nullptr;
    wxStaticText* guide_ = nullptr;
    int clickedRow_ = -1;
    int sortColumn_ = -1;
    std::array<int, 5> sortAscending_{}; // columns 1..4; 0 sorts descending
};

// Two files' digests side by side; a mark shows beside each pair that agrees.
class CCompHash : public wxDialog {
public:
    // upper path, lower path, upper CRC, lower CRC, upper MD5, lower MD5, upper SHA-256,
    // lower SHA-256.
    CCompHash(wxWindow* parent, const std::array<std::string, 8>& texts);
    // Which of CRC, MD5, SHA-256 show the mark.
    std::array<bool, 3> Marked() const { return marked_; }

private:
    std::array<bool, 3> marked_{};
};

} // namespace dv
