// CSV files to workbooks (processing 26): files chosen on disk (a workbook per file,
// all files on one sheet, or a sheet per file) or the loaded CSV data. The dialog
// (CCsvToXls) edits the settings and chooses the files.
#pragma once

#include <string>
#include <vector>

#include "platform/Profile.h"
#include "platform/Ui.h"

namespace dv {

template <class S> class SettingList;

// Profile section "CsvToXls".
struct CsvToXlsSettings {
    int XLSFolder = 1; // 1 beside the CSV files, 0 the folder at the right
    std::string FolderPath;
    int AutoColumn = 1;
    int MakeType = 3; // 1 a workbook per file, 2 all on one sheet, 3 a sheet per file

    // The dialog saves the output place as it is taken, then the rest (Save).
    enum SaveGroups { PlaceGroup = 1 };
    // Every setting: its key, member, default and range.
    static const SettingList<CsvToXlsSettings>& Settings();
    void Load(Profile& profile);
    void Save(Profile& profile) const;
    void SaveGroup(Profile& profile, int group) const;
};

class CsvToXlsJob {
public:
    CsvToXlsJob(UiOwner owner, const CsvToXlsSettings& settings, std::string outputFolder)
        : Owner(owner), Settings(settings), OutputFolder(std::move(outputFolder)) {}

    // Source 0: the CSV files (full paths in the chooser's order); source 1: the
    // loaded data (files is not used). True when every workbook was written.
    bool ConvertCsvToWorkbooks(int source, const std::vector<std::string>& files);
    bool ConvertOneCsvFile(const std::string& folder, const std::string& fileName);

    UiOwner Owner;
    CsvToXlsSettings Settings;
    // Without a trailing separator; empty until the run sets it to the source folder.
    std::string OutputFolder;
    // The user stopped the writing of a workbook: the run ended there, as neither a
    // success nor a failure.
    bool Stopped = false;
};

} // namespace dv
