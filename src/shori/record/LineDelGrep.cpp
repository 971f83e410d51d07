/*
 * Deletes records by testing chosen fields against slots, each holding a list of strings, a list
 * of character type codes, or a range of numbers, dates or times. StoreGrepPanel moves the
 * dialog's panel into a slot and GrepPanelOfSlot moves it back. PrepareLineDelGrep saves the
 * settings step by step, checks them and compiles the used slots into a LineDelGrepRun.
 * LineDelGrepWorker then asks GrepRecordMatches about each record that KeepRecords hands it. An
 * open bound is held as a fixed extreme value and shown or stored as empty text, so both
 * directions must use the same constants.
 */
#include "shori/record/LineDelGrep.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "common/AppState.h"
#include "common/CharConv.h"
#include "common/DateTime.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/Tokens.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "shori/common/TextMatch.h"

namespace dv {

namespace {

constexpr const char* Section = "LineDelGrep";
constexpr double OpenLowerNumber = -HUGE_VAL; // no lower bound
// GrepNumberText recognises an open bound by comparing for equality with these two constants, so a
// slot must hold exactly these values where a bound is open.
constexpr double OpenUpperNumber = DBL_MAX;

bool AnyOption(const MatchOptions& o) {
    return std::any_of(o.begin(), o.end(), [](int v) { return v != 0; });
}

// The type list as stored: every half-width and full-width blank removed and the first ",," made ",".
std::string CleanTypeList(std::string_view text) {
    // The full-width blank takes two bytes in CP932. The loop steps by whole characters, because a
    // second byte of one character followed by the next character could otherwise look like that
    // blank.
    static const std::string fullBlank = Sjis(u8"　");
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
        } else if (text.compare(i, 2, fullBlank) == 0) {
            i += 2;
        } else {
            const size_t len = CodePageCharLen(text, i);
            out.append(text.substr(i, len));
            i += len;
        }
    }
    // Done after the blanks are gone, so "HN, ,HB" first becomes "HN,,HB" and then "HN,HB". Only
    // one comma is taken out: "HN,,HB,,FN" keeps its second pair.
    if (const size_t at = out.find(",,"); at != std::string::npos) out.erase(at, 1);
    return out;
}

// The item is CP932 while the literal around it is UTF-8, so the item is converted before they are
// joined.
std::string RefusedCodeText(const std::string& rest) {
    return "「" + Cp932ToUtf8(rest) + "」\n";
}

} // namespace

// A new slot has open number and day bounds, which GrepPanelOfSlot shows as empty.
GrepSlot::GrepSlot()
    : Val1(OpenLowerNumber), Val2(OpenUpperNumber), Date1(OpenLowerDay()), Date2(OpenUpperDay()) {}

namespace {
// Written apart: the slots' fields (first), "And" once a slot is used, and the rest of
// every slot with the options after the current slot's checks.
constexpr int kAndGroup = 1, kRestGroup = 2;

// A slot's values; an empty bound text is an open bound.
const SettingList<GrepSlot>& SlotSettings() {
    using O = GrepSlot;
    // These helpers return converters that capture `open` by value: the list below is static and
    // keeps them after this call has ended.
    auto number = [](double open) {
        return [open](const std::string& t) { return t.empty() ? open : DecimalValue(t); };
    };
    // Text that cannot be read as a day gives the open bound, just as empty text does. dayText
    // writes an open bound as empty text, so it survives saving and loading.
    auto day = [](int64_t open) {
        return [open](const std::string& t) { return DayFromYmd(t).value_or(open); };
    };
    auto dayText = [](int64_t open) {
        return [open](const int64_t& d) { return d == open ? std::string() : DayToYmd(d); };
    };
    auto time = [](int open) {
        return [open](const std::string& t) { return SecondsFromHms(t).value_or(open); };
    };
    auto timeText = [](int open) {
        return [open](const int& s) { return s == open ? std::string() : SecondsToHms(s); };
    };
    // clang-format off
    static const SettingList<O> list{
        Int("Field", &O::Field, 0, FieldCountPlus(0)),
        Int("Joken", &O::Kind, 0, 4).SavedIn(kRestGroup),
        Text("Goku", &O::Goku).SavedIn(kRestGroup),
        Text("Type", &O::Type).SavedIn(kRestGroup),
        TextAs<O, double>("Val1", &O::Val1, number(OpenLowerNumber),
                          [](const double& v) { return GrepNumberText(v, true); }).SavedIn(kRestGroup),
        TextAs<O, double>("Val2", &O::Val2, number(OpenUpperNumber),
                          [](const double& v) { return GrepNumberText(v, false); }).SavedIn(kRestGroup),
        TextAs<O, int64_t>("Date1", &O::Date1, day(OpenLowerDay()), dayText(OpenLowerDay())).SavedIn(kRestGroup),
        TextAs<O, int64_t>("Date2", &O::Date2, day(OpenUpperDay()), dayText(OpenUpperDay())).SavedIn(kRestGroup),
        TextAs<O, int>("Time1", &O::Time1, time(OpenLowerTime), timeText(OpenLowerTime)).SavedIn(kRestGroup),
        TextAs<O, int>("Time2", &O::Time2, time(OpenUpperTime), timeText(OpenUpperTime)).SavedIn(kRestGroup),
        Flag("Reverse", &O::Reverse).SavedIn(kRestGroup),
    };
    // clang-format on
    return list;
}
} // namespace

