/*
 * Offers four kinds of text processing for a list of files and hands the chosen one to
 * ProcessFilesInList. The constructor builds the controls, InitShori fills them from the profile,
 * and OnStart reads back the texts of the chosen mode, saves them and runs. The index of a radio
 * button is the Mode number throughout, so the button order, the branches in the constructor's
 * loop and the mode values must stay in step.
 */
#include "tools/CharFileDlg.h"

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "tools/CharFile.h"
#include "tools/FileSetListWx.h"
#include "view/ListCtrl.h"

namespace dv {

// A nonzero style is taken to mean a multi-line box and gets a height of 60; with style 0 the
// height is left to the control's default.
wxTextCtrl* CCharFile::AddEdit(wxSizer* row, const char* label, int id, long style) {
    row->Add(new wxStaticText(this, wxID_ANY, W(label)), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    auto* edit = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(160, style ? 60 : -1), style);
    row->Add(edit, 1, wxEXPAND);
    return edit;
}

CCharFile::CCharFile(wxWindow* parent)
    : CShoriDlgFrame(parent, W("複数ファイル文字列処理"), Options{.Section = "CharFile"}) {
    wxBoxSizer* body = Body();
    list_ = AddFileSetList(this, body, "1 対象ファイル", "対象ファイルを選択して下のリストにセットします");
    FindWindow(1019)->SetToolTip(W("文字列処理の対象となるファイルの選択ウィンドウを表示します\n※ "
                                   "下のリストへ直接ファイルをドラッグ＆ドロップしてもセットできます。"));
    list_->SetWindowStyleFlag(list_->GetWindowStyleFlag() | wxLC_SINGLE_SEL);
    body->Add(new wxStaticText(this, wxID_ANY, W("2 処理方法")), 0, wxTOP | wxBOTTOM, 6);
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->AddGrowableCol(1);
    const char* labels[] = {"指定文字列の置換(&1)", "囲み文字列の置換(&2)", "ヘッダー・フッターの追加(&3)",
                            "。(句点)改行以外の改行を除去(&4)"};
    const int ids[] = {1003, 1005, 1013, 1008};
    for (int i = 0; i < 4; ++i) {
        modes_[i] = new wxRadioButton(this, ids[i], W(labels[i]), wxDefaultPosition, wxDefaultSize,
                                      i == 0 ? wxRB_GROUP : 0);
        grid->Add(modes_[i], 0, wxALIGN_CENTER_VERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        if (i == 0) {
            term_ = AddEdit(row, "(置換前)", 1001);
            replacement_ = AddEdit(row, "→ (置換後)", 1007);
        } else if (i == 1) {
            left_ = AddEdit(row, "(左囲み文字)", 1014);
            enclosed_ = AddEdit(row, "(置換後)", 1026);
            right_ = AddEdit(row, "(右囲み文字)", 1004);
            deleteEnclosing_ = new wxCheckBox(this, 1024, W("囲み文字も削除する(&W)"));
            row->Add(deleteEnclosing_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
        } else if (i == 2) {
            header_ = AddEdit(row, "(ファイルの先頭)", 1009, wxTE_MULTILINE);
            footer_ = AddEdit(row, "(ファイルの末尾)", 1025, wxTE_MULTILINE);
        }
        // Mode 3 takes no texts, but its empty row still fills the second column of the grid.
        grid->Add(row, 1, wxEXPAND);
    }
    body->Add(grid, 0, wxEXPAND | wxBOTTOM, 4);
}

bool CCharFile::InitShori() {
    CharFileSettings s;
    s.Load(App().GetProfile());
    // The mode is used directly as an index, so a value outside 0 to 3 would run past the array.
    modes_[s.Mode]->SetValue(true);
    SetDataText(term_, s.SearchTerm);
    SetDataText(replacement_, s.Replacement);
    SetDataText(left_, s.LeftString);
    SetDataText(enclosed_, s.EnclosedReplacement);
    SetDataText(right_, s.RightString);
    deleteEnclosing_->SetValue(s.DeleteEnclosing != 0);
    SetDataText(header_, s.Header);
    SetDataText(footer_, s.Footer);
    Layout();
    Fit();
    return true;
}

void CCharFile::OnStart() {
    const std::vector<std::string> paths = FileSetPaths(list_);
    if (paths.empty()) {
        MessageBoxById(this, "", 30052, mb::Ok | mb::IconError);
        return;
    }
    CharFileSettings s;
    s.Load(App().GetProfile());
    s.Mode = GetCheckedRadioIndex(modes_, 4);
    Profile& profile = App().GetProfile();
    s.SaveMode(profile);
    if (s.Mode == 0) {
        s.SearchTerm = DataText(term_);
        // ReplaceLine moves on by the length of the term, so an empty one would give it nothing to
        // advance by. An empty replacement is accepted and removes the term.
        if (s.SearchTerm.empty()) return Refuse(30008, term_);
        s.Replacement = DataText(replacement_);
    } else if (s.Mode == 1) {
        s.LeftString = DataText(left_);
        if (s.LeftString.empty()) return Refuse(30008, left_);
        s.EnclosedReplacement = DataText(enclosed_);
        s.RightString = DataText(right_);
        if (s.RightString.empty()) return Refuse(30008, right_);
        s.DeleteEnclosing = deleteEnclosing_->GetValue() ? 1 : 0;
    } else if (s.Mode == 2) {
        s.Header = DataText(header_);
        s.Footer = DataText(footer_);
        // Saved before the check, so an emptied header and footer are stored even when the run is
        // refused. One of the two is enough to go on.
        s.Save(profile);
        if (s.Header.empty() && s.Footer.empty()) return Refuse(30008, header_);
    }
    s.Save(profile);
    CharFileRun run;
    RunReadOnly([&] {
        WorkStore checker; // the text check of each file; the loaded data stay untouched
        // The return value is not needed: run holds the count and the files passed over, also
        // after a stop.
        ProcessFilesInList(checker, this, s, paths, &run);
        return true;
    });
    ShowCharFileEnd(this, s.Mode, run);
    // A run the user stopped closes the dialog with wxID_OK as well.
    if (IsModal()) EndModal(wxID_OK);
}

} // namespace dv
