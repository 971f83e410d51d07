#include "shori/field/MakeRand.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <new>

#include "common/AppState.h"
#include "common/ListSort.h"
#include "common/Message.h"
#include "common/RandomText.h"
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

int Flag(Profile& p, const char* key, int def) {
    return p.GetInt(kSection, key, def) != 0 ? 1 : 0;
}
int Clamped(Profile& p, const char* key, int def, int low, int high) {
    return std::clamp(p.GetInt(kSection, key, def), low, high);
}
// A choice of a combo box: a stored value outside its items selects the first.
int Choice(Profile& p, const char* key, int count) {
    const int v = p.GetInt(kSection, key, 0);
    return v >= 0 && v < count ? v : 0;
}
} // namespace

void MakeRandOptions::Load(Profile& p) {
    SelField = std::max(0, p.GetInt(kSection, "SelField", 0));
    MakeField = Clamped(p, "MakeField", 1, 0, 2);
    MakeData = Clamped(p, "MakeData", 0, 0, RandKindCount - 1);
    Sort = Clamped(p, "Sort", 0, 0, 2);
    Oomoji = Flag(p, "Oomoji", 1);
    InsSpc = Clamped(p, "InsSpc", 0, 0, 99);

    DateForm.Load(p, kSection);
    TimeForm.Load(p, kSection);

    Seibetu = Clamped(p, "Seibetu", 0, 0, 2);
    AsSample = Flag(p, "AsSample", 0);
    AddRubi = Flag(p, "AddRubi", 0);
    AddSex = Flag(p, "AddSex", 0);
    SexType = Choice(p, "SexType", 3);
    SepaName = Clamped(p, "SepaName", 0, 0, 3);

    Barth1 = Clamped(p, "Barth1", 18, 0, 140);
    Barth2 = Clamped(p, "Barth2", 60, 0, 140);
    Barth_SW = Clamped(p, "Barth_SW", 0, 0, 1);
    AddNenrei = Flag(p, "AddNenrei", 0);

    Address.FuKen = Choice(p, "FuKen", 55);
    Address.Renketu = Flag(p, "Renketu", 0);
    Address.Post = Flag(p, "Post", 0);
    Address.PrefCode = Flag(p, "PrefCode", 0);
    Address.PrefName = Flag(p, "PrefName", 1);
    Address.CityName = Flag(p, "CityName", 1);
    Address.CityUnder = Flag(p, "CityUnder", 1);

    Tel = Clamped(p, "Tel", 0, 0, 2);
    AddHyphen = Flag(p, "AddHyphen", 0);

    Num1 = p.GetString(kSection, "Num1", "20");
    Num2 = p.GetString(kSection, "Num2", "90");
    Align = Clamped(p, "Align", 0, 0, 2);
    Shousu = Clamped(p, "Shousu", 0, 0, 20);
    ShosuRnd = Flag(p, "ShosuRnd", 0);

    Octet1Fix = Flag(p, "Octet1Fix", 0);
    FirstOctet = Clamped(p, "FirstOctet", 128, 0, 255);

    PWKeta = Clamped(p, "PWKeta", 8, 4, 100);
    PWNum = Flag(p, "PWNum", 1);
    PWALPH = Flag(p, "PWALPH", 1);
    PWalph = Flag(p, "PWalph", 1);
    PWKigou = Flag(p, "PWKigou", 1);
}

void MakeRandOptions::SaveGeneral(Profile& p) const {
    p.WriteInt(kSection, "SelField", SelField);
    p.WriteInt(kSection, "MakeData", MakeData);
    p.WriteInt(kSection, "MakeField", MakeField);
}

void MakeRandOptions::SaveKind(Profile& p, int kind) const {
    auto put = [&p](const char* key, int v) { p.WriteInt(kSection, key, v); };
    switch (kind) {
    case RandNames:
        put("Seibetu", Seibetu);
        put("AsSample", AsSample);
        put("AddRubi", AddRubi);
        put("AddSex", AddSex);
        put("SexType", SexType);
        put("SepaName", SepaName);
        break;
    case RandBirthdays:
        put("Barth1", Barth1);
        put("Barth2", Barth2);
        put("Barth_SW", Barth_SW);
        put("AddNenrei", AddNenrei);
        break;
    case RandAddresses:
        put("FuKen", Address.FuKen);
        put("Renketu", Address.Renketu);
        put("Post", Address.Post);
        put("PrefCode", Address.PrefCode);
        put("PrefName", Address.PrefName);
        put("CityName", Address.CityName);
        put("CityUnder", Address.CityUnder);
        break;
    case RandPhoneNumbers:
        put("Tel", Tel);
        put("AddHyphen", AddHyphen);
        break;
    case RandNumbers:
        put("Align", Align);
        put("Shousu", Shousu);
        put("ShosuRnd", ShosuRnd);
        break;
    case RandIpAddresses:
        put("Octet1Fix", Octet1Fix);
        put("FirstOctet", FirstOctet);
        break;
    case RandPasswords:
        put("PWKeta", PWKeta);
        put("PWNum", PWNum);
        put("PWALPH", PWALPH);
        put("PWalph", PWalph);
        put("PWKigou", PWKigou);
        break;
    default:
        break;
    }
}

