/*
 * Builds a series of dates or times as a list of texts and merges it into the records by index.
 * The caller fills DateTimeBatOptions, calls one of the two builders and passes the list to
 * RunDateTimeSeries. Both builders append exactly one entry per record, empty ones included,
 * because the merge relies on entry i belonging to record i.
 */
#include "shori/field/DateTimeBat.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/SettingList.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/FieldLoop.h"

namespace dv {

namespace {
constexpr int64_t kDaySeconds = 86400;
} // namespace

// The nested forms are load-only here: SaveChoices uses this same list, yet writes just the three
// integers.
const SettingList<DateTimeBatOptions>& DateTimeBatOptions::Settings() {
    using O = DateTimeBatOptions;
    // The forms are written by their panels once a range has passed.
    static const SettingList<O> list =
        SettingList<O>{
            Int("SelField", &O::SelField, 0, FieldCountPlus(-1)),
            Int("MakeData", &O::MakeData, 0, 1),
            Int("MakeField", &O::MakeField, 0, 2),
        }
            .Add(LoadOnly(Within(&O::DateForm, DateFormOptions::Settings())))
            .Add(LoadOnly(Within(&O::TimeForm, TimeFormOptions::Settings())));
    return list;
}

void DateTimeBatOptions::Load(Profile& p, int fieldCount) {
    // The field count is passed along because the upper bound of SelField is one less than it.
    Settings().Load(p, DateTimeSection, *this, {fieldCount});
}

void DateTimeBatOptions::SaveChoices(Profile& p) const {
    Settings().Save(p, DateTimeSection, *this);
}

int BuildDateSeries(AppState& app, const DateTimeBatOptions& o, int SeriesRecordCount,
                    TextList& SeriesValues) {
    const int count = std::max(0, SeriesRecordCount);
    SeriesValues.Reserve(SeriesValues.Size() + static_cast<size_t>(count),
                         SeriesValues.Bytes() + static_cast<size_t>(count) * 16);
    const int64_t start = DateValueSeconds(o.StartDate), end = DateValueSeconds(o.EndDate);
    // Flooring keeps timeOfDay within 0 to 86399 even for a start before day 0, where plain
    // division would round towards zero.
    const int64_t startDay = FloorDiv(start, kDaySeconds);
    const int64_t timeOfDay = start - startDay * kDaySeconds;
    int year = 0, month = 0, day = 0;
    CivilFromDays(startDay, year, month, day);
    // Once set, this stays set, so the remaining records go straight to the empty form.
    bool ended = false;
    for (int i = 0; i < count; ++i) {
        std::string& out = SeriesValues.AppendOpen();
        if (!ended) {
            if (o.DateForm.YMD_TYPE == 1) {
                // The first day of the i-th month from the start's month, at 00:00.
                const int64_t months = static_cast<int64_t>(month - 1) + i;
                // Counting months from zero carries into the year. A start in November 2023 has
                // month - 1 = 10; for i = 2, months is 12, which gives year 2023 + 1 and month 0 +
                // 1, January 2024.
                const auto y = static_cast<int>(year + months / 12);
                const auto m = static_cast<int>(months % 12 + 1);
                ended = DaysFromCivil(y, m, 1) * kDaySeconds > end;
                if (!ended) AppendDateForm(app, o.DateForm, y, m, 1, out);
            } else {
                const int64_t d = startDay + i;
                // The end is inclusive: a day is dropped only when it lies beyond it at the
                // start's time of day.
                ended = d * kDaySeconds + timeOfDay > end;
                if (!ended) {
                    int y = 0, m = 0, dd = 0;
                    CivilFromDays(d, y, m, dd);
                    AppendDateForm(app, o.DateForm, y, m, dd, out);
                }
            }
        }
        // This also runs in the pass that discovers the end, so that record gets its entry too.
        if (ended) AppendEmptyDateForm(app, o.DateForm, out);
    }
    return 1;
}

int BuildTimeSeries(const DateTimeBatOptions& o, int SeriesRecordCount, TextList& SeriesValues) {
    const int count = std::max(0, SeriesRecordCount);
    SeriesValues.Reserve(SeriesValues.Size() + static_cast<size_t>(count),
                         SeriesValues.Bytes() + static_cast<size_t>(count) * 12);
    // Without seconds the step is a minute: 09:00:00 to 09:02:30 gives 09:00, 09:01 and 09:02,
    // since 09:03:00 is past the end.
    const int64_t step = o.TimeForm.AddSec == 1 ? 1 : 60;
    int64_t t = o.StartTime;
    for (int i = 0; i < count; ++i) {
        std::string& out = SeriesValues.AppendOpen();
        // The entry has already been opened, and t no longer advances, so each later record also
        // gets an empty entry.
        if (t > o.EndTime) continue; // past the end: empty from here on
        const CivilDateTime c = SplitLocalSeconds(t);
        AppendTimeForm(o.TimeForm, c.Hour, c.Minute, c.Second, out);
        t += step;
    }
    return 1;
}

int RunDateTimeSeries(WorkStore& store, UiOwner owner, const DateTimeBatOptions& o,
                      const TextList& SeriesValues) {
    Ui& ui = App().GetUi();
    ui.SetStatusInfo("日付時刻一括作成中...");
    // With no fields at all the target is 0, because the upper bound is kept from going below the
    // lower one.
    const int target = std::clamp(o.SelField, 0, std::max(0, store.FieldCount - 1));
    const InsertSide side = o.MakeField == 0   ? InsertSide::Left
                            : o.MakeField == 2 ? InsertSide::Right
                                               : InsertSide::Over;
    const int done =
        FieldLoop(store, owner, AllRecordsRange()).RunRecords([&](const FieldRecord& r, std::string& out) {
            const auto i = static_cast<size_t>(r.Index);
            // A list shorter than the records yields an empty value rather than a read past its
            // end.
            const std::string_view value = i < SeriesValues.Size() ? SeriesValues[i] : std::string_view();
            return InsertFieldAt(r.Fields, r.Delimiter, target, side, value, out);
        });
    ui.SetStatusInfo("");
    return done;
}

} // namespace dv
