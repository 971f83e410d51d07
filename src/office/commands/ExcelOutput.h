// The main frame's two workbook outputs of the loaded data: saved as a workbook under a
// name the user chooses, or shown with the desktop's spreadsheet application.
#pragma once

#include "platform/Ui.h"

namespace dv {

// Asks the workbook's name (the data's base name + ".xls" proposed), saves the data
// there and offers to open its folder. Nothing without a folder in the document path.
void SaveDataAsWorkbook(UiOwner owner);
// After the question (which warns of large data), shows the data as a workbook.
void ShowDataInExcel(UiOwner owner);

} // namespace dv
