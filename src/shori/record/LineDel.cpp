/*
 * Deletes or keeps records according to one of twelve conditions on their marked fields and the
 * current field, called the main field. PrepareLineDel checks the settings, saves them and fills a
 * LineDelRun; LineDelWorker relies on that having succeeded and does not check the run again. The
 * worker builds one Evaluator from the run and the store's field marks, and KeepRecords asks it
 * about the records one by one. The Evaluator reuses its buffers, so the values it holds belong to
 * the latest record only.
 */
#include "shori/record/LineDel.h"

#include <algorithm>
#include <bitset>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "common/AppState.h"
#include "common/DateTime.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/Tables.h"
#include "document/WorkStore.h"

namespace dv {

namespace {

constexpr const char* Section = "LineDel";

// True for the conditions that compare fields with each other, which say nothing with a single
// marked field. The others judge fields against given strings, bounds or symbols.
bool NeedsTwoFields(int condition) {
    switch (condition) {
    case SameTexts:
    case MainLargestNumber:
    case MainSmallestNumber:
    case MainNewestDate:
    case MainOldestDate:
    case MainLatestTime:
    case MainEarliestTime:
        return true;
    default:
        return false;
    }
}

// The double-byte symbols of condition (12) as a set of character codes.
const std::bitset<65536>& SymbolCodes() {
    // Built on the first call and shared afterwards.
    static const std::bitset<65536> set = [] {
        std::bitset<65536> s;
        // The text is read in pairs of bytes, lead byte first: 0x81 and 0x49 set bit 0x8149. The
        // casts to unsigned char matter, since a negative char would give an index outside the set
        // and make set() throw. The loop condition leaves out an odd last byte.
        const std::string& chars = FullWidthSymbolChars();
        for (size_t i = 0; i + 1 < chars.size(); i += 2)
            s.set(static_cast<unsigned char>(chars[i]) << 8 | static_cast<unsigned char>(chars[i + 1]));
        return s;
    }();
    return set;
}

bool ContainsSymbol(std::string_view text) {
    const auto& set = SymbolCodes();
    // Advances by whole characters, so the second byte of one character and the first of the next
    // are never looked up as a pair.
    for (size_t i = 0; i < text.size();) {
        const size_t len = CodePageCharLen(text, i);
        if (len == 2 &&
            set.test(static_cast<unsigned char>(text[i]) << 8 | static_cast<unsigned char>(text[i + 1])))
            return true;
        i += len;
    }
    return false;
}

// A date or time read from a field: unreadable, read but no valid value (takes no
// part), or a value.
struct Reading {
    enum { Unreadable, NoPart, Value } State = Unreadable;
    int64_t V = 0;
};

// Decides for one record at a time whether it meets the run's condition. It keeps references to
// the AppState and the run, so both must outlive it.
class Evaluator {
public:
    Evaluator(AppState& app, const LineDelRun& run, const int* marks, int fieldCount, int mainField)
        : app_(app), run_(run), main_(mainField) {
        // Walking the marks upwards leaves targets_ in ascending order; the early break in Matches
        // and the use of back() for the highest field depend on that.
        for (int i = 0; i < fieldCount; ++i)
            if (marks[i]) targets_.push_back(i);
        // The symbol condition looks at the fields as they stand; for the others one option that
        // is on is enough to compare normalized keys.
        normalize_ = run.Condition != ContainsSymbols &&
                     std::any_of(run.Options.begin(), run.Options.end(), [](int o) { return o != 0; });
        values_.resize(targets_.size());
        // One slot per target field and one more for a main field that is not marked. The vector
        // is not resized later, so views into its strings stay valid while a record is examined.
        keys_.resize(targets_.size() + 1);
        last_ = std::max(main_, targets_.empty() ? 0 : targets_.back());
    }

    // How many leading fields must be split for a record: with main field 2 and marks on 0 and 4,
    // the answer is 5.
    int FieldsNeeded() const { return last_ + 1; }