// The slots' settings are repeated for each slot and joined to the common ones. What carries no
// SavedIn, the slots' Field, is written by a plain Save.
const SettingList<LineDelGrepParams>& LineDelGrepParams::Settings() {
    using O = LineDelGrepParams;
    // clang-format off
    static const SettingList<O> list = SettingList<O>{
        Int("And", &O::And, 0, 1).OrElse(0).SavedIn(kAndGroup),
        Ints("Opt", &O::Opt).SavedIn(kRestGroup),
        Int("DelOrLeave", &O::DelOrLeave, 0, 1).OrElse(0).SavedIn(kRestGroup),
    }.Add(EachOf(&O::Slots, SlotSettings()));
    // clang-format on
    return list;
}

// The field count goes along as context, since the upper limit of each slot's Field depends on it.
void LineDelGrepParams::Load(Profile& p, int fieldCount) {
    Settings().Load(p, Section, *this, SettingContext{fieldCount});
}

void LineDelGrepParams::SaveFields(Profile& p) const {
    Settings().Save(p, Section, *this);
}

void LineDelGrepParams::SaveAnd(Profile& p) const {
    Settings().SaveGroup(p, Section, *this, kAndGroup);
}

// Writes the fields and the rest group but not And, which has its own call, SaveAnd.
void LineDelGrepParams::SaveAll(Profile& p) const {
    Settings().Save(p, Section, *this);
    Settings().SaveGroup(p, Section, *this, kRestGroup);
}

// `lower` tells which open constant to compare with. The same function serves the profile and the
// panel, so both show an open bound as empty.
std::string GrepNumberText(double value, bool lower) {
    if (lower ? value == OpenLowerNumber : value == OpenUpperNumber) return {};
    // The format prints no decimals, so 12.7 gives "13". The largest double has 309 digits before
    // the point, which fits the buffer with its sign.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%0.f", value);
    return buf;
}

// Counts commas plus one, so "a,b" gives "(2 / 3,000)" and "a," also counts 2, as SplitGrepList
// would return. An empty list counts 0, and the count stops at MaxGrepStrings.
std::string GrepCounterText(std::string_view list) {
    const size_t items =
        list.empty() ? 0 : std::min<size_t>(std::count(list.begin(), list.end(), ',') + 1, MaxGrepStrings);
    std::string text = "(";
    text += InsertThousandsSeparators(std::to_string(items));
    text += " / 3,000)";
    return text;
}

