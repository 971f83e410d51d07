/*
 * Copies one field's text into new fields right after it, according to lists of condition texts.
 * RunFieldDistribution prepares the options once as Distribution entries, with ConditionLines
 * splitting each box, so that the work per record is only matching. For each record from FieldLoop
 * it builds the key, asks Matches, which goes through MatchDistributionCondition, and replaces the
 * target field with itself plus the new fields. Load and Save work from one settings list, so both
 * use the same keys.
 */
#include "shori/field/FieldFuriwake.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/CharConv.h"
#include "common/SettingList.h"
#include "common/Tokens.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/TextMatch.h"

namespace dv {

namespace {
constexpr const char* kSection = "FieldFuriwake";

// One distribution as the run tests it.
struct Distribution {
    std::vector<std::string> Conditions;
    int Kind = 1;
    bool All = false; // every condition must match (partial matches with AND)
};

// Without conditions nothing matches under either rule. The AND branch has to test for that
// itself, because all_of is true for an empty list; a box that begins with an empty line would
// otherwise match every key.
bool Matches(const Distribution& d, std::string_view key) {
    if (d.All) {
        return !d.Conditions.empty() &&
               std::all_of(d.Conditions.begin(), d.Conditions.end(),
                           [&](const auto& c) { return MatchDistributionCondition(key, c, d.Kind); });
    }
    return std::any_of(d.Conditions.begin(), d.Conditions.end(),
                       [&](const auto& c) { return MatchDistributionCondition(key, c, d.Kind); });
}
} // namespace

const SettingList<FieldFuriwakeOptions>& FieldFuriwakeOptions::Settings() {
    using O = FieldFuriwakeOptions;
    // clang-format off
    static const SettingList<O> list{
        // the boxes after the first empty one are stored empty
        Texts("Moji", &O::Moji).WrittenAs([](const O& o, int i) {
            return i < o.DistributionCount() ? o.Moji[static_cast<size_t>(i)] : std::string();
        }),
        Ints("Handan", &O::Handan, 0, 3),
        Int("And", &O::And, 0, 1).OrElse(0),
        Flag("SetBlank", &O::SetBlank),
        Flag("OnlyOne", &O::OnlyOne),
        // read by the dialog, which takes the view's field first
        Int("KeyField", &O::KeyField, 0, FieldCountPlus(-1)),
        Flags("Opt", &O::Opt),
    };
    // clang-format on
    return list;
}

void FieldFuriwakeOptions::Load(Profile& p, int fieldCount) {
    Settings().Load(p, kSection, *this, {fieldCount});
}

void FieldFuriwakeOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

// With no empty box, find_if returns the end and the count is all ten.
int FieldFuriwakeOptions::DistributionCount() const {
    const auto empty = std::find_if(Moji.begin(), Moji.end(), [](const std::string& m) { return m.empty(); });
    return static_cast<int>(empty - Moji.begin());
}

MatchOptions FieldFuriwakeOptions::Match() const {
    return MatchOptionsInBoxOrder(Opt);
}

std::vector<std::string> ConditionLines(std::string_view box) {
    std::string text(box);
    // CR LF as typed becomes LF; the conditions are the lines between.
    size_t w = 0;
    // Compacts in place: w never gets ahead of r, so no unread byte is overwritten. A CR without
    // an LF after it stays part of its line.
    for (size_t r = 0; r < text.size(); ++r)
        if (!(text[r] == '\r' && r + 1 < text.size() && text[r + 1] == '\n')) text[w++] = text[r];
    text.resize(w);
    std::vector<std::string> lines;
    // Token numbers start at 1. "A\n\nB" gives only "A", since the empty second token ends the
    // list.
    for (int k = 1; k <= FieldFuriwakeOptions::MaxConditions; ++k) {
        std::string line = GetToken(text, k, '\n');
        if (line.empty()) break;
        lines.push_back(std::move(line));
    }
    return lines;
}

int MatchDistributionCondition(std::string_view key, std::string_view condition, int kind) {
    // Indexed by kind, so the order has to follow the values of DistributionMatch.
    static constexpr MatchKind kinds[] = {MatchKind::Equal, MatchKind::Contains, MatchKind::StartsWith,
                                          MatchKind::EndsWith};
    if (kind < 0 || kind > 3) return 0;
    return TextMatch(key, condition, kinds[kind]) ? 1 : 0;
}

int RunFieldDistribution(WorkStore& store, UiOwner owner, RecordRange range, const FieldFuriwakeOptions& o) {
    AppState& app = App();
    const MatchOptions match = o.Match();
    const bool normalise = std::any_of(o.Opt.begin(), o.Opt.end(), [](int f) { return f != 0; });
    const int m = o.DistributionCount();
    std::vector<Distribution> dists(static_cast<size_t>(m));
    for (size_t i = 0; i < dists.size(); ++i) {
        Distribution& d = dists[i];
        d.Conditions = ConditionLines(o.Moji[i]);
        // Conditions keep their blanks, hyphens and parentheses; only case follows the key.
        if (match[MatchIgnoreCase])
            for (std::string& c : d.Conditions) UpperCaseCp932(c);
        d.Kind = std::clamp(o.Handan[i], 0, 3);
        // AND applies to partial matches only. With the conditions "AB" and "CD", the key "xABCDy"
        // meets both partially, but no key could be equal to both.
        d.All = o.And != 0 && d.Kind == static_cast<int>(DistributionMatch::Partial);
    }
    const int t = o.KeyField;
    std::string key, value;
    std::vector<char> hit(dists.size());
    return FieldLoop(store, owner, range).RunRecords([&](const FieldRecord& r, std::string& out) {
        if (t < 0 || t >= r.Count()) return false;
        key.assign(r.Fields[static_cast<size_t>(t)]);
        if (normalise) key = NormalizeForMatch(app, std::move(key), match);
        bool matched = false;
        // The flags are shared by all records, so they are cleared here; after the OnlyOne break
        // the later distributions rely on this 0.
        std::fill(hit.begin(), hit.end(), 0);
        for (size_t i = 0; i < dists.size(); ++i) {
            if (!Matches(dists[i], key)) continue;
            hit[i] = 1;
            matched = true;
            if (o.OnlyOne) break;
        }
        // The target field and the new fields after it, put in its place.
        value.clear();
        if (!(o.SetBlank && matched)) value = key;
        // A miss adds its delimiter too, so each rewritten record grows by the same number of
        // fields. With a comma as delimiter, key "AB" and only the second of two distributions
        // matching, the value is "AB,,AB", or ",,AB" when the target is blanked.
        for (char h : hit) {
            value += r.Delimiter;
            if (h) value += key;
        }
        return InsertFieldAt(r.Fields, r.Delimiter, t, InsertSide::Over, value, out);
    });
}

} // namespace dv