    // Collects the record's values into members and then lets the chosen condition judge them. It
    // overwrites those members on each call, so one Evaluator cannot serve two records at once.
    bool Matches(const RecordFields& rec) {
        // The target fields the record has, in field order, with the main field's position.
        size_t n = 0;
        mainAt_ = -1;
        for (int f : targets_) {
            // Targets are ascending, so the rest are missing too. With targets 1, 3 and 5 and a
            // record of 4 fields, two values are taken, and main field 3 gets position 1.
            if (f >= rec.Count) break;
            if (f == main_) mainAt_ = static_cast<int>(n);
            values_[n++] = rec.Fields[f];
        }
        count_ = n;
        mainValue_ = rec.Field(main_);
        mainPresent_ = main_ < rec.Count;
        if (normalize_) {
            for (size_t k = 0; k < n; ++k) values_[k] = Key(k, values_[k]);
            // A marked main field reuses the key just made; an unmarked one gets the extra slot,
            // so no target's key is overwritten.
            mainValue_ =
                mainAt_ >= 0 ? values_[static_cast<size_t>(mainAt_)] : Key(targets_.size(), mainValue_);
        }
        switch (run_.Condition) {
        case ContainsStrings:
            return ContainsTheStrings();
        case SameTexts:
            return AllSame();
        case MainLargestNumber:
        case MainSmallestNumber:
            return MainIsExtremeNumber(run_.Condition == MainLargestNumber);
        case NumberInRange:
            return NumbersInRange();
        case MainNewestDate:
        case MainOldestDate:
            // ReadDate needs app_ and is wrapped in a lambda; ReadTime is static and is passed as
            // it is.
            return MainIsExtreme(run_.Condition == MainNewestDate,
                                 [this](std::string_view v) { return ReadDate(v); });
        case DateInRange:
            return AllInRange([this](std::string_view v) { return ReadDate(v); },
                              [this](int64_t d) { return run_.Days.Contains(d); });
        case MainLatestTime:
        case MainEarliestTime:
            return MainIsExtreme(run_.Condition == MainLatestTime, ReadTime);
        case TimeInRange:
            return AllInRange(ReadTime,
                              [this](int64_t s) { return run_.Times.Contains(static_cast<int>(s)); });
        case ContainsSymbols:
            for (size_t k = 0; k < count_; ++k)
                if (ContainsSymbol(values_[k])) return true;
            return false;
        }
        return false;
    }

private:
    // Returns a view into keys_[slot], valid until the same slot is filled again. Two values
    // needed together must therefore use different slots.
    std::string_view Key(size_t slot, std::string_view v) {
        keys_[slot] = NormalizeForMatch(app_, std::string(v), run_.Options);
        return keys_[slot];
    }

    bool IsMain(size_t k) const { return static_cast<int>(k) == mainAt_; }

    // The values are joined with a space after each, so "AB" and "CD" become "AB CD ". A search
    // for "BC" fails, while "B C" is found across the two fields. With no second string the first
    // alone decides, whatever OrMode says.
    bool ContainsTheStrings() {
        joined_.clear();
        for (size_t k = 0; k < count_; ++k) joined_.append(values_[k]).push_back(' ');
        const bool s1 = FindAtCharStart(joined_, run_.String1) != std::string::npos;
        if (run_.String2.empty()) return s1;
        const bool s2 = FindAtCharStart(joined_, run_.String2) != std::string::npos;
        return run_.OrMode ? (s1 || s2) : (s1 && s2);
    }

    // Empty values at the start are passed over and the first filled one is the reference: "",
    // "A", "A" match. Later values must equal it, empty ones included. A record with no filled
    // target matches.
    bool AllSame() const {
        size_t k = 0;
        while (k < count_ && values_[k].empty()) ++k;
        if (k == count_) return true;
        const std::string_view first = values_[k];
        for (++k; k < count_; ++k)
            if (values_[k] != first) return false;
        return true;
    }

    // With Absolute on, the sign is dropped on both sides of a comparison, so -7 counts as larger
    // than 5.
    double Number(std::string_view v) const {
        const double x = DecimalValue(v);
        return run_.Absolute ? std::fabs(x) : x;
    }

    // The main value must beat the others strictly: 5 against 3 and 5 is not the largest. The main
    // field is skipped by position, not by value, so an equal number elsewhere still counts. With
    // nothing to compare, the record matches.
    bool MainIsExtremeNumber(bool largest) const {
        const double x = Number(mainValue_);
        for (size_t k = 0; k < count_; ++k) {
            if (IsMain(k)) continue;
            const double v = Number(values_[k]);
            if (largest ? !(v < x) : !(v > x)) return false;
        }
        return true;
    }

    bool NumbersInRange() const {
        // The main field counts here when the record has it, also when it is not marked.
        if (mainAt_ < 0 && mainPresent_ && !run_.Numbers.Contains(Number(mainValue_))) return false;
        for (size_t k = 0; k < count_; ++k)
            if (!run_.Numbers.Contains(Number(values_[k]))) return false;
        return true;
    }

