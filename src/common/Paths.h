// Paths and file names, and line and field counts of text files.
//
// Paths of the file system are native (UTF-8 on Linux, separator '/'). Some names are
// built from data and are CP932 texts: for those, pass PathCode::Cp932 so that a
// character's trail byte (0x5C in 表 or ソ, 0x7C) is never taken for "\" or "|".
// A CP932 text may hold a Windows path, so "\" separates folders there as well.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Ui.h"

namespace dv {

enum class PathCode {
    Native, // UTF-8 path of this system
    Cp932,  // Shift-JIS text from the data
};

// The path unchanged: this system has no short (8.3) names and no 260-byte limit.
std::string GetShortPathIfLong(const std::string& path);

// The part after the last folder separator; empty when the path has none.
std::string GetFileNameFromPath(std::string_view path, PathCode code = PathCode::Native);

// Splits at the last "." (base before it, extension from the "." on); without a "."
// the base is the name and the extension is empty.
void SplitExtension(std::string_view name, std::string& base, std::string& extension,
                    PathCode code = PathCode::Native);

// folder = up to and including the last separator; the rest split at its last "."
// (extension without the dot). A path without a separator gives three empty texts.
void SplitPathParts(std::string_view path, std::string& folder, std::string& base, std::string& extension,
                    PathCode code = PathCode::Native);

// The first of \ / : * ? " < > | (in this order) that occurs in the name, as a
// one-character text; empty when there is none.
std::string FindInvalidFileNameChar(std::string_view name, PathCode code = PathCode::Native);

// 1 when the name has no forbidden character; else shows the character, a line break
// and message 30101, calls focusControl (when given) and returns 0.
int ValidateFileName(std::string_view name, UiOwner owner, const std::function<void()>& focusControl = {},
                     PathCode code = PathCode::Native);

// The name with every forbidden character removed.
std::string RemoveInvalidFileNameChars(std::string_view name, PathCode code = PathCode::Native);

// A file name made of a data text (CP932): the nine characters above and control bytes
// removed, then converted to the native encoding. "." and ".." stay as they are: a part
// of a longer name may be one of them, a whole name is checked with NamesNoFile.
std::string DataFileName(std::string_view cp932Text);
// True for a name that is no file of its own in a folder: empty, "." or "..".
bool NamesNoFile(std::string_view name);
// The parts of the file names of several texts (UTF-8, such as a book's sheets' names)
// that become files between the same two parts in one folder, one part each, in their
// order: each text without the nine characters above and control characters (NUL among
// them). Where two would so meet (one name, as this system's names compare: SamePathText),
// the first keeps the part and each later one takes the first of "part(2)", "part(3)", ...
// that no other text's part is; no two parts name one file.
std::vector<std::string> DistinctFileNameParts(const std::vector<std::string>& texts);
// Names (file names or their parts) made distinct by the same rule, in their order: where
// two are one name as this system's names compare (SamePathText), the first keeps it and
// each later one takes the first of "name(2)", "name(3)", ... that no other name is.
std::vector<std::string> DistinctNames(std::vector<std::string> names);
// The first step of DataFileName: the forbidden characters and control bytes removed,
// the text still CP932 ("." and ".." kept).
std::string CleanDataFileName(std::string_view cp932Text);

// Opens the folder of a path (the part before its last separator; a folder given with
// a trailing separator opens itself) with the desktop's file manager. A path without a
// separator opens the current folder. Returns 1 once the file manager has started, or 0
// after message 30048 led by the folder and why it could not be opened.
int OpenFolderInExplorer(UiOwner owner, const std::string& path);
// What a run that writes several files did: the files it wrote, and those it did not
// (passed over at the user's word or by its settings, or left when the user ended it).
struct FilesWritten {
    int Written = 0;
    int NotWritten = 0;
};
// What a run that reads several files into what it saves did: the files it read, and
// those it passed over (at the user's word, or as it could not read them).
struct FilesRead {
    int Read = 0;
    int NotRead = 0;
};
// The end of a run that wrote files into `folder`: "正常に保存しました\n保存場所を表示しますか"
// (30116), or, when some files were not written, how many were and were not (30117);
// on Yes the folder is opened.
void OfferToShowFolder(UiOwner owner, const std::string& folder, const FilesWritten& files = {});
// The same after a run that read several files: 30116, or, when some were not read, how
// many were and were not (30119).
void OfferToShowFolderAfterReading(UiOwner owner, const std::string& folder, const FilesRead& files);
// The line that counts the files a run handled and did not, as the ends of runs show it:
// "<done>ファイル : n個（<notDone>ファイル : m個）" and a line break.
std::string FileCountsLine(std::string_view done, int doneCount, std::string_view notDone, int notDoneCount);

// Text-file counts. Lines end at LF; a CR before it is not part of the line. Only a
// regular file is read (LineFileReader): anything else counts as one that cannot be opened.

// Number of lines that are not empty; 0 when the file cannot be opened or read.
int64_t CountNonEmptyLines(const std::string& path);

// lines = number of lines, maxFields = the largest field count over all lines (fields
// counted by the delimiter byte outside double-byte characters). Both are 0 for an
// empty file. Returns 1, or 0 (both counts 0) when the file cannot be opened or read.
int CountLinesAndMaxFields(const std::string& path, int64_t& lines, int& maxFields, char delimiter);

// The first line; empty when the file cannot be opened or is empty.
std::string ReadFirstLine(const std::string& path);

} // namespace dv
