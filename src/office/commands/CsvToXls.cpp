/*
 * Writes CSV data into .xls workbooks through CXlsSub and keeps the settings that steer it. A job
 * takes either the loaded document or a list of files; the list goes out as one workbook per file
 * during the loop, or is collected first and written as one common workbook afterwards.
 * OutputFolder is shared by these paths: if it is empty, the first source that needs it sets it,
 * and it then holds for the rest of the run. Stopped is refreshed after each write so that a
 * user's stop can be told from a failure.
 */
#include "office/commands/CsvToXls.h"

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "document/WorkStore.h"
#include "office/bridge/WorkbookWrite.h"
#include "office/bridge/XlsSub.h"
#include "platform/PathNames.h"
#include "view/MainStore.h"

namespace dv {

namespace {

const char* const kSection = "CsvToXls";

// Folder parts cut from a path end in a separator, while OutputFolder is kept without one because
// each workbook path adds its own.
std::string WithoutSeparator(std::string folder) {
    return TrimTrailingSeparators(folder);
}

} // namespace

const SettingList<CsvToXlsSettings>& CsvToXlsSettings::Settings() {
    using O = CsvToXlsSettings;
    // Saved by the dialog as it starts; the folder only when it is the output place.
    // clang-format off
    static const SettingList<O> list{
        Int("XLSFolder", &O::XLSFolder, 0, 1).OrElse(0).SavedIn(PlaceGroup),
        Text("FolderPath", &O::FolderPath).SavedIn(PlaceGroup).SavedWhen([](const O& s) { return s.XLSFolder == 0; }),
        Int("AutoColumn", &O::AutoColumn, 0, 1).OrElse(0),
        Int("MakeType", &O::MakeType, 1, 3).OrElse(3),
    };
    // clang-format on
    return list;
}

void CsvToXlsSettings::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void CsvToXlsSettings::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

void CsvToXlsSettings::SaveGroup(Profile& p, int group) const {
    Settings().SaveGroup(p, kSection, *this, group);
}

// The folder must end in a separator, since it is joined directly to the name. With an empty
// OutputFolder, "C:\data\" and "a.csv" give the workbook "C:\data\a.xls". A name without an
// extension returns false before anything is written.
bool CsvToXlsJob::ConvertOneCsvFile(const std::string& folder, const std::string& fileName) {
    std::string base, ext;
    SplitExtension(fileName, base, ext);
    if (ext.empty()) return false;
    if (OutputFolder.empty()) OutputFolder = WithoutSeparator(folder);
    const std::string workbook = OutputFolder + PathSeparator() + base + ".xls";
    CXlsSub xls(Owner);
    const bool written =
        xls.WriteCsvFilesToWorkbook(1, 1, {folder + fileName}, workbook, Settings.AutoColumn) != 0;
    Stopped = xls.Cancelled();
    return written;
}

bool CsvToXlsJob::ConvertCsvToWorkbooks(int source, const std::vector<std::string>& files) {
    if (source == 1) {
        // The loaded data takes its folder and workbook name from DocumentPath, so a document
        // whose path has no folder part cannot be converted.
        WorkStore* store = MainStore();
        if (!store || !store->IsLoaded()) return false;
        std::string folder, base, ext;
        SplitPathParts(store->DocumentPath, folder, base, ext);
        if (folder.empty()) return false;
        if (OutputFolder.empty()) OutputFolder = WithoutSeparator(folder);
        CXlsSub xls(Owner);
        const bool written = xls.ExportToExcel(xls::SaveData, OutputFolder + PathSeparator() + base + ".xls",
                                               Settings.AutoColumn, nullptr, 1, nullptr) != 0;
        Stopped = xls.Cancelled();
        return written;
    }

    std::vector<std::string> list;
    bool allWritten = true;
    std::string firstFolder, firstName;
    for (const auto& path : files) {
        // Tested before a file is added: the first file over the limit brings the message and ends
        // the loop, while the files accepted so far are still converted.
        if (static_cast<int>(list.size()) == MaxFilesAtOnce) {
            MessageBoxById(Owner, "", 30112, mb::Ok | mb::IconError);
            break;
        }
        const std::string name = GetFileNameFromPath(path);
        if (name.empty()) break;
        const std::string folder = path.substr(0, path.size() - name.size());
        // The first file gives the common workbook its name and, if needed, its folder: b.csv
        // followed by a.csv makes b.xls.
        if (firstName.empty()) firstFolder = folder, firstName = name;
        if (Settings.MakeType == 1) {
            // A failed file shows its message and the next one follows; a stop ends the run.
            if (!ConvertOneCsvFile(folder, name)) allWritten = false;
            if (Stopped) return false;
        }
        list.push_back(path);
    }
    if (list.empty()) return false;
    // With a workbook per file everything has been written inside the loop; the rest is only for
    // the common workbook.
    if (Settings.MakeType == 1) return allWritten;

    std::string base, ext;
    SplitExtension(firstName, base, ext);
    if (ext.empty()) return false;
    if (OutputFolder.empty()) OutputFolder = WithoutSeparator(firstFolder);
    const std::string workbook = OutputFolder + PathSeparator() + base + ".xls";
    App().GetUi().SetStatusInfo("作成中... " + workbook);
    CXlsSub xls(Owner);
    // The first argument chooses the layout: MakeType 2 passes 1 for a single sheet, MakeType 3
    // passes 2 for a sheet per file.
    const bool written =
        xls.WriteCsvFilesToWorkbook(Settings.MakeType == 2 ? 1 : 2, static_cast<int>(list.size()), list,
                                    workbook, Settings.AutoColumn) != 0;
    Stopped = xls.Cancelled();
    return written;
}

} // namespace dv
