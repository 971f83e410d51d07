/*
 * Builds the file list of a dialog together with its add button, and reads the chosen paths back
 * out of it. The list control itself is the only store: files enter as rows from the open dialog
 * or by dropping, leave when a row is activated and the question is answered with Yes, and
 * FileSetPaths rebuilds each path from the cells. The column order is therefore shared by all of
 * these steps.
 */
#include "tools/FileSetListWx.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/FileDialogs.h"
#include "common/Message.h"
#include "common/StringTable.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "view/ListCtrl.h"

namespace dv {

void AddChosenFilesToSet(wxListCtrl* list) {
    std::string folder;
    std::vector<std::string> names;
    const int n = SelectFilesToOpen(folder, names, 0);
    if (n <= 0) return;
    // Holds back repainting while rows are added; every Freeze needs its Thaw, so the early return
    // stands before it. Columns are sized once, after the last row.
    list->Freeze();
    for (int i = 0; i < n && i < static_cast<int>(names.size()); ++i)
        AddFileToList(list, folder + PathSeparator(), names[static_cast<size_t>(i)]);
    list->Thaw();
    AutoSizeListColumns(list);
}

wxListCtrl* AddFileSetList(wxWindow* dialog, wxSizer* sizer, const char* label, const char* tip,
                           wxSizer** buttons) {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(dialog, wxID_ANY, WxFromUtf8(label)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    auto* add = new wxButton(dialog, 1019, W("ファイルセット(&F)"));
    add->SetBitmap(wxArtProvider::GetBitmapBundle(wxART_FOLDER_OPEN, wxART_BUTTON));
    add->SetToolTip(WxFromUtf8(tip));
    top->Add(add, 0, wxRIGHT, 4);
    sizer->Add(top, 0, wxEXPAND | wxBOTTOM, 4);
    if (buttons) *buttons = top;
    auto* list = new wxListCtrl(dialog, 1069, wxDefaultPosition, wxDefaultSize,
                                wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    // Wide enough for the number, the size and the three times of a file beside room
    // for its folder and name: the folder column gives way beyond that (AutoSizeListColumns).
    const auto width = [list](const char* text) { return list->GetTextExtent(W(text)).x + 15; };
    const int fixed = width("9999") + width("9,999,999 KB") + 3 * width("0000/00/00 00:00:00");
    list->SetMinSize(wxSize(fixed + 2 * width("商品コード対応表.txt"), 180));
    // Columns 1 and 2 are read by index in FileSetPaths, and column 2 in the removal question, so
    // moving a title means changing those too.
    const char* titles[] = {"№", "パス", "名前", "サイズ", "作成", "更新", "読取"};
    for (int c = 0; c < 7; ++c)
        list->InsertColumn(c, W(titles[c]),
                           c == 0   ? wxLIST_FORMAT_CENTRE
                           : c == 3 ? wxLIST_FORMAT_RIGHT
                                    : wxLIST_FORMAT_LEFT,
                           60);
    sizer->Add(list, 1, wxEXPAND);
    // The list takes ownership of the drop target and deletes it.
    list->SetDropTarget(new CFileListDropTarget(list));
    add->Bind(wxEVT_BUTTON, [list](wxCommandEvent&) { AddChosenFilesToSet(list); });
    // Enter on a row activates it as well as a double click.
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [dialog, list](wxListEvent& e) {
        const long row = e.GetIndex();
        if (row < 0 || row >= list->GetItemCount()) return;
        const std::string prefix =
            std::to_string(row + 1) + LoadStringById(30903) + Utf8FromWx(list->GetItemText(row, 2)) + "\n";
        if (MessageBoxById(dialog, prefix, 30035, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;
        list->DeleteItem(row);
        // Removing row 2 of 4 would otherwise leave the numbers 1, 3, 4.
        RenumberListRows(list);
    });
    return list;
}

// The two cells are joined with nothing between them, so the folder cell must end with its
// separator, as AddChosenFilesToSet passes it. An empty list gives an empty vector.
std::vector<std::string> FileSetPaths(const wxListCtrl* list) {
    std::vector<std::string> paths;
    for (long r = 0; r < list->GetItemCount(); ++r)
        paths.push_back(PathCell(list, r, 1) + PathCell(list, r, 2));
    return paths;
}

} // namespace dv
