// The outputs of the file tools' result lists (hash check, file list): the clipboard
// text, the CSV list file and the workbook titles. Cells are CP932 texts.
#pragma once

#include <string>
#include <vector>

#include "platform/Ui.h"

namespace dv {

using ListRows = std::vector<std::vector<std::string>>;

// Columns 0 .. columnCount-1 of each row joined by TAB, every row followed by "\n".
std::string ListClipboardText(const ListRows& rows, int columnCount);

// base + "(" + suffix + ").csv", or base + ".csv" without a suffix.
std::string ProposedCsvListName(const std::string& baseName, const std::string& suffix);

// Asks for a file name (proposing ProposedCsvListName), asks before replacing a file
// (30009), writes the rows without a title line, each cell without its commas, and
// offers to show the folder (30116). Returns 1 when written; 0 when the user stopped
// or after path + message 30039.
int SaveFileListToCsv(UiOwner owner, const ListRows& rows, int columnCount, const std::string& baseName,
                      const std::string& suffix);

// The workbook titles (UTF-8) of a 13-column file list or a 5-column hash list;
// empty for any other column count (nothing is exported then).
std::vector<std::string> FileListExcelTitles(int columnCount);

// Shows the rows in a new workbook under those titles, columns fitted. Returns 1, or 0
// (nothing for another column count; the bridge's message when it fails).
int ExportFileListToExcel(UiOwner owner, const ListRows& rows, int columnCount);

} // namespace dv
