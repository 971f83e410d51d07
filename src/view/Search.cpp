/*
 * Holds the parts of the search that need no file access: the test of one text against two terms,
 * the text of the marked fields, the search settings and small helpers of the hit list. The
 * settings are only stored in AppState or the search boxes, and take effect when a later search or
 * collection reads them.
 */
#include "view/Search.h"

#include "common/AppState.h"
#include "common/SjisChar.h"
#include "view/FieldRewrite.h"
#include "view/SearchBoxes.h"

namespace dv {

bool ContainsTerm(std::string_view text, std::string_view term) {
    return FindAtCharStart(text, term) != std::string_view::npos;
}

bool IsSearchHit(std::string_view text, std::string_view term1, std::string_view term2, int mode) {
    if (term1.empty() && term2.empty()) return false;
    if (term1.empty()) return ContainsTerm(text, term2);
    if (term2.empty()) return ContainsTerm(text, term1);
    const bool has1 = ContainsTerm(text, term1);
    switch (mode) {
    case SearchOr:
        return has1 || ContainsTerm(text, term2);
    case SearchNor:
        return !has1 && !ContainsTerm(text, term2);
    // Not symmetric: a text with term 2 alone is no hit, so exchanging the terms changes the
    // result.
    case SearchXor:
        return has1 && !ContainsTerm(text, term2);
    // SearchAnd and any unknown mode require both terms.
    default:
        return has1 && ContainsTerm(text, term2);
    }
}

void MarkedFieldsText(std::string_view line, char delimiter, const int* marks, int fieldCount,
                      std::string& out) {
    // Searches test records on several threads at once, so each thread needs its own list.
    thread_local std::vector<std::string_view> fields;
    SplitLineFields(line, delimiter, fields);
    out.clear();
    for (int k = 0; k < fieldCount; ++k) {
        if (marks[k] != 1) continue;
        if (static_cast<size_t>(k) < fields.size()) out += fields[static_cast<size_t>(k)];
        // A field missing from a short line still gets its delimiter: "a,b" with fields 0 and 2 of
        // 3 marked gives "a,,".
        out += delimiter;
    }
}

bool ApplySearchSetting(AppState& app, int command) {
    switch (command) {
    case 563:
        app.SearchCombineMode = SearchAnd;
        return true;
    case 564:
        app.SearchCombineMode = SearchOr;
        return true;
    case 584:
        app.SearchCombineMode = SearchNor;
        return true;
    case 587:
        app.SearchCombineMode = SearchXor;
        return true;
    case 603: {
        SearchBoxes& boxes = ShellSearchBoxes();
        // Saved first, since the next line overwrites box 0.
        const std::string first = boxes.GetSearchTerm(0);
        boxes.SetSearchTerm(0, boxes.GetSearchTerm(1));
        boxes.SetSearchTerm(1, first);
        return true;
    }
    default:
        if (command >= 648 && command <= 652) {
            app.HitLen = command - 647;
            return true;
        }
        return false;
    }
}

std::string SearchListTitle(int hitCount) {
    return "検索結果一覧 (" + std::to_string(hitCount) + "件)";
}

int HitCentreColumn(const SearchHitList& hits, int n) {
    // HitCount is the limit, not the vector's size: CollectSearchHits sizes the vectors to
    // MaxSearchHits.
    if (n < 0 || n >= hits.HitCount) return 0;
    // In bytes: offset 10 with a term of 5 gives 12.
    return hits.HitOffsets[static_cast<size_t>(n)] + hits.HitTermLength / 2;
}

} // namespace dv
