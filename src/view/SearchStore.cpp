// The search routines over the working file.
#include <algorithm>
#include <new>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisChar.h"
#include "common/Tokens.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "view/Search.h"

namespace dv {

namespace {

char Delimiter() {
    const std::string& d = App().FieldDelimiter;
    return d.empty() ? ',' : d[0];
}

// The record test of both routines; `scratch` holds the marked fields' text.
bool TestRecord(WorkStore& store, std::string_view line, const std::string& term1, const std::string& term2,
                int mode, int withinFields, std::string& scratch) {
    if (!withinFields) return IsSearchHit(line, term1, term2, mode);
    MarkedFieldsText(line, Delimiter(), store.FieldMarks.data(), std::min<int>(store.FieldCount, MaxFields),
                     scratch);
    return IsSearchHit(scratch, term1, term2, mode);
}

} // namespace

int FindForward(WorkStore& store, UiOwner owner, const std::string& term1, const std::string& term2, int mode,
                int first, int withinFields) {
    if ((term1.empty() && term2.empty()) || !store.WorkingFile) return -1;
    try {
        std::string scratch;
        if (withinFields) scratch.reserve(MaxRecordBytes);
        if (!store.WorkingFile->Seek(0)) return -1;
        std::string_view line;
        int64_t length = 0;
        for (int r = 0; store.WorkingFile->ReadLineView(line, length); ++r) {
            if (r < first) continue;
            if (TestRecord(store, line, term1, term2, mode, withinFields, scratch)) return r;
        }
    } catch (const std::bad_alloc&) {
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
    }
    return -1;
}

int FindBackward(WorkStore& store, UiOwner owner, const std::string& term1, const std::string& term2,
                 int mode, int first, int withinFields) {
    if ((term1.empty() && term2.empty()) || !store.WorkingFile) return -1;
    try {
        std::string scratch, line;
        for (int r = std::min(first, store.RecordCount - 1); r >= 0; --r) {
            if (!store.ReadRecord(r, line)) return -1;
            if (TestRecord(store, line, term1, term2, mode, withinFields, scratch)) return r;
        }
    } catch (const std::bad_alloc&) {
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
    }
    return -1;
}

int RunSearch(WorkStore& store, UiOwner owner, int forward, int withinFields) {
    AppState& app = App();
    const std::string term1 = app.GetSearchTerm(0);
    const std::string term2 = app.GetSearchTerm(1);
    app.AddSearchHistory(0, term1);
    app.AddSearchHistory(1, term2);
    app.LoadSearchHistory();
    app.SetSearchTerm(0, term1);
    app.SetSearchTerm(1, term2);

    int r;
    if (forward) {
        const int first = store.SelFirstRecord >= 0 ? store.SelFirstRecord + 1 : 0;
        r = FindForward(store, owner, term1, term2, app.SearchCombineMode, first, withinFields);
    } else {
        const int first = store.SelFirstRecord >= 0 ? store.SelFirstRecord - 1 : store.RecordCount - 1;
        r = FindBackward(store, owner, term1, term2, app.SearchCombineMode, first, withinFields);
    }
    if (r < 0) {
        app.GetUi().SetStatusInfo("該当なし");
        return -1;
    }
    r = std::clamp(r, 0, std::max(store.RecordCount - 1, 0));
    store.SelFirstRecord = store.SelLastRecord = r;
    store.TopRecord = std::max(0, r - store.VisibleRows / 2);
    app.GetUi().SetStatusInfo("");
    app.StatusInfoText.clear();
    return r;
}

int CollectSearchHits(WorkStore& store, const std::string& term, SearchHitList& hits) {
    if (!store.WorkingFile || term.empty()) return 0;
    AppState& app = App();
    Ui& ui = app.GetUi();
    hits.SearchTerm = term;
    hits.HitTermLength = static_cast<int>(term.size());
    hits.HitCount = 0;
    hits.HitTexts.assign(MaxSearchHits, std::string());
    hits.HitRecords.assign(MaxSearchHits, 0);
    hits.HitOffsets.assign(MaxSearchHits, 0);
    const int context = std::max(app.HitLen, 0) * HitContextUnit;
    static const std::string open = Sjis(u8"【"), close = Sjis(u8"】");

    const int step = InitProgress(store.RecordCount);
    int pos = 0;
    if (store.WorkingFile->Seek(0)) {
        std::string_view line;
        int64_t length = 0;
        int r = 0;
        while (hits.HitCount < MaxSearchHits && store.WorkingFile->ReadLineView(line, length)) {
            for (size_t b = FindAtCharStart(line, term); b != std::string_view::npos;
                 b = FindAtCharStart(line, term, b + term.size())) {
                const auto i = static_cast<size_t>(hits.HitCount);
                const int at = static_cast<int>(b);
                hits.HitTexts[i] = HitContextBefore(line, at, context) + open + term + close +
                                   HitContextAfter(line, at + hits.HitTermLength, context);
                hits.HitRecords[i] = r;
                hits.HitOffsets[i] = at;
                if (++hits.HitCount == MaxSearchHits) break;
            }
            ++r;
            if (r % step == 0) ui.SetProgressPos(++pos);
        }
    }
    ui.SetProgressPos(0);
    ui.SetStatusInfo("");
    app.StatusInfoText.clear();
    return 1;
}

} // namespace dv
