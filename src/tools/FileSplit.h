// The three file splits: a file in two at a byte position, a text file into parts by
// lines, and a comma-separated file by columns. Inputs are only read; every output is
// written under a temporary name beside it and put in place when it is whole.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Paths.h"
#include "platform/TempFiles.h"
#include "platform/Ui.h"

namespace dv {

// ---- In two at a byte position (processing 33).

// The two output paths: folder + base + "_1" / "_2" (+ "." + extension); false when
// the path has no folder.
bool SplitTwoPaths(const std::string& target, std::string& first, std::string& second);

// The 16 cells around the split (8 bytes before it, 8 from it) as characters and as
// hexadecimal ("%02X " per byte, three blanks per empty cell, the trailing blank left
// out). Bytes before the file's start or from its end on are empty cells.
void BuildSplitPreviewLines(NativeFile& source, int64_t size, int64_t splitPosition,
                            std::string& characterLine, std::string& hexLine);

// Writes bytes 0 … splitPosition − 1 of `source` (the file at sourcePath, `size` bytes
// when opened) to `first` and the rest to `second`; an existing output is replaced only
// when its flag says so (the user agreed). Both are put in place only when both were
// written and the source was read as it was. False after a message.
bool WriteSplitFiles(UiOwner owner, NativeFile& source, const std::string& sourcePath, int64_t size,
                     int64_t splitPosition, const std::string& first, bool replaceFirst,
                     const std::string& second, bool replaceSecond);

// ---- Into parts by lines (processing 69).

// Lines of a file: every LF ends one, a last line without LF counts. False when the
// file cannot be read (the reason in error).
bool CountFileLines(const std::string& path, int64_t& lines, std::string& error);

// The range of a per-file count spin for a file of n lines or fields: 2 … max(2, n / 2).
int PerFileSpinMax(int64_t n);
// Its first position: n / 4 brought into that range.
int PerFileSpinStart(int64_t n);

struct SepaMltPlan {
    int FileCount = 0;
    int64_t RecordsPerFile = 0;
};
// byFiles: `count` files of lineCount / count lines; else `count` lines a part, the
// remainder in an extra part unless addLast.
SepaMltPlan PlanSepaMlt(bool byFiles, int count, int64_t lineCount, bool addLast);

// Part k (1-based): folder + base + "(%04d)" + extension of the target's name.
std::string PartPath(const std::string& folder, const std::string& target, int k);

struct SepaMltJob {
    std::string TargetPath;
    std::string OutputFolder;
    SepaMltPlan Plan;
    bool AddTitle = false;
};
// Writes the parts (existing parts of those names are replaced). A part that cannot
// be created, or not put in place under its name, asks whether to go on (its lines then
// go to the next part; those of the last part go nowhere). False after a message or at
// No, and when no part was written (30118). `written`: the parts written and those
// passed over. The folder is synced once, after the last part is in place.
bool SplitIntoParts(UiOwner owner, const SepaMltJob& job, FilesWritten* written = nullptr);

// ---- By columns (processing 73).

struct FieldRange {
    int First = 1; // 1-based, inclusive
    int Last = 1;  // for the name; the cut goes to CutLast
    int CutLast = 1;
};
// The ranges of mode 0 (count = files), 1 (count = fields a file; the rest in an extra
// output unless addLast) or 2 (fields first … first + count − 1, at most maxFields).
// In modes 0 and 1 the last range also takes fields beyond maxFields.
std::vector<FieldRange> PlanColumnRanges(int mode, int count, int maxFields, bool addLast, int first);

// Output path for fields a … b: folder + base + "(a-b)" + extension.
std::string ColumnPartPath(const std::string& folder, const std::string& target, const FieldRange& r);

struct SepaExtJob {
    std::string TargetPath;
    std::string OutputFolder;
    int Mode = 0;
    std::vector<FieldRange> Ranges;
};
// Writes the outputs in one pass over the input, as many open at once as the process
// may (FilesOpenAtOnce); more take further passes. An output that cannot be created asks
// whether to go on (its range then goes to the next output; the last one's goes
// nowhere); one that cannot be put in place under its name asks too, and is passed over.
// False after a message or at No, and when no output was written (30118).
// `written`: the outputs written and those passed over.
bool SplitByColumns(UiOwner owner, const SepaExtJob& job, FilesWritten* written = nullptr);

} // namespace dv
