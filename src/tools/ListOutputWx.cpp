/*
 * Connects a wxListCtrl to the outputs of ListOutput. The button only reports the chosen menu
 * item; the caller's callback must bring it together with a list, normally through RunListOutput.
 * From there a wrapper reads the cells into ListRows and calls the function that does the output.
 */
#include "tools/ListOutputWx.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include "common/Clipboard.h"
#include "platform/WxText.h"
#include "view/ListCtrl.h"

namespace dv {

void CopyListToClipboard(wxWindow* owner, wxListCtrl* list, int rowCount, int columnCount) {
    ListRows rows = ListCells(list, columnCount);
    // rowCount can only shorten the list: ten rows with a count of 4 leave four, with 12 all ten.
    if (static_cast<int>(rows.size()) > rowCount) rows.resize(static_cast<size_t>(rowCount));
    SetClipboardText(owner, ListClipboardText(rows, columnCount), 0);
}

void ExportFileListToExcel(wxWindow* owner, wxListCtrl* list, int columnCount) {
    wxBusyCursor wait;
    // The ListRows argument selects the overload from ListOutput.h, so this does not call itself.
    ExportFileListToExcel(static_cast<UiOwner>(owner), ListCells(list, columnCount), columnCount);
}

void SaveFileListToCsv(wxWindow* owner, wxListCtrl* list, int rowCount, const std::string& baseName,
                       const std::string& suffix) {
    const int columns = list->GetColumnCount();
    ListRows rows = ListCells(list, columns);
    if (static_cast<int>(rows.size()) > rowCount) rows.resize(static_cast<size_t>(rowCount));
    SaveFileListToCsv(owner, rows, columns, baseName, suffix);
}

wxButton* CreateOutputMenuButton(wxWindow* parent, std::function<void(int item)> chosen) {
    auto* button = new wxButton(parent, 663, W("出力(&O) ▼"));
    // The handler outlives this call, so it holds copies of the pointer and of `chosen`;
    // references would dangle.
    button->Bind(wxEVT_BUTTON, [button, chosen](wxCommandEvent&) {
        wxMenu menu;
        menu.Append(outmenu::Clipboard, W("クリップボードへコピー(&B)"));
        menu.Append(outmenu::Excel, W("Excelへセットして表示(&X)"));
        menu.Append(outmenu::CsvFile, W("名前を付けてファイルに保存(&F)"));
        menu.AppendSeparator();
        menu.Append(outmenu::Close, W("このメニューを閉じる(&C)"));
        // Blocks until the menu closes, so a local wxMenu suffices; dismissing it without a choice
        // gives wxID_NONE.
        const int item = button->GetPopupMenuSelectionFromUser(menu, wxPoint(0, button->GetSize().y));
        if (item != wxID_NONE) chosen(item);
    });
    return button;
}

void RunListOutput(wxWindow* owner, wxListCtrl* list, int item, const std::string& baseName,
                   const std::string& suffix) {
    const int rows = list->GetItemCount();
    // Stops before any dialog opens or the clipboard is replaced.
    if (rows == 0) return;
    const int columns = list->GetColumnCount();
    switch (item) {
    case outmenu::Clipboard:
        CopyListToClipboard(owner, list, rows, columns);
        break;
    case outmenu::Excel:
        ExportFileListToExcel(owner, list, columns);
        break;
    case outmenu::CsvFile:
        SaveFileListToCsv(owner, list, rows, baseName, suffix);
        break;
    default:
        break;
    }
}

} // namespace dv
