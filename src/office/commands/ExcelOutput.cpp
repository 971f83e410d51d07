/*
 * Writes the loaded data out as a workbook through CXlsSub, either to a path the user picks or for
 * display. Both functions return silently while no store is loaded, and both start the processing
 * clock after their opening dialogs, so the reported time leaves out the user's thinking. A
 * cancelled export skips the time display.
 */
#include "office/commands/ExcelOutput.h"

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/ProgressScope.h"
#include "document/WorkStore.h"
#include "office/bridge/WorkbookWrite.h"
#include "office/bridge/XlsSub.h"
#include "view/MainStore.h"

namespace dv {

void SaveDataAsWorkbook(UiOwner owner) {
    AppState& app = App();
    WorkStore* store = MainStore();
    if (!store || !store->IsLoaded()) return;
    std::string folder, base, ext;
    SplitPathParts(store->DocumentPath, folder, base, ext);
    if (folder.empty()) return;
    const std::string path =
        SelectFileToSave("Excelファイル(*.xls)|*.xls||", "保存するファイルを指定", "xls", base + ".xls");
    if (path.empty()) return;
    ProgressScope progress("保存中... " + path);
    app.StartProcessingClock();
    CXlsSub xls(owner);
    const int ok = xls.ExportToExcel(xls::SaveData, path, 1, nullptr, 1, nullptr);
    if (xls.Cancelled()) return; // the status bar says that it was stopped
    ShowProcessingTime(app);
    // The folder is offered when the export returned nonzero; the && keeps the question from
    // appearing after a failure.
    if (ok && MessageBoxById(owner, "", 30116, mb::YesNo | mb::IconQuestion) == mb::IdYes)
        OpenFolderInExplorer(owner, path);
}

void ShowDataInExcel(UiOwner owner) {
    AppState& app = App();
    WorkStore* store = MainStore();
    if (!store || !store->IsLoaded()) return;
    std::string prefix;
    // The warning starts at exactly 100,000 records; with 99,999 the question has no warning
    // before it.
    if (store->RecordCount >= 100000)
        prefix = "レコード件数が多いので時間がかかります\n\nこのファイルをCSVファイルで保存して\n"
                 "Excelで開いた方が速く処理できます\n\n";
    prefix += "現在のファイルを";
    if (MessageBoxById(owner, prefix, 30068, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;
    ProgressScope progress("Excelへ出力中です。このままお待ちください... ");
    app.StartProcessingClock();
    CXlsSub xls(owner);
    xls.ExportToExcel(xls::ShowData, "", 1, nullptr, 1, nullptr);
    if (!xls.Cancelled()) ShowProcessingTime(app);
}

} // namespace dv