// Checks apply only to a slot with a field chosen; an unused slot takes its values unchecked. On
// refusal `focus` names the control, and whatever was copied before the failing check stays in the
// slot.
bool StoreGrepPanel(UiOwner owner, const GrepPanel& panel, GrepSlot& slot, GrepFocus& focus) {
    focus = GrepFocus::None;
    const bool used = slot.Field > 0;
    slot.Kind = std::clamp(panel.Kind, 0, 4);
    if (used && slot.Kind == GrepStrings && panel.Goku.empty()) {
        MessageBoxById(owner, "", 30008, mb::Ok | mb::IconError);
        focus = GrepFocus::StringList;
        return false;
    }
    slot.Goku = panel.Goku;
    // An unused slot keeps the type list as typed; a used one is cleaned first, so a list of
    // blanks alone is refused as empty.
    const std::string type = used ? CleanTypeList(panel.Type) : panel.Type;
    if (used && slot.Kind == GrepTypes && type.empty()) {
        MessageBoxById(owner, "", 30008, mb::Ok | mb::IconError);
        focus = GrepFocus::TypeList;
        return false;
    }
    slot.Type = type;
    // One empty bound is accepted, leaving that side open; both empty would be no range at all.
    if (used && slot.Kind == GrepNumbers && panel.Val1.empty() && panel.Val2.empty()) {
        MessageBoxById(owner, "下限と上限の両方を", 30353, mb::Ok | mb::IconInformation);
        focus = GrepFocus::LowerNumber;
        return false;
    }
    // Number bounds are copied whatever the kind is, unlike the day and time bounds, which change
    // only for a used slot of their own kind.
    const NumberBounds numbers = MakeNumberBounds(panel.Val1, panel.Val2, OpenLowerNumber, false);
    slot.Val1 = numbers.Lower;
    slot.Val2 = numbers.Upper;
    if (used && slot.Kind == GrepDates) {
        DayBounds days;
        const BoundsCheck c = MakeDayBounds(panel.Date1, panel.Date2, days);
        if (c != BoundsCheck::Ok) {
            ShowBoundsRefusal(owner, c);
            focus = GrepFocus::LowerDate;
            return false;
        }
        // Reached only with valid bounds, so a refused pair leaves the slot's earlier days in
        // place.
        slot.Date1 = days.Lower;
        slot.Date2 = days.Upper;
    }
    if (used && slot.Kind == GrepTimes) {
        TimeBounds times;
        const BoundsCheck c = MakeTimeBounds(panel.Time1, panel.Time2, times);
        if (c != BoundsCheck::Ok) {
            ShowBoundsRefusal(owner, c);
            focus = GrepFocus::LowerTime;
            return false;
        }
        slot.Time1 = times.Lower;
        slot.Time2 = times.Upper;
    }
    slot.Reverse = panel.Reverse != 0 ? 1 : 0;
    return true;
}

// The reverse of StoreGrepPanel, for showing a slot. Open day and time bounds are not copied, so
// those panel values keep their defaults.
GrepPanel GrepPanelOfSlot(const GrepSlot& s) {
    GrepPanel p;
    p.Kind = s.Kind;
    p.Goku = s.Goku;
    p.Type = s.Type;
    p.Val1 = GrepNumberText(s.Val1, true);
    p.Val2 = GrepNumberText(s.Val2, false);
    if (s.Date1 != OpenLowerDay()) p.Date1 = s.Date1;
    if (s.Date2 != OpenUpperDay()) p.Date2 = s.Date2;
    if (s.Time1 != OpenLowerTime) p.Time1 = s.Time1;
    if (s.Time2 != OpenUpperTime) p.Time2 = s.Time2;
    p.Reverse = s.Reverse;
    return p;
}

// Codes: 0 exact, 1 starts with, 2 ends with, 3 contains, 9 not usable. "ab*" gives 1, "*ab" 2 and
// "*ab*" 3, each with the rest "ab"; "a*b" gives 9. Searching byte by byte works in CP932, as '*'
// never occurs as the second byte of a character.
GrepPattern CompileGrepItem(std::string_view item) {
    const size_t stars = static_cast<size_t>(std::count(item.begin(), item.end(), '*'));
    const size_t first = item.find('*');
    if (stars == 0) return {0, std::string(item)};
    if (stars == 1) {
        // Tested before the leading star, so a lone "*" becomes code 1 with an empty rest, which
        // PrepareLineDelGrep treats as matching everything.
        if (first + 1 == item.size()) return {1, std::string(item.substr(0, first))};
        if (first == 0) return {2, std::string(item.substr(1))};
        return {9, std::string(item)};
    }
    if (stars == 2) {
        const size_t second = item.find('*', first + 1);
        return {3, std::string(item.substr(first + 1, second - first - 1))};
    }
    return {9, std::string(item)};
}

