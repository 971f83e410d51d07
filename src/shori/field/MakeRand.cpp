/*
 * Makes a list of random values of one chosen kind and merges it into the records.
 * MakeRandomValues fills a text list through the maker of the kind, then sorts or shuffles an
 * index over it and may blank some entries. MergeRandomValues takes the values in that index
 * order, one per record, and puts each before, over or after the target field. The options behind
 * both steps are described by one settings list, whose save groups let a caller store just the
 * part that has been checked.
 */
#include "shori/field/MakeRand.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <new>

#include "common/AppState.h"
#include "common/ListSort.h"
#include "common/Message.h"
#include "common/RandomText.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"
#include "platform/CrtRand.h"
#include "platform/Profile.h"
#include "shori/common/FieldLoop.h"
#include "shori/field/RandomDateTime.h"
#include "shori/field/RandomNames.h"
#include "shori/field/RandomNumbers.h"

namespace dv {

namespace {
constexpr const char* kSection = "MakeRand";

// Groups written apart: the order, and each kind's options (group kKindGroup + kind).
constexpr int kOrderGroup = 1;
// Groups 2 and 3 hold Num1 and Num2. The kinds begin at 100, which keeps them clear of these
// groups and of the order group.
constexpr int kRangeTextGroup = 2; // + the text, 0 or 1
constexpr int kKindGroup = 100;
int Kind(int kind) {
    return kKindGroup + kind;
}

// Kept as a list of its own because RandomAddressOptions is a member of MakeRandOptions;
// Settings() takes it in through Within.
const SettingList<RandomAddressOptions>& AddressSettings() {
    using O = RandomAddressOptions;
    // clang-format off
    static const SettingList<O> list{
        Int("FuKen", &O::FuKen, 0, 54).OrElse(0), // a choice of the combo box: outside, the first
        Flag("Renketu", &O::Renketu),
        Flag("Post", &O::Post),
        Flag("PrefCode", &O::PrefCode),
        Flag("PrefName", &O::PrefName),
        Flag("CityName", &O::CityName),
        Flag("CityUnder", &O::CityUnder),
    };
    // clang-format on
    return list;
}

// Puts one save group on a whole list of settings. The address settings carry no group themselves,
// and this makes SaveKind store them together when the kind is addresses.
std::vector<Setting<MakeRandOptions>> InGroup(int group, std::vector<Setting<MakeRandOptions>> settings) {
    for (Setting<MakeRandOptions>& d : settings) d.SaveGroup = group;
    return settings;
}
} // namespace

// The single table of names, members and ranges that loading and saving both use. A new option
// belongs in the group of the kind it serves, or SaveKind will not write it with that kind. The
// list is built at the first call and shared afterwards.
const SettingList<MakeRandOptions>& MakeRandOptions::Settings() {
    using O = MakeRandOptions;
    // clang-format off
    static const SettingList<O> list = SettingList<O>{
        Int("SelField", &O::SelField, 0, FieldCountPlus(-1)),
        Int("MakeField", &O::MakeField, 0, 2),
        Int("MakeData", &O::MakeData, 0, RandKindCount - 1),
        Int("Sort", &O::Sort, 0, 2).SavedIn(kOrderGroup),
        Flag("Oomoji", &O::Oomoji).SavedIn(kOrderGroup),
        Int("InsSpc", &O::InsSpc, 0, 99).SavedIn(kOrderGroup),

        Int("Seibetu", &O::Seibetu, 0, 2).SavedIn(Kind(RandNames)),
        Flag("AsSample", &O::AsSample).SavedIn(Kind(RandNames)),
        Flag("AddRubi", &O::AddRubi).SavedIn(Kind(RandNames)),
        Flag("AddSex", &O::AddSex).SavedIn(Kind(RandNames)),
        Int("SexType", &O::SexType, 0, 2).OrElse(0).SavedIn(Kind(RandNames)),
        Int("SepaName", &O::SepaName, 0, 3).SavedIn(Kind(RandNames)),

        Int("Barth1", &O::Barth1, 0, 140).SavedIn(Kind(RandBirthdays)),
        Int("Barth2", &O::Barth2, 0, 140).SavedIn(Kind(RandBirthdays)),
        Int("Barth_SW", &O::Barth_SW, 0, 1).SavedIn(Kind(RandBirthdays)),
        Flag("AddNenrei", &O::AddNenrei).SavedIn(Kind(RandBirthdays)),

        Int("Tel", &O::Tel, 0, 2).SavedIn(Kind(RandPhoneNumbers)),
        Flag("AddHyphen", &O::AddHyphen).SavedIn(Kind(RandPhoneNumbers)),

        // The range texts are saved one by one as they pass their checks.
        Text("Num1", &O::Num1).SavedIn(kRangeTextGroup),
        Text("Num2", &O::Num2).SavedIn(kRangeTextGroup + 1),
        Int("Align", &O::Align, 0, 2).SavedIn(Kind(RandNumbers)),
        Int("Shousu", &O::Shousu, 0, 20).SavedIn(Kind(RandNumbers)),
        Flag("ShosuRnd", &O::ShosuRnd).SavedIn(Kind(RandNumbers)),

        Flag("Octet1Fix", &O::Octet1Fix).SavedIn(Kind(RandIpAddresses)),
        Int("FirstOctet", &O::FirstOctet, 0, 255).SavedIn(Kind(RandIpAddresses)),

        Int("PWKeta", &O::PWKeta, 4, 100).SavedIn(Kind(RandPasswords)),
        Flag("PWNum", &O::PWNum).SavedIn(Kind(RandPasswords)),
        // Profile names ignore case: "PWALPH" would be "PWalph", so the upper-case class
        // is kept under a name of its own.
        Flag("PWUpper", &O::PWALPH).SavedIn(Kind(RandPasswords)),
        Flag("PWalph", &O::PWalph).SavedIn(Kind(RandPasswords)),
        Flag("PWKigou", &O::PWKigou).SavedIn(Kind(RandPasswords)),
    }
        .Add(InGroup(Kind(RandAddresses), Within(&O::Address, AddressSettings())))
        // The date and time forms are stored by their panels.
        .Add(LoadOnly(Within(&O::DateForm, DateFormOptions::Settings())))
        .Add(LoadOnly(Within(&O::TimeForm, TimeFormOptions::Settings())));
    // clang-format on
    return list;
}

// The field count supplies the upper limit of SelField, which counts from 0: with 5 fields the
// limit is 4.
void MakeRandOptions::Load(Profile& p, int fieldCount) {
    Settings().Load(p, kSection, *this, {fieldCount});
}

void MakeRandOptions::SaveGeneral(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

// The kind is a MakeData value; Kind() turns it into the save group, so kind 3 is stored as group
// 103.
void MakeRandOptions::SaveKind(Profile& p, int kind) const {
    Settings().SaveGroup(p, kSection, *this, Kind(kind));
}

void MakeRandOptions::SaveOrder(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kOrderGroup);
}

// k is 0 for Num1 and 1 for Num2, so one text can be saved while the other is still unchecked.
void MakeRandOptions::SaveRangeText(Profile& p, int k) const {
    Settings().SaveGroup(p, kSection, *this, kRangeTextGroup + k);
}

// Reads the leading number of the text, after blanks and a sign, and ignores what follows the
// digits: " +12abc" gives 12 and "1.5" gives 1. Returns 0 when accepted, otherwise a message
// number. The value is set to 0 first and changed only on success, so it is 0 after any refusal.
int ReadRandomNumberText(std::string_view text, int64_t& value) {
    value = 0;
    if (text.empty()) return 30008;
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t end = i;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == i) return 0; // no digits: 0
    uint64_t magnitude = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + end, magnitude);
    // from_chars reports a number too large for 64 bits instead of wrapping, so a long row of
    // digits is refused and not cut down to a wrong value.
    if (ec != std::errc() || ptr != text.data() + end) return 30071; // beyond 64 bits
    // The sign is judged after the digits are read: "-0" is accepted as 0, while "-5" is refused.
    if (negative) return magnitude == 0 ? 0 : 30071;
    if (magnitude > static_cast<uint64_t>(MaxRandomNumber)) return 30071;
    value = static_cast<int64_t>(magnitude);
    return 0;
}

