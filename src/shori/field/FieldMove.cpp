/*
 * Copies a source field over the destination fields of the same record whose own content meets a
 * condition. The options are loaded and saved through one settings list, split into groups so that
 * a start can save each part as its check passes. RunFieldMove sorts the destinations once, then
 * lets FieldLoop call it for the records, where MoveConditionMet decides on each destination. For
 * the Range condition ReadMoveBounds must have filled Lower and Upper beforehand.
 */
#include "shori/field/FieldMove.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "common/Numbers.h"
#include "common/SettingList.h"
#include "platform/Profile.h"
#include "shori/common/TextMatch.h"

namespace dv {

namespace {
constexpr const char* kSection = "FieldMove";
// Written one after another as the start's checks pass.
constexpr int kFieldsGroup = 1, kTextGroup = 2, kBoundsGroup = 3;
} // namespace

const SettingList<FieldMoveOptions>& FieldMoveOptions::Settings() {
    using O = FieldMoveOptions;
    // A destination is stored 1-based, 0 for none. The member Text hides dv::Text here.
    auto fromStored = [](int v) { return v - 1; };
    // Stored 3 is member 2, and stored 0 is member -1, which RunFieldMove skips as unused.
    auto toStored = [](int v) { return v + 1; };
    // clang-format off
    static const SettingList<O> list{
        Int("SelField", &O::Source, 0, FieldCountPlus(-1)).SavedIn(kFieldsGroup),
        Ints("Saki", &O::Targets, 0, FieldCountPlus(0)).StoredAs(fromStored, toStored).SavedIn(kFieldsGroup),
        Int("Joken", &O::Kind, 0, 3).SavedIn(kFieldsGroup),
        dv::Text("RText", &O::Text).SavedIn(kTextGroup),
        dv::Text("Min", &O::Min).SavedIn(kBoundsGroup),
        dv::Text("Max", &O::Max).SavedIn(kBoundsGroup),
        Flag("DoBlank", &O::BlankSource),
        Flag("FirstOnly", &O::FirstOnly),
    };
    // clang-format on
    return list;
}

void FieldMoveOptions::Load(Profile& p, int fieldCount) {
    Settings().Load(p, kSection, *this, {fieldCount});
}

void FieldMoveOptions::SaveFields(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kFieldsGroup);
}

void FieldMoveOptions::SaveText(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kTextGroup);
}

void FieldMoveOptions::SaveBounds(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kBoundsGroup);
}

void FieldMoveOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

// Range compares with Lower and Upper, not with the typed Min and Max, so ReadMoveBounds has to
// run first. NotBlank tests for an empty text, so a field of spaces counts as not blank.
bool MoveConditionMet(std::string_view content, const FieldMoveOptions& o) {
    switch (o.Kind) {
    case MoveCondition::Equal:
        return content == o.Text;
    case MoveCondition::Contains:
        return TextMatch(content, o.Text, MatchKind::Contains);
    case MoveCondition::Range: {
        const double v = DecimalValue(content);
        return o.Lower <= v && v <= o.Upper;
    }
    case MoveCondition::NotBlank:
        return !content.empty();
    }
    return false;
}

// Both bounds are written even when the result is false. An empty lower text and "10" let through
// any number up to 10; "5" and "3" give false, while equal bounds are in order.
bool ReadMoveBounds(std::string_view minText, std::string_view maxText, double& lower, double& upper) {
    lower = minText.empty() ? std::numeric_limits<double>::lowest() : DecimalValue(minText);
    upper = maxText.empty() ? std::numeric_limits<double>::max() : DecimalValue(maxText);
    return lower <= upper;
}

int RunFieldMove(WorkStore& store, UiOwner owner, RecordRange range, const FieldMoveOptions& o) {
    // The destinations as a set of field numbers, visited in ascending order.
    std::vector<int> targets;
    for (int t : o.Targets)
        if (t >= 0) targets.push_back(t);
    // Ascending order lets the loop below stop at the first number past the record's end and makes
    // FirstOnly pick the lowest field. A field named twice is kept once.
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    std::vector<std::string_view> fields;
    return FieldLoop(store, owner, range).RunRecords([&](const FieldRecord& r, std::string& out) {
        const int n = r.Count();
        // A record that lacks the source field, or has it empty, is declined before out is
        // touched.
        if (o.Source >= n || r.Fields[static_cast<size_t>(o.Source)].empty()) return false;
        const std::string_view source = r.Fields[static_cast<size_t>(o.Source)];
        fields.assign(r.Fields.begin(), r.Fields.end());
        bool moved = false;
        for (int j : targets) {
            if (j >= n) break;
            // The test reads the record's own content in r.Fields, not the changed views in
            // fields, so one copy cannot affect the test of a later destination.
            if (!MoveConditionMet(r.Fields[static_cast<size_t>(j)], o)) continue;
            fields[static_cast<size_t>(j)] = source;
            moved = true;
            if (o.FirstOnly) break;
        }
        // Take the record x,b,,d with Source 0, destinations 1 and 3 and NotBlank: FirstOnly gives
        // x,x,,d, and BlankSource makes that ,x,,d. When no destination qualified the source keeps
        // its text.
        if (o.BlankSource && moved) fields[static_cast<size_t>(o.Source)] = {};
        out.clear();
        for (int j = 0; j < n; ++j) {
            if (j > 0) out += r.Delimiter;
            out += fields[static_cast<size_t>(j)];
        }
        return true;
    });
}

} // namespace dv
