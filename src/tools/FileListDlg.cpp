/*
 * Shows one folder as a report list and lets the user walk the tree from it. The choose button, an
 * activated row and the up button end in ShowFolderInList, which saves the path, refills the rows
 * and only then records the folder as shown. OpenSubfolder and GoUp build their target from that
 * recorded path, so it has to match the rows on screen. The gathering of the data is left to
 * dv::FillFileList, which reports back through a callback while it counts. Sorting works on the
 * list control alone, without reading the folder again.
 */
#include "tools/FileListDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "platform/FileStatus.h"
#include "platform/WxText.h"
#include "tools/ListOutputWx.h"
#include "view/ListCtrl.h"

namespace dv {

namespace {

constexpr int kListId = 1069;
constexpr int kChooseId = 1009;
constexpr int kUpId = 1010;
const char* const kSection = "FileList";

// Pictures of the rows: 0 a folder, 1 a sheet of paper.
constexpr int kFolderPicture = 0;
// Both numbers are positions in the image list, so they must follow the order in which the
// constructor adds the pictures.
constexpr int kFilePicture = 1;

// Decides by the attributes cell, because the rows that dv::FillFileList returned are no longer at
// hand when a sort has moved the items.
void SetRowPicture(wxListCtrl* list, long row) {
    const bool folder = list->GetItemText(row, flcol::Attributes).Contains("D");
    list->SetItemImage(row, folder ? kFolderPicture : kFilePicture);
}

} // namespace

CFileList::CFileList(wxWindow* parent)
    : CShoriDlgFrame(parent, W("ファイルリスト"),
                     Options{kSection, FontButton, Target::None, 0, fid::ScrollLeft, fid::ScrollRight, "",
                             W("閉じる(&C)")}) {
    wxBoxSizer* body = Body();
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* choose = new wxButton(this, kChooseId, W("フォルダ選択(&F)"));
    choose->SetBitmap(wxArtProvider::GetBitmapBundle(wxART_FOLDER_OPEN, wxART_BUTTON));
    auto* up = new wxButton(this, kUpId, W("上へ(&U)"));
    up->SetBitmap(wxArtProvider::GetBitmapBundle(wxART_GO_DIR_UP, wxART_BUTTON));
    top->Add(choose, 0, wxRIGHT, 4);
    top->Add(up, 0, wxRIGHT, 12);
    top->Add(new wxStaticText(
                 this, wxID_ANY,
                 W("FOLDER, FILE - フォルダ数とレコード数 (フォルダのみ)\nREC - レコード数 "
                   "(テキストファイルのみ)\nMF - 最大フィールド数 (コンマまたはタブ区切りファイルのみ)")),
             1, wxALIGN_CENTER_VERTICAL);
    body->Add(top, 0, wxEXPAND | wxBOTTOM, 6);
    path_ = new wxStaticText(this, 1000, "");
    body->Add(path_, 0, wxEXPAND | wxBOTTOM, 4);
    list_ = new wxListCtrl(this, kListId, wxDefaultPosition, wxSize(1000, 360),
                           wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    body->Add(list_, 1, wxEXPAND);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    // folderName_ is read when a menu item is chosen, so the output gets the name of the folder
    // listed at that time.
    bottom->Add(CreateOutputMenuButton(
                    this, [this](int item) { RunListOutput(this, list_, item, kSection, folderName_); }),
                0, wxRIGHT, 12);
    progress_ = new wxStaticText(this, 1002, "");
    bottom->Add(progress_, 1, wxALIGN_CENTER_VERTICAL);
    body->Add(bottom, 0, wxEXPAND | wxTOP, 6);

    auto* pictures = new wxImageList(16, 16, true, 2);
    pictures->Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_LIST, wxSize(16, 16)));
    pictures->Add(wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_LIST, wxSize(16, 16)));
    // The list takes ownership of the image list here, so it must not be deleted elsewhere.
    list_->AssignImageList(pictures, wxIMAGE_LIST_SMALL);

    // In the order of the flcol numbers, since the loop below uses the index as the column number.
    const char* titles[FileListColumnCount] = {"名前", "種類",   "FOLDER",   "FILE",     "REC",
                                               "MF",   "サイズ", "作成日時", "更新日時", "属性",
                                               "CRC",  "MD5",    "SHA256"};
    for (int c = 0; c < FileListColumnCount; ++c)
        list_->InsertColumn(
            c, W(titles[c]),
            c >= flcol::Folders && c <= flcol::Size ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT, 100);
    AutoSizeListColumns(list_); // the headers readable before a folder is listed

    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // Loaded at each click, so the chooser starts from the folder listed last, including
            // one reached by walking.
            FileListSettings saved;
            saved.Load(App().GetProfile());
            const std::string folder = App().GetUi().ChooseFolder(this, "", saved.Path);
            if (!folder.empty()) ShowFolderInList(folder);
        },
        kChooseId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { GoUp(); }, kUpId);
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { OpenSubfolder(e.GetIndex()); });
    list_->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortByColumn(e.GetColumn()); });
}

