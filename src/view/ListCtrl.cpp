/*
 * Fills, sizes, sorts and exports report lists, and draws the CSV preview list. A path cell shows
 * text but keeps its bytes in a PathCellStore attached to the list, and the row's item data links
 * the two, so whatever moves a row has to move its item data as well. Files reach a list through a
 * FileListIndex that rejects duplicates, whether they come singly, from a folder or from a drop.
 * Export and drag-out read cells through CellData, which prefers the stored bytes to the shown
 * text.
 */
#include "view/ListCtrl.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <unordered_set>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/radiobut.h>
#include <wx/settings.h>

#include "common/AppState.h"
#include "common/ListSort.h"
#include "common/Message.h"
#include "common/ProgressScope.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/PathNames.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

// Counts the dropped items themselves; the files found inside a dropped folder are not limited by
// it.
constexpr int kMaxDroppedItems = 1000;

bool IsHidden(const std::string& name) {
    return !name.empty() && name[0] == '.';
}

// The bytes of a list's path cells: a row's item data is its index + 1 in Rows.
class PathCellStore : public wxClientData {
public:
    // Each entry maps a column to that cell's bytes. Deleting a list row leaves its entry here,
    // because erasing one would shift the indexes held in the item data of other rows.
    std::vector<std::map<int, std::string>> Rows;
};

PathCellStore* StoreOf(const wxListCtrl* list) {
    return dynamic_cast<PathCellStore*>(list->GetClientObject());
}

// Null means that no bytes are kept for the cell: the list has no store, the row's item data is 0
// or out of range, or the column was never set. Callers then fall back to the shown text.
const std::string* StoredPath(const wxListCtrl* list, long row, int column) {
    const PathCellStore* store = StoreOf(list);
    if (!store) return nullptr;
    const wxUIntPtr at = list->GetItemData(row);
    if (at == 0 || at > store->Rows.size()) return nullptr;
    const auto& cells = store->Rows[at - 1];
    const auto it = cells.find(column);
    return it == cells.end() ? nullptr : &it->second;
}

// A cell as a data text (CP932): a path cell's bytes as DataTextOfPath makes them.
std::string CellData(const wxListCtrl* list, long row, int column) {
    if (const std::string* bytes = StoredPath(list, row, column)) return DataTextOfPath(*bytes);
    return Utf8ToCp932(Utf8FromWx(list->GetItemText(row, column)));
}

} // namespace

// The list owns the store once SetClientObject has it, and deletes it with itself or when another
// client object replaces it. The store is created at the first path cell, so lists without paths
// carry none.
void SetPathCell(wxListCtrl* list, long row, int column, const std::string& bytes) {
    PathCellStore* store = StoreOf(list);
    if (!store) {
        store = new PathCellStore;
        list->SetClientObject(store);
    }
    wxUIntPtr at = list->GetItemData(row);
    // Item data 0 marks a row without an entry, which is why the index is stored plus 1: the first
    // entry, Rows[0], is linked as 1.
    if (at == 0 || at > store->Rows.size()) {
        // The only row of the list: what the store holds belongs to rows gone.
        if (list->GetItemCount() == 1) store->Rows.clear();
        store->Rows.emplace_back();
        at = store->Rows.size();
        list->SetItemPtrData(row, at);
    }
    store->Rows[at - 1][column] = bytes;
    list->SetItem(row, column, WxFromUtf8(bytes));
}

std::string PathCell(const wxListCtrl* list, long row, int column) {
    if (const std::string* bytes = StoredPath(list, row, column)) return *bytes;
    return PathFromWx(list->GetItemText(row, column));
}

namespace {

// The column of a list of files that holds their folders or paths: the widest of the
// columns with a cell that names a folder; -1 when there is none.
int PathColumn(wxListCtrl* list) {
    // Column widths decide between several candidates, and on equal widths the leftmost wins
    // because the comparison is strict. The row loop stops at the first cell with a separator.
    int column = -1, widest = 0;
    for (int c = 0; c < list->GetColumnCount(); ++c) {
        bool path = false;
        for (long r = 0; r < list->GetItemCount() && !path; ++r)
            path = list->GetItemText(r, c).Contains(wxString(PathSeparator()));
        if (path && list->GetColumnWidth(c) > widest) {
            column = c;
            widest = list->GetColumnWidth(c);
        }
    }
    return column;
}

int HeaderWidth(wxListCtrl* list, int column) {
    wxListItem head;
    head.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(column, head);
    return list->GetTextExtent(head.GetText()).x + 15;
}

} // namespace

