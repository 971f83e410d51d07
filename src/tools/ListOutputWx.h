// The result lists of the file tools in the window: the output button with its menu
// and the three outputs of a report list (clipboard, workbook, CSV file).
#pragma once

#include <functional>
#include <string>

#include <wx/button.h>
#include <wx/listctrl.h>

#include "tools/ListOutput.h"

namespace dv {

// Items of the output menu.
namespace outmenu {
inline constexpr int Clipboard = 523;
inline constexpr int Excel = 524;
inline constexpr int CsvFile = 525;
inline constexpr int Close = 32791;
} // namespace outmenu

void CopyListToClipboard(wxWindow* owner, wxListCtrl* list, int rowCount, int columnCount);
void ExportFileListToExcel(wxWindow* owner, wxListCtrl* list, int columnCount);
void SaveFileListToCsv(wxWindow* owner, wxListCtrl* list, int rowCount, const std::string& baseName,
                       const std::string& suffix);

// Button 663 "出力(&O)": drops the output menu below itself and hands the chosen item
// to `chosen` (the close item included).
wxButton* CreateOutputMenuButton(wxWindow* parent, std::function<void(int item)> chosen);

// Runs the chosen output for a list with rows; nothing for an empty list or the close item.
void RunListOutput(wxWindow* owner, wxListCtrl* list, int item, const std::string& baseName,
                   const std::string& suffix);

} // namespace dv
