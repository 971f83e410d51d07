// The recent-file manager, the help window and the About box.
#pragma once

#include <wx/dialog.h>

class wxListCtrl;
class wxListEvent;

namespace dv {
class RecentFileList;
}

// "最近使ったデータベース定義ファイルの管理": the recent-file list with check boxes; checked
// or all entries can be removed, a double-click opens an entry's folder.
class CRecentDlg : public wxDialog {
public:
    CRecentDlg(wxWindow* parent, dv::RecentFileList& recent);

    wxListCtrl* List() const { return list_; }
    void DeleteChecked();
    void DeleteAll();

private:
    void OnDoubleClick(wxListEvent& event);

    dv::RecentFileList& recent_;
    wxListCtrl* list_ = nullptr;
};

// The help window: opens "Manual.pdf" beside the program with the desktop's PDF
// viewer; without the file, 30173; when the desktop cannot open it, a message with the
// manual's path. ShowModal returns wxID_CANCEL when no manual opened.
class CHelpDlg {
public:
    explicit CHelpDlg(wxWindow* parent) : parent_(parent) {}
    int ShowModal();

private:
    wxWindow* parent_;
};

// The product line and the version history, newest first.
class CAboutDlg : public wxDialog {
public:
    explicit CAboutDlg(wxWindow* parent);
    wxString HistoryText() const;

private:
    class wxTextCtrl* history_ = nullptr;
};
