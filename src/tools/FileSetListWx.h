// The target-file list of the multi-file tools: "№", "パス", "名前", "サイズ", "作成",
// "更新", "読取"; files come from the open dialog (button 1019) or are dropped (folders
// with every file below them); a double click removes a row after a question.
#pragma once

#include <string>
#include <vector>

class wxListCtrl;
class wxSizer;
class wxWindow;

namespace dv {

// The label, button 1019 (with `tip`) and list 1069 in `sizer`; the button's row is
// returned through `buttons` so a dialog can add its own buttons beside it.
wxListCtrl* AddFileSetList(wxWindow* dialog, wxSizer* sizer, const char* label, const char* tip,
                           wxSizer** buttons = nullptr);
// Folder + name of every row, in list order.
std::vector<std::string> FileSetPaths(const wxListCtrl* list);
// Adds the files chosen in the open dialog.
void AddChosenFilesToSet(wxListCtrl* list);

} // namespace dv