    // Separates text that cannot be parsed from a parsed date that does not exist, since the
    // callers treat the two differently. A valid date becomes a day number, so that comparing
    // dates is comparing integers.
    Reading ReadDate(std::string_view v) const {
        int y = 0, m = 0, d = 0;
        Reading r;
        if (ParseDate(app_, std::string(v), y, m, d) != 1) return r;
        if (!IsValidDate(y, m, d)) {
            r.State = Reading::NoPart;
            return r;
        }
        r.State = Reading::Value;
        r.V = DaysFromCivil(y, m, d);
        return r;
    }

    static Reading ReadTime(std::string_view v) {
        int h = 0, m = 0, s = 0;
        Reading r;
        if (ParseTime(std::string(v), h, m, s) != 1) return r;
        // An empty result means the parts were read but are no valid time; V is then 0 and must
        // not be used.
        const std::optional<int> secs = TimeOfDaySeconds(h, m, s);
        r.State = secs ? Reading::Value : Reading::NoPart;
        r.V = secs.value_or(0);
        return r;
    }

    // (6), (7), (9), (10): every other readable value strictly before (latest) or
    // after (earliest) the main field's; an unreadable value matches at once.
    template <class Read> bool MainIsExtreme(bool latest, Read read) const {
        const Reading mainReading = read(mainValue_);
        if (mainReading.State != Reading::Value) return true; // unreadable, or nothing to compare with
        for (size_t k = 0; k < count_; ++k) {
            if (IsMain(k)) continue;
            const Reading r = read(values_[k]);
            if (r.State == Reading::Unreadable) return true;
            if (r.State == Reading::NoPart) continue;
            // A tie fails in both directions. Fields are taken in order, so a value that fails
            // here ends the check before an unreadable one further on is seen.
            if (latest ? r.V >= mainReading.V : r.V <= mainReading.V) return false;
        }
        return true;
    }

    // (8), (11): the main field read first, then every target field in order.
    template <class Read, class Within> bool AllInRange(Read read, Within within) const {
        // This reading is only tested for being readable; the range is applied in the loop, to the
        // marked fields. A value that was read but is not valid is passed over there.
        const Reading mainReading = read(mainValue_);
        if (mainReading.State == Reading::Unreadable) return true;
        for (size_t k = 0; k < count_; ++k) {
            const Reading r = read(values_[k]);
            if (r.State == Reading::Unreadable) return true;
            if (r.State == Reading::Value && !within(r.V)) return false;
        }
        return true;
    }

