// The stored results of the formulas of a binary workbook (BIFF 8 or 5, the .xls of a
// compound file), read from its workbook stream for the one rule of stored results
// (ShowStoredResults): the suite recalculates every formula of such a book on load.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "office/bridge/BiffSheets.h"
#include "office/package/WorkbookCells.h"

namespace dv {

// Reads into `stored` each formula of the sheets of the stream of `size` bytes that `read`
// gives (its sheets `book` as ReadBiffSheets read them: the same list, in its order):
// its cell, its cell format's number format (the globals' XF and FORMAT records), the
// result it stores (a number, a text of its STRING record, a truth value, an error, an
// empty text) and what its parsed tokens name (ReadFormula of the formula they spell:
// its function, another workbook's reference, a function the suite lacks, a TEXT of a
// literal code); a shared formula's cells and an array formula's range as a package's.
// The results may be placeholders (Placeholders) where the book's start record does not
// tell a version of the spreadsheet saving it (BIFF 5's: its build and year; another
// writer may store a text result as the number 0), a sheet says it was saved
// uncalculated (UNCALCED) or a formula asks to be calculated on opening (its flag 0x0002).
// Why the book cannot be taken, naming the sheet and the cell of a formula that cannot be
// read (its tokens, a shared or array formula's first cell it points to, a text result
// whose STRING and CONTINUE records do not hold it exactly), or a sheet whose records do not
// read; nothing otherwise (and nothing, `stored` empty, for a stream whose sheets
// ReadBiffSheets does not read, which the check refuses first). A text result is kept
// whole. The bytes are untrusted: every record lies within the stream, no field past its
// record, and the work is bounded by the stream's size. Stops, nothing read, once
// `stopped` says so. `globals`, when given, are the stream's as ReadBiffSheets read them;
// else they are read here.
std::optional<std::string> ReadBiffResults(const StreamRead& read, uint64_t size, const BookSheets& book,
                                           StoredResults& stored, const std::function<bool()>& stopped = {},
                                           const biff::Globals* globals = nullptr);

} // namespace dv