void MakeRandOptions::SaveOrder(Profile& p) const {
    p.WriteInt(kSection, "Sort", Sort);
    p.WriteInt(kSection, "Oomoji", Oomoji);
    p.WriteInt(kSection, "InsSpc", InsSpc);
}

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
    if (ec != std::errc() || ptr != text.data() + end) return 30071; // beyond 64 bits
    if (negative) return magnitude == 0 ? 0 : 30071;
    if (magnitude > static_cast<uint64_t>(MaxRandomNumber)) return 30071;
    value = static_cast<int64_t>(magnitude);
    return 0;
}

void SeedRandomFromClock() {
    CrtSrand(static_cast<uint32_t>(Now().EpochSeconds));
}

void SortRandomValues(OrderedTextList& RandomValues, int sort, int oomoji) {
    if (sort != 1 && sort != 2) return;
    AppState& app = App();
    app.GetUi().SetStatusInfo("ソート中...");
    const bool caseSensitive = oomoji == 1;
    std::vector<uint32_t>& order = RandomValues.Order();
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

int MakeRandomValues(const MakeRandOptions& o, int RandomRecordCount, OrderedTextList& RandomValues,
                     UiOwner owner) {
    const int count = std::max(0, RandomRecordCount);
    try {
        TextList& texts = RandomValues.Texts();
        texts.Clear();
        texts.Reserve(static_cast<size_t>(count), static_cast<size_t>(count) * 12);
        if (AppendRandomValues(o, count, texts, owner) != 1) return 0;
        RandomValues.ResetOrder();
        switch (o.MakeData) {
        case RandDates:
        case RandTimes:
        case RandDateTimes:
        case RandBirthdays:
            break; // sorted by their drawn moments
        case RandIpAddresses:
            if (o.Sort > 0) {
                SortRandomValues(RandomValues, o.Sort, o.Oomoji);
                RemoveBlanks(RandomValues);
            }
            break;
        case RandAddresses:
            if (o.Sort == 0)
                ShuffleStringArray(RandomValues, 0);
            else
                SortRandomValues(RandomValues, o.Sort, o.Oomoji);
            break;
        default:
            SortRandomValues(RandomValues, o.Sort, o.Oomoji);
            break;
        }
        if (o.InsSpc > 0) BlankRandomEntries(RandomValues, o.InsSpc);
        return 1;
    } catch (const std::bad_alloc&) {
        RandomValues = OrderedTextList();
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
        return 0;
    }
}

int MergeRandomValues(WorkStore& store, UiOwner owner, const MakeRandOptions& o,
                      const OrderedTextList& RandomValues) {
    AppState& app = App();
    app.GetUi().SetStatusInfo("ランダムデータ作成中...");
    const int target = o.SelField;
    const int side = o.MakeField;
    // The text stays until the elapsed time replaces it.
    const int done =
        FieldLoop(store, owner, AllRecordsRange()).RunLines([&](const FieldRecord& r, std::string& out) {
            if (target < 0 || static_cast<size_t>(r.Index) >= RandomValues.Size()) return false;
            const std::string_view line = r.Line;
            const char d = r.Delimiter;
            // Only the bounds of the target field are needed: the rest is copied as read.
            size_t start = 0;
            for (int j = 0; j < target; ++j) {
                const size_t f = FindDelimiterByte(line, d, start);
                if (f == std::string_view::npos) return false; // no such field: written as read
                start = f + 1;
            }
            size_t end = FindDelimiterByte(line, d, start);
            if (end == std::string_view::npos) end = line.size();
            const std::string_view value = RandomValues[static_cast<size_t>(r.Index)];
            out.reserve(line.size() + value.size() + 1);
            out.append(line.substr(0, start));
            if (side == 0) {
                out.append(value);
                out += d;
                out.append(line.substr(start));
            } else if (side == 1) {
                out.append(value);
                out.append(line.substr(end));
            } else {
                out.append(line.substr(0, end).substr(start));
                out += d;
                out.append(value);
                out.append(line.substr(end));
            }
            return true;
        });
    if (done != 1) {
        app.GetUi().SetStatusInfo("");
        app.StatusInfoText.clear();
    }
    return done;
}

} // namespace dv
