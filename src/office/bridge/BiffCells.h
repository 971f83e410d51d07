// The program's own reading of a binary workbook's cells (BIFF 8 and 5, the .xls of a
// compound file): the values its sheets store (numbers, texts of the shared strings and
// of their own records, truth values, errors, and formulas' stored results), each shown
// through the book's own number format, read from the copy the check wrote of it.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "office/package/PackageCells.h"

namespace dv {

struct WorkbookCheck;

// Whether the program reads the binary workbook's cells alone: a sound book whose
// formulas' stored results are the spreadsheet's own (not placeholders), or which holds no
// formula. Otherwise the suite computes its formulas (ReadComputedCells) and the program
// reads the rest.
bool ReadsBiffCellsItself(const WorkbookCheck& check);

// Reads the sheets `which` (places in check.Book.Sheets) of the binary workbook the check
// found sound, from the check's copy, and writes each to `folder` as ReadPackageSheets
// writes a package's sheet. A sheet's records are held to what the book declares: each
// record's length to its kind, every cell within the sheet's declared range and the
// format's, every cell format, shared string and formula result within the book's, no
// cell twice. A record that does not read, a value that cannot be shown and a format the
// formatter cannot render refuse the book, naming the sheet and the cell or the place in
// the stream. With `computed` (read), each formula's cell shows the value the suite
// computed for it. The memory taken is bounded by a sheet's cells and the book's shared
// strings.
OwnSheets ReadBiffSheetsCsv(const WorkbookCheck& check, const std::vector<size_t>& which,
                            const std::string& folder, const std::string& stem,
                            const std::function<bool()>& stopped = {}, std::atomic<int64_t>* done = nullptr,
                            const ComputedBook* computed = nullptr);

} // namespace dv
