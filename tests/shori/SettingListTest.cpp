// Every option struct's settings, checked from its one list: each value saved comes back
// equal, each stored value outside its range reads as the list says, and no key or
// member is declared twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "common/SettingList.h"
#include "platform/Ascii.h"
#include "platform/Profile.h"

#include "SettingsStructs.h"
#include "support/ProgramFolder.h"

namespace dv {
namespace {

using settings_test::LoadInto;
using settings_test::SaveFrom;

constexpr int kFields = 50; // the data's field count in these loads

// A profile that also tells which values were written, and in which sections.
class KeyLog : public MemoryProfile {
public:
    bool WriteInt(const std::string& section, const std::string& name, int value) override {
        Note(section, name);
        return MemoryProfile::WriteInt(section, name, value);
    }
    bool WriteString(const std::string& section, const std::string& name, const std::string& value) override {
        Note(section, name);
        return MemoryProfile::WriteString(section, name, value);
    }
    std::set<std::string> Sections, Names;

private:
    void Note(const std::string& section, const std::string& name) {
        Sections.insert(AsciiLower(section));
        Names.insert(AsciiLower(name));
    }
};

// The section of a struct whose own saves write nothing: the one its load reads.
template <class S> std::string SectionOf() {
    class Reads : public MemoryProfile {
    public:
        int GetInt(const std::string& section, const std::string& name, int def) override {
            Sections.insert(section);
            return MemoryProfile::GetInt(section, name, def);
        }
        std::string GetString(const std::string& section, const std::string& name,
                              const std::string& def) override {
            Sections.insert(section);
            return MemoryProfile::GetString(section, name, def);
        }
        std::set<std::string> Sections;
    } reads;
    S s{};
    LoadInto(s, reads, kFields);
    EXPECT_EQ(reads.Sections.size(), 1u);
    return reads.Sections.empty() ? std::string() : *reads.Sections.begin();
}

template <class S> int Missing(const Setting<S>& d) {
    return d.Read(d.Default, SettingContext{kFields});
}

// A value of the member that a load of a missing key would not give, different from one
// setting to the next where the range allows.
template <class S> int Other(const Setting<S>& d, int ordinal) {
    const SettingContext c{kFields};
    const int missing = Missing(d);
    if (d.Type == Setting<S>::Kind::Flag) return missing != 0 ? 0 : 1;
    std::vector<int> stored;
    if (!d.Choices.empty()) {
        stored = d.Choices;
        std::rotate(stored.begin(), stored.begin() + ordinal % static_cast<int>(stored.size()), stored.end());
    } else if (d.Ranged) {
        const int high = d.High.At(c, d.Low);
        for (int v = d.Low + ordinal % 3; v <= high && stored.size() < 40; ++v) stored.push_back(v);
        stored.push_back(high);
        stored.push_back(d.Low);
    } else {
        stored = {d.Default + 3 + ordinal, d.Default - 3 - ordinal};
    }
    for (int v : stored) {
        const int member = d.FromStored ? d.FromStored(v) : v;
        if (member != missing) return member;
    }
    ADD_FAILURE() << d.Key << " has one value only";
    return missing;
}

template <class S> void SetOthers(S& s, const SettingList<S>& list) {
    int ordinal = 0;
    for (const Setting<S>& d : list.Items()) {
        ++ordinal;
        for (int i = 0; i < d.Count; ++i) {
            if (d.Type == Setting<S>::Kind::Text)
                d.SetText(s, i, d.KeyAt(i) + " value");
            else
                d.SetInt(s, i, Other(d, ordinal + i));
        }
    }
}

// An instance with every setting away from what a missing key loads, changed where
// needed so that `d` is saved (its other values decide whether it is).
template <class S> bool InstanceSaving(const SettingList<S>& list, const Setting<S>& d, S& out) {
    out = S{};
    SetOthers(out, list);
    if (!d.SavedIf || d.SavedIf(out)) return true;
    for (const Setting<S>& q : list.Items()) {
        if (q.Type == Setting<S>::Kind::Text || !q.Ranged) continue;
        const int high = q.High.At(SettingContext{kFields}, q.Low);
        for (int i = 0; i < q.Count; ++i) {
            for (int v = q.Low; v <= high && v <= q.Low + 20; ++v) {
                S trial = out;
                q.SetInt(trial, i, q.FromStored ? q.FromStored(v) : v);
                if (d.SavedIf(trial)) {
                    out = trial;
                    return true;
                }
            }
        }
    }
    return false;
}

template <class S> void CheckRoundTrip(const char* name) {
    const SettingList<S>& list = S::Settings();
    for (const Setting<S>& d : list.Items()) {
        S saved;
        ASSERT_TRUE(InstanceSaving(list, d, saved)) << name << ": no instance saves " << d.Key;
        KeyLog profile;
        SaveFrom(saved, profile);
        EXPECT_LE(profile.Sections.size(), 1u) << name << " saves to more than one section";
        for (int i = 0; i < d.Count; ++i) {
            const std::string key = d.KeyAt(i);
            EXPECT_EQ(profile.Names.count(AsciiLower(key)) == 1, d.Saved) << name << ' ' << key;
        }
        if (!d.Saved || !d.Loaded) continue;
        S loaded{};
        LoadInto(loaded, profile, kFields);
        for (int i = 0; i < d.Count; ++i) {
            if (d.Type == Setting<S>::Kind::Text)
                EXPECT_EQ(d.GetText(loaded, i), d.GetText(saved, i)) << name << ' ' << d.KeyAt(i);
            else
                EXPECT_EQ(d.GetInt(loaded, i), d.GetInt(saved, i)) << name << ' ' << d.KeyAt(i);
        }
    }
}

// Each stored int outside its range, put among the values a save of valid settings
// wrote, and loaded.
template <class S> void CheckOutOfRange(const char* name) {
    const SettingList<S>& list = S::Settings();
    for (const Setting<S>& d : list.Items()) {
        if (!d.Loaded || d.Type == Setting<S>::Kind::Text || d.FromStored) continue;
        std::vector<std::pair<int, int>> cases; // stored, expected
        if (d.Type == Setting<S>::Kind::Flag) {
            cases = {{0, 0}, {1, 1}, {5, 1}, {-3, 1}};
        } else if (!d.Choices.empty()) {
            const int outside = *std::max_element(d.Choices.begin(), d.Choices.end()) + 1;
            cases.push_back({outside, d.Fallback.value_or(d.Choices.front())});
            for (int v : d.Choices) cases.push_back({v, v});
        } else if (d.Ranged) {
            const int high = d.High.At(SettingContext{kFields}, d.Low);
            if (d.Low > INT_MIN) cases.push_back({d.Low - 1, d.Fallback.value_or(d.Low)});
            if (high < INT_MAX) cases.push_back({high + 1, d.Fallback.value_or(high)});
            cases.push_back({d.Low, d.Low});
            cases.push_back({high, high});
        } else {
            cases = {{-100000, -100000}, {100000, 100000}};
        }
        S valid;
        InstanceSaving(list, d, valid);
        for (const auto& [stored, expected] : cases) {
            KeyLog profile;
            SaveFrom(valid, profile);
            ASSERT_LE(profile.Sections.size(), 1u) << name;
            const std::string section = profile.Sections.empty() ? SectionOf<S>() : *profile.Sections.begin();
            for (int i = 0; i < d.Count; ++i) profile.WriteInt(section, d.KeyAt(i), stored);
            S loaded{};
            LoadInto(loaded, profile, kFields);
            for (int i = 0; i < d.Count; ++i)
                EXPECT_EQ(d.GetInt(loaded, i), expected) << name << ' ' << d.KeyAt(i) << " stored " << stored;
        }
    }
}

template <class S> void CheckDeclaredOnce(const char* name) {
    const SettingList<S>& list = S::Settings();
    std::map<std::string, std::string> keys;
    std::set<const void*> members;
    const S s{};
    for (const Setting<S>& d : list.Items()) {
        for (int i = 0; i < d.Count; ++i) {
            EXPECT_TRUE(keys.emplace(AsciiLower(d.KeyAt(i)), d.Key).second)
                << name << ": " << d.KeyAt(i) << " twice";
            EXPECT_TRUE(members.insert(d.Where(s, i)).second)
                << name << ": the member of " << d.KeyAt(i) << " twice";
            const auto* at = static_cast<const char*>(d.Where(s, i));
            const auto* base = reinterpret_cast<const char*>(&s);
            EXPECT_TRUE(at >= base && at < base + sizeof(S))
                << name << ' ' << d.KeyAt(i) << " is not a member";
        }
    }
}

template <class S> constexpr bool kDeclared = requires {
    S::Settings();
};

TEST(SettingList, EveryOptionStructSavesEachSettingAndLoadsItBackEqual) {
#define DV_CHECK(S)                                                                                          \
    if constexpr (kDeclared<S>) CheckRoundTrip<S>(#S);
    DV_OPTION_STRUCTS(DV_CHECK)
#undef DV_CHECK
}

TEST(SettingList, EveryOptionStructReadsStoredValuesOutsideTheirRangeAsDeclared) {
#define DV_CHECK(S)                                                                                          \
    if constexpr (kDeclared<S>) CheckOutOfRange<S>(#S);
    DV_OPTION_STRUCTS(DV_CHECK)
#undef DV_CHECK
}

TEST(SettingList, EveryOptionStructDeclaresEachKeyAndMemberOnce) {
#define DV_CHECK(S)                                                                                          \
    if constexpr (kDeclared<S>) CheckDeclaredOnce<S>(#S);
    DV_OPTION_STRUCTS(DV_CHECK)
#undef DV_CHECK
}

TEST(SettingList, EveryOptionStructDeclaresItsSettingsInAList) {
    std::vector<std::string> left;
#define DV_CHECK(S)                                                                                          \
    if constexpr (!kDeclared<S>) left.push_back(#S);
    DV_OPTION_STRUCTS(DV_CHECK)
#undef DV_CHECK
    EXPECT_TRUE(left.empty()) << left.size() << " structs still load and save by hand, the first "
                              << left.front();
}

// The shapes the option structs need beyond single values, on a struct of their own:
// groups read and written at their own moments, one element of rows, a grid, values that
// must be one of a few, members kept as texts, and the settings of a base struct.
struct GroupBase {
    int Base = 0;
    static const SettingList<GroupBase>& Settings() {
        static const SettingList<GroupBase> list{
            Int("Base", &GroupBase::Base, 4, 0, FieldCountPlus(0)).In(2)};
        return list;
    }
};
struct GroupSample : GroupBase {
    int Plain = 0, Late = 0, Choice = 0;
    std::array<int, 2> Side{};
    std::array<std::array<int, 3>, 2> Grid{};
    double Number = 0;
    static const SettingList<GroupSample>& Settings() {
        using O = GroupSample;
        static const SettingList<O> list =
            SettingList<O>{
                Int("Plain", &O::Plain, 1),
                Int("Late", &O::Late, 2).SavedIn(1),
                Int("Choice", &O::Choice, 500).OneOf({200, 500, 1000}),
                Ints("Side", &O::Side, 0).In(3),
                FlagGrid("Grid", &O::Grid, 0).In(3),
                TextAs<O, double>(
                    "Number", &O::Number,
                    [](const std::string& t) { return t.empty() ? -1.0 : std::stod(t); },
                    [](const double& v) {
                        return v < 0 ? std::string() : std::to_string(static_cast<int>(v));
                    }),
            }
                .Add(OfBase<O>(GroupBase::Settings()));
        return list;
    }
};

TEST(SettingList, GroupsRowsGridsChoicesTextsAndBasesAreReadAndWrittenAsDeclared) {
    const SettingList<GroupSample>& list = GroupSample::Settings();
    GroupSample s;
    s.Plain = 7, s.Late = 8, s.Choice = 1000, s.Side = {5, 6}, s.Grid[1][2] = 1, s.Number = 42, s.Base = 9;
    auto written = [&](auto save) {
        KeyLog log;
        save(log);
        std::string keys;
        for (const std::string& k : log.Names) keys += k + " ";
        return keys;
    };
    EXPECT_EQ(written([&](Profile& p) { list.Save(p, "G", s); }), "choice number plain ");
    EXPECT_EQ(written([&](Profile& p) { list.SaveGroup(p, "G", s, 1); }), "late ");
    EXPECT_EQ(written([&](Profile& p) { list.SaveGroup(p, "G", s, 2); }), "base ");
    EXPECT_EQ(written([&](Profile& p) { list.SaveGroup(p, "G", s, 3, 1); }),
              "grid1_0 grid1_1 grid1_2 side1 ");

    MemoryProfile p;
    list.SaveGroup(p, "G", s, 3);
    list.SaveGroup(p, "G", s, 2);
    p.WriteInt("G", "Choice", 300); // none of the choices
    p.WriteString("G", "Number", "12");
    p.WriteInt("G", "Late", 99); // read with group 0
    GroupSample loaded;
    list.Load(p, "G", loaded, SettingContext{5});
    EXPECT_EQ(loaded.Choice, 200);
    EXPECT_EQ(loaded.Number, 12);
    EXPECT_EQ(loaded.Late, 99);
    EXPECT_EQ(loaded.Side, (std::array<int, 2>{0, 0})) << "group 3 is read by LoadGroup only";
    EXPECT_EQ(loaded.Base, 0);
    list.LoadGroup(p, "G", loaded, 3);
    list.LoadGroup(p, "G", loaded, 2, SettingContext{5});
    EXPECT_EQ(loaded.Side, s.Side);
    EXPECT_EQ(loaded.Grid, s.Grid);
    EXPECT_EQ(loaded.Base, 5) << "9 is beyond the 5 fields the group's load was given";
}

// Profile names ignore case: the random passwords' upper- and lower-case letter classes
// were stored as "PWALPH" and "PWalph", one value, and the upper-case choice was lost.
TEST(SettingList, TheRandomPasswordsKeepBothLetterClasses) {
    for (const auto& [upper, lower] : {std::pair{0, 1}, std::pair{1, 0}}) {
        MakeRandOptions saved;
        saved.PWALPH = upper;
        saved.PWalph = lower;
        MemoryProfile p;
        saved.SaveKind(p, RandPasswords);
        MakeRandOptions loaded;
        loaded.Load(p);
        EXPECT_EQ(loaded.PWALPH, upper);
        EXPECT_EQ(loaded.PWalph, lower);
    }
}

// A struct that declares its settings in a list and is not in the table would go
// unchecked: the sources are read for every such declaration.
TEST(SettingList, EveryStructWithASettingListIsInTheTable) {
    std::set<std::string> table;
#define DV_NAME(S) table.insert(#S);
    DV_OPTION_STRUCTS(DV_NAME)
#undef DV_NAME
    const std::regex declared(R"(static const SettingList<(\w+)>& Settings\(\);)");
    std::set<std::string> found;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(test::FromProgramFolder(DRAVELTON_SRC_DIR))) {
        if (entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator m(s.begin(), s.end(), declared), end; m != end; ++m) found.insert((*m)[1]);
    }
    EXPECT_GE(found.size(), 40u) << "the sources were not read";
    for (const std::string& name : found)
        EXPECT_TRUE(table.count(name)) << name << " is not in DV_OPTION_STRUCTS";
    for (const std::string& name : table)
        EXPECT_TRUE(found.count(name)) << name << " declares no settings list";
}

} // namespace
} // namespace dv
