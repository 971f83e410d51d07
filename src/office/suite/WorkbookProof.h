// The proof of a workbook the xlsx writer library made, before it replaces anything. The
// library keeps a workbook's parts in temporary files of its own until it packs them, and
// does not check its writes to them: a moment of full disk leaves a part with a hole that
// is packed and reported as a success. The package is read back whole (WorkbookParts.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dv {

// What a writer gave one sheet: the rows that hold a cell, and the cells.
struct SheetCount {
    int64_t Rows = 0;
    int64_t Cells = 0;
};

// The outcome of ProveWorkbook.
struct WorkbookProof {
    enum Outcome {
        Whole,
        // The package does not read as it records itself: no package, a part that does
        // not unpack to its recorded size or checksum, a sheet missing. The package's own
        // writes failed.
        PackageBroken,
        // The package is sound, but a part in it is no whole XML document or a sheet
        // lacks rows or cells: the part's bytes were lost before they were packed.
        PartBroken,
    };
    Outcome Result = PackageBroken;
    std::string Part; // the part found broken (empty when the package does not open)
    explicit operator bool() const { return Result == Whole; }
};

// Reads the zip package at `path` back whole: every part unpacks to the size and CRC the
// package records, every XML part but the sheets parses as a well-formed document without
// a DTD, and sheet n ("xl/worksheets/sheet<n>.xml") holds exactly the rows and cells of
// sheets[n-1] and ends with its root's end tag. The sheets are the writer library's own
// text, whose bytes the checksum shows packed as the library wrote them: their row and
// cell tags are counted from the bytes, without a parse (a hole in the library's file
// takes rows or cells with it, or the end).
WorkbookProof ProveWorkbook(const std::string& path, const std::vector<SheetCount>& sheets);

} // namespace dv