void AutoSizeListColumns(wxListCtrl* list) {
    const int columns = list->GetColumnCount();
    const long rows = list->GetItemCount();
    for (int c = 0; c < columns; ++c) {
        // Starts from the header's width so that a column with short cells, or a list without
        // rows, still shows its title in full.
        int width = HeaderWidth(list, c);
        for (long r = 0; r < rows; ++r)
            width = std::max(width, list->GetTextExtent(list->GetItemText(r, c)).x + 15);
        // The first column also holds the check boxes, whose room the text width does not include.
        if (c == 0 && list->HasCheckBoxes()) width += 25;
        list->SetColumnWidth(c, width);
    }
    FitPathColumn(list);
    // The list brings its header up to the new widths only at an idle time, which may
    // not come until the next input (after a menu's command or a closed dialog).
    list->Refresh();
}

void FitPathColumn(wxListCtrl* list) {
    // Only a list that has a drop target gets its path column fitted; for others the call does
    // nothing.
    if (!list->GetDropTarget()) return;
    const int column = PathColumn(list);
    if (column < 0) return;
    int room = list->GetClientSize().x;
    // Rows below the visible ones bring a vertical scroll bar, which takes its width.
    if (list->GetItemCount() > list->GetCountPerPage())
        room -= wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list);
    int total = 0;
    for (int c = 0; c < list->GetColumnCount(); ++c) total += list->GetColumnWidth(c);
    if (total <= room) return;
    const int width = list->GetColumnWidth(column);
    // The path column alone gives up the excess: with 600 pixels of room, a total of 700 and a
    // path column of 300, it shrinks to 200. It stops at its header's width, so the columns may
    // still be wider than the room.
    list->SetColumnWidth(column, std::max(HeaderWidth(list, column), width - (total - room)));
}

void RenumberListRows(wxListCtrl* list) {
    const long rows = list->GetItemCount();
    for (long r = 0; r < rows; ++r) list->SetItem(r, 0, wxString::Format("%ld", r + 1));
}

