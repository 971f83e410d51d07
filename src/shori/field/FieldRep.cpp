/*
 * Rewrites the target fields whose text meets a condition. FieldLoop hands each field to the
 * lambda in ReplaceMatchingFields, which asks MeetsFieldRepCondition first and has
 * ReplacedFieldText build the new text when it holds. The settings list behind loading and saving
 * puts the condition and its text into groups of their own, so that a start can save them before
 * later checks.
 */
#include "shori/field/FieldRep.h"

#include <algorithm>

#include "common/SettingList.h"
#include "platform/Profile.h"
#include "shori/common/TextMatch.h"

namespace dv {

namespace {
constexpr const char* kSection = "FieldRep";
constexpr int kConditionGroup = 1;     // saved before the condition text's check
constexpr int kConditionTextGroup = 2; // saved before the replacement's check
} // namespace

// The ranges of Joken and Shori match the five and three radio buttons that the dialog indexes
// with the loaded values.
const SettingList<FieldRepOptions>& FieldRepOptions::Settings() {
    using O = FieldRepOptions;
    // clang-format off
    static const SettingList<O> list{
        Int("Joken", &O::Joken, 0, 4).SavedIn(kConditionGroup),
        Text("MojiA", &O::MojiA).SavedIn(kConditionTextGroup),
        Int("Shori", &O::Shori, 0, 2),
        Text("MojiB", &O::MojiB),
        Flag("BoxOrg", &O::BoxOrg),
        Flag("BoxAdd", &O::BoxAdd),
    };
    // clang-format on
    return list;
}

void FieldRepOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void FieldRepOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

void FieldRepOptions::SaveCondition(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kConditionGroup);
}

void FieldRepOptions::SaveConditionText(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kConditionTextGroup);
}

bool MeetsFieldRepCondition(std::string_view text, const FieldRepOptions& o) {
    switch (o.Joken) {
    case 1:
        return !TextMatch(text, o.MojiA, MatchKind::Contains);
    case 2:
        return TextMatch(text, o.MojiA, MatchKind::Contains);
    case 3:
        return TextMatch(text, o.MojiA, MatchKind::StartsWith);
    case 4:
        return TextMatch(text, o.MojiA, MatchKind::EndsWith);
    // Takes Joken 0 and any value outside 1 .. 4 as a test for equality.
    default:
        return TextMatch(text, o.MojiA, MatchKind::Equal);
    }
}

// With old "abc" and MojiB "x", Shori 1 and BoxOrg give x(abc); Shori 2 with both boxes gives
// (abc)(x). An empty old text still gets its parentheses, as in ()x. Since out is cleared first,
// old must not be a view into it.
void ReplacedFieldText(std::string_view old, const FieldRepOptions& o, std::string& out) {
    out.clear();
    auto put = [&out](std::string_view text, bool parenthesised) {
        if (parenthesised) out += '(';
        out += text;
        if (parenthesised) out += ')';
    };
    switch (o.Shori) {
    case 1:
        put(o.MojiB, o.BoxAdd);
        put(old, o.BoxOrg);
        break;
    case 2:
        put(old, o.BoxOrg);
        put(o.MojiB, o.BoxAdd);
        break;
    // A full replacement ignores BoxOrg and BoxAdd.
    default:
        out = o.MojiB;
        break;
    }
}

int ReplaceMatchingFields(WorkStore& store, UiOwner owner, RecordRange range, const FieldRepOptions& o) {
    return FieldLoop(store, owner, range).RunFields([&](int, std::string_view text, std::string& out) {
        // A field that fails the condition is declined with out left alone.
        if (!MeetsFieldRepCondition(text, o)) return false;
        ReplacedFieldText(text, o, out);
        return true;
    });
}

} // namespace dv