void SeedRandomFromClock() {
    // The cast keeps the low 32 bits of the clock, the size of seed CrtSrand takes.
    CrtSrand(static_cast<uint32_t>(Now().EpochSeconds));
}

// Sorts the index list and leaves the texts where they are. 1 is ascending, 2 descending, and any
// other value keeps the present order without touching the status line. Upper and lower case count
// as different only when oomoji is 1.
void SortRandomValues(OrderedTextList& RandomValues, int sort, int oomoji) {
    if (sort != 1 && sort != 2) return;
    AppState& app = App();
    app.GetUi().SetStatusInfo("ソート中...");
    const bool caseSensitive = oomoji == 1;
    std::vector<uint32_t>& order = RandomValues.Order();
    // Both sorts use this lookup. Descending swaps the two texts and keeps the "< 0" test, so
    // equal texts still compare as not less, which std::sort requires; turning the test into ">=
    // 0" would break that rule.
    auto text = [&RandomValues](uint32_t index) { return RandomValues.Text(index); };
    if (sort == 1)
        std::sort(order.begin(), order.end(),
                  [&](uint32_t a, uint32_t b) { return CompareMbText(text(a), text(b), caseSensitive) < 0; });
    else
        std::sort(order.begin(), order.end(),
                  [&](uint32_t a, uint32_t b) { return CompareMbText(text(b), text(a), caseSensitive) < 0; });
    app.GetUi().SetStatusInfo("");
    app.StatusInfoText.clear();
}

