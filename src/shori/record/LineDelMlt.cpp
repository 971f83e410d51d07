/*
 * Decides from the half-width digits in one key field whether a record is kept.
 * MatchesDigitConditions joins the checked conditions with OR, and LineDelMltWorker turns its
 * answer into keep or delete for the view's selected records. The settings are saved in two steps,
 * since a start without any condition is refused in between.
 */
#include "shori/record/LineDelMlt.h"

#include <algorithm>

#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"

namespace dv {

namespace {

constexpr const char* Section = "LineDelMlt";

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Condition (1): the first gap (a non-digit run with a digit on each side) that is
// none of the non-empty excluded strings.
bool HasGapBetweenDigits(std::string_view v, const std::array<std::string, 10>& excluded) {
    bool seenDigit = false;
    size_t gapStart = std::string_view::npos;
    for (size_t i = 0; i < v.size();) {
        if (IsDigit(v[i])) {
            if (seenDigit && gapStart != std::string_view::npos) {
                // The whole gap must equal an excluded string. With "-" excluded, "12-34" has no
                // hit, but "12--34" has one. An excluded gap does not end the search, so "1-2/3"
                // still hits at "/".
                const std::string_view gap = v.substr(gapStart, i - gapStart);
                if (std::none_of(excluded.begin(), excluded.end(),
                                 [gap](const std::string& e) { return !e.empty() && e == gap; }))
                    return true;
            }
            seenDigit = true;
            gapStart = std::string_view::npos;
            ++i;
        } else {
            if (gapStart == std::string_view::npos) gapStart = i;
            // Steps over whole characters, so a gap holds complete double-byte characters.
            i += ByteTestCharLen(v, i);
        }
    }
    return false;
}

} // namespace

namespace {
constexpr int kRunGroup = 1; // written after the condition check
} // namespace

const SettingList<LineDelMltParams>& LineDelMltParams::Settings() {
    using O = LineDelMltParams;
    // clang-format off
    static const SettingList<O> list{
        Int("KeyField", &O::KeyField),
        Int("BetweenNum", &O::BetweenNum),
        Texts("Goku", &O::Excluded),
        Int("TailNoNum", &O::TailNoNum),
        Int("TailNumKeta", &O::TailNumKeta),
        Int("NumKeta", &O::NumKeta, 2, 99).SavedIn(kRunGroup),
        Flag("DelOrLeave", &O::DelOrLeave).SavedIn(kRunGroup),
    };
    // clang-format on
    return list;
}

void LineDelMltParams::Load(Profile& p) {
    Settings().Load(p, Section, *this);
}

void LineDelMltParams::SaveConditions(Profile& p) const {
    Settings().Save(p, Section, *this);
}

void LineDelMltParams::SaveRun(Profile& p) const {
    Settings().SaveGroup(p, Section, *this, kRunGroup);
}

bool MatchesDigitConditions(std::string_view v, const LineDelMltParams& params) {
    if (v.empty()) return false;
    if (params.BetweenNum && HasGapBetweenDigits(v, params.Excluded)) return true;
    // A byte test is enough: the second byte of a double-byte CP932 character is never in the
    // range of 0 to 9.
    if (params.TailNoNum && !IsDigit(v.back())) return true;
    if (params.TailNumKeta) {
        int digits = 0;
        // With NumKeta 3, "A0123" counts 4 digits and matches, while "A12" counts 2 and does not.
        for (size_t i = v.size(); i > 0 && IsDigit(v[i - 1]); --i) ++digits;
        if (digits >= params.NumKeta) return true;
    }
    return false;
}

int LineDelMltWorker(WorkStore& store, UiOwner owner, const LineDelMltParams& params, KeepCounts& counts) {
    const int key = params.KeyField;
    const bool deleteMatching = params.DelOrLeave == 0;
    const RecordRange range = ViewRecordRange(store);
    if (!KeepRecords(
            store, owner, range, key + 1,
            [&](const RecordFields& rec) {
                // True keeps the record. When matching records are deleted, a match gives true !=
                // true, so the record goes; in the other mode the same match is kept.
                return MatchesDigitConditions(rec.Field(key), params) != deleteMatching;
            },
            counts))
        return 0;
    return CheckDeleteOutcome(owner, counts, store.RecordCount, MatchWordsText(deleteMatching)) ? 1 : 0;
}

} // namespace dv
