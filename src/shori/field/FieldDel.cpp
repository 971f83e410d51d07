/*
 * Deletes columns in two stages. ChooseDeleteColumns first marks the columns, either from the
 * store's field marks or by searching one record through FindFieldsContaining, and refuses a
 * choice of none or all. DeleteTargetFields then rebuilds each record in the range from that
 * column mask, dropping the marked fields or keeping just those.
 */
#include "shori/field/FieldDel.h"

#include <algorithm>
#include <cstdlib>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/TextMatch.h"

namespace dv {

namespace {
constexpr const char* kSection = "FieldDel";
}

const SettingList<FieldDelOptions>& FieldDelOptions::Settings() {
    using O = FieldDelOptions;
    // clang-format off
    static const SettingList<O> list{
        Text("Moji", &O::Moji),
        Flag("CheckField", &O::CheckField),
        Flag("Del", &O::Del),
    };
    // clang-format on
    return list;
}

void FieldDelOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void FieldDelOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

int ParseRecordNumber(std::string_view typed, int recordCount) {
    // Grouping commas are dropped, so "1,234" reads as 1234. Text without a leading number gives 0
    // and ends up as 1, and too large a number ends up as the record count. With no records the
    // result is still 1.
    std::string digits;
    for (char c : typed)
        if (c != ',') digits += c;
    const long long v = std::strtoll(digits.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, 1, std::max(1, recordCount)));
}

int FindFieldsContaining(WorkStore& store, int record, std::string_view what, std::vector<char>& columns) {
    columns.assign(static_cast<size_t>(std::max(0, store.FieldCount)), 0);
    std::string line;
    // On a failed read the result is -1 and the columns are already sized and all zero.
    if (!store.ReadRecord(record, line)) return -1;
    const std::string& d = App().FieldDelimiter;
    std::vector<std::string_view> fields;
    SplitFieldViews(line, d.empty() ? ',' : d[0], std::clamp(store.FieldCount, 1, MaxFields), fields);
    int count = 0;
    // Both bounds are needed: the split asks for at least one field, while a field count of 0
    // leaves the columns empty.
    for (size_t j = 0; j < fields.size() && j < columns.size(); ++j)
        if (TextMatch(fields[j], what, MatchKind::Contains)) columns[j] = 1, ++count;
    return count;
}

int ChooseDeleteColumns(WorkStore& store, UiOwner owner, int checkField, int record, std::string_view what,
                        std::vector<char>& columns) {
    int chosen = 0;
    if (checkField) {
        columns.assign(static_cast<size_t>(std::max(0, store.FieldCount)), 0);
        for (size_t j = 0; j < columns.size() && j < store.FieldMarks.size(); ++j)
            if (store.FieldMarks[j] == 1) columns[j] = 1, ++chosen;
    } else {
        chosen = FindFieldsContaining(store, record, what, columns);
        // A failed read ends the choice without a message from here.
        if (chosen < 0) return 0;
    }
    // Tested before the empty choice, so a store with no fields gets 30323 and not 30319. The
    // choice of every field is refused whichever way the deletion will go.
    if (chosen == store.FieldCount) {
        MessageBoxById(owner, "", 30323, mb::Ok | mb::IconError);
        return 0;
    }
    if (chosen == 0) {
        MessageBoxById(owner, "", 30319, mb::Ok | mb::IconError);
        return 0;
    }
    return 1;
}

int DeleteTargetFields(WorkStore& store, UiOwner owner, RecordRange range, const std::vector<char>& columns,
                       int del) {
    return FieldLoop(store, owner, range).RunRecords([&](const FieldRecord& r, std::string& out) {
        bool first = true;
        for (int j = 0; j < r.Count(); ++j) {
            const bool chosen = static_cast<size_t>(j) < columns.size() && columns[static_cast<size_t>(j)];
            // With del set the chosen fields are dropped, otherwise the others are: with B chosen
            // in A, B, C the result is A, C or just B. A field beyond the mask counts as not
            // chosen.
            if (chosen == (del != 0)) continue;
            // The flag, not an empty output, tells whether a delimiter is due: when the first
            // field kept is itself empty, its delimiter must still be written.
            if (!first) out += r.Delimiter;
            out += r.Fields[static_cast<size_t>(j)];
            first = false;
        }
        return true;
    });
}

} // namespace dv
