// Sorting of list texts with the shared sort state of the application object, and
// the headless halves of the result lists: rows of a file list, a list's CSV text.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "common/AppState.h"

namespace dv {

// Compares two texts character by character (CP932 double-byte characters as one
// value); without caseSensitive, A-Z compare as a-z. Returns <0, 0 or >0.
int CompareMbText(std::string_view a, std::string_view b, bool caseSensitive);

// Compares entries *a and *b of app.ListSortColumn by the shared sort state (order
// reversed when ListSortAscending is 0). 0 when ListSortColumn is null or an index is
// out of range.
int CompareSortKeys(AppState& app, const int64_t* a, const int64_t* b);

// The comparison callback of every sort: context is the application object (null gives 0).
int SortCompareCallback(void* context, const void* a, const void* b);

// Returns the row order that sorts `keys`: order[i] is the row that comes i-th. Sets
// the shared sort state for the run and clears ListSortColumn and ListSortIndex after.
std::vector<int64_t> SortIndexByKeys(AppState& app, const std::vector<std::string>& keys, int ascending,
                                     int caseSensitive);

// Sorts entries 0 .. count-1 of the array in place (count 0: the whole array).
// Returns 0 for an empty array, else 1.
int SortStringArray(AppState& app, std::vector<std::string>& array, size_t count, int ascending,
                    int caseSensitive);

// One row of a file list: number, folder (with its trailing separator), name, size,
// created, modified, accessed.
inline constexpr int FileListColumns = 7;

// The value in decimal with "," between every three digits, at any length.
std::string GroupThousands(uint64_t value);
// Size in kilobytes rounded up, grouped, followed by " KB" (0 -> "0 KB", 1025 -> "2 KB").
std::string FormatFileSizeKb(uint64_t bytes);
// The time in local time, by default as "%Y/%m/%d %H:%M:%S".
std::string FormatFileTime(std::time_t t, const char* format = "%Y/%m/%d %H:%M:%S");
// Columns 3 to 6 of a file-list row for the file at `path`; false when its status
// cannot be read (the columns then stay empty).
bool FileListStatusColumns(const std::string& path, std::string& size, std::string& created,
                           std::string& modified, std::string& accessed);

// How a list becomes CSV text.
enum class CsvListStyle {
    Titled,  // a title line of the header texts; blanks removed from column 0
    Untitled // no title line; cells as shown (leading blanks kept)
};

// The CSV text of a list: (Titled) the header texts joined by ",", then one line per
// row with columns 0 .. columnCount-1 joined by ","; commas inside cells are removed.
// Every line ends in CR LF.
std::string ListToCsvText(const std::vector<std::vector<std::string>>& rows, int columnCount,
                          const std::vector<std::string>& headers, CsvListStyle style = CsvListStyle::Titled);

// Writes ListToCsvText to a file. Returns 1, or 0 after the path, the system's reason
// and message 30039 (ShowWriteFailure).
int SaveRowsToCsv(UiOwner owner, const std::string& path, const std::vector<std::vector<std::string>>& rows,
                  int columnCount, const std::vector<std::string>& headers,
                  CsvListStyle style = CsvListStyle::Titled);

// The fields of a line split at every "," (a trail byte is never a delimiter; quotes
// get no special treatment).
std::vector<std::string> SplitCommas(std::string_view line);

// The first `maxRows` lines of a CSV file split at ",", with fieldCount the largest
// field count over the whole file (at least 1). Refusals show their message (the path
// and a line break in front) and return 0: not ".csv" with csvOnly (30354), cannot
// open (30003), a line longer than maxLine bytes (maxLine and 30005), only one field
// with csvOnly (30316).
int ReadCsvPreview(UiOwner owner, const std::string& path, bool csvOnly, int maxRows, size_t maxLine,
                   std::vector<std::vector<std::string>>& rows, int& fieldCount);

} // namespace dv
