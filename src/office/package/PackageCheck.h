// The check of a workbook package (a zip file) someone else wrote, and the copy of it the
// office suite reads instead: one row of the workbook check's table (WorkbookCheck.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace dv {

class ZipPackage;
struct WorkbookCheck;

// Checks the opened `package` as the suite will read it, and writes its copy: the
// package's map, its relationships (targets resolved as the suite resolves them), the
// workbook and its relationships, then the shared strings, the styles and every sheet the
// workbook lists, whatever type the map gives them, and the parts beyond the data that
// change what the suite shows: the document properties the package's relationships name
// (docProps/app.xml, which names the program that saved the book) and the links to other
// workbooks the workbook's relationships name, with the values it keeps of them. Each
// unpacks to its recorded size and CRC and is well-formed XML that nests at most 256 deep
// and declares no DTD; a data part's target that names no part, a part encrypted, packed
// in a method not read or in an encoding that cannot be read is refused, naming the part.
// An OpenDocument spreadsheet (no map, a mimetype and content.xml) and the binary form of
// the package (xlsb) are refused naming what they are.
// The copy (".xlsx") is a package of those parts alone, under names of our own, with a map
// and relationships written anew (a link's own naming the workbook outside, which the
// suite does not read); other parts (drawings, comments, media, macros, the core
// properties, tables) are neither read nor copied. True when sound, with `result`'s Copy,
// CopyHold, SheetCells, SheetNames, Recalculate and Stored set (the workbook's request to
// recalculate on load and its formulas' stored results kept); else false with its Reason,
// the other fields left to the caller to clear. `stopped` and `done` as for CheckWorkbook.
bool CheckPackage(ZipPackage& package, WorkbookCheck& result, const std::function<bool()>& stopped = {},
                  std::atomic<int64_t>* done = nullptr);

} // namespace dv
