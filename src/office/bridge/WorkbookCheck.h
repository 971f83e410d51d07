// The check of a workbook someone else wrote, before the office suite reads it: what the
// file is comes from its bytes (FileKind), and each kind is read as the suite will read
// it, by the one table of kinds (`Policy` in WorkbookCheck.cpp). A package that does not
// read as it records itself, or XML that is broken, nests without bound or declares a
// DTD, is refused (the suite would read such a part as empty data, or read what an entity
// points at); the suite reads the copy the check wrote (WorkbookCopy.h). The zip64 forms
// (parts and packages past 4 GiB) read as the plain ones.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "office/package/WorkbookCells.h"
#include "office/suite/WorkbookCopy.h"
#include "platform/FileKind.h"
#include "platform/TextDecode.h"

namespace dv {

namespace biff {
struct Globals;
}

// Whether `name` can name a sheet: 1 to 31 characters, none of : \ / ? * [ ].
bool SheetNameFits(const std::string& name);

// Why the book's sheet `index` (0-based, as BookSheets numbers them) holds no cells to
// read: a chart or dialog sheet, named; nothing for a worksheet or a sheet not listed.
std::optional<std::string> SheetWithoutCells(const BookSheets& book, size_t index);

// The outcome of CheckWorkbook on a user's workbook.
struct WorkbookCheck {
    bool Sound = false;
    // Why the workbook is refused (the part named when it is one part), for the user.
    std::string Reason;
    FileKind Kind = FileKind::None;
    char Separator = ','; // Kind == Text: ',' or '\t'
    // Kind == Text: the character set of Copy, which the suite is told.
    TextCode Charset = TextCode::Utf8;
    // The checked copy in the work folder that the suite is to read instead of the
    // user's file; set when Sound.
    std::string Copy;
    // Removes Copy when the last holder goes.
    std::shared_ptr<void> CopyHold;
    // The cells that hold a non-empty value in each worksheet, in the workbook's order of
    // sheets (Zip, Xml, Html); empty for Compound and Text.
    std::vector<int64_t> SheetCells;
    // The sheets' names in that order, where known.
    std::vector<std::string> SheetNames;
    // The sheets and the one the book opens on (Zip, Xml; Compound of BIFF 5 and 8),
    // as the suite numbers them too; empty for the others. Zip: also each sheet's part in
    // the copy and its last column, and the date system, which the program's own reading
    // of the cells takes.
    BookSheets Book;
    // Html, a workbook saved as a single-file page of frames: the copy of each sheet in
    // the book's order (the first is Copy), each read by the suite as a text of its own;
    // CopyHold holds them all. Empty for a page of one sheet.
    std::vector<std::string> SheetCopies;
    // Zip: whether the suite is to recalculate the workbook on load (the other imports
    // always calculate). Zip, Xml, Compound of BIFF 8: the results its formulas store
    // (WorkbookCells.h; none when it has no formula with a result).
    bool Recalculate = true;
    std::shared_ptr<const StoredResults> Stored;
    // Compound of BIFF 5 and 8: the globals of its workbook stream as the check read them
    // (without the shared strings, which the reading of its cells takes from their place).
    std::shared_ptr<const biff::Globals> BiffGlobals;
    explicit operator bool() const { return Sound; }
};

// Checks a workbook someone else wrote before the suite reads it, knowing what it is by
// its bytes (Kind), and writes the copy the suite is to read (Copy). Which files are
// taken, how each is checked and what the suite then reads is one table, `Policy` in
// WorkbookCheck.cpp; an empty file, or any other, is refused. A file that cannot be opened
// is sound here, without a copy: the suite's run reports it. Ends early, not sound and
// without a reason, once `stopped` says so (asked between blocks, and while the package's
// directory is looked for); `done`, when given, follows the bytes of the file read so far.
WorkbookCheck CheckWorkbook(const std::string& path, const std::function<bool()>& stopped = {},
                            std::atomic<int64_t>* done = nullptr);

// The first difference between the sheet the suite wrote (`sheet`, the book's sheet
// `index`) of a text or a page and the program's own reading of it (`check`'s copy of
// that sheet, before it goes), as TextSheetDifference tells it; nothing when they agree,
// or for a workbook of another kind or a sheet the check has no copy of.
std::optional<std::string> SheetDifference(const std::string& sheet, const WorkbookCheck& check,
                                           size_t index = 0);

} // namespace dv
