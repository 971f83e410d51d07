// Batch open (processing 24): many files at once as new data without a file of their
// own ("Untitled.csv"). Text files are appended with the first-record setting,
// workbooks through the workbook bridge (read directly, or first written to a
// same-named CSV file beside them, which is then read). Before anything is read, the
// open list groups the chosen files by base name: of a CSV file and workbooks that
// share one only the newest is opened, the others are shown as reference files.
// The dialogs (CBatchDlg, COpenList) edit the settings and show the list.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "office/commands/WorkbookRange.h"
#include "platform/Ui.h"

namespace dv {

class CXlsSub;
class Profile;
template <class S> class SettingList;
class WorkStore;

// Profile section "Batch".
struct BatchOptions {
    static constexpr const char* Section = "Batch";
    int SetFile = 1; // 0 the folder in the folder box, 1 chosen files, 2 a folder chosen now
    std::string FolderPath;
    int OpenJun = 1;     // 0 as listed, 1 names ascending, 2 descending
    WorkbookRange Range; // of workbooks
    int MakeCSV = 1;     // a workbook is first written to a same-named CSV file
    int SpcBreak = 1;    // a sheet ends at its first blank row
    int FirstRec = 1;    // text files from this record on, 1 .. 10

    // The dialog saves the values as it reads them: the way files are given and the
    // folder (also saved alone as a folder is chosen), the order, each row of the range
    // boxes (before its check), then the rest (Save).
    enum SaveGroups { SetGroup = 1, FolderGroup, OrderGroup, RangeGroup }; // RangeGroup + row
    // Every setting: its key, member, default and range.
    static const SettingList<BatchOptions>& Settings();
    // The stored values; a value outside its range gives what the dialog restores.
    void Load(Profile& p);
    void Save(Profile& p) const;
    void SaveGroup(Profile& p, int group) const;
};

// True for a path whose lower-cased form ends in ".xls" or ".xlsx".
bool IsWorkbookPath(const std::string& path);

// Every file of the folder in the order the file system lists them (subfolders left
// out), at most 1,000: on the 1,001st the message 30112 and the first 1,000.
void ScanBatchFolder(UiOwner owner, const std::string& folder, std::vector<std::string>& names);

// The names to open for the set mode: chosen files (mode 1), or every file of the
// folder box's folder (mode 0) or of a folder chosen now (mode 2, written to
// "FolderPath"). A cancelled choice gives 0 without a message; no names 30421 and 0.
// `folder` receives the names' folder (no trailing separator). 1 with names.
int CollectBatchNames(UiOwner owner, Profile& p, const BatchOptions& options, std::string& folder,
                      std::vector<std::string>& names);

// One chosen file as the open list sees it.
struct OpenListFile {
    std::string Name;
    bool Known = false; // its modification time and size could be read
    std::time_t Modified = 0;
    uint64_t Size = 0;
};

// One row of the open list: up to three files of one base name (indexes into the
// chosen files, -1 for an empty slot) and the slot of the file to open.
struct OpenListRow {
    int Number = 0; // position of slot A's file in the chosen list, 1-based
    std::array<int, 3> Slots{-1, -1, -1};
    int Open = 0;
    int OpenFile() const { return Slots[static_cast<size_t>(Open)]; }
};

// The grouping of the open list. For each file not yet taken, in list order: it is
// slot A; with the extension xls or xlsx the first later untaken file of the same base
// name (as SamePathText compares them) with the extension csv (in any case) fills the
// next slot, then one with the other workbook extension; for csv the same with xls,
// then xlsx. Other
// extensions form a row of one. A taken file whose facts are unknown leaves its slot
// empty. The file to open is the newest slot, the first of them in slot order on a tie.
std::vector<OpenListRow> GroupOpenList(const std::vector<OpenListFile>& files);

// Reads each file's facts and groups them; a slot-A file whose facts cannot be read
// gets the message 30060 after its path.
std::vector<OpenListRow> FillOpenList(UiOwner owner, const std::string& folder,
                                      const std::vector<std::string>& names,
                                      std::vector<OpenListFile>& files);

// The ten texts of a row: "№", then name, "%Y/%m/%d %H:%M" and the size in KB (bytes
// / 1024, at least 1, grouped) for the file to open and the two reference files.
std::array<std::string, 10> OpenListCells(const OpenListRow& row, const std::vector<OpenListFile>& files);

// The whole run after the names are confirmed: the loaded data are asked about and
// closed, then the files are ordered and appended one after another to new empty data
// without a file of their own ("Untitled.csv") and indexed. A refused file is
// skipped after its messages; a failed index closes the half-built data. `xls` reads
// the workbooks (all of them are read in one run of the suite first). 1 opened.
int OpenFilesAsOne(WorkStore& store, UiOwner owner, const BatchOptions& options, const std::string& folder,
                   std::vector<std::string> names, CXlsSub& xls);

} // namespace dv
