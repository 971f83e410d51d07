// A check of a workbook file the xlsx writer library made. The library keeps a
// workbook's parts in temporary files of its own until it packs them, and does not
// check its writes to them: on a full disk it packs what reached them and reports
// success. The check reads the package back.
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

// True when every XML part of the zip package at `path` is a whole document: it unpacks
// to the size the package records and ends with the closing tag of its root element.
bool WorkbookPartsWhole(const std::string& path);

} // namespace dv
