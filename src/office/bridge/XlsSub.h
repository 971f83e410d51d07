// The workbook bridge: the only way of the program to workbooks. Writing, and the "show"
// of a workbook, goes through the xlsx writer library (streaming, cell types of our own
// choice) and the desktop (office/bridge/WorkbookWrite.cpp; the types its calls take, in
// office/bridge/WorkbookWrite.h); reading through the office suite (OfficeSuite), each workbook
// checked first (office/bridge/WorkbookRead.cpp).
//
// Every call is one complete run; the bridge reports its failures itself with the
// program's messages (owner = the caller's window) and returns 0, false or an empty text.
// Workbooks are written on a worker thread while the user waits in a window that shows
// the rows written and can stop the run; a stopped run keeps nothing (Cancelled).
// Data texts are CP932; paths are native. A cell keeps every character the workbook
// carries; one that must change (cut at the most a cell holds, bytes that are no
// character marked) is told after the save, with the count and the first one's place.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "office/bridge/WorkbookCheck.h"
#include "platform/Ui.h"

namespace dv {

namespace xls {
// Range value of the reading calls meaning "up to the last one".
inline constexpr int ToEnd = 2147483647;
} // namespace xls

struct ExportList;
struct SheetUse;
class HeldWorkbook;
class OfficeSuite;

class CXlsSub {
public:
    explicit CXlsSub(UiOwner owner = nullptr);
    ~CXlsSub();
    CXlsSub(const CXlsSub&) = delete;
    CXlsSub& operator=(const CXlsSub&) = delete;

    // Parent of every message the bridge shows.
    UiOwner Owner;

    // ---- Export --------------------------------------------------------------------
    // Type 1/3: the working file of the main view (path of type 3: the workbook, ".xls"
    // becoming ".xlsx"); types 2, 4, 5: titles in row 1 and the list's rows below.
    // Shown workbooks are written to a new file in the work folder and opened with the
    // desktop's application. 1 when done; 0 when not (after the message).
    int ExportToExcel(int type, std::string path, int autoFit, const ExportList* list, int columnCount,
                      const std::vector<std::string>* titles);
    // Mode 1: all files one below another on the first sheet; other modes: one sheet
    // per file, named after it. Fields are cut at "," without quote handling. With
    // `held` the workbook is left written whole in it, for the caller to place.
    int WriteCsvFilesToWorkbook(int mode, int fileCount, const std::vector<std::string>& csvPaths,
                                const std::string& workbookPath, int autoFit, HeldWorkbook* held = nullptr);
    // Column letters of a 0-based column index (0 -> A, 16383 -> XFD); empty outside.
    static std::string ExcelColumnName(int index);
    // The program that shows a workbook, and the workbook version the bridge writes.
    std::string GetAppCaption() const;
    std::string GetAppVersion() const;
    // The name a workbook asked for under `path` is written with: ".xls" (any case)
    // becomes ".xlsx" in the version the bridge writes.
    std::string WrittenWorkbookPath(const std::string& path) const;
    // The workbook written by the last "show" export (empty before).
    const std::string& ShownWorkbook() const { return shown_; }

