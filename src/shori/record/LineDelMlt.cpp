#include "shori/record/LineDelMlt.h"

#include <algorithm>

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
            i += ByteTestCharLen(v, i);
        }
    }
    return false;
}

} // namespace

void LineDelMltParams::Load(Profile& p) {
    KeyField = p.GetInt(Section, "KeyField", 0);
    BetweenNum = p.GetInt(Section, "BetweenNum", 0);
    for (size_t i = 0; i < Excluded.size(); ++i)
        Excluded[i] = p.GetString(Section, "Goku" + std::to_string(i), "");
    TailNoNum = p.GetInt(Section, "TailNoNum", 0);
    TailNumKeta = p.GetInt(Section, "TailNumKeta", 0);
    NumKeta = std::clamp(p.GetInt(Section, "NumKeta", 0), 2, 99);
    DelOrLeave = p.GetInt(Section, "DelOrLeave", 1) != 0 ? 1 : 0;
}

void LineDelMltParams::SaveConditions(Profile& p) const {
    p.WriteInt(Section, "KeyField", KeyField);
    p.WriteInt(Section, "BetweenNum", BetweenNum);
    for (size_t i = 0; i < Excluded.size(); ++i)
        p.WriteString(Section, "Goku" + std::to_string(i), Excluded[i]);
    p.WriteInt(Section, "TailNoNum", TailNoNum);
    p.WriteInt(Section, "TailNumKeta", TailNumKeta);
}

void LineDelMltParams::SaveRun(Profile& p) const {
    p.WriteInt(Section, "NumKeta", NumKeta);
    p.WriteInt(Section, "DelOrLeave", DelOrLeave);
}

bool MatchesDigitConditions(std::string_view v, const LineDelMltParams& params) {
    if (v.empty()) return false;
    if (params.BetweenNum && HasGapBetweenDigits(v, params.Excluded)) return true;
    if (params.TailNoNum && !IsDigit(v.back())) return true;
    if (params.TailNumKeta) {
        int digits = 0;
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
                return MatchesDigitConditions(rec.Field(key), params) != deleteMatching;
            },
            counts))
        return 0;
    return CheckDeleteOutcome(owner, counts, store.RecordCount, MatchWordsText(deleteMatching)) ? 1 : 0;
}

} // namespace dv
