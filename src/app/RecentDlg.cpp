/*
 * Manages the recent-file history, opens the manual and shows the version dialog, three
 * independent parts. The history dialog copies the entries into a list once and from then on
 * relies on the row number being the entry's index, so each deletion must change the history and
 * the list together. Deletions take effect at once, and closing the dialog does not bring them
 * back. The manual is handed to the desktop, and the user gets a message when the file is absent
 * or cannot be opened.
 */
#include "app/RecentDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/ShellCommands.h"
#include "app/ShellSettings.h"
#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "platform/DesktopOpen.h"
#include "platform/FileStatus.h"
#include "platform/WxText.h"
#include "view/ListCtrl.h"

namespace {

using dv::W;

// These ids tie the buttons created in the constructor to the handlers bound at its end.
constexpr int kListId = 1069;
constexpr int kDeleteCheckedId = 1019;
constexpr int kDeleteAllId = 1020;

} // namespace

CRecentDlg::CRecentDlg(wxWindow* parent, dv::RecentFileList& recent)
    : wxDialog(parent, wxID_ANY, W("最近使ったデータベース定義ファイルの管理"), wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      recent_(recent) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    list_ = new wxListCtrl(this, kListId, wxDefaultPosition, wxSize(540, 300),
                           wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    // The check boxes mark rows for DeleteChecked and are independent of the selection, which is
    // limited to one row.
    list_->EnableCheckBoxes();
    list_->InsertColumn(0, W("№"), wxLIST_FORMAT_CENTRE, 60);
    list_->InsertColumn(1, W("パス"), wxLIST_FORMAT_LEFT, 450);
    // Takes up to 16 entries and stops at the first empty one. Because no entry is skipped, row j
    // is entry j, which both delete methods depend on; the number shown is j + 1.
    for (int j = 0; j < 16; ++j) {
        const std::string name = recent_.Entry(j);
        if (name.empty()) break;
        const long row = list_->InsertItem(j, wxString::Format("%d", j + 1));
        // The path is stored with SetPathCell and must be read back with PathCell, as
        // OnDoubleClick does.
        dv::SetPathCell(list_, row, 1, name);
    }
    top->Add(list_, 1, wxEXPAND | wxALL, 8);
    top->Add(new wxStaticText(this, wxID_ANY, W("※ 行をＷクリックするとファイルの場所を表示します。")), 0,
             wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kDeleteCheckedId, W("チェックのある履歴を削除(&P)")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kDeleteAllId, W("すべての履歴を削除(&A)")), 0, wxRIGHT, 6);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, W("戻る(&B)")));
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
    // Esc acts like the 戻る button.
    SetEscapeId(wxID_CANCEL);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteChecked(); }, kDeleteCheckedId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteAll(); }, kDeleteAllId);
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CRecentDlg::OnDoubleClick, this);
    CentreOnParent();
}

void CRecentDlg::DeleteChecked() {
    // Runs from the last row upwards, because a removal moves the later rows and entries down by
    // one. With rows 2 and 5 checked, 5 goes first and 2 still names the right entry; the other
    // way round, the old row 5 would already be row 4.
    for (long row = list_->GetItemCount() - 1; row >= 0; --row) {
        if (!list_->IsItemChecked(row)) continue;
        recent_.Remove(static_cast<int>(row));
        list_->DeleteItem(row);
    }
    // The number column still holds the old positions after removals, so it is written anew from
    // the top.
    dv::RenumberListRows(list_);
}

void CRecentDlg::DeleteAll() {
    // Going backwards keeps the remaining indexes valid, as in DeleteChecked. The row count is the
    // number of entries to remove, so the list is emptied only afterwards.
    for (long n = list_->GetItemCount() - 1; n >= 0; --n) recent_.Remove(static_cast<int>(n));
    list_->DeleteAllItems();
}

void CRecentDlg::OnDoubleClick(wxListEvent& event) {
    // An activation without a row has index -1 and names no path.
    if (event.GetIndex() < 0) return;
    dv::OpenFolderInExplorer(this, dv::PathCell(list_, event.GetIndex(), 1));
}

// Shows no window of its own, only messages. wxID_OK means the desktop accepted the manual; the
// other outcomes give wxID_CANCEL.
int CHelpDlg::ShowModal() {
    // No separator is added, so ProgramFolder has to end with one.
    const std::string path = dv::App().ProgramFolder + "Manual.pdf";
    // Without a program folder the path would be a bare file name, looked up in the current
    // directory; the call ends without a message.
    if (dv::App().ProgramFolder.empty()) return wxID_CANCEL;
    if (!dv::GetEntryStatus(path).Exists()) {
        dv::MessageBoxById(parent_, "", 30173, dv::mb::IconInformation);
        return wxID_CANCEL;
    }
    // An empty answer means success; otherwise it is the reason, which goes into the message
    // below.
    const std::string whyNot = dv::OpenWithDesktopOrWhyNot(dv::App().GetUi(), path);
    if (!whyNot.empty()) {
        // Without a PDF viewer the desktop opens nothing: the user is told why and where
        // the manual lies, to open it some other way.
        dv::App().GetUi().MessageBox(parent_,
                                     "取扱説明書を開けませんでした\n" + whyNot + "\n\n取扱説明書：\n" + path,
                                     dv::AppState::AppName(), dv::mb::Ok | dv::mb::IconWarning);
        return wxID_CANCEL;
    }
    return wxID_OK;
}

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, W("バージョン情報"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(
        new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)), 0,
        wxRIGHT, 12);
    head->Add(new wxStaticText(this, wxID_ANY, dv::WxFromUtf8(dv::AppState::AppName() + "  Ver. 1.00")), 1,
              wxALIGN_CENTER_VERTICAL);
    top->Add(head, 0, wxEXPAND | wxALL, 10);
    // Read-only and multi-line, so a long history can be scrolled and copied but not changed.
    history_ = new wxTextCtrl(this, 1007, dv::WxFromUtf8(dv::VersionHistoryText()), wxDefaultPosition,
                              wxSize(480, 200), wxTE_MULTILINE | wxTE_READONLY);
    top->Add(history_, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    top->Add(ok, 0, wxALIGN_RIGHT | wxALL, 10);
    // Fits the window around the sizes asked for above; when the user enlarges it, the history
    // takes the extra space.
    SetSizerAndFit(top);
    CentreOnParent();
    // Enter closes the dialog: the history text would take the key if it had the focus.
    ok->SetDefault();
    ok->SetFocus();
}

// Reads the text back from the control, so it is what the dialog displays.
wxString CAboutDlg::HistoryText() const {
    return history_->GetValue();
}