namespace {

// The options of the date and time kinds.
RandomDateTimeOptions DateTimeOptions(const MakeRandOptions& o, int count) {
    // Sort goes along because the date and time kinds are put in order by their makers;
    // MakeRandomValues does not sort them again.
    RandomDateTimeOptions d;
    d.RandomRecordCount = count;
    d.Sort = o.Sort;
    d.StartDate = o.StartDate;
    d.EndDate = o.EndDate;
    d.DateForm = o.DateForm;
    d.StartTime = o.StartTime;
    d.EndTime = o.EndTime;
    d.TimeForm = o.TimeForm;
    d.Barth1 = o.Barth1;
    d.Barth2 = o.Barth2;
    d.Barth_SW = o.Barth_SW;
    d.AddNenrei = o.AddNenrei;
    return d;
}

// Addresses arrive in index order; entries the pool could not fill stay empty.
int AppendRandomAddresses(const MakeRandOptions& o, int count, TextList& values, UiOwner owner) {
    // Indexes from the maker count from this call's first value, not from the start of the list.
    // If 5 addresses are wanted and just indexes 0 and 3 arrive, two empty texts go in before
    // index 3 and one after it. This works only while the indexes arrive in ascending order.
    const size_t first = values.Size();
    const int done = MakeRandomAddresses(owner, o.Address, static_cast<size_t>(count),
                                         [&](size_t index, std::string_view v) {
                                             while (values.Size() - first < index) values.Append("");
                                             values.Append(v);
                                         });
    if (done != 1) return 0;
    while (values.Size() - first < static_cast<size_t>(count)) values.Append("");
    return 1;
}

// Appends the values of the kind; 1, or 0 after a reported failure.
int AppendRandomValues(const MakeRandOptions& o, int count, TextList& values, UiOwner owner) {
    // The date and time kinds take their own options structure, the addresses take the owner, and
    // the rest read MakeRandOptions directly. Each maker appends to the same list, and
    // MakeRandomValues treats any result but 1 as a failure.
    switch (o.MakeData) {
    case RandAddresses:
        return AppendRandomAddresses(o, count, values, owner);
    case RandDates:
        return MakeRandomDates(App(), DateTimeOptions(o, count), values);
    case RandTimes:
        return MakeRandomTimes(App(), DateTimeOptions(o, count), values);
    case RandDateTimes:
        return MakeRandomDateTimes(App(), DateTimeOptions(o, count), values);
    case RandBirthdays:
        return MakeRandomBirthdays(App(), DateTimeOptions(o, count), values);
    case RandNames:
        return MakeRandomNames(o, count, values);
    case RandPhoneNumbers:
        return MakeRandomPhoneNumbers(o, count, values);
    case RandNumbers:
        return MakeRandomNumbers(o, count, values);
    case RandIpAddresses:
        return MakeRandomIpAddresses(o, count, values);
    case RandPasswords:
        return MakeRandomPasswords(o, count, values);
    case RandMailAddresses:
        return MakeRandomMailAddresses(o, count, values);
    default:
        return 0;
    }
}

// IPv4 values were made with every octet in three places so that they sort as
// numbers: the blanks go once they are in order.
void RemoveBlanks(OrderedTextList& values) {
    std::string plain;
    for (size_t i = 0; i < values.Size(); ++i) {
        plain.clear();
        for (char ch : values[i])
            if (ch != ' ') plain += ch;
        values.Set(i, plain);
    }
}

} // namespace