std::string CFileList::ShownFolder() const {
    return shownFolder_;
}

void CFileList::ShowFolderInList(const std::string& folder) {
    FileListSettings shown;
    shown.Path = folder;
    // Saved before the listing starts, so the choice is kept even if a long listing is broken off.
    shown.Save(App().GetProfile());
    folderName_ = FolderNameOf(folder);
    {
        BusyScope busy(App().GetUi());
        FillFileList(folder);
    }
    shownFolder_ = folder;
    path_->SetLabel(WxFromUtf8(folder));
    AutoSizeListColumns(list_);
    // Must follow the automatic sizing, which would otherwise set the width anew and drop the
    // extra room.
    list_->SetColumnWidth(0, list_->GetColumnWidth(0) + 30); // room for the picture
    Layout();
}

int CFileList::FillFileList(const std::string& folder) {
    list_->DeleteAllItems();
    // The dv:: prefix is needed: without it the name would find this method, not the function that
    // reads the folder.
    const auto rows = dv::FillFileList(folder, [this](const std::string& name) {
        progress_->SetLabel(W("調査中:") + WxFromUtf8(name));
        // Paints at once, since the event loop does not run while the files are counted.
        progress_->Update();
    });
    progress_->SetLabel("");
    list_->Freeze();
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& cells = rows[r].Cells;
        // Inserted with an empty text; SetPathCell then fills the name, the counterpart of the
        // PathCell that OpenSubfolder reads.
        const long row = list_->InsertItem(static_cast<long>(r), wxString(),
                                           rows[r].Folder ? kFolderPicture : kFilePicture);
        SetPathCell(list_, row, 0, cells[0]);
        for (int c = 1; c < FileListColumnCount; ++c)
            list_->SetItem(row, c, WxFromUtf8(cells[static_cast<size_t>(c)]));
    }
    list_->Thaw();
    return 1;
}

void CFileList::OpenSubfolder(long row) {
    // The cell tells what the entry was when it was listed. The status is asked again below, so a
    // folder removed or replaced since then is not entered.
    if (row < 0 || !list_->GetItemText(row, flcol::Attributes).Contains("D")) return;
    const std::string path = JoinFolder(ShownFolder(), PathCell(list_, row, 0));
    if (GetEntryStatus(path).IsFolder()) ShowFolderInList(path);
}

void CFileList::GoUp() {
    const std::string parent = ParentFolderOf(ShownFolder());
    // At a root the parent is empty and the list stays as it is.
    if (!parent.empty() && GetEntryStatus(parent).Exists()) ShowFolderInList(parent);
}

void CFileList::SortByColumn(int column) {
    if (column < 0 || column >= FileListColumnCount) return;
    int& ascending = sortAscending_[static_cast<size_t>(column)];
    // Each column keeps its own direction, starting at 0: the first click makes it 1, the second 0
    // again. Listing another folder does not reset it.
    ascending ^= 1; // the first click sorts ascending
    SortListByColumn(this, list_, column, ascending);
    // The pictures are set anew from the sorted cells, so that each one fits the entry now in its
    // row.
    for (long r = 0; r < list_->GetItemCount(); ++r) SetRowPicture(list_, r);
}

} // namespace dv
