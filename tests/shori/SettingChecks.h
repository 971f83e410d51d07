// How the tests of every option struct's settings take each struct: the load and saves
// of a struct (in steps where its dialog saves in steps), the checks run on its list, and
// the table every struct is registered in. A struct is registered in a small file of its
// own area or its own (DV_OPTION_STRUCT, tests/shori/settings/), so that a struct added
// compiles its checks alone and the tests that walk the table compile none.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/SettingList.h"
#include "common/UnitChoice.h"
#include "platform/Ascii.h"
#include "platform/Profile.h"

namespace dv::settings_test {

// Structs whose settings live in a section their user names.
inline const std::string kGivenSection = "DateTime";

// A struct read or written in steps (some values before the dialog's checks, some after,
// some by the dialog itself) has a specialization of Steps: its load, the struct's own
// saves in the order a start makes them, and what others write of it (the record only).
template <class S> struct Steps;

template <class S> using SaveStep = std::pair<std::string, std::function<void(const S&, Profile&)>>;

template <class S> constexpr bool kInSteps = requires {
    Steps<S>::Saves();
};

template <class S> void LoadInto(S& s, Profile& p, int fields) {
    if constexpr (kInSteps<S>)
        Steps<S>::Load(s, p, fields);
    else if constexpr (requires { s.Load(p, fields); })
        s.Load(p, fields);
    else if constexpr (requires { s.Load(p, kGivenSection, fields); })
        s.Load(p, kGivenSection, fields);
    else if constexpr (requires { s.Load(p, kGivenSection); })
        s.Load(p, kGivenSection);
    else
        s.Load(p);
}

// The struct's own saves, each step in turn.
template <class S> std::vector<SaveStep<S>> SaveSteps() {
    if constexpr (kInSteps<S>)
        return Steps<S>::Saves();
    else if constexpr (requires(const S& s, Profile& p) { s.Save(p, kGivenSection); })
        return {{"", [](const S& s, Profile& p) { s.Save(p, kGivenSection); }}};
    else
        return {{"", [](const S& s, Profile& p) { s.Save(p); }}};
}

template <class S> void SaveFrom(const S& s, Profile& p) {
    for (const SaveStep<S>& step : SaveSteps<S>()) step.second(s, p);
}

// What the dialogs (or another struct) write of the struct's values.
template <class S> void OthersSave(const S& s, Profile& p) {
    if constexpr (requires { Steps<S>::Others(s, p); }) Steps<S>::Others(s, p);
}

template <class S> constexpr bool UsesFieldCount() {
    if constexpr (kInSteps<S>)
        return Steps<S>::UsesFieldCount;
    else
        return requires(S s, Profile & p) {
            s.Load(p, 1);
        }
    || requires(S s, Profile & p) {
        s.Load(p, kGivenSection, 1);
    };
}

struct StructEntry {
    std::string Name;
    bool UsesFieldCount = false;
    // Each step's name ("" for a struct saved at once; "others" for what others write)
    // and its writes, of the default instance and of one loaded from `in`.
    std::vector<std::string> StepNames;
    std::function<void(Profile& out, size_t step)> SaveDefault;
    std::function<void(Profile& in, int fields, Profile& out, size_t step)> LoadAndSave;
};

template <class S> void SaveStepOf(const S& s, Profile& out, size_t step) {
    const std::vector<SaveStep<S>> steps = SaveSteps<S>();
    if (step < steps.size())
        steps[step].second(s, out);
    else
        OthersSave(s, out);
}

template <class S> StructEntry Entry(const char* name) {
    std::vector<std::string> names;
    for (const SaveStep<S>& step : SaveSteps<S>()) names.push_back(step.first);
    if constexpr (requires(const S& s, Profile& p) { Steps<S>::Others(s, p); }) names.push_back("others");
    return {name, UsesFieldCount<S>(), names, [](Profile& out, size_t step) { SaveStepOf(S{}, out, step); },
            [](Profile& in, int fields, Profile& out, size_t step) {
                S s{};
                LoadInto(s, in, fields);
                SaveStepOf(s, out, step);
            }};
}

template <class S> SaveStep<S> Step(std::string name, void (S::*save)(Profile&) const) {
    return {std::move(name), [save](const S& s, Profile& p) { (s.*save)(p); }};
}

// The date and the time panels write the picked range, then the form.
template <class S> struct RangeAndForm {
    static constexpr bool UsesFieldCount = false;
    static void Load(S& s, Profile& p, int) {
        s.Load(p, kGivenSection);
        s.LoadRange(p, kGivenSection);
    }
    static std::vector<SaveStep<S>> Saves() {
        return {{"range", [](const S& s, Profile& p) { s.SaveRange(p, kGivenSection); }},
                {"form", [](const S& s, Profile& p) { s.Save(p, kGivenSection); }}};
    }
};

// Values a dialog saves before its checks, then the rest.
template <class S, void (S::*Before)(Profile&) const> struct BeforeChecks {
    static constexpr bool UsesFieldCount = requires(S s, Profile& p) { s.Load(p, 1); };
    static void Load(S& s, Profile& p, int fields) {
        if constexpr (UsesFieldCount)
            s.Load(p, fields);
        else
            s.Load(p);
    }
    static std::vector<SaveStep<S>> Saves() {
        return {Step("before checks", Before), Step("rest", &S::Save)};
    }
};

template <class S> struct OtherFileSteps {
    static constexpr bool UsesFieldCount = true;
    static void Load(S& s, Profile& p, int fields) {
        s.Load(p, fields);
        s.LoadOtherPositions(p, S::Section, fields);
    }
    static std::vector<SaveStep<S>> Saves() {
        return {{"fields", [](const S& s, Profile& p) { s.SaveFields(p, S::Section); }},
                Step("options", &S::SaveOptions),
                {"another", [](const S& s, Profile& p) { s.SaveAnother(p, S::Section); }}};
    }
};

// A struct the dialog saves group by group as it reads the values: each group's step in
// the order the dialog saves them, the rest (Save) last.
template <class S> SaveStep<S> GroupStep(std::string name, int group) {
    return {std::move(name), [group](const S& s, Profile& p) { s.SaveGroup(p, group); }};
}

template <class S> struct SavedByGroups {
    static constexpr bool UsesFieldCount = false;
    static void Load(S& s, Profile& p, int) { s.Load(p); }
};

template <class S> void AddRangeSteps(std::vector<SaveStep<S>>& steps) {
    for (int row = 0; row < 3; ++row)
        steps.push_back(GroupStep<S>("range" + std::to_string(row), S::RangeGroup + row));
}

// ---- Checks of a struct's list ------------------------------------------------------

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

// What value i of a setting reads as when its key is missing.
template <class S> int Missing(const Setting<S>& d, int i) {
    return d.Read(d.Initial[static_cast<size_t>(i)], SettingContext{kFields});
}

// A value of the member that a load of a missing key would not give, different from one
// setting to the next where the range allows.
template <class S> int Other(const Setting<S>& d, int i, int ordinal) {
    const SettingContext c{kFields};
    const int missing = Missing(d, i);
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
        stored = {missing + 3 + ordinal, missing - 3 - ordinal};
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
                d.SetInt(s, i, Other(d, i, ordinal + i));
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
            EXPECT_EQ(profile.Names.count(AsciiLower(key)) == 1, d.Saved && i < d.UsedBy(saved))
                << name << ' ' << key;
        }
        if (!d.Saved || !d.Loaded) continue;
        S loaded{};
        LoadInto(loaded, profile, kFields);
        for (int i = 0; i < d.UsedBy(saved); ++i) {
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
            for (int i = 0; i < d.UsedBy(loaded); ++i)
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

// A value's default is the member's initial value, given once: the list takes it from a
// value-initialized struct. A range, a list of choices or a fallback that moves it would
// give the value a second default, read where the key is missing while a struct made in
// code holds the first.
template <class S> void CheckDefaultGivenOnce(const char* name) {
    const S initial{};
    for (const Setting<S>& d : S::Settings().Items()) {
        if (d.Type == Setting<S>::Kind::Text) continue; // read as stored
        for (int i = 0; i < d.Count; ++i)
            EXPECT_EQ(Missing(d, i), d.GetInt(initial, i))
                << name << ' ' << d.KeyAt(i)
                << ": the member starts at another value than a missing key reads as";
    }
}

template <class S> constexpr bool kDeclared = requires {
    S::Settings();
};

// The unit switch is written by the dialog frame and read by the structs of the dialogs
// that show it: every struct that reads "ByteMoji" reads each stored value as the frame
// does, and leaves the writing to it.
template <class S> void CheckUnitSwitchAsTheFrame(const char* name, int& readers) {
    const SettingContext c{kFields};
    const Setting<UnitChoice>& frame = UnitChoice::Settings().Items().front();
    for (const Setting<S>& d : S::Settings().Items()) {
        if (AsciiLower(d.Key) != "bytemoji" || std::is_same_v<S, UnitChoice>) continue;
        ++readers;
        EXPECT_FALSE(d.Saved) << name << " writes the unit switch";
        for (int stored : {-3, 0, 1, 2, 100000})
            EXPECT_EQ(d.Read(stored, c), frame.Read(stored, c)) << name << " reads " << stored;
        EXPECT_EQ(d.Initial, frame.Initial) << name;
    }
}

// The keys the option structs' lists declare, and the sections they are saved in.
struct ListedKeys {
    std::set<std::string> Keys, Stems, Sections;
};

template <class S> void AddListed(ListedKeys& out) {
    for (const Setting<S>& d : S::Settings().Items()) {
        for (int i = 0; i < d.Count; ++i) out.Keys.insert(AsciiLower(d.KeyAt(i)));
        if (d.Row) out.Stems.insert(AsciiLower(d.Key));
    }
    KeyLog profile;
    SaveFrom(S{}, profile);
    out.Sections.insert(profile.Sections.begin(), profile.Sections.end());
    out.Sections.insert(AsciiLower(SectionOf<S>()));
}

// ---- The table of every struct ------------------------------------------------------

// What the tests run on one struct, made where the struct is registered.
struct OptionStruct {
    std::string Name;
    bool Declared = false; // its settings are declared in a list
    std::function<void()> RoundTrip, OutOfRange, DeclaredOnce, DefaultGivenOnce;
    std::function<void(int& readers)> UnitSwitch;
    std::function<void(ListedKeys&)> AddToListed;
    std::function<StructEntry()> Golden;
};

// Every registered struct, by name.
inline std::map<std::string, OptionStruct>& OptionStructs() {
    static std::map<std::string, OptionStruct> all;
    return all;
}

template <class S> bool Register(const char* name) {
    OptionStruct o;
    o.Name = name;
    o.Golden = [name] { return Entry<S>(name); };
    if constexpr (kDeclared<S>) {
        o.Declared = true;
        o.RoundTrip = [name] { CheckRoundTrip<S>(name); };
        o.OutOfRange = [name] { CheckOutOfRange<S>(name); };
        o.DeclaredOnce = [name] { CheckDeclaredOnce<S>(name); };
        o.DefaultGivenOnce = [name] { CheckDefaultGivenOnce<S>(name); };
        o.UnitSwitch = [name](int& readers) { CheckUnitSwitchAsTheFrame<S>(name, readers); };
        o.AddToListed = [](ListedKeys& out) { AddListed<S>(out); };
    }
    return OptionStructs().emplace(name, std::move(o)).second;
}

// Registers the option struct S (a name of namespace dv) with the tests of every struct;
// written at namespace scope in dv::settings_test.
#define DV_OPTION_STRUCT(S) [[maybe_unused]] const bool kRegistered##S = Register<S>(#S);

} // namespace dv::settings_test
