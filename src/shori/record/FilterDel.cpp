/*
 * Lists the distinct values of a field and deletes records by whether their fields hold checked
 * ones. FillFilterValues supplies the lists; PrepareFilterDel checks the user's choices, saves
 * them and turns them into a FilterDelRun; FilterDelWorker hands that run to KeepRecords with
 * FilterRecordMatches as the test; ConfirmFilterDelete then asks whether the result stands. Fields
 * count from 1 in the inputs and the profile, from 0 in the run.
 */
#include "shori/record/FilterDel.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/SettingList.h"
#include "document/WorkStore.h"

namespace dv {

namespace {

constexpr const char* Section = "FilterDel";

std::string Grouped(int64_t n) {
    return InsertThousandsSeparators(std::to_string(n));
}

} // namespace

namespace {
// Sets the two choices apart from the filter fields, which are saved before the check that some
// filter is used.
constexpr int kChoicesGroup = 1;
} // namespace

const SettingList<FilterDelParams>& FilterDelParams::Settings() {
    using O = FilterDelParams;
    // clang-format off
    static const SettingList<O> list{
        Ints("Filter", &O::Filter).NumberedFrom(1),
        Int("DelType", &O::DelType, 1, 2).OrElse(2).SavedIn(kChoicesGroup),
        Int("AndOrOr", &O::AndOrOr, 0, 1).OrElse(0).SavedIn(kChoicesGroup),
    };
    // clang-format on
    return list;
}

void FilterDelParams::Load(Profile& p) {
    Settings().Load(p, Section, *this);
}

void FilterDelParams::SaveFilters(Profile& p) const {
    Settings().Save(p, Section, *this);
}

void FilterDelParams::SaveChoices(Profile& p) const {
    Settings().SaveGroup(p, Section, *this, kChoicesGroup);
}

bool FillFilterValues(WorkStore& store, UiOwner owner, int field, std::vector<std::string>& values) {
    values.clear();
    if (!store.WorkingFile || field < 1) return false;
    AppState& app = App();
    Ui& ui = app.GetUi();
    app.StartProcessingClock();
    try {
        const std::string& d = app.FieldDelimiter;
        const char delimiter = d.empty() ? ',' : d[0];
        std::vector<std::string_view> fields;
        fields.reserve(static_cast<size_t>(field) + 1);
        // Holds its own copies, since the views in fields point into a line that the next read
        // replaces.
        std::unordered_set<std::string> seen;
        if (!store.WorkingFile->Seek(0)) return false;
        const int step = InitProgress(store.RecordCount);
        int pos = 0, untilStep = step;
        std::string_view line;
        int64_t length = 0;
        bool full = false;
        while (!full && store.WorkingFile->ReadLineView(line, length)) {
            SplitFieldViews(line, delimiter, field + 1, fields);
            // A record with too few fields counts as holding the empty value: field 4 of "a,b"
            // puts an empty entry in the list.
            const std::string_view v = static_cast<int>(fields.size()) >= field
                                           ? fields[static_cast<size_t>(field - 1)]
                                           : std::string_view();
            if (seen.emplace(v).second) {
                values.emplace_back(v);
                // Reaching the limit ends the reading, so a field with exactly 3000 distinct
                // values brings message 30093 too.
                full = values.size() >= MaxFilterValues;
            }
            if (--untilStep == 0) {
                untilStep = step;
                ui.SetProgressPos(++pos);
            }
        }
        ui.SetProgressPos(0);
        if (store.WorkingFile->Failed()) {
            // Values of part of the data are no list of the field's values.
            values.clear();
            store.ShowDataReadFailure(owner);
            return false;
        }
        if (full) MessageBoxById(owner, "", 30093, mb::Ok | mb::IconInformation);
        ShowProcessingTime(app);
        return true;
    } catch (const std::bad_alloc&) {
        ui.SetProgressPos(0);
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
        return false;
    }
}

// Checks and converts all filters before anything is saved, so a filter without a checked value
// ends the start with the profile untouched.
bool PrepareFilterDel(UiOwner owner, const std::array<FilterInput, FilterCount>& inputs, int delType,
                      int andFlag, int fieldCount, FilterDelRun& run, int& focus) {
    focus = -1;
    Profile& prof = App().GetProfile();
    std::array<int, FilterCount> fields{};
    for (int i = 0; i < FilterCount; ++i) {
        const FilterInput& in = inputs[static_cast<size_t>(i)];
        FilterDelRun::Filter& f = run.Filters[static_cast<size_t>(i)];
        f = {};
        // The field the list was filled from: its values are the field's values.
        const int field = in.HasList ? std::clamp(in.Field, 0, fieldCount) : 0;
        if (field > 0) {
            if (in.Checked.empty()) {
                char prefix[64];
                std::snprintf(prefix, sizeof prefix, "「フィルター%d」の文字列に", i + 1);
                MessageBoxById(owner, prefix, 30309, mb::Ok | mb::IconError);
                focus = i;
                return false;
            }
            f.Field = field - 1;
            f.Values.assign(in.Checked.begin(),
                            in.Checked.begin() +
                                static_cast<ptrdiff_t>(std::min(in.Checked.size(), MaxFilterValues)));
            f.Set.reserve(f.Values.size());
            // The views point into f.Values, so Values must not change from here on; the Set of a
            // copied run would still refer to the strings of the original.
            for (const std::string& v : f.Values) f.Set.insert(v);
        }
        fields[static_cast<size_t>(i)] = field;
    }
    FilterDelParams saved;
    saved.Filter = fields;
    saved.SaveFilters(prof);
    if (std::all_of(fields.begin(), fields.end(), [](int f) { return f == 0; })) {
        MessageBoxById(owner, "", 30095, mb::Ok | mb::IconError);
        focus = FilterFocusField1;
        return false;
    }
    run.DelType = delType == 1 ? 1 : 2;
    saved.DelType = run.DelType;
    saved.AndOrOr = andFlag == 1 ? 1 : 0;
    saved.SaveChoices(prof);
    const int used =
        static_cast<int>(std::count_if(fields.begin(), fields.end(), [](int f) { return f > 0; }));
    // With a single used filter And and Or give the same answer, so run.And is set for two or
    // more; the profile keeps the user's choice as made.
    run.And = andFlag == 1 && used > 1;
    return true;
}

// The first filter that decides ends the loop: a miss under And, a hit under Or. Getting past the
// loop means that all used filters hit (And) or that none did (Or), which is just the value of
// run.And.
bool FilterRecordMatches(const FilterDelRun& run, const RecordFields& rec) {
    for (const FilterDelRun::Filter& f : run.Filters) {
        if (f.Field < 0) continue;
        const bool hit = f.Set.count(rec.Field(f.Field)) != 0;
        if (run.And && !hit) return false;
        if (!run.And && hit) return true;
    }
    return run.And;
}

int FilterDelWorker(WorkStore& store, UiOwner owner, const FilterDelRun& run, KeepCounts& counts) {
    int needed = 1;
    // An unused filter has Field -1 and adds 0, so it does not raise the count; fields 1, 4 and -1
    // give 5.
    for (const FilterDelRun::Filter& f : run.Filters) needed = std::max(needed, f.Field + 1);
    // The predicate returns true for a record to keep. Under type 1 a matching record gives true
    // != true, so it goes; under type 2 it gives true != false, so it stays.
    const bool deleteMatching = run.DelType == 1;
    return KeepRecords(
        store, owner, run.Range, needed,
        [&](const RecordFields& rec) { return FilterRecordMatches(run, rec) != deleteMatching; }, counts);
}

bool ConfirmFilterDelete(UiOwner owner, const KeepCounts& counts, int delType) {
    ShowProcessingTime(App());
    // A result without a kept target record is refused outright instead of being offered for
    // confirmation.
    if (counts.Kept == 0) {
        MessageBoxById(owner, MatchWordsText(delType != 1), 30096, mb::Ok | mb::IconInformation);
        return false;
    }
    const std::string text = "削除 " + Grouped(counts.Deleted) + "レコード\n残り " + Grouped(counts.Kept) +
                             "レコード\n-------------\n";
    return MessageBoxById(owner, text, 30097, mb::YesNo | mb::IconQuestion) == mb::IdYes;
}

} // namespace dv
