// The program's own reading of a workbook package's cells: the values its sheets store
// (numbers, shared and inline strings, truth values, errors, and formulas' stored results
// of every kind, array, spill and data-table ranges included), each shown through the
// book's own number format (NumberFormat), read from the copy the check wrote of it. A
// book that stores a result for every formula and asks for no recalculation, or holds no
// formula, is read so alone: the office suite is not started for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "office/package/SheetSplit.h"

namespace dv {

struct WorkbookCheck;

// Whether the program reads the workbook's cells itself: a sound package whose formulas
// all store their results and which asks for no recalculation, or which holds no formula
// (nothing to compute, a recalculation asked for or not).
bool ReadsCellsItself(const WorkbookCheck& check);

// The sheets read: one file for each sheet asked for, or why the book is refused (empty
// when the reading was stopped).
struct OwnSheets {
    std::vector<std::string> Files;
    std::string Reason;
    bool Read = false;
};

// The file in `folder` that a reading of its own writes the sheet `k` (0-based, a place in
// check.Book.Sheets) of the book `stem` to: "<stem>-<k + 1>.csv". Named by the sheet's
// place, never its name, so that each sheet has a file of its own whatever the names
// hold (two alike, characters a file name cannot hold, a NUL).
std::string OwnSheetFile(const std::string& folder, const std::string& stem, size_t k);

// The values the suite computed of a book's formulas, read from the package it saved of
// the book: for each of the book's sheets (in its order), the cells that hold a formula or
// lie in an array formula's range, in the order of rows and columns. Type is the cell's
// type as a package writes it ("n", "str", "b", "e"; a shared string is resolved to its
// text), Value its value.
struct ComputedCell {
    int32_t Row = 0, Column = 0;
    std::string Type, Value;
    // The cell lies in an array formula's range (the book's or one the suite made).
    bool InArray = false;
};
struct ComputedBook {
    std::vector<std::vector<ComputedCell>> Sheets;
    std::string Reason; // why the book is refused; empty with Read
    bool Read = false;
};

// Reads what the suite computed of the workbook `check` found sound (a package for which
// ReadsCellsItself is false: it asks for a recalculation or holds a formula without a
// result; a binary workbook whose results may be placeholders) from `computed`, the package
// the suite saved of it. Where the suite cannot compute one of its formulas (a
// function it lacks, another book, #NAME? where the book stores otherwise), the book is
// refused naming that formula, or a formula without a stored result.
ComputedBook ReadComputedCells(const WorkbookCheck& check, const std::string& computed,
                               const std::function<bool()>& stopped = {});

// Reads the sheets `which` (places in check.Book.Sheets) of a package the check found
// sound, from the check's copy, and writes each to `folder` (OwnSheetFile)
// in the form the suite's CSV export writes of a sheet (office::CsvAllSheets): UTF-8, the
// rows from the first to the last that holds a value, each up to the sheet's last column
// that holds one, every text quoted and every field that holds a separator, quote or line
// break. Each value is the text its cell's number format shows (a text through the
// format's text section, a truth value as TRUE or FALSE, an error as it is stored); a
// format the formatter cannot render, a value it cannot show (a date out of the calendar)
// and a cell that cannot be read refuse the book, naming the sheet, the cell and the
// format's code. `stopped` ends the reading between blocks; `done` follows the place in
// the copy read so far. With `computed` (read), each formula's cell, and
// each cell of an array formula's range, shows the value the suite computed for it.
// A sheet larger than `pieceSize` (for tests) is read in pieces on several workers.
OwnSheets ReadPackageSheets(const WorkbookCheck& check, const std::vector<size_t>& which,
                            const std::string& folder, const std::string& stem,
                            const std::function<bool()>& stopped = {}, std::atomic<int64_t>* done = nullptr,
                            const ComputedBook* computed = nullptr, size_t pieceSize = SheetSplit::PieceSize);

// A sheet whose cells are given one by one in the order of rows and columns (the program's
// own reading of a binary workbook), written to a file as ReadPackageSheets writes a
// sheet: each value through the number format of its cell format (`numberFormats` of each
// cell format, the codes of the formats not built in by id `formatCodes`), `columns` wide
// at least, and with `computed` each formula's cell showing the value the suite computed
// for it, the computed values of cells not given put in their places.
class GivenSheet {
public:
    enum class Kind : char { Empty, Number, Text, Truth, Error };
    GivenSheet(const std::vector<uint32_t>& numberFormats,
               const std::unordered_map<uint32_t, std::string>& formatCodes, bool date1904,
               const std::string& sheet, int32_t columns,
               const std::vector<ComputedCell>* computed = nullptr);
    ~GivenSheet();
    GivenSheet(const GivenSheet&) = delete;
    GivenSheet& operator=(const GivenSheet&) = delete;
    // Makes the file at `path` (put in place by Close); false where it cannot.
    bool Open(const std::string& path);
    // The cell at `row`, `column` (1-based) of the cell format `style`: a number, a text, a
    // truth value (number 0 or 1), an error (its text), or none. False once the sheet is
    // refused.
    bool Cell(int32_t row, int32_t column, uint32_t style, Kind kind, double number = 0,
              std::string_view text = {});
    // Ends the sheet: why it is refused (empty where the file could not be written), or
    // nothing once its file is written whole.
    std::optional<std::string> Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A sheet's whole text written as ReadPackageSheets writes a sheet, with no shared strings
// and every cell under General, fed in blocks of `block` bytes: the CSV text, or the
// reason it was refused; InPieces, read in pieces of about `pieceSize` bytes on `workers`
// threads. For the tests and the fuzz target that hold the two readings equal.
std::pair<std::string, std::string> SheetTextAsCsv(std::string_view text, size_t block);
std::pair<std::string, std::string> SheetTextAsCsvInPieces(std::string_view text, size_t pieceSize,
                                                           size_t block, int workers);

// A text of a package with each escape "_xHHHH_" decoded as the spreadsheet decodes it
// (a UTF-16 unit; two that make a surrogate pair one character; "_x005F_" an underscore
// that keeps the text after it as it stands).
std::string DecodeXmlEscapes(std::string_view text);

// The serial number of an ISO 8601 date and time ("2024-01-15T12:30:00") in the book's
// date system; false where it is none.
bool IsoDateSerial(std::string_view text, bool date1904, double& serial);

} // namespace dv
