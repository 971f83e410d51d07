// Report lists of the dialogs and file tools: column sizing, row numbers, deleting
// selected rows, header-click sorting, file lists from dropped files and folders,
// CSV previews with a highlighted key column, CSV export and dragging a list out.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>

class wxRadioButton;

namespace dv {

class AppState;

// Every column as wide as its widest header or cell text plus 15 pixels (25 more for
// column 0 of a list with check boxes), then FitPathColumn; the header is painted anew.
void AutoSizeListColumns(wxListCtrl* list);
// A list of files (one that takes dropped files) shows every column within its width:
// the column of their folders or paths gives up what the columns would run past the
// right edge, down to its header's width; its texts are cut there.
void FitPathColumn(wxListCtrl* list);
// Column 0 of row i becomes i + 1.
void RenumberListRows(wxListCtrl* list);
// Deletes the selected rows, then renumbers and resizes; nothing without a selection.
void DeleteSelectedListItems(wxListCtrl* list);
// Index of the first checked button; 0 when none is checked.
int GetCheckedRadioIndex(wxRadioButton* const* buttons, int count);

// Sorts all rows by the texts of one column (byte order). Returns 0 for a column
// outside the list, else 1.
int SortListByColumn(wxWindow* owner, wxListCtrl* list, int column, int ascending);
// Sorts the list by the clicked column; a second click on the same column reverses.
void EnableHeaderSort(wxListCtrl* list);

// Cells that name files or folders: shown through the display conversion (a name in
// CP932 readably), kept as the name's bytes, which PathCell gives back. The bytes go
// with their row: deletes, SortListByColumn and the row moves keep them; exports
// (ListCells, SaveListToCsv) write them into the data as DataTextOfPath does.
void SetPathCell(wxListCtrl* list, long row, int column, const std::string& bytes);
// The bytes of a cell SetPathCell set; of any other cell, its text as a path.
std::string PathCell(const wxListCtrl* list, long row, int column);

// File lists: number, folder (with trailing separator), name, size, created,
// modified, accessed. The caller creates the columns.
void AddFileToList(wxListCtrl* list, const std::string& folder, const std::string& name);
// Every file below parent/name, walking subfolders that are not hidden. Returns 1.
int AddFolderFilesToList(AppState& app, wxListCtrl* list, const std::string& name, const std::string& parent);
// Adds dropped files and folders (at most 1,000 items; the rest are ignored). Returns 1.
int AddDroppedFilesToList(const wxArrayString& dropped, wxListCtrl* list);

// A file-list drop target: dropped items go to the list through AddDroppedFilesToList.
class CFileListDropTarget : public wxFileDropTarget {
public:
    explicit CFileListDropTarget(wxListCtrl* list) : list_(list) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    wxListCtrl* list_;
};

// A drop target that hands the dropped paths (native, in drop order) to a function.
class PathDropTarget : public wxFileDropTarget {
public:
    explicit PathDropTarget(std::function<void(const std::vector<std::string>&)> dropped)
        : dropped_(std::move(dropped)) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    std::function<void(const std::vector<std::string>&)> dropped_;
};

// A report list of preview rows whose key column is painted in ListKeyColumnBk.
class CPreviewListCtrl : public wxListCtrl {
public:
    CPreviewListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);
    // Key column, 1-based; 0 paints none.
    void SetKeyColumn(int keyColumn1Based);
    // Replaces the rows and columns (cells are CP932 texts).
    void SetRows(std::vector<std::vector<std::string>> rows, int columnCount);
    // The attributes of one cell: the key column's background and text colours.
    wxItemAttr* DrawKeyColumnHighlight(long item, long column) const;

protected:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemColumnAttr(long item, long column) const override;

private:
    std::vector<std::vector<wxString>> rows_;
    int keyColumn_ = 0;
    mutable wxItemAttr keyAttr_;
};

// Shows the first 10 records of a CSV file in the list. Returns 1, or 0 after a message.
int LoadCsvPreviewList(wxWindow* owner, const std::string& path, CPreviewListCtrl* list, int& fieldCount,
                       int csvOnly);

// The cells of the list's first columnCount columns (at most its own), as CP932 texts:
// what the list's owner exports (to the clipboard, a CSV file or a workbook).
std::vector<std::vector<std::string>> ListCells(wxListCtrl* list, int columnCount);

// Writes the list as a CSV file (CP932). Returns 1, or 0 after a message.
int SaveListToCsv(wxWindow* owner, wxListCtrl* list, const std::string& path, int columnCount,
                  const std::vector<std::string>& headers);

// "List.csv" in the temporary folder: the file the list drags write.
std::string DragListPath();
// Writes the list to "List.csv" in the temporary folder and drags that file out.
void DragListOut(wxWindow* owner, wxListCtrl* list, int columnCount, const std::vector<std::string>& headers);

// Drags the list out as "List.csv" whenever the user starts dragging its rows.
void EnableListDragOut(wxListCtrl* list, int columnCount, std::vector<std::string> headers);

// Reads `size` bytes from the file's current position and makes a picture of them
// (JPEG or any format wx reads). Returns the picture, an invalid bitmap when the bytes
// are no picture, and `initial` when the bytes cannot be read.
wxBitmap LoadPictureFromFile(const wxBitmap& initial, std::FILE* file, size_t size);

} // namespace dv
