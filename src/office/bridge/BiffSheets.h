// The sheets of a binary workbook (BIFF 5 and 8, the .xls of a compound file) as the
// spreadsheet numbers them, read from its workbook stream: the globals' sheet records
// (BOUNDSHEET: name, kind, hidden), the first window record's selected sheet (WINDOW1),
// and for a sheet of cells whether it is a dialog sheet (its own WSBOOL record).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "office/bridge/WorkbookCheck.h"

namespace dv {

namespace biff {
struct Globals;
}

// Reads `n` bytes of the stream from `at` into `out`; false when it cannot.
using StreamRead = std::function<bool(uint64_t at, void* out, size_t n)>;

// The sheets of the workbook stream of `size` bytes that `read` gives, in `book`, and its
// date system (DATEMODE); false, with `book` empty and why in `why`, where the stream is
// no BIFF 5 or 8 workbook whose globals and sheets read whole: a record past the stream,
// globals that do not end, a sheet whose records do not end or that lies where another
// sheet's records or the globals do (each sheet's records are read once), no sheet, a
// module sheet (BIFF 5), which the spreadsheet no longer numbers among the sheets, or
// encrypted records. The bytes are untrusted: every record lies within the stream and no
// name past its record, and the work is bounded by the stream's size. Stops, false
// without a reason, once `stopped` says so. The globals read go to `globals`, when given,
// for the stored results of the formulas (ReadBiffResults).
bool ReadBiffSheets(const StreamRead& read, uint64_t size, BookSheets& book,
                    const std::function<bool()>& stopped = {}, std::string* why = nullptr,
                    biff::Globals* globals = nullptr);

} // namespace dv
