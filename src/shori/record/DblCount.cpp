/*
 * Counts runs of consecutive matching records in one pass over the working file and helps to walk
 * through the records found. The dialog loads DblCountParams, has CheckDblCountInput turn the
 * bound texts into numbers, and passes these to CountRuns. CountRuns collects one entry per run
 * length, with the ending records as a comma-separated text that NextListedRecord later reads
 * back.
 */
#include "shori/record/DblCount.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <unordered_map>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/SettingList.h"
#include "common/UnitChoice.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/KeySort.h"
#include "shori/common/ValueCut.h"

namespace dv {

namespace {
constexpr int kChoicesGroup = 1; // saved before the range's check
} // namespace

// The ranges guard later use: Joken must stay within 0 to 2 because the dialog indexes its radio
// buttons with it, and SelField ends at the field count less one, so 5 fields allow 0 to 4.
const SettingList<DblCountParams>& DblCountParams::Settings() {
    using O = DblCountParams;
    // clang-format off
    static const SettingList<O> list{
        // written by the dialog frame's unit switch as it changes
        UnitChoiceSetting(&O::ByteMoji).LoadOnly(),
        Int("SelField", &O::SelField, 0, FieldCountPlus(-1)).SavedIn(kChoicesGroup),
        Flag("DoCut", &O::DoCut).SavedIn(kChoicesGroup),
        Int("CutPos", &O::CutPos, 0, MaxCutPos).SavedIn(kChoicesGroup),
        Int("CutLen", &O::CutLen, 1, MaxCutLen).SavedIn(kChoicesGroup),
        Int("Joken", &O::Joken, 0, 2).SavedIn(kChoicesGroup),
        Text("RText", &O::RText),
        Text("Min", &O::Min),
        Text("Max", &O::Max),
        Flag("SpcMusi", &O::SpcMusi),
    };
    // clang-format on
    return list;
}

void DblCountParams::Load(Profile& profile, int fieldCount) {
    Settings().Load(profile, Section, *this, {fieldCount});
}

void DblCountParams::Save(Profile& profile) const {
    Settings().Save(profile, Section, *this);
}

void DblCountParams::SaveChoices(Profile& profile) const {
    Settings().SaveGroup(profile, Section, *this, kChoicesGroup);
}

DblCountRefusal CheckDblCountInput(UiOwner owner, const DblCountParams& p, double& lower, double& upper) {
    if (p.Joken == 1) {
        if (p.RText.empty()) {
            MessageBoxById(owner, "", 30008, mb::IconError);
            return DblCountRefusal::GivenString;
        }
        // With a cut, fields are compared by their part, so a given string of another length is
        // refused: "AB" does not pass with a cut length of 3.
        if (p.DoCut && CutUnitLength(p.RText, p.ByteMoji) != p.CutLen) {
            MessageBoxById(owner, "", 30123, mb::IconError);
            return DblCountRefusal::GivenString;
        }
    }
    if (p.Joken == 2 && p.Min.empty() && p.Max.empty()) {
        MessageBoxById(owner, "", 30008, mb::IconError);
        return DblCountRefusal::LowerBound;
    }
    // One bound is enough: Min "5" with an empty Max gives 5 to DBL_MAX. Both bounds are worked
    // out and compared whatever Joken is.
    lower = p.Min.empty() ? -DBL_MAX : DecimalValue(p.Min);
    upper = p.Max.empty() ? DBL_MAX : DecimalValue(p.Max);
    if (lower > upper) {
        MessageBoxById(owner, "", 30149, mb::IconError);
        return DblCountRefusal::LowerBound;
    }
    return DblCountRefusal::None;
}

bool CountRuns(WorkStore& store, UiOwner owner, AppState& app, const DblCountParams& p, RecordRange target,
               double lower, double upper, std::vector<RunEntry>& entries) {
    entries.clear();
    std::unordered_map<int, size_t> byLength;
    // Runs when a run has ended. Occurrences goes on counting past the limit while Records stops,
    // so the 100th run of a length gives 100 occurrences and 99 numbers. Once the entries are
    // full, new lengths are dropped but known ones still count.
    auto record = [&](int length, int number) {
        auto it = byLength.find(length);
        if (it != byLength.end()) {
            RunEntry& e = entries[it->second];
            if (++e.Occurrences <= MaxListedRecords) {
                e.Records += ',';
                e.Records += std::to_string(number);
            }
        } else if (static_cast<int>(entries.size()) < MaxRunEntries) {
            byLength.emplace(length, entries.size());
            entries.push_back({length, 1, std::to_string(number)});
        }
    };
    const char delimiter = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
    Ui& ui = app.GetUi();
    ui.SetStatusInfo("レコード調査中...");
    const int step = InitProgress(store.RecordCount);
    TextStream& in = *store.WorkingFile;
    bool ok = in.Seek(0);
    std::string previous, cut;
    int count = 0;
    std::string_view line;
    int64_t length = 0;
    // Lines can only be reached by reading through the earlier ones, so the loop starts at record
    // 0 and skips up to First. Testing r before the read keeps it from reading past Last.
    for (int r = 0; ok && r <= target.Last && in.ReadLineView(line, length); ++r) {
        if ((r + 1) % step == 0) ui.SetProgressPos((r + 1) / step);
        if (r < target.First) continue;
        std::string_view value = FieldOfLine(line, p.SelField, delimiter);
        // A passed-over blank neither ends nor lengthens a run: "A", "", "A" is a run of 2.
        if (p.SpcMusi && value.empty()) continue;
        // value is only a view, so the cut text needs `cut` to hold it until the record is done.
        if (p.DoCut) value = cut = CutValue(value, p.ByteMoji, p.CutPos, p.CutLen);
        bool continues = false;
        if (!value.empty() || p.SpcMusi) {
            switch (p.Joken) {
            case 0:
                // previous stays the run's first value while the run continues. After "ABC", "AB"
                // continues and so does a later "ABC", but "ABCD" ends the run.
                continues = value.size() <= previous.size() && previous.compare(0, value.size(), value) == 0;
                break;
            case 1:
                continues = value == p.RText;
                break;
            default: {
                const double n = DecimalValue(value);
                continues = lower <= n && n <= upper;
            }
            }
        }
        if (continues) {
            ++count;
            continue;
        }
        // r (0-based) is the 1-based number of the record before this one.
        if (count >= 2) record(count, r);
        // A copy is needed because the next record replaces what value points to.
        previous.assign(value);
        // With Joken 0 the record that ended the run is itself the first of a new one. Otherwise
        // it failed the condition and counts for nothing: 5, 7, 20 within 1 to 10 is a run of 2,
        // then 0.
        count = p.Joken == 0 ? 1 : 0;
    }
    // The loop also stops when a read fails, so the stream is asked before the last, still open
    // run is recorded.
    ok = ok && !in.Failed();
    if (ok && count >= 2) record(count, target.Last + 1);
    ui.SetStatusInfo("");
    ui.SetProgressPos(0);
    if (!ok) {
        store.ShowDataReadFailure(owner);
        return false;
    }
    return true;
}

// Right-aligned with blanks to 8 places, so 12 gets six in front.
std::string FormatRunLength(int length) {
    char text[32];
    std::snprintf(text, sizeof text, "%8d", length);
    return text;
}

// Records are 1-based and `current` is 0-based. For "3,8,15" and current 7, the 8 is the current
// record itself, so 15 is chosen and 14 returned; from 14 on, the search falls back to 2. The
// limit of 100 steps covers the 99 numbers an entry can hold.
int NextListedRecord(std::string_view records, int current) {
    int first = -1;
    size_t start = 0;
    for (int steps = 0; steps < 100 && start <= records.size(); ++steps) {
        size_t comma = records.find(',', start);
        if (comma == std::string_view::npos) comma = records.size();
        const int n = NumberValue(records.substr(start, comma - start));
        if (n >= 1) {
            if (first < 0) first = n - 1;
            if (n - 1 > current) return n - 1;
        }
        start = comma + 1;
    }
    return first;
}

} // namespace dv