    // ---- Reading -------------------------------------------------------------------
    // Each workbook is checked before the suite reads it (CheckWorkbook): one that fails
    // is refused with 30092 after its path and the reason, and is not given to the suite.
    // The suite reads the check's copy of a sound one, with the import of the kind the
    // check read from its bytes. Sheets the suite wrote otherwise than the check found
    // them (fewer, one with text beyond them, or none of the text of a sheet with
    // non-empty cells) refuse the workbook too, as does the sheet of a text or a web page
    // that differs from the program's own reading of it (SheetDifference). A package is
    // recalculated on load only where it asks for it (WorkbookCheck::Recalculate), and
    // an error the suite shows where the package stores another result is replaced by
    // that result or refuses it (ShowStoredResults). A refused workbook leaves every
    // output as it was.
    // Sheets are numbered as the workbook numbers them, hidden ones and chart sheets
    // among them; a chart or dialog sheet among those a call reads (or as the sheet a
    // book opens on) refuses the workbook with 30092 naming it.
    // Reads the workbooks in one run of the suite ahead of the calls below, which then
    // take what was read instead of starting the suite for each workbook. With
    // openingSheetOnly each workbook is read for the sheet it opens on alone
    // (SaveWorkbookAsCsv).
    // False (after the message) when the run failed as a whole or was stopped.
    bool PrepareWorkbooks(const std::vector<std::string>& workbooks, bool openingSheetOnly = false);
    // The last reading call failed because its workbook could not be read (it was named
    // in the message); a job of several workbooks goes on with the next one.
    bool ReadFailed() const { return readFailed_; }
    // The user stopped the last run (of the suite, or the writing of a workbook): nothing
    // of it was kept and no message was shown.
    bool Cancelled() const { return cancelled_; }
    // The workbooks the last ReadWorkbooksToOneFile passed over as it could not read them.
    int WorkbooksPassedOver() const { return passedOver_; }
    // The sheet the workbook opens on (its active sheet, as the spreadsheet's save as CSV
    // writes it) as a CSV file (CP932, quoted where needed, one line per row) at target;
    // an existing file is replaced. `rewrite`, when given, changes each line
    // (CP932, without its line end) before it is written.
    bool SaveWorkbookAsCsv(const std::string& source, const std::string& target,
                           const std::function<void(std::string&)>& rewrite = {});
    // Ranges are 1-based and inclusive; xls::ToEnd (or any value beyond) means up to the
    // last one. Cell texts as displayed; the delimiter and line breaks removed from them.
    int ReadWorkbookToFiles(const std::string& workbook, const std::string& output, int sheetFrom,
                            int sheetTo, int rowFrom, int rowTo, int colFrom, int colTo, int stopAtBlankRow,
                            int filePerSheet, const std::string& delimiter);
    // Workbooks that cannot be read (or are refused by their check) are named and passed
    // over (WorkbooksPassedOver); none read leaves the output as it was.
    int ReadWorkbooksToOneFile(int count, const std::vector<std::string>& workbooks,
                               const std::string& output, int sheetFrom, int sheetTo, int rowFrom, int rowTo,
                               int colFrom, int colTo, int stopAtBlankRow, const std::string& delimiter);
    // Appends the lines to the main view's working file at its current position; when a
    // write fails nothing of them stays (WorkStore::FinishAppend) and the result is 0.
    int AppendWorkbookToWorkingFile(const std::string& workbook, int sheetFrom, int sheetTo, int rowFrom,
                                    int rowTo, int colFrom, int colTo, int stopAtBlankRow,
                                    const std::string& delimiter);
    // The first 5 rows of sheet 1 (cell texts, CP932) and its used column count.
    int PreviewWorkbookInList(const std::string& workbook, std::vector<std::vector<std::string>>& rows,
                              int& columnCount);
    // Name of a sheet read by the suite (CP932), from the file the suite wrote for it.
    static std::string GetSheetName(const std::string& sheetCsvPath, const std::string& workbookStem);

private:
    // The sheet files of a workbook (prepared, or read now into `local`), each checked
    // to be CSV text, for the sheets `use` takes (WorkbookRead.cpp); null after the
    // message (none when a prepared run failed, as that was reported when it ended).
    // `use.Records`, when given, gets each record of the sheet it names as that sheet is
    // checked (what it was given counts only when the sheets are returned). `names`, when
    // given, gets the name of each sheet returned (UTF-8): the book's, as the check read it,
    // else as the suite named the sheet's file.
    const std::vector<std::string>* SheetsOf(OfficeSuite& local, const std::string& workbook, SheetUse use,
                                             std::vector<std::string>* names = nullptr);

    std::string shown_;
    std::unique_ptr<OfficeSuite> prepared_;
    std::vector<std::string> preparedInputs_;
    // The check of each prepared workbook, and its place among the suite's inputs (-1
    // when the check refused it).
    std::vector<WorkbookCheck> preparedChecks_;
    std::vector<int> preparedInput_;
    bool preparedAllSheets_ = true;
    int preparedResult_ = 0;
    bool readFailed_ = false;
    bool cancelled_ = false;
    int passedOver_ = 0;
};

} // namespace dv
