// Every option struct's settings, checked from its one list: each value saved comes back
// equal, each stored value outside its range reads as the list says, and no key or
// member is declared twice.
#include <gtest/gtest.h>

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
    if (d.Ranged) {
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
        EXPECT_EQ(profile.Sections.size(), 1u) << name << " saves to more than one section";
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
            ASSERT_EQ(profile.Sections.size(), 1u) << name;
            for (int i = 0; i < d.Count; ++i) profile.WriteInt(*profile.Sections.begin(), d.KeyAt(i), stored);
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