    AppState& app_;
    const LineDelRun& run_;
    int main_;
    int last_ = 0;
    bool normalize_ = false;
    std::vector<int> targets_;
    // Views into the record or, when normalizing, into keys_; they must not be used after Matches
    // returns.
    std::vector<std::string_view> values_;
    std::vector<std::string> keys_;
    std::string joined_;
    std::string_view mainValue_;
    size_t count_ = 0;
    // Position of the main field in values_, or -1 when it is not marked or the record is too
    // short to have it; -1 equals no position, so IsMain is then false throughout.
    int mainAt_ = -1;
    bool mainPresent_ = false;
};

} // namespace

namespace {
// Written apart: the date range, the time range (each once it passed), the options.
constexpr int kDatesGroup = 1, kTimesGroup = 2, kOptionsGroup = 3;
} // namespace

const SettingList<LineDelParams>& LineDelParams::Settings() {
    using O = LineDelParams;
    using Day = std::optional<int64_t>;
    using Seconds = std::optional<int>;
    // The converters capture nothing, which lets the static list keep them after this call has
    // returned.
    auto day = [](const std::string& t) { return DayFromYmd(t); };
    auto dayText = [](const Day& d) { return YmdOrEmpty(d); };
    auto seconds = [](const std::string& t) { return SecondsFromHms(t); };
    auto secondsText = [](const Seconds& s) { return HmsOrEmpty(s); };
    // clang-format off
    static const SettingList<O> list{
        Int("Joken", &O::Joken, 0, 11),
        Text("Moji1", &O::Moji1),
        Text("Moji2", &O::Moji2),
        Text("Min", &O::Min),
        Text("Max", &O::Max),
        Int("ABS", &O::Abs, 0, 1).OrElse(0),
        Flag("AndOrOr", &O::AndOrOr),
        TextAs<O, Day>("YMD1", &O::Date1, day, dayText).SavedIn(kDatesGroup),
        TextAs<O, Day>("YMD2", &O::Date2, day, dayText).SavedIn(kDatesGroup),
        TextAs<O, Seconds>("HMS1", &O::Time1, seconds, secondsText).SavedIn(kTimesGroup),
        TextAs<O, Seconds>("HMS2", &O::Time2, seconds, secondsText).SavedIn(kTimesGroup),
        Ints("Opt", &O::Opt).SavedIn(kOptionsGroup),
        Flag("DelOrLeave", &O::DelOrLeave).SavedIn(kOptionsGroup),
    };
    // clang-format on
    return list;
}

void LineDelParams::Load(Profile& p) {
    Settings().Load(p, Section, *this);
}
// Writes the settings outside the three groups, which have their own save methods.
void LineDelParams::SaveCondition(Profile& p) const {
    Settings().Save(p, Section, *this);
}
void LineDelParams::SaveDates(Profile& p) const {
    Settings().SaveGroup(p, Section, *this, kDatesGroup);
}
void LineDelParams::SaveTimes(Profile& p) const {
    Settings().SaveGroup(p, Section, *this, kTimesGroup);
}
void LineDelParams::SaveOptions(Profile& p) const {
    Settings().SaveGroup(p, Section, *this, kOptionsGroup);
}

// Returns false after telling the user why, with focus naming the input to correct where there is
// one. The run may then be partly filled and must not be used.
bool PrepareLineDel(UiOwner owner, const WorkStore& store, const LineDelParams& p, LineDelRun& run,
                    LineDelFocus& focus) {
    focus = LineDelFocus::None;
    Profile& prof = App().GetProfile();
    // Keeps an out-of-range setting usable: 15 becomes 11, and this value is also the one saved.
    const int cond = std::clamp(p.Joken, 0, 11);
    int marked = 0;
    for (int i = 0; i < store.FieldCount; ++i) marked += store.FieldMarks[i] ? 1 : 0;
    if (marked < 2 && NeedsTwoFields(cond)) {
        MessageBoxById(owner, "", 30366, mb::Ok | mb::IconError);
        return false;
    }
    if (cond == ContainsStrings && p.Moji1.empty()) {
        MessageBoxById(owner, "", 30008, mb::Ok | mb::IconError);
        focus = LineDelFocus::String1;
        return false;
    }
    if (cond == NumberInRange) {
        // One bound is enough; only two empty ones are refused.
        if (p.Min.empty() && p.Max.empty()) {
            MessageBoxById(owner, "", 30008, mb::Ok | mb::IconError);
            focus = LineDelFocus::LowerNumber;
            return false;
        }
        run.Numbers = MakeNumberBounds(p.Min, p.Max, -DBL_MAX, true);
    }
    // Saved only after the checks above, so those refusals leave the stored settings alone. The
    // copy is needed because p is const and the clamped condition has to be written.
    LineDelParams saved = p;
    saved.Joken = cond;
    saved.SaveCondition(prof);

    // The condition is already stored here. A refused range returns before its own values and the
    // options are written, so the earlier ones remain.
    if (cond == DateInRange) {
        const BoundsCheck c = MakeDayBounds(p.Date1, p.Date2, run.Days);
        if (c != BoundsCheck::Ok) {
            ShowBoundsRefusal(owner, c);
            focus = LineDelFocus::LowerDate;
            return false;
        }
        saved.SaveDates(prof);
    }
    if (cond == TimeInRange) {
        const BoundsCheck c = MakeTimeBounds(p.Time1, p.Time2, run.Times);
        if (c != BoundsCheck::Ok) {
            ShowBoundsRefusal(owner, c);
            focus = LineDelFocus::LowerTime;
            return false;
        }
        saved.SaveTimes(prof);
    }
    saved.SaveOptions(prof);

    run.Condition = cond;
    run.String1 = p.Moji1;
    run.String2 = p.Moji2;
    run.OrMode = p.AndOrOr != 0;
    run.Absolute = p.Abs != 0;
    run.Options = p.Opt;
    run.DeleteMode = p.DelOrLeave;
    return true;
}

// Returns 1 when the deletion went through and its outcome was accepted, 0 otherwise. The counts
// are cleared first, so an early return leaves no old figures in them.
int LineDelWorker(WorkStore& store, UiOwner owner, const LineDelRun& run, KeepCounts& counts) {
    counts = {};
    // The Evaluator needs a main field, and a negative index would not name one.
    if (store.CurrentField < 0) return 0;
    Evaluator eval(App(), run, store.FieldMarks.data(), store.FieldCount, store.CurrentField);
    const bool keepMatching = run.DeleteMode == 1;
    const RecordRange range = ViewRecordRange(store);
    if (!KeepRecords(
            store, owner, range, eval.FieldsNeeded(),
            [&](const RecordFields& rec) { return eval.Matches(rec) == keepMatching; }, counts))
        return 0;
    return CheckDeleteOutcome(owner, counts, store.RecordCount, MatchWordsText(!keepMatching)) ? 1 : 0;
}

} // namespace dv
