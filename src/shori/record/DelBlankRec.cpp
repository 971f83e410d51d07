/*
 * Removes records whose marked fields are empty by handing KeepRecords a predicate that negates
 * IsBlankRecord. The worker takes the marks from the store and the range from the view, then
 * reports the deleted count through App().ResultMessage; the rule itself is kept in the profile.
 */
#include "shori/record/DelBlankRec.h"

#include <algorithm>
#include <cstdio>

#include "common/AppState.h"
#include "common/SettingList.h"
#include "document/WorkStore.h"

namespace dv {

namespace {
constexpr const char* Section = "DelBlankRec";
}

const SettingList<DelBlankRecParams>& DelBlankRecParams::Settings() {
    using O = DelBlankRecParams;
    // clang-format off
    static const SettingList<O> list{
        Int("And", &O::Rule, 0, 2),
    };
    // clang-format on
    return list;
}

void DelBlankRecParams::Load(Profile& p) {
    Settings().Load(p, Section, *this);
}

void DelBlankRecParams::Save(Profile& p) const {
    Settings().Save(p, Section, *this);
}

// The first field that decides ends the scan; falling through means delete for And and Only, keep
// for Or. With fields 2 and 3 marked, the record "a,,x" is deleted under Or but kept under And.
bool IsBlankRecord(const RecordFields& rec, const int* marks, int rule) {
    for (int i = 0; i < rec.Count; ++i) {
        const bool empty = rec.Fields[i].empty();
        if (marks[i]) {
            if (rule == DelBlankRecParams::Or && empty) return true;
            if (rule != DelBlankRecParams::Or && !empty) return false;
        } else if (rule == DelBlankRecParams::Only && empty) {
            return false;
        }
    }
    return rule != DelBlankRecParams::Or;
}

int DelBlankRecWorker(WorkStore& store, UiOwner owner, const DelBlankRecParams& params, KeepCounts& counts) {
    const int* marks = store.FieldMarks.data();
    int needed = 0; // AND and OR read up to the last marked field, ONLY every field
    if (params.Rule != DelBlankRecParams::Only)
        for (int i = 0; i < store.FieldCount; ++i)
            if (marks[i]) needed = i + 1;
    // 0 stands for every field, which suits ONLY; the other rules ask for at least one. Marks on
    // fields 2 and 5 give 5.
    if (params.Rule != DelBlankRecParams::Only && needed == 0) needed = 1;
    const RecordRange range = ViewRecordRange(store);
    if (!KeepRecords(
            store, owner, range, needed,
            [&](const RecordFields& rec) { return !IsBlankRecord(rec, marks, params.Rule); }, counts))
        return 0;
    char text[64];
    std::snprintf(text, sizeof text, "削除レコード件数 : %lld件", static_cast<long long>(counts.Deleted));
    App().ResultMessage = text;
    return 1;
}

} // namespace dv
