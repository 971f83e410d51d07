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

class Profile;
template <class S> class SettingList;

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

// What the split by lines keeps in its section. A start saves the choices before it asks
// about the number of files (SaveChoices) and the folder once the user goes ahead (Save).
struct SepaMltSettings {
    static constexpr const char* Section = "FileSepaMlt";
    int SepaType = 0;       // 0 by the number of files, 1 (any other stored value) by lines a file
    int AddLast = 0;        // the remainder to the last part; kept by the second method only
    int Folder = 1;         // 1 a new folder on the desktop, 2 (any other stored value) the own folder
    std::string FolderPath; // kept when the own folder is chosen and given
    int AddTitle = 0;       // the first line at the top of every part

    // Every setting: its key, member, default and range.
    static const SettingList<SepaMltSettings>& Settings();
    void Load(Profile& profile);
    void SaveChoices(Profile& profile) const;
    void Save(Profile& profile) const;
};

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

// What the split by columns keeps in its section ("CFileSepaExt"), saved as the split by
// lines saves its own.
struct SepaExtSettings {
    static constexpr const char* Section = "CFileSepaExt";
    int SepaType = 0;       // the method 0 … 2; a stored value outside reads as the nearest
    int AddLast = 0;        // kept by the second method only
    int Folder = 0;         // 0 a new folder on the desktop, 1 the own folder; outside: the nearest
    std::string FolderPath; // kept when the own folder is chosen and given

    // Every setting: its key, member, default and range.
    static const SettingList<SepaExtSettings>& Settings();
    void Load(Profile& profile);
    void SaveChoices(Profile& profile) const;
    void Save(Profile& profile) const;
};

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