// A list without a comma is returned whole and untrimmed. Otherwise only the item after the last
// comma is trimmed: "a, b ,c " gives "a", " b " and "c". Items beyond `max` are dropped without
// notice.
std::vector<std::string> SplitGrepList(const AppState& app, std::string_view list, size_t max) {
    std::vector<std::string> items;
    if (list.find(',') == std::string_view::npos) {
        items.emplace_back(list);
        return items;
    }
    size_t start = 0;
    while (items.size() < max) {
        const size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) {
            // The item after the last comma.
            items.push_back(TrimTrailingBlanks(TrimBlanks(app, list.substr(start))));
            break;
        }
        items.emplace_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

// The position in the table is the kind number handed to TestCharKind, so the order must stay. The
// comparison is case-sensitive, and -1 means an unknown code.
int GrepTypeCode(std::string_view code) {
    static constexpr std::string_view codes[] = {"HN", "HB", "HS", "HT", "HE", "FN",
                                                 "FB", "FS", "FT", "FH", "FK", "FE"};
    for (int k = 0; k < 12; ++k)
        if (codes[k] == code) return k;
    return -1;
}

// Tests one value against one slot. Reverse is applied at the very end, so a value that cannot be
// read as a date fails the plain test but passes the reversed one.
bool CompiledGrepSlot::Test(AppState& app, std::string_view v) const {
    bool result = false;
    switch (Kind) {
    case GrepStrings:
        // The direct lookup comes before the patterns, which have to be tried one by one. Patterns
        // holds only codes 1, 2 and 3, so the last branch stands for code 3.
        result = MatchesAll || Exact.count(v) != 0 ||
                 std::any_of(Patterns.begin(), Patterns.end(), [v](const GrepPattern& p) {
                     const MatchKind kind = p.Code == 1   ? MatchKind::StartsWith
                                            : p.Code == 2 ? MatchKind::EndsWith
                                                          : MatchKind::Contains;
                     return TextMatch(v, p.Rest, kind);
                 });
        break;
    case GrepTypes:
        result = std::any_of(TypeItems.begin(), TypeItems.end(), [v](const std::pair<int, int>& t) {
            // An empty value has no first or last character to test.
            if (v.empty() && (t.first == 1 || t.first == 2)) return false;
            return TestCharKind(v, t.first, t.second) == 1;
        });
        break;
    case GrepNumbers:
        result = Numbers.Contains(DecimalValue(v));
        break;
    case GrepDates: {
        int y = 0, m = 0, d = 0;
        result = ParseDate(app, std::string(v), y, m, d) == 1 && Days.Contains(DaysFromCivil(y, m, d));
        break;
    }
    case GrepTimes: {
        int h = 0, m = 0, s = 0;
        if (ParseTime(std::string(v), h, m, s) == 1) {
            // A time read but outside the day counts as within the bounds.
            const std::optional<int> secs = TimeOfDaySeconds(h, m, s);
            result = !secs || Times.Contains(*secs);
        }
        break;
    }
    default:
        break;
    }
    return Reverse ? !result : result;
}

// Saves in stages: the fields before the check that one is used, And before the panel is checked,
// the rest after it. A refused start therefore keeps what was saved up to that point. run.Range is
// not set here and must come from the caller.
bool PrepareLineDelGrep(UiOwner owner, LineDelGrepParams& params, int currentSlot, const GrepPanel& panel,
                        int fieldCount, LineDelGrepRun& run, GrepFocus& focus) {
    focus = GrepFocus::None;
    AppState& app = App();
    Profile& prof = app.GetProfile();
    // A field number beyond the current layout is lowered to the last field: 12 with 8 fields
    // becomes 8. Without fields each slot becomes unused.
    for (GrepSlot& s : params.Slots) s.Field = std::clamp(s.Field, 0, std::max(0, fieldCount));
    params.SaveFields(prof);
    if (std::none_of(params.Slots.begin(), params.Slots.end(),
                     [](const GrepSlot& s) { return s.Field > 0; })) {
        MessageBoxById(owner, "", 30352, mb::Ok | mb::IconError);
        return false;
    }
    params.SaveAnd(prof);
    // The slot on display has its latest edits only in the panel, so they must be stored before
    // saving and compiling.
    if (!StoreGrepPanel(owner, panel, params.Slots[static_cast<size_t>(std::clamp(currentSlot, 0, 4))],
                        focus))
        return false;
    params.SaveAll(prof);

    run.Slots.clear();
    for (const GrepSlot& s : params.Slots) {
        if (s.Field < 1 || s.Field > fieldCount) continue;
        CompiledGrepSlot c;
        // Field counts from 1 in the settings, where 0 means unused, and from 0 in the compiled
        // slot.
        c.Field = s.Field - 1;
        c.Kind = s.Kind;
        c.Reverse = s.Reverse != 0;
        c.Numbers = {s.Val1, s.Val2};
        c.Days = {s.Date1, s.Date2};
        c.Times = {s.Time1, s.Time2};
        if (s.Kind == GrepStrings) {
            for (std::string& item : SplitGrepList(app, s.Goku, MaxGrepStrings)) {
                GrepPattern p = CompileGrepItem(item);
                // An empty item, as after the last comma in "a,", has code 0 and so matches empty
                // values. "*" and "**" set MatchesAll, and items with code 9 are left out.
                if (p.Code == 0)
                    c.ExactItems.push_back(std::move(p.Rest));
                else if ((p.Code == 1 || p.Code == 3) && p.Rest.empty())
                    c.MatchesAll = true;
                else if (p.Code != 9)
                    c.Patterns.push_back(std::move(p));
            }
            c.Exact.reserve(c.ExactItems.size());
            for (const std::string& e : c.ExactItems) c.Exact.insert(e);
        } else if (s.Kind == GrepTypes) {
            for (const std::string& item : SplitGrepList(app, s.Type, MaxGrepTypes)) {
                const GrepPattern p = CompileGrepItem(item);
                // An item with code 9 keeps its star in the rest, so it is not found in the table
                // and is refused like any unknown code. The settings are already saved by then.
                const int kind = GrepTypeCode(p.Rest);
                if (kind < 0) {
                    MessageBoxById(owner, RefusedCodeText(p.Rest), 30338, mb::Ok | mb::IconError);
                    return false;
                }
                c.TypeItems.emplace_back(p.Code, kind);
            }
        }
        run.Slots.push_back(std::move(c));
    }
    run.And = params.And == 1;
    run.Options = params.Opt;
    run.DeleteMode = params.DelOrLeave;
    return true;
}

// And stops at the first slot that fails, Or at the first that matches. `scratch` is a buffer lent
// by the caller, so that its memory can be reused between records.
bool GrepRecordMatches(AppState& app, const LineDelGrepRun& run, const RecordFields& rec,
                       std::string& scratch) {
    const bool normalize = AnyOption(run.Options);
    for (const CompiledGrepSlot& s : run.Slots) {
        if (s.Field >= rec.Count) continue; // the record is too short for this slot
        std::string_view v = rec.Fields[s.Field];
        if (normalize) {
            scratch = NormalizeForMatch(app, std::string(v), run.Options);
            // The view now points into scratch, so scratch must not change until Test has
            // returned.
            v = scratch;
        }
        const bool r = s.Test(app, v);
        if (run.And && !r) return false;
        if (!run.And && r) return true;
    }
    // Reached when no slot decided. A record too short for every slot therefore matches under And
    // but not under Or.
    return run.And;
}

int LineDelGrepWorker(WorkStore& store, UiOwner owner, const LineDelGrepRun& run, KeepCounts& counts) {
    AppState& app = App();
    // The field count needed to reach the highest slot: slots on indexes 0 and 4 need 5.
    int needed = 1;
    for (const CompiledGrepSlot& s : run.Slots) needed = std::max(needed, s.Field + 1);
    // Here 1 deletes the matching records, the reverse of DelOrLeave in LineDelParams.
    const bool deleteMatching = run.DeleteMode == 1;
    std::string scratch;
    if (!KeepRecords(
            store, owner, run.Range, needed,
            [&](const RecordFields& rec) {
                // True keeps the record: when matches are to be deleted, a match gives true !=
                // true, which is false, and the record goes.
                return GrepRecordMatches(app, run, rec, scratch) != deleteMatching;
            },
            counts))
        return 0;
    return CheckDeleteOutcome(owner, counts, store.RecordCount, MatchWordsText(deleteMatching)) ? 1 : 0;
}

} // namespace dv
