// Search of the loaded data with two terms and the collection of every occurrence of
// one term for the search-hit list. Matching is case-sensitive on the bytes and
// respects Shift-JIS characters: a match never starts on a trail byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Ui.h"

namespace dv {

class AppState;
class WorkStore;
struct GridState;

// Combination of the two terms (AppState::SearchCombineMode).
enum SearchCombine { SearchAnd = 0, SearchOr = 1, SearchNor = 2, SearchXor = 3 };

inline constexpr int MaxSearchHits = 1000;
// Bytes of context per HitLen unit on each side of a hit.
inline constexpr int HitContextUnit = 80;

bool ContainsTerm(std::string_view text, std::string_view term);
// One empty term: the text must contain the other (whatever the mode); both empty: no hit.
bool IsSearchHit(std::string_view text, std::string_view term1, std::string_view term2, int mode);

// The marked fields of the line (slots up to fieldCount), each followed by the delimiter.
void MarkedFieldsText(std::string_view line, char delimiter, const int* marks, int fieldCount,
                      std::string& out);

// 0-based record of the first hit at or after (at or before) `first`; -1 when none,
// when both terms are empty or no data are loaded, and after the data's read failure
// is shown when the data or their index could not be read whole. Both directions read
// the working file in large blocks, so a search back costs what one forward does, and
// a hit a few records from `first` is found by one read, however large the data.
// What the searches return after a failure they showed (-1 is a search that found nothing).
inline constexpr int SearchFailed = -2;
int FindForward(WorkStore& store, UiOwner owner, const std::string& term1, const std::string& term2, int mode,
                int first, int withinFields);
int FindBackward(WorkStore& store, UiOwner owner, const std::string& term1, const std::string& term2,
                 int mode, int first, int withinFields);

// One search step of the view: the terms come from the ribbon's boxes 0 and 1 and go
// into their histories; the found record becomes the selected record in the middle of
// the grid. Returns it, or -1 after "該当なし" in the status bar, or after a failure shown
// alone.
int RunSearch(WorkStore& store, const GridState& grid, UiOwner owner, int forward, int withinFields);

// The occurrences of one term collected for the hit list.
struct SearchHitList {
    std::string SearchTerm;
    int HitCount = 0;
    int HitTermLength = 0;
    std::vector<std::string> HitTexts; // context before, "【", term, "】", context after
    std::vector<int> HitRecords;
    std::vector<int> HitOffsets; // byte offset of the hit in its record
};

// Collects at most MaxSearchHits occurrences of `term` in the working file with
// app.HitLen x 80 bytes of context. 0 when no data are loaded or the term is empty, and
// with no hits after the data's read failure is shown when the data or their index could
// not be read whole.
int CollectSearchHits(WorkStore& store, const std::string& term, SearchHitList& hits);
// The search group's setting buttons: the combine modes (563, 564, 584, 587), the
// exchange of the two terms (603) and the context sizes (648-652: HitLen 1-5).
// False for any other command.
bool ApplySearchSetting(AppState& app, int command);

// "検索結果一覧 (%d件)" (UTF-8).
std::string SearchListTitle(int hitCount);
// Column that centres hit n (0-based) in the grid.
int HitCentreColumn(const SearchHitList& hits, int n);

} // namespace dv
