// The proof of a workbook file the xlsx writer library made, before it replaces anything.
// The library keeps a workbook's parts in temporary files of its own until it packs them,
// and does not check its writes to them: a moment of full disk leaves a part with a hole
// that is packed and reported as a success. The proof reads the package back through the
// zip library the writer library packs with, and parses every XML part with a streaming parser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dv {

// A part of a zip package: its name and the size it unpacks to.
struct WorkbookPart {
    std::string Name;
    uint64_t Size = 0;
};
// The parts of the zip package at `path`, in the order of its directory; empty when it
// is no package that reads.
std::vector<WorkbookPart> WorkbookParts(const std::string& path);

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
// package records, every XML part (.xml, .rels) parses as a well-formed document, and
// sheet n ("xl/worksheets/sheet<n>.xml") holds exactly the rows and cells of sheets[n-1].
WorkbookProof ProveWorkbook(const std::string& path, const std::vector<SheetCount>& sheets);

} // namespace dv
