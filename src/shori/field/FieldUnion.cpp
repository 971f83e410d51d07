/*
 * Joins the marked fields of each target record into one field at the place of the first marked
 * one and drops the other marked fields. JoinTargetFields runs Join on the records through
 * FieldLoop; the joining text comes from the caller, and JoiningText derives it from the saved
 * choice.
 */
#include "shori/field/FieldUnion.h"

#include <algorithm>

#include "common/SettingList.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "shori/common/FieldLoop.h"

namespace dv {

namespace {
constexpr const char* kSection = "FieldUnion";
constexpr int kChoiceGroup = 1; // saved before the joining text's check
} // namespace

const SettingList<FieldUnionOptions>& FieldUnionOptions::Settings() {
    using O = FieldUnionOptions;
    // clang-format off
    static const SettingList<O> list{
        Int("UnionText", &O::UnionText, 0, 3).SavedIn(kChoiceGroup),
        Text("Moji", &O::Moji),
        Flag("TopMain", &O::TopMain),
    };
    // clang-format on
    return list;
}

void FieldUnionOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void FieldUnionOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

void FieldUnionOptions::SaveChoice(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kChoiceGroup);
}

std::string FieldUnionOptions::JoiningText() const {
    switch (UnionText) {
    case 1:
        return " ";
    case 2: {
        // The full-width blank is converted to the data's Shift_JIS bytes once and kept for later
        // calls.
        static const std::string fullWidthBlank = Sjis(u8"　");
        return fullWidthBlank;
    }
    case 3:
        return Moji;
    default:
        return {};
    }
}

namespace {

// With the fields a, b, c, d, marks on b and d, d as the current field, topMain set and "-" as
// joiner, joined becomes "d-b" and the record a,d-b,c.
bool Join(const FieldRecord& r, int currentField, int topMain, std::string_view joiner, std::string& joined,
          std::string& out) {
    const int n = r.Count();
    const bool lead = topMain && currentField >= 0;
    joined.clear();
    // The current field leads even when it is not marked; its text then also stays in its own
    // place.
    if (lead && currentField < n) joined.assign(r.Fields[static_cast<size_t>(currentField)]);
    int firstTarget = -1;
    for (int j = 0; j < n; ++j) {
        if (!r.Marked(j)) continue;
        if (firstTarget < 0) firstTarget = j;
        if (lead && j == currentField) continue;
        const std::string_view f = r.Fields[static_cast<size_t>(j)];
        if (f.empty()) continue; // an empty field adds neither text nor joining text
        // Testing the text so far, not the position, avoids a leading joiner when the first marked
        // fields are empty.
        if (!joined.empty()) joined += joiner;
        joined += f;
    }
    if (firstTarget < 0) return false;
    out.clear();
    bool first = true;
    for (int j = 0; j < n; ++j) {
        const bool marked = r.Marked(j);
        if (marked && j != firstTarget) continue;
        // A flag decides about the delimiter, because an empty first field leaves out empty and
        // would otherwise lose the delimiter after it.
        if (!first) out += r.Delimiter;
        out += marked ? std::string_view(joined) : r.Fields[static_cast<size_t>(j)];
        first = false;
    }
    return true;
}

} // namespace

int JoinTargetFields(WorkStore& store, UiOwner owner, std::string_view joiner, int topMain) {
    const int current = store.CurrentField;
    // One buffer serves all records; Join clears it at the start of each.
    std::string joined;
    return FieldLoop(store, owner, ViewRecordRange(store))
        .RunRecords([&](const FieldRecord& r, std::string& out) {
            return Join(r, current, topMain, joiner, joined, out);
        });
}

} // namespace dv
