/*
 * Lets the user walk through folders and shows the start of a selected CSV file as columns.
 * Browse, up and the start all go through ShowPreviewFolder, which refills the file list and
 * stores the folder. A selection then joins the item's name to current_ and hands the path to
 * previewer_, whose rows go to the preview list. previewer_ also remembers the path shown, so that
 * memory has to be cleared whenever the list is emptied by other means.
 */
#include "office/commands/CsvPreviewDlg.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "common/AppState.h"
#include "common/ListSort.h"
#include "platform/FileStatus.h"
#include "platform/PathNames.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "view/ListCtrl.h"

namespace dv {

CCsvPreview::CCsvPreview(wxWindow* parent)
    : CShoriDlgFrame(
          parent, W("ＣＳＶプレビュー"),
          Options{.Section = "CsvPreview", .StartLabel = wxString(), .CancelLabel = W("戻る(&C)")}) {
    wxBoxSizer* body = Body();
    auto* folderBox = new wxStaticBoxSizer(wxHORIZONTAL, this, W("1 フォルダ選択"));
    wxWindow* fb = folderBox->GetStaticBox();
    // Read-only, so the text follows current_ and changes only through ShowPreviewFolder.
    folder_ = new wxTextCtrl(fb, wxID_ANY, "", wxDefaultPosition, wxSize(420, -1), wxTE_READONLY);
    auto* browse = new wxButton(fb, wxID_ANY, W("参照(&K)"));
    auto* up = new wxBitmapButton(fb, wxID_ANY, wxArtProvider::GetBitmap(wxART_GO_DIR_UP, wxART_BUTTON));
    up->SetToolTip(W("上のフォルダへ"));
    folderBox->Add(folder_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    folderBox->Add(browse, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    folderBox->Add(up, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    body->Add(folderBox, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);

    auto* fileBox = new wxStaticBoxSizer(wxVERTICAL, this, W("2 ファイル選択"));
    files_ = new wxListCtrl(fileBox->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxSize(-1, 160),
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    files_->InsertColumn(0, W("ファイル名"), wxLIST_FORMAT_LEFT, 150);
    files_->InsertColumn(1, W("サイズ"), wxLIST_FORMAT_RIGHT, 100);
    fileBox->Add(files_, 1, wxEXPAND | wxALL, 4);
    body->Add(fileBox, 1, wxEXPAND | wxTOP | wxBOTTOM, 4);

    body->Add(new wxStaticText(this, wxID_ANY, W("[プレビュー]")), 0, wxTOP, 4);
    preview_ = new CPreviewListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(560, 240));
    body->Add(preview_, 1, wxEXPAND | wxTOP | wxBOTTOM, 4);

    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const std::string chosen = App().GetUi().ChooseFolder(this, "", current_);
        // An empty result means that no folder was chosen; the list and the stored folder then
        // stay as they are.
        if (!chosen.empty()) ShowPreviewFolder(chosen);
    });
    up->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnUpFolder(); });
    files_->Bind(wxEVT_LIST_ITEM_SELECTED, &CCsvPreview::OnFileSelected, this);
}

bool CCsvPreview::InitShori() {
    CsvPreviewSettings saved;
    saved.Load(App().GetProfile());
    std::string path = saved.Path;
    // A stored folder that is gone or is no folder gives the home folder, which ShowPreviewFolder
    // then stores in its place.
    if (path.empty() || GetEntryStatus(path).Kind != EntryKind::Folder) path = Utf8FromWx(wxGetHomeDir());
    ShowPreviewFolder(path);
    std::vector<std::vector<std::string>> none;
    preview_->SetRows(none, 10);
    AutoSizeListColumns(preview_); // the ten headers readable in the empty list
    previewer_.Previewed.clear();
    // Set only after the first fill, so that selection events arriving before this point are
    // ignored by OnFileSelected.
    ready_ = true;
    Layout();
    Fit();
    return true;
}

void CCsvPreview::ShowPreviewFolder(const std::string& folder) {
    current_ = folder;
    folder_->ChangeValue(WxFromUtf8(folder));
    // While the list is emptied and refilled, a selection of a new path makes the previewer return
    // before it reads anything.
    previewer_.Busy = true;
    files_->DeleteAllItems();
    std::vector<std::string> names;
    ListFolderEntries(folder, names);
    // The order is by bytes, so "B.csv" comes before "a.csv".
    std::sort(names.begin(), names.end());
    long row = 0;
    for (const std::string& name : names) {
        const EntryStatus st = GetEntryStatus(JoinPath(folder, name));
        // Subfolders and hidden files are left out. The row number advances only for inserted
        // files, which keeps the rows without gaps.
        if (st.Kind != EntryKind::File || st.Hidden) continue;
        files_->InsertItem(row, WxFromUtf8(name));
        files_->SetItem(row, 1, WxFromUtf8(FormatFileSizeKb(st.Size)));
        ++row;
    }
    previewer_.Busy = false;
    CsvPreviewSettings shown;
    shown.Path = folder;
    shown.Save(App().GetProfile());
}

void CCsvPreview::OnUpFolder() {
    // Without the trim, the last separator of "/data/csv/" would be the trailing one, and the step
    // up would not leave the folder.
    const std::string folder = TrimTrailingSeparators(current_);
    if (LastPathSeparator(folder) == std::string::npos) return;
    ShowPreviewFolder(FolderOf(folder));
}

bool CCsvPreview::PreviewCsvFile(const std::string& path) {
    if (!previewer_.PreviewCsvFile(this, path)) return false;
    // True while Busy means that nothing was read, so the rows on screen are left alone.
    if (previewer_.Busy) return true;
    preview_->SetRows(previewer_.Rows, PreviewColumns);
    AutoSizeListColumns(preview_);
    return true;
}

void CCsvPreview::OnFileSelected(wxListEvent& event) {
    if (!ready_) return;
    const std::string name = Utf8FromWx(event.GetText());
    if (!IsCsvFileName(name)) {
        // The columns stay; selecting the CSV file again shows it again.
        std::vector<std::vector<std::string>> none;
        preview_->SetRows(none, preview_->GetColumnCount());
        // With the old path kept, PreviewCsvFile would take the file as already shown and leave
        // the list empty.
        previewer_.Previewed.clear();
        return;
    }
    PreviewCsvFile(JoinPath(current_, name));
}

} // namespace dv