void DeleteSelectedListItems(wxListCtrl* list) {
    if (list->GetItemCount() == 0 || list->GetSelectedItemCount() == 0) return;
    // Goes from the last row up, since a deletion shifts the rows below it and would make an
    // upward count skip some.
    for (long r = list->GetItemCount() - 1; r >= 0; --r)
        if (list->GetItemState(r, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) list->DeleteItem(r);
    RenumberListRows(list);
    AutoSizeListColumns(list);
}

// The result is 0 both when the first button is checked and when none is. Null entries are skipped
// but keep their index.
int GetCheckedRadioIndex(wxRadioButton* const* buttons, int count) {
    for (int i = 0; i < count; ++i)
        if (buttons[i] && buttons[i]->GetValue()) return i;
    return 0;
}

namespace {
int SortRows(AppState& app, wxListCtrl* list, int column, int columns, long rows, int ascending);
} // namespace

// Returns 0 for a column outside the list or when memory runs out, and 1 otherwise, including for
// lists too short to need sorting. SortRows copies and orders everything before it writes to the
// list, so a failure in those steps leaves the rows as they were.
int SortListByColumn(wxWindow* owner, wxListCtrl* list, int column, int ascending) {
    const int columns = list->GetColumnCount();
    if (column < 0 || column >= columns) return 0;
    const long rows = list->GetItemCount();
    if (rows < 2) return 1;
    AppState& app = App();
    try {
        return SortRows(app, list, column, columns, rows, ascending);
    } catch (const std::bad_alloc&) {
        MessageBoxById(owner, "", 30001, mb::IconError);
        return 0;
    }
}

namespace {
int SortRows(AppState& app, wxListCtrl* list, int column, int columns, long rows, int ascending) {
    // Cells as CP932 keys, so that the order is the one of the data's text.
    std::vector<std::vector<wxString>> cells(static_cast<size_t>(columns));
    // Item data is saved with the cells because it ties each row to its stored path bytes.
    std::vector<wxUIntPtr> data(static_cast<size_t>(rows));
    for (long r = 0; r < rows; ++r) data[static_cast<size_t>(r)] = list->GetItemData(r);
    std::vector<std::string> keys(static_cast<size_t>(rows));
    for (int c = 0; c < columns; ++c) {
        cells[static_cast<size_t>(c)].resize(static_cast<size_t>(rows));
        for (long r = 0; r < rows; ++r)
            cells[static_cast<size_t>(c)][static_cast<size_t>(r)] = list->GetItemText(r, c);
    }
    for (long r = 0; r < rows; ++r)
        keys[static_cast<size_t>(r)] =
            Utf8ToCp932(Utf8FromWx(cells[static_cast<size_t>(column)][static_cast<size_t>(r)]));
    std::vector<int64_t> order;
    {
        ProgressScope sorting("ソート中...");
        order = SortIndexByKeys(app, keys, ascending, 1);
    }
    list->Freeze();
    for (long r = 0; r < rows; ++r) {
        // order[r] is the old row that goes to row r: an order of 2, 0, 1 puts old row 2 on top.
        // Reading from the copies matters here, as the list's own old rows are being overwritten
        // in the same loop.
        const size_t from = static_cast<size_t>(order[static_cast<size_t>(r)]);
        for (int c = 0; c < columns; ++c) list->SetItem(r, c, cells[static_cast<size_t>(c)][from]);
        // Without this the texts would move but PathCell would return the bytes of the row that
        // stood here before.
        list->SetItemPtrData(r, data[from]);
    }
    list->Thaw();
    return 1;
}
} // namespace

void EnableHeaderSort(wxListCtrl* list) {
    struct State {
        int Column = -1;
        int Ascending = 1;
    };
    // The handler holds the shared state, so it lives on after this function returns and each list
    // remembers its own last column. The first click on a column sorts ascending, and further
    // clicks on the same one flip between 1 and 0.
    auto state = std::make_shared<State>();
    list->Bind(wxEVT_LIST_COL_CLICK, [list, state](wxListEvent& e) {
        const int column = e.GetColumn();
        state->Ascending = column == state->Column ? 1 - state->Ascending : 1;
        state->Column = column;
        SortListByColumn(list, list, column, state->Ascending);
    });
}

namespace {

// Folder and name of the rows of a file list, compared as this system compares paths,
// so that adding many files stays linear.
class FileListIndex {
public:
    // Reads the rows once, with the folder in column 1 and the name in column 2, as AppendFileRow
    // writes them. Rows added later must go through Insert to be known.
    explicit FileListIndex(wxListCtrl* list) {
        for (long r = 0; r < list->GetItemCount(); ++r)
            keys_.insert(Key(PathCell(list, r, 1), PathCell(list, r, 2)));
    }
    // False when the row is there already.
    bool Insert(const std::string& folder, const std::string& name) {
        return keys_.insert(Key(folder, name)).second;
    }

private:
    // No name holds a zero byte, so the key keeps folder and name apart.
    static std::string Key(const std::string& folder, const std::string& name) {
        return PathTextKey(folder) + '\0' + PathTextKey(name);
    }
    std::unordered_set<std::string> keys_;
};

// The folder has to end with its separator, since folder and name are simply joined for the status
// query. If that query fails the row stays, with columns 3 to 6 empty.
void AppendFileRow(wxListCtrl* list, const std::string& folder, const std::string& name) {
    const long rows = list->GetItemCount();
    const long row = list->InsertItem(rows, wxString::Format("%ld", rows + 1));
    SetPathCell(list, row, 1, folder);
    SetPathCell(list, row, 2, name);
    std::string size, created, modified, accessed;
    if (FileListStatusColumns(folder + name, size, created, modified, accessed)) {
        list->SetItem(row, 3, WxFromUtf8(size));
        list->SetItem(row, 4, WxFromUtf8(created));
        list->SetItem(row, 5, WxFromUtf8(modified));
        list->SetItem(row, 6, WxFromUtf8(accessed));
    }
}

void AddFile(wxListCtrl* list, FileListIndex& index, const std::string& folder, const std::string& name) {
    if (index.Insert(folder, name)) AppendFileRow(list, folder, name);
}

// Walks a folder depth first, with one index shared by all levels. Errors come back in ec instead
// of as exceptions, and one ends the walk of that folder while the files already added stay.
void AddFolderFiles(wxListCtrl* list, FileListIndex& index, const std::string& name,
                    const std::string& parent) {
    const std::string folder = JoinPath(parent, name);
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = NameOf(it->path().string());
        // Linked folders are listed, not walked, so a link loop cannot recurse forever.
        std::error_code ec2;
        // Hidden folders are not walked either; like links and plain files they take the other
        // branch and are listed as a single row.
        const bool walk = !IsHidden(entry) && it->is_directory(ec2) && !it->is_symlink(ec2);
        if (walk)
            AddFolderFiles(list, index, entry, folder);
        else
            AddFile(list, index, JoinPath(folder, ""), entry);
    }
}

} // namespace

