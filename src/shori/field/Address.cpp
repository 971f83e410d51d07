#include "shori/field/Address.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "common/AppState.h"
#include "common/CharConv.h"
#include "common/Message.h"
#include "common/RandomText.h"
#include "common/SettingList.h"
#include "common/Tables.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "shori/common/FieldLoop.h"
#include "shori/field/AddressDict.h"

namespace dv {

namespace {

constexpr const char* kSection = "Address";

constexpr int Hokkaido = 0, Fukushima = 6, Tokyo = 12, Hiroshima = 33;

// A municipality name that two prefectures have, told apart by what follows it (a
// leading "大字" taken off): nothing, a town beginning with one of Towns, or a first
// character among Chars.
struct TwinCity {
    std::string Name;
    int IfEmpty, IfListed, Otherwise;
    std::vector<std::string> Towns;
    std::string Chars;
};

// The words the address rules test, in CP932.
struct AddressWords {
    std::string Oaza = Sjis(u8"大字");
    std::string Aza = Sjis(u8"字");
    std::array<TwinCity, 2> Twins = {
        TwinCity{Sjis(u8"府中市"),
                 Tokyo,
                 Hiroshima,
                 Tokyo,
                 {Sjis(u8"本山"), Sjis(u8"小国")},
                 Sjis(u8"阿荒鵜河木久栗河桜三篠上僧高父出斗中土広行目元諸用")},
        TwinCity{Sjis(u8"伊達市"),
                 Hokkaido,
                 Hokkaido,
                 Fukushima,
                 {Sjis(u8"上館"), Sjis(u8"上長"), Sjis(u8"北有"), Sjis(u8"北黄"), Sjis(u8"北稀"),
                  Sjis(u8"志門"), Sjis(u8"中稀"), Sjis(u8"長和"), Sjis(u8"南有"), Sjis(u8"南黄"),
                  Sjis(u8"南稀")},
                 Sjis(u8"旭網乾有梅大鹿喜清末竹館錦西萩東舟幌松向元山弄若")},
    };
};

const AddressWords& Words() {
    static const AddressWords words;
    return words;
}

bool StartsWith(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

// The text without a leading "大字".
std::string_view WithoutOaza(std::string_view text) {
    return StartsWith(text, Words().Oaza) ? text.substr(Words().Oaza.size()) : text;
}

// Whether the first two bytes of `text` are one of the double-byte characters of `chars`.
bool FirstCharAmong(std::string_view text, std::string_view chars) {
    if (text.size() < 2) return false;
    for (size_t i = 0; i + 1 < chars.size(); i += 2)
        if (chars.substr(i, 2) == text.substr(0, 2)) return true;
    return false;
}

// The prefecture the address begins with by name (0-46), and the rest; -1 when none.
int PrefectureByName(std::string_view address, std::string_view& rest) {
    const auto& table = PrefectureTable();
    for (int i = 0; i < PrefectureCount; ++i) {
        const std::string_view name = std::string_view(table[static_cast<size_t>(i)]).substr(2);
        if (StartsWith(address, name)) {
            rest = address.substr(name.size());
            return i;
        }
    }
    return -1;
}

// The prefecture of an address (by its name, else by its municipality) and the address
// without the prefecture's name (A1).
int PrefectureOfAddress(const AddressTables& tables, std::string_view address, std::string_view& a1) {
    const int p = PrefectureByName(address, a1);
    if (p >= 0) return p;
    a1 = address;
    return FindPrefectureByMunicipality(tables, address);
}

std::string_view PrefectureName(int p) {
    return std::string_view(PrefectureTable()[static_cast<size_t>(p)]).substr(2);
}

// "nnn-nnnn" of a postal code.
std::string PostalText(std::string_view code) {
    std::string text(code.substr(0, 3));
    text += '-';
    if (code.size() > 3) text += code.substr(3, 4);
    return text;
}

// The entry search in prefecture p on the address without its prefecture name (A1):
// the first entry whose municipality begins A1 fixes the municipality; from there, the
// first entry of that run of names whose town begins the rest (A2, without "大字") is
// the match. `fixed` sees A2 once the municipality is fixed, before "大字" is taken off.
struct EntryMatch {
    int City = -1; // the entry that fixed the municipality; -1 none
    int Town = -1; // the matched entry; -1 none
    std::string A2;
};

EntryMatch SearchEntries(const AddressTables& t, int p, std::string_view a1,
                         const std::function<void(std::string&)>& fixed = {}) {
    EntryMatch m;
    m.City = t.FirstEntryOfNamePrefix(p, a1);
    if (m.City < 0) return m;
    m.A2 = a1.substr(t.CityName(p, m.City).size());
    if (fixed) fixed(m.A2);
    if (StartsWith(m.A2, Words().Oaza)) m.A2.erase(0, Words().Oaza.size());
    for (int k = m.City; k < t.Counts[static_cast<size_t>(p)]; ++k) {
        if (!StartsWith(a1, t.CityName(p, k))) break;
        if (StartsWith(m.A2, t.Towns[static_cast<size_t>(p)][static_cast<size_t>(k)])) {
            m.Town = k;
            break;
        }
    }
    return m;
}

} // namespace

const SettingList<AddressOptions>& AddressOptions::Settings() {
    using O = AddressOptions;
    // clang-format off
    static const SettingList<O> list{
        Int("Job", &O::Job, 0, 3),
        Int("PrefCode", &O::PrefCodeForm, 0, 3),
        // stored the other way round: 0 a field of its own
        Int("PrefName", &O::SeparatePrefName, 0, 1)
            .StoredAs([](int v) { return v == 0 ? 1 : 0; }, [](int m) { return m == 1 ? 0 : 1; }),
        Flag("AddPostNo", &O::AddPostNo),
        Flag("UnderOoaza", &O::UnderOoaza),
        Flag("ToZenKata", &O::ToZenKata),
    };
    // clang-format on
    return list;
}

void AddressOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void AddressOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

int FindPrefectureByMunicipality(const AddressTables& tables, std::string_view text) {
    for (const TwinCity& twin : Words().Twins) {
        if (!StartsWith(text, twin.Name)) continue;
        const std::string_view t = WithoutOaza(text.substr(twin.Name.size()));
        if (t.empty()) return twin.IfEmpty;
        for (const std::string& town : twin.Towns)
            if (StartsWith(t, town)) return twin.IfListed;
        return FirstCharAmong(t, twin.Chars) ? twin.IfListed : twin.Otherwise;
    }
    return tables.FirstPrefectureOfNamePrefix(text);
}

std::string AddPostalCode(const AddressTables& tables, std::string_view field, std::string_view delimiter) {
    std::string result;
    std::string_view a1;
    const int p = field.empty() ? -1 : PrefectureOfAddress(tables, field, a1);
    if (p >= 0) {
        const EntryMatch m = SearchEntries(tables, p, a1);
        if (m.Town >= 0)
            result = PostalText(tables.PostalCodes[static_cast<size_t>(p)][static_cast<size_t>(m.Town)]);
    }
    (result += delimiter) += field;
    return result;
}

std::string AddPrefectureName(const AddressTables& tables, std::string_view field, int separatePrefName,
                              std::string_view delimiter) {
    const int p = FindPrefectureByMunicipality(tables, field);
    std::string result(p >= 0 ? PrefectureName(p) : std::string_view());
    if (separatePrefName == 1) result += delimiter;
    result += field;
    return result;
}

std::string SplitAddress(const AddressTables& tables, std::string_view field, const AddressOptions& o,
                         std::string_view delimiter) {
    const int count = 3 + o.AddPostNo + (1 - o.UnderOoaza);
    // Field slots: [postal code,] prefecture, municipality, then oaza and rest, or one last field.
    std::vector<std::string> parts(static_cast<size_t>(count));
    std::string& post = parts[0]; // unused without AddPostNo
    std::string& prefecture = parts[static_cast<size_t>(o.AddPostNo)];
    std::string& city = parts[static_cast<size_t>(o.AddPostNo + 1)];
    std::string& last = parts.back();
    std::string* oaza = o.UnderOoaza == 0 ? &parts[static_cast<size_t>(o.AddPostNo + 2)] : nullptr;

    auto join = [&] {
        std::string out;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) out += delimiter;
            out += parts[i];
        }
        return out;
    };
    if (field.empty()) return join();
    std::string_view a1;
    const int p = PrefectureOfAddress(tables, field, a1);
    if (p < 0) {
        last = field;
        return join();
    }
    prefecture = PrefectureName(p);
    const EntryMatch m = SearchEntries(tables, p, a1, [&](std::string& a2) {
        if (o.ToZenKata == 1) a2 = ConvertKanaWidth(1, a2);
        if (o.UnderOoaza == 1) last = a2;
    });
    if (m.City < 0) {
        last = a1;
        return join();
    }
    city = tables.CityName(p, m.City);
    const std::string_view a2 = m.A2;
    if (m.Town >= 0) {
        const std::string& town = tables.Towns[static_cast<size_t>(p)][static_cast<size_t>(m.Town)];
        if (o.AddPostNo == 1)
            post = PostalText(tables.PostalCodes[static_cast<size_t>(p)][static_cast<size_t>(m.Town)]);
        if (oaza) {
            *oaza = town;
            std::string_view rest = a2.substr(town.size());
            if (StartsWith(rest, Words().Aza)) rest.remove_prefix(Words().Aza.size());
            last = rest;
        }
    }
    if (oaza && oaza->empty()) {
        if (o.AddPostNo == 1) post.clear();
        last = a2;
    }
    return join();
}

int ProcessAddresses(WorkStore& store, UiOwner owner, const AddressOptions& o) {
    const std::unique_ptr<AddressTables> tables = LoadAddressTables(owner);
    if (!tables) return 0;
    const std::string delimiter = App().FieldDelimiter;
    return FieldLoop(store, owner, ViewRecordRange(store))
        .RunFields([&](int, std::string_view text, std::string& out) {
            switch (o.Job) {
            case 0:
                out = AddPostalCode(*tables, text, delimiter);
                break;
            case 1:
                out = PrependPrefectureCode(std::string(text), 2000 + o.PrefCodeForm);
                break;
            case 2:
                out = AddPrefectureName(*tables, text, o.SeparatePrefName, delimiter);
                break;
            default:
                out = SplitAddress(*tables, text, o, delimiter);
                break;
            }
            return true;
        });
}

} // namespace dv
