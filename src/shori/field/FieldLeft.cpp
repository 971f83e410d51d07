/*
 * Removes unwanted marked fields from each record and moves the remaining marked texts together.
 * CloseUpFields takes the marked columns from the store and, for each record, first makes a
 * comparison key for every marked field, then walks the fields once. Kept marked texts collect in
 * a block that is written at the last marked column, followed by the freed places. A single marked
 * field takes a separate, simpler path. The keys only decide what is dropped; the texts written
 * are the original ones.
 */
#include "shori/field/FieldLeft.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/SettingList.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/TextMatch.h"

namespace dv {

namespace {
constexpr const char* kSection = "FieldLeft";
constexpr int kChoicesGroup = 1; // saved before the fill text's checks
} // namespace

const SettingList<FieldLeftOptions>& FieldLeftOptions::Settings() {
    using O = FieldLeftOptions;
    // clang-format off
    static const SettingList<O> list{
        Int("Shori", &O::Shori, 0, 3).OrElse(0).SavedIn(kChoicesGroup),
        Int("EmpField", &O::EmpField, 0, 2).OrElse(0).SavedIn(kChoicesGroup),
        Text("RepMoji", &O::RepMoji).SavedIn(kChoicesGroup),
        Flags("Opt", &O::Opt),
    };
    // clang-format on
    return list;
}

void FieldLeftOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void FieldLeftOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

// Writes only the entries marked with the choices group; the comparison options keep their stored
// values until Save.
void FieldLeftOptions::SaveChoices(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kChoicesGroup);
}

MatchOptions FieldLeftOptions::Match() const {
    return MatchOptionsInBoxOrder(Opt);
}

// The keys of all marked fields left of l must already be set for the current record. Two empty
// keys count as equal, so the caller asks only about keys that have text.
int HasEarlierEqualKey(const std::vector<std::string>& keys, const int* marks, int l) {
    for (int i = 0; i < l; ++i)
        if (marks[i] && keys[static_cast<size_t>(i)] == keys[static_cast<size_t>(l)]) return 1;
    return 0;
}

int CloseUpFields(WorkStore& store, UiOwner owner, RecordRange range, const FieldLeftOptions& options) {
    AppState& app = App();
    const int* marks = store.FieldMarks.data();
    const int limit = std::clamp(store.FieldCount, 0, MaxFields);
    int first = -1, last = -1;
    for (int j = 0; j < limit; ++j)
        if (marks[j]) {
            if (first < 0) first = j;
            last = j;
        }
    // With nothing marked the result is 0 and no record is processed.
    if (first < 0) return 0;
    const MatchOptions match = options.Match();
    // Method 0 looks at the texts as they are. With the other methods a field also counts as empty
    // when normalising leaves nothing of its text.
    const bool normalise = options.Shori > 0 &&
                           std::any_of(options.Opt.begin(), options.Opt.end(), [](int o) { return o != 0; });
    const int method = options.Shori;
    std::vector<std::string> keys(static_cast<size_t>(std::max(1, limit)));
    std::string block;

    return FieldLoop(store, owner, range).RunRecords([&](const FieldRecord& r, std::string& out) {
        const int n = r.Count();
        const char d = r.Delimiter;
        // Adds one place per dropped field, each ending in a delimiter. With EmpField 2 nothing is
        // added, so the record ends up with fewer fields.
        auto freed = [&](int dropped) {
            for (int k = 0; k < dropped; ++k) {
                if (options.EmpField == 0) out += d;
                if (options.EmpField == 1) (out += options.RepMoji) += d;
            }
        };
        // Here the freed place goes to the end of the record, not to the marked column. With the
        // second field marked and EmpField 0, "A,,B,C" becomes "A,B,C,".
        if (first == last) {
            // One marked field: an empty one is closed up by the fields right of it.
            if (first >= n || !r.Fields[static_cast<size_t>(first)].empty()) return false;
            for (int j = 0; j < n; ++j)
                if (j != first) (out += r.Fields[static_cast<size_t>(j)]) += d;
            freed(1);
            // Every field was written with a delimiter after it, so one is left over. The output
            // can be empty when the only field of a record was removed.
            if (!out.empty()) out.pop_back();
            return true;
        }
        // The keys are reused between records, so just the marked fields this record has are
        // refreshed, and the walk below reads no others.
        for (int j = first; j <= last && j < n; ++j) {
            if (!marks[j]) continue;
            std::string& key = keys[static_cast<size_t>(j)];
            key.assign(r.Fields[static_cast<size_t>(j)]);
            if (normalise) key = NormalizeForMatch(app, std::move(key), match);
        }
        block.clear();
        int dropped = 0;
        std::string_view leftKey;
        for (int l = 0; l < n; ++l) {
            const std::string_view text = r.Fields[static_cast<size_t>(l)];
            if (!marks[l]) {
                (out += text) += d;
            } else {
                const std::string& key = keys[static_cast<size_t>(l)];
                bool drop = key.empty();
                // The leftmost key is the reference for methods 1 and 2. When it is empty, those
                // methods drop only empty fields in this record.
                if (l == first) {
                    leftKey = key;
                } else if (!drop) {
                    // With "AB" leftmost, method 1 drops another "AB", and method 2 drops "xABy"
                    // as well.
                    drop =
                        (method == 1 && !leftKey.empty() && key == leftKey) ||
                        (method == 2 && !leftKey.empty() && TextMatch(key, leftKey, MatchKind::Contains)) ||
                        (method == 3 && HasEarlierEqualKey(keys, marks, l));
                }
                if (drop)
                    ++dropped;
                else
                    (block += text) += d;
            }
            // The freed places have to follow the kept texts, so both wait for this column. With
            // the first three fields marked, method 1 and EmpField 0, "A,,A,B" collects "A," with
            // two dropped and ends as "A,,,B".
            if (l == last) {
                out += block;
                freed(dropped);
            }
        }
        // A record that ends before the last marked column never reached the step above, so its
        // kept texts are written here; otherwise they would be lost.
        if (n <= last) {
            out += block;
            freed(dropped);
        }
        if (!out.empty()) out.pop_back();
        return true;
    });
}

} // namespace dv