void AddFileToList(wxListCtrl* list, const std::string& folder, const std::string& name) {
    // The index is rebuilt from all rows on each call, so a loop over many files is better served
    // by one index, as in AddDroppedFilesToList.
    FileListIndex index(list);
    AddFile(list, index, folder, name);
}

int AddFolderFilesToList(AppState& /*app*/, wxListCtrl* list, const std::string& name,
                         const std::string& parent) {
    FileListIndex index(list);
    AddFolderFiles(list, index, name, parent);
    return 1;
}

int AddDroppedFilesToList(const wxArrayString& dropped, wxListCtrl* list) {
    FileListIndex index(list);
    const size_t n = std::min<size_t>(dropped.size(), kMaxDroppedItems);
    list->Freeze();
    for (size_t i = 0; i < n; ++i) {
        const std::string path = PathFromWx(dropped[i]);
        // Each item keeps its own folder (items may come from different folders).
        std::string folder, name;
        if (!SplitFolderAndName(path, folder, name)) break;
        std::error_code ec;
        // AddFolderFiles joins parent and name itself, so the folder's last character, its
        // separator, is cut off: for /a/b/c the folder is /a/b/ and the parent passed is /a/b.
        if (fs::is_directory(fs::path(path), ec))
            AddFolderFiles(list, index, name, folder.substr(0, folder.size() - 1));
        else
            AddFile(list, index, folder, name);
    }
    // The list is thawed before the columns are sized, once for the whole drop rather than for
    // each file.
    list->Thaw();
    AutoSizeListColumns(list);
    return 1;
}

bool CFileListDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
    return AddDroppedFilesToList(files, list_) == 1;
}

CPreviewListCtrl::CPreviewListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES) {
#ifndef __WXMSW__
    // The generic list control takes only the text colour of a cell's attributes, never
    // its background: the key column's cells are filled when the rows' background is.
    // Its rows are drawn on a child window, the one that is not the column header.
    wxWindow* rows = nullptr;
    for (wxWindow* child : GetChildren())
        if (child->GetName() != "wxlistctrlcolumntitles") rows = child;
    if (!rows) return;
    // The handler does not skip the event, so it replaces the default erasing and must clear the
    // whole background itself before it fills the key cells.
    rows->Bind(wxEVT_ERASE_BACKGROUND, [this, rows](wxEraseEvent& e) {
        wxDC* dc = e.GetDC();
        if (!dc) return;
        dc->SetBackground(wxBrush(rows->GetBackgroundColour()));
        dc->Clear();
        if (keyColumn_ <= 0 || keyColumn_ > GetColumnCount()) return;
        dc->SetPen(*wxTRANSPARENT_PEN);
        dc->SetBrush(wxBrush(FromRef(App().ListKeyColumnBk)));
        for (long item = 0; item < GetItemCount(); ++item) {
            wxRect cell;
            // Cell rectangles are in the list's coordinates, below the header.
            if (!GetSubItemRect(item, keyColumn_ - 1, cell)) continue;
            // Turns list coordinates into those of the rows' window: with that window at y 24, a
            // cell at y 44 is filled at y 20.
            cell.Offset(-rows->GetPosition());
            dc->DrawRectangle(cell);
        }
    });
#endif
}

// The column counts from 1, and 0 or less turns the highlight off. The refresh is needed because
// the colour is looked up only when cells are drawn.
void CPreviewListCtrl::SetKeyColumn(int keyColumn1Based) {
    keyColumn_ = keyColumn1Based;
    Refresh();
}

// Converts all cells from CP932 once here, so that drawing, which asks for the same texts again
// and again, only has to look them up.
void CPreviewListCtrl::SetRows(std::vector<std::vector<std::string>> rows, int columnCount) {
    rows_.clear();
    for (const auto& row : rows) {
        std::vector<wxString> r;
        r.reserve(row.size());
        for (const auto& cell : row) r.push_back(WxFromUtf8(Cp932ToUtf8(cell)));
        rows_.push_back(std::move(r));
    }
    // The list is emptied before its columns go, so that it has no rows to ask for while the
    // columns are being rebuilt; the new count is set last.
    SetItemCount(0);
    DeleteAllColumns();
    for (int c = 0; c < columnCount; ++c)
        InsertColumn(c, wxString::Format("%d", c + 1), wxLIST_FORMAT_LEFT, 40);
    SetItemCount(static_cast<long>(rows_.size()));
    Refresh();
}

