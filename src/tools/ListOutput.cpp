/*
 * Turns result rows already taken out of a window into tab-separated text, a CSV file or an Excel
 * workbook. The functions work on plain ListRows, so a caller collects the cells first and passes
 * the column count, which also decides through the title list whether an Excel export happens.
 */
#include "tools/ListOutput.h"

#include "common/FileDialogs.h"
#include "common/ListSort.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "office/bridge/WorkbookWrite.h"
#include "office/bridge/XlsSub.h"
#include "platform/Cp932.h"
#include "platform/FileStatus.h"

namespace dv {

std::string ListClipboardText(const ListRows& rows, int columnCount) {
    std::string out;
    for (const auto& row : rows) {
        for (int c = 0; c < columnCount; ++c) {
            if (c) out += '\t';
            // A row shorter than columnCount keeps its tabs, so columns stay aligned: {"a"} with
            // three columns gives "a", two tabs and the newline.
            if (static_cast<size_t>(c) < row.size()) out += row[static_cast<size_t>(c)];
        }
        out += '\n';
    }
    return out;
}

std::string ProposedCsvListName(const std::string& baseName, const std::string& suffix) {
    return suffix.empty() ? baseName + ".csv" : baseName + "(" + suffix + ").csv";
}

int SaveFileListToCsv(UiOwner owner, const ListRows& rows, int columnCount, const std::string& baseName,
                      const std::string& suffix) {
    const std::string path =
        SelectFileToSave("CSVファイル(*.csv)|*.csv|全てのファイル (*.*)|*.*||", "ファイル名を指定", "csv",
                         ProposedCsvListName(baseName, suffix));
    if (path.empty()) return 0;
    if (GetEntryStatus(path).Exists() &&
        MessageBoxById(owner, "", 30009, mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return 0;
    if (!SaveRowsToCsv(owner, path, rows, columnCount, {}, CsvListStyle::Untitled)) return 0;
    // Asked only after a successful write; either answer still returns 1.
    if (MessageBoxById(owner, "", 30116, mb::YesNo | mb::IconQuestion) == mb::IdYes)
        OpenFolderInExplorer(owner, path);
    return 1;
}

std::vector<std::string> FileListExcelTitles(int columnCount) {
    if (columnCount == 13)
        return {"名前",     "種類",     "FOLDER", "FILE", "REC", "MF",    "サイズ",
                "作成日時", "更新日時", "属性",   "CRC",  "MD5", "SHA256"};
    if (columnCount == 5) return {"No", "ファイルパス", "CRC", "MD5", "SHA256"};
    return {};
}

int ExportFileListToExcel(UiOwner owner, const ListRows& rows, int columnCount) {
    std::vector<std::string> titles = FileListExcelTitles(columnCount);
    // No titles means an unsupported column count, so this returns before the bridge object
    // exists.
    if (titles.empty()) return 0;
    // The titles are UTF-8 but the cells CP932; converting here gives the bridge one encoding.
    for (auto& t : titles) t = Utf8ToCp932(t);
    CXlsSub xls(owner);
    const ExportList list{rows};
    return xls.ExportToExcel(xls::ShowFileList, "", 1, &list, columnCount, &titles);
}

} // namespace dv
