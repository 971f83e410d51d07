/*
 * Computes the statistics of one field over a record range, formats them as list rows and writes a
 * value derived from them into a new field. ComputeFieldStatistics reads the working file once and
 * keeps the numbers in memory for a second pass that gives the variance. InsertStatisticField
 * calls it first and then rewrites the records, because the mean and deviation must be complete
 * before the first value can be derived. StatisticValue marks a value that can't be computed with
 * HUGE_VAL, which the formatting turns into an empty text.
 */
#include "shori/field/FieldToukei.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/SettingList.h"
#include "document/TextStream.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/KeySort.h"

namespace dv {

namespace {
constexpr const char* kSection = "FieldToukei";
constexpr int kTrimGroup = 1; // also saved by its check box as it changes

// Just the first character of the setting counts; an empty setting means a comma.
char Delimiter() {
    const std::string& d = App().FieldDelimiter;
    return d.empty() ? ',' : d[0];
}
} // namespace

// SelField is 0-based, so its upper limit is the field count given to Load minus one: with 12
// fields the range is 0 to 11.
const SettingList<FieldToukeiOptions>& FieldToukeiOptions::Settings() {
    using O = FieldToukeiOptions;
    // clang-format off
    static const SettingList<O> list{
        Int("SelField", &O::SelField, 0, FieldCountPlus(-1)),
        Int("Shosu", &O::Shosu, 0, 7),
        Flag("NonZero", &O::NonZero).SavedIn(kTrimGroup),
        Int("Job", &O::Job, 0, 3),
    };
    // clang-format on
    return list;
}

void FieldToukeiOptions::Load(Profile& p, int fieldCount) {
    Settings().Load(p, kSection, *this, {fieldCount});
}

void FieldToukeiOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
    SaveNonZero(p);
}

// NonZero is the one setting in this group, so choices not yet started with are left as they were
// saved.
void FieldToukeiOptions::SaveNonZero(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kTrimGroup);
}

// The result is cleared first, so a range without records returns true with Count 0, and callers
// tell "nothing computed" by the count and a failure by the return value.
bool ComputeFieldStatistics(WorkStore& store, UiOwner owner, RecordRange range, int field,
                            FieldStatistics& stats) {
    stats = FieldStatistics{};
    if (range.First < 0 || range.Last < range.First || !store.WorkingFile) return true;
    const int last = std::min(range.Last, store.RecordCount - 1);
    if (last < range.First) return true;
    std::vector<double> values;
    try {
        // Room for the whole range is taken before reading, so a lack of memory is reported before
        // the status line and the progress are touched.
        values.reserve(static_cast<size_t>(last - range.First + 1));
    } catch (const std::bad_alloc&) {
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
        return false;
    }
    Ui& ui = App().GetUi();
    const int step = InitProgress(store.RecordCount);
    ui.SetStatusInfo("項目調査中...");
    const char delimiter = Delimiter();
    // The start values lie at the opposite ends of the range, so the first ordinary number becomes
    // both maximum and minimum. The strict comparisons below then keep the earliest record among
    // equal values.
    double maximum = -DBL_MAX, minimum = DBL_MAX, sum = 0;
    TextStream& in = *store.WorkingFile;
    bool ok = in.Seek(0);
    std::string_view line;
    int64_t length = 0;
    // The file is read line by line from its start, so the records before the range are read too
    // and count for the progress, but not for the statistics.
    for (int r = 0; ok && r <= last && in.ReadLineView(line, length); ++r) {
        if ((r + 1) % step == 0) ui.SetProgressPos((r + 1) / step);
        if (r < range.First) continue;
        const double x = DecimalValue(FieldOfLine(line, field, delimiter));
        values.push_back(x);
        if (x > maximum) {
            maximum = x;
            stats.MaximumRecord = r;
        }
        if (x < minimum) {
            minimum = x;
            stats.MinimumRecord = r;
        }
        sum += x;
    }
    // The loop also ends when a read fails; this check tells that from the plain end of the data,
    // where the values read so far are used.
    ok = ok && !in.Failed();
    ui.SetStatusInfo("");
    ui.SetProgressPos(0);
    if (!ok) {
        store.ShowDataReadFailure(owner);
        stats = FieldStatistics{};
        return false;
    }
    if (values.empty()) return true;
    const double n = static_cast<double>(values.size());
    stats.Count = static_cast<int>(values.size());
    stats.Maximum = maximum;
    stats.Minimum = minimum;
    stats.Mean = sum / n;
    double squares = 0;
    // The variance divides by the number of records, not by one less. The values 2, 4, 4, 4, 5, 5,
    // 7, 9 have the mean 5 and squares adding up to 32, so the variance is 4 and the deviation 2.
    for (double x : values) squares += (x - stats.Mean) * (x - stats.Mean);
    stats.Variance = squares / n;
    stats.Deviation = std::sqrt(stats.Variance);
    return true;
}

std::vector<std::array<std::string, 3>> StatisticsRows(const FieldStatistics& stats, int shosu, int nonZero) {
    std::vector<std::array<std::string, 3>> rows;
    if (stats.Count == 0) return rows;
    const std::pair<const char*, double> items[] = {{"最大値", stats.Maximum},
                                                    {"最小値", stats.Minimum},
                                                    {"平均値", stats.Mean},
                                                    {"分散", stats.Variance},
                                                    {"標準偏差", stats.Deviation}};
    int no = 0;
    for (const auto& [title, value] : items)
        rows.push_back({std::to_string(++no), title, FormatFixed(value, shosu, nonZero != 0)});
    return rows;
}

double StatisticValue(double x, int job, const FieldStatistics& stats) {
    switch (job) {
    case 0:
        return x - stats.Mean;
    case 1:
        // With mean 5 and deviation 2, the value 9 scores (9 - 5) / 2 * 10 + 50 = 70. When all
        // values are equal the deviation is 0 and the division is avoided.
        return stats.Deviation > 0 ? (x - stats.Mean) / stats.Deviation * 10 + 50 : HUGE_VAL;
    case 2:
        return x > 0 ? std::log(x) : HUGE_VAL;
    default:
        return x > 0 ? std::log10(x) : HUGE_VAL;
    }
}

int InsertStatisticField(WorkStore& store, UiOwner owner, RecordRange range, const FieldToukeiOptions& o,
                         FieldStatistics& stats) {
    if (!ComputeFieldStatistics(store, owner, range, o.SelField, stats)) return 0;
    std::string value;
    return FieldLoop(store, owner, range).RunRecords([&](const FieldRecord& r, std::string& out) {
        // A record too short for the field gets no new value, although it counted as 0 in the
        // statistics.
        if (r.Count() <= o.SelField) return false;
        const double x = DecimalValue(r.Fields[static_cast<size_t>(o.SelField)]);
        value = FormatFixed(StatisticValue(x, o.Job, stats), o.Shosu, o.NonZero != 0); // "" when not finite
        return InsertFieldAt(r.Fields, r.Delimiter, o.SelField, InsertSide::Right, value, out);
    });
}

} // namespace dv