// Rows may have fewer cells than the list has columns, and the missing ones are shown empty.
wxString CPreviewListCtrl::OnGetItemText(long item, long column) const {
    if (item < 0 || static_cast<size_t>(item) >= rows_.size()) return {};
    const auto& row = rows_[static_cast<size_t>(item)];
    return column >= 0 && static_cast<size_t>(column) < row.size() ? row[static_cast<size_t>(column)]
                                                                   : wxString();
}

// Returns the address of a member, because the list control uses the attributes after the call and
// does not free them. Null leaves the cell with its normal look.
wxItemAttr* CPreviewListCtrl::DrawKeyColumnHighlight(long /*item*/, long column) const {
    if (keyColumn_ <= 0 || column + 1 != keyColumn_) return nullptr;
    keyAttr_.SetBackgroundColour(FromRef(App().ListKeyColumnBk));
    keyAttr_.SetTextColour(FromRef(App().ListTextColor));
    return &keyAttr_;
}

wxItemAttr* CPreviewListCtrl::OnGetItemColumnAttr(long item, long column) const {
    return DrawKeyColumnHighlight(item, column);
}

int LoadCsvPreviewList(wxWindow* owner, const std::string& path, CPreviewListCtrl* list, int& fieldCount,
                       int csvOnly) {
    std::vector<std::vector<std::string>> rows;
    int count = 0;
    // On failure fieldCount and the list keep what they had.
    if (!ReadCsvPreview(owner, path, csvOnly != 0, 10, MaxRecordBytes, rows, count)) return 0;
    fieldCount = count;
    list->SetRows(std::move(rows), count);
    AutoSizeListColumns(list);
    return 1;
}

int SaveListToCsv(wxWindow* owner, wxListCtrl* list, const std::string& path, int columnCount,
                  const std::vector<std::string>& headers) {
    std::vector<std::vector<std::string>> rows(static_cast<size_t>(list->GetItemCount()));
    // A path cell is written from its stored bytes, any other cell from its shown text, both as
    // CP932 to match the converted headers.
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columnCount; ++c) rows[r].push_back(CellData(list, static_cast<long>(r), c));
    std::vector<std::string> head;
    for (const auto& h : headers) head.push_back(Utf8ToCp932(h));
    return SaveRowsToCsv(owner, path, rows, columnCount, head);
}

std::string DragListPath() {
    return JoinPath(fs::temp_directory_path().string(), "List.csv");
}

// A drag hands over a file, so the list is saved first, and nothing is dragged if that fails.
// DoDragDrop returns only when the drag is over, which lets data and source live on the stack.
void DragListOut(wxWindow* owner, wxListCtrl* list, int columnCount,
                 const std::vector<std::string>& headers) {
    const std::string path = DragListPath();
    if (!SaveListToCsv(owner, list, path, columnCount, headers)) return;
    wxFileDataObject data;
    data.AddFile(WxFromPath(path));
    wxDropSource source(data, owner);
    source.DoDragDrop(wxDrag_CopyOnly);
}

void EnableListDragOut(wxListCtrl* list, int columnCount, std::vector<std::string> headers) {
    // The headers are captured by value because the handler runs long after the caller's vector is
    // gone.
    list->Bind(wxEVT_LIST_BEGIN_DRAG, [list, columnCount, headers](wxListEvent&) {
        DragListOut(wxGetTopLevelParent(list), list, columnCount, headers);
    });
}

// The two failures differ: a null file or a short read gives back the initial bitmap, while bytes
// that are no picture give an empty one.
wxBitmap LoadPictureFromFile(const wxBitmap& initial, std::FILE* file, size_t size) {
    std::vector<char> bytes(size);
    if (!file || std::fread(bytes.data(), 1, size, file) != size) return initial;
    // Handlers are global to the program and owned by wxImage after AddHandler, so each is added
    // only if its type has none yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    // The stream reads straight from bytes without a copy, so the vector must outlive it.
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxLogNull quiet; // a file that is no picture gives an invalid bitmap, not a log window
    wxImage image(stream, wxBITMAP_TYPE_ANY);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

// All paths are converted first and passed in one call, so the receiver sees a drop as a whole.
bool PathDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
    std::vector<std::string> paths;
    for (const auto& f : files) paths.push_back(PathFromWx(f));
    dropped_(paths);
    return true;
}

std::vector<std::vector<std::string>> ListCells(wxListCtrl* list, int columnCount) {
    std::vector<std::vector<std::string>> rows;
    // Capped to the columns the list has, so a row may come back shorter than columnCount.
    const int columns = std::min(columnCount, list->GetColumnCount());
    for (long r = 0; r < list->GetItemCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) row.push_back(CellData(list, r, c));
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace dv