// Replaces what the list held with the new values: texts first, then the index over them, then the
// order, then the blanks. Returns 1, or 0 when the maker fails or memory runs out. A negative
// count is taken as 0.
int MakeRandomValues(const MakeRandOptions& o, int RandomRecordCount, OrderedTextList& RandomValues,
                     UiOwner owner) {
    const int count = std::max(0, RandomRecordCount);
    try {
        TextList& texts = RandomValues.Texts();
        texts.Clear();
        // Sets room aside for texts of 12 bytes on average: 1000 values ask for 12000 bytes.
        texts.Reserve(static_cast<size_t>(count), static_cast<size_t>(count) * 12);
        if (AppendRandomValues(o, count, texts, owner) != 1) return 0;
        // Must come after the texts are appended and before any sort or shuffle, since those
        // rearrange the index and not the texts.
        RandomValues.ResetOrder();
        switch (o.MakeData) {
        case RandDates:
        case RandTimes:
        case RandDateTimes:
        case RandBirthdays:
            break; // sorted by their drawn moments
        case RandIpAddresses:
            // With no sort asked for, the values stay just as their maker wrote them.
            if (o.Sort > 0) {
                SortRandomValues(RandomValues, o.Sort, o.Oomoji);
                RemoveBlanks(RandomValues);
            }
            break;
        case RandAddresses:
            // Addresses come in index order, so without a sort they are shuffled here; the kinds
            // under default keep the order in which they were made.
            if (o.Sort == 0)
                ShuffleStringArray(RandomValues, 0);
            else
                SortRandomValues(RandomValues, o.Sort, o.Oomoji);
            break;
        default:
            SortRandomValues(RandomValues, o.Sort, o.Oomoji);
            break;
        }
        // Blanking comes last: done before the sort, the empty entries would all gather at one end
        // of the list.
        if (o.InsSpc > 0) BlankRandomEntries(RandomValues, o.InsSpc);
        return 1;
    } catch (const std::bad_alloc&) {
        // Drops the half-filled list first, which gives its memory back before the message box
        // needs some and leaves the caller an empty list.
        RandomValues = OrderedTextList();
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
        return 0;
    }
}

// Gives record i the value at place i of the sorted or shuffled order. The returned value is
// FieldLoop's, with 1 for success.
int MergeRandomValues(WorkStore& store, UiOwner owner, const MakeRandOptions& o,
                      const OrderedTextList& RandomValues) {
    AppState& app = App();
    app.GetUi().SetStatusInfo("ランダムデータ作成中...");
    const int target = o.SelField;
    const int side = o.MakeField;
    // The text stays until the elapsed time replaces it.
    const int done =
        FieldLoop(store, owner, AllRecordsRange()).RunLines([&](const FieldRecord& r, std::string& out) {
            // Returning false leaves the record as read. This covers a negative target field and
            // records beyond the end of the list.
            if (target < 0 || static_cast<size_t>(r.Index) >= RandomValues.Size()) return false;
            const std::string_view line = r.Line;
            const char d = r.Delimiter;
            // Only the bounds of the target field are needed: the rest is copied as read.
            size_t start = 0;
            // Steps over one delimiter for each field before the target. In "a,b,c" with target 1,
            // start becomes 2 and end 3, the bounds of "b"; the last field has no delimiter after
            // it, so its end is the end of the line.
            for (int j = 0; j < target; ++j) {
                const size_t f = FindDelimiterByte(line, d, start);
                if (f == std::string_view::npos) return false; // no such field: written as read
                start = f + 1;
            }
            size_t end = FindDelimiterByte(line, d, start);
            if (end == std::string_view::npos) end = line.size();
            const std::string_view value = RandomValues[static_cast<size_t>(r.Index)];
            // Enough for the longest result: the whole line, the value and one added delimiter.
            out.reserve(line.size() + value.size() + 1);
            out.append(line.substr(0, start));
            // With "a,b,c", target 1 and value X, side 0 gives "a,X,b,c", side 1 gives "a,X,c" and
            // any other side gives "a,b,X,c". The part before the field has already been copied.
            if (side == 0) {
                out.append(value);
                out += d;
                out.append(line.substr(start));
            } else if (side == 1) {
                out.append(value);
                out.append(line.substr(end));
            } else {
                // Cutting at end first and then at start leaves just the target field's own text.
                out.append(line.substr(0, end).substr(start));
                out += d;
                out.append(value);
                out.append(line.substr(end));
            }
            return true;
        });
    // After a failure no elapsed time will replace the progress text, so both the shown text and
    // the kept copy are cleared here.
    if (done != 1) {
        app.GetUi().SetStatusInfo("");
        app.StatusInfoText.clear();
    }
    return done;
}

} // namespace dv
