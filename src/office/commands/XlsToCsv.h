// Workbooks to CSV or TAB-separated files (processing 27): the fast job, in which the
// sheet each workbook opens on is read as CSV (by the program itself, or by the suite where
// the book must be computed: WorkbookRead.cpp) and that file is rewritten, and the
// range job, which reads chosen sheets, rows and columns into one file per sheet, per
// workbook or for all workbooks. The dialog (CXlsToCsv) edits the settings and chooses
// the workbooks; everything else happens here.
#pragma once

#include <string>
#include <vector>

#include "common/Paths.h"
#include "office/commands/WorkbookRange.h"
#include "platform/Profile.h"
#include "platform/Ui.h"

namespace dv {

template <class S> class SettingList;

// Profile section "XlsToCsv".
struct XlsToCsvSettings {
    int CSVFolder = 0; // 0 beside the workbooks, 1 the folder at the right
    std::string FolderPath;
    int Job = 0;         // 0 fast, 1 ranges
    WorkbookRange Range; // of the range job
    int SpcBreak = 1;
    int MakeType = 1; // 0 a file per sheet, 1 per workbook, 2 one for all
    int FileType = 0; // 0 CSV, 1 TSV

    // The dialog saves the values as it reads them: the output place, the job, each row of
    // the range boxes (before its check), then the rest (Save).
    enum SaveGroups { PlaceGroup = 1, JobGroup, RangeGroup }; // RangeGroup + row
    // Every setting: its key, member, default and range.
    static const SettingList<XlsToCsvSettings>& Settings();
    // Reads the section with the clamps of the dialog's boxes.
    void Load(Profile& profile);
    void Save(Profile& profile) const;
    void SaveGroup(Profile& profile, int group) const;
};

// Rewrites a CSV file the suite wrote as the data hold it: quoted fields unquoted (the
// commas inside them removed, UnquoteCsvLine) and, with toTsv, every remaining comma
// made a TAB. The destination is replaced only when it was written whole.
bool RewriteExcelCsv(UiOwner owner, const std::string& source, const std::string& destination, int toTsv);
// One line of it (CP932, without its line end), rewritten in place.
void RewriteExcelCsvLine(std::string& line, int toTsv);

class XlsToCsvJob {
public:
    XlsToCsvJob(UiOwner owner, const XlsToCsvSettings& settings, std::string outputFolder)
        : Owner(owner), Settings(settings), OutputFolder(std::move(outputFolder)) {}

    // Runs the chosen job over the workbooks (full paths in the chooser's order). A
    // workbook that cannot be read (or one beyond the limit of files at once) is passed
    // over and counted in Books; a run that read none fails (30118 after a workbook could
    // not be read).
    bool Run(const std::vector<std::string>& workbooks);
    bool ConvertWorkbooksBySaveAs(const std::vector<std::string>& workbooks);
    bool ConvertWorkbookRanges(const std::vector<std::string>& workbooks);
    // Reads one workbook into the file (or the files per sheet) named by stem.
    bool ConvertOneWorkbook(const std::string& folder, const std::string& fileName, const std::string& stem);

    UiOwner Owner;
    XlsToCsvSettings Settings;
    // Ends with a separator; empty until the run sets it to the workbooks' folder.
    std::string OutputFolder;
    // The workbooks the run read and those it passed over.
    FilesRead Books;

private:
    std::string Extension() const { return Settings.FileType ? ".tsv" : ".csv"; }
    std::string Delimiter() const { return Settings.FileType ? "\t" : ","; }
    // Sets the workbooks read; false, after 30118 when some were passed over, when none was.
    bool EndOfReading(int read);
    // Notes a written workbook (the run's book-th, at path) whose output is not named as the
    // book is, for the run's closing message (30428).
    void NoteWritten(size_t book, const std::string& path);

    class CXlsSub* xls_ = nullptr;
    std::vector<std::string> stems_; // the outputs' names, one per workbook of the run
    std::string renamed_;            // the lines of the closing message
};

} // namespace dv
