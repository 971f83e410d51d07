// What every processing's option struct writes to the profile, held against a record
// taken from the code as it stood before its settings were declared in one list: the
// keys, the kind of value and the values stay as users' files hold them.
//
// Each struct is loaded from a set of probe profiles (none, every value the same number,
// and numbers that differ from key to key so that two keys exchanged would show) and
// saved; what the save writes, sorted, is one line per probe, and what all its steps write
// together another. The record keeps the lines of the default instance whole and a digest
// of the others.
//
// DRAVELTON_WRITE_SETTINGS_GOLDEN=<file> writes the record anew to that file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Ascii.h"
#include "platform/Profile.h"

#include "SettingChecks.h"

namespace dv {
namespace {

// Gives every value asked for: an int from the probe's rule, a text naming its key.
class ProbeProfile : public MemoryProfile {
public:
    enum class Ints { Missing, Same, Mixed };
    ProbeProfile(Ints ints, int value, bool wideTexts) : ints_(ints), value_(value), wide_(wideTexts) {}

    int GetInt(const std::string& section, const std::string& name, int def) override {
        switch (ints_) {
        case Ints::Missing:
            return def;
        case Ints::Same:
            return value_;
        case Ints::Mixed:
            break;
        }
        const uint32_t h = Fnv(AsciiLower(section) + "/" + AsciiLower(name));
        return static_cast<int>(h % static_cast<uint32_t>(value_)) - 2;
    }
    std::string GetString(const std::string&, const std::string& name, const std::string& def) override {
        if (ints_ == Ints::Missing) return def;
        return (wide_ ? "\xE3\x82\xA2t:" : "t:") + name; // "ア" in UTF-8 first
    }
    std::optional<std::string> Find(const std::string& section, const std::string& name) override {
        if (ints_ == Ints::Missing) return std::nullopt;
        return std::to_string(GetInt(section, name, 0));
    }
    static uint32_t Fnv(const std::string& s) {
        uint32_t h = 2166136261u;
        for (unsigned char c : s) h = (h ^ c) * 16777619u;
        return h;
    }

private:
    Ints ints_;
    int value_;
    bool wide_;
};

// Notes every write, with the kind of value.
class WriteLog : public MemoryProfile {
public:
    bool WriteInt(const std::string& section, const std::string& name, int value) override {
        lines_.insert("I " + AsciiLower(section) + "/" + name + "=" + std::to_string(value));
        return true;
    }
    bool WriteString(const std::string& section, const std::string& name, const std::string& value) override {
        lines_.insert("S " + AsciiLower(section) + "/" + name + "=" + value);
        return true;
    }
    void DeleteValue(const std::string& section, const std::string& name) override {
        lines_.insert("D " + AsciiLower(section) + "/" + name);
    }
    std::string Text() const {
        std::string out;
        for (const std::string& l : lines_) out += (out.empty() ? "" : " | ") + l;
        return out;
    }

private:
    std::set<std::string> lines_;
};

struct Probe {
    std::string Name;
    ProbeProfile::Ints Ints;
    int Value;
    bool Wide;
};

const std::vector<Probe>& Probes() {
    static const std::vector<Probe> probes = {
        {"missing", ProbeProfile::Ints::Missing, 0, false},
        {"all-1", ProbeProfile::Ints::Same, -1, false},
        {"all0", ProbeProfile::Ints::Same, 0, true},
        {"all1", ProbeProfile::Ints::Same, 1, false},
        {"all2", ProbeProfile::Ints::Same, 2, true},
        {"all3", ProbeProfile::Ints::Same, 3, false},
        {"all7", ProbeProfile::Ints::Same, 7, false},
        {"all100000", ProbeProfile::Ints::Same, 100000, false},
        {"mixed5", ProbeProfile::Ints::Mixed, 5, false},
        {"mixed13", ProbeProfile::Ints::Mixed, 13, true},
        {"mixed2000", ProbeProfile::Ints::Mixed, 2000, false},
    };
    return probes;
}

// The writes of a struct's saves: of a struct saved at once, its one save's; of one saved
// in steps, each step's after its name.
std::string StepsText(const settings_test::StructEntry& e,
                      const std::function<void(Profile&, size_t)>& save) {
    std::string text;
    for (size_t step = 0; step < e.StepNames.size(); ++step) {
        WriteLog log;
        save(log, step);
        if (e.StepNames[step].empty())
            text += log.Text();
        else
            text += (text.empty() ? "[" : " || [") + e.StepNames[step] + "] " + log.Text();
    }
    return text;
}

// The writes of every step together, whichever step makes them: what a start that passes
// every check leaves in the profile, however the steps are divided.
std::string AllStepsText(const settings_test::StructEntry& e,
                         const std::function<void(Profile&, size_t)>& save) {
    WriteLog log;
    for (size_t step = 0; step < e.StepNames.size(); ++step) save(log, step);
    return log.Text();
}

// name -> probe -> the writes of one save ("<probe> together": of all its steps at once)
std::map<std::string, std::map<std::string, std::string>> CaptureAll() {
    std::map<std::string, std::map<std::string, std::string>> all;
    for (const auto& [structName, registered] : settings_test::OptionStructs()) {
        const settings_test::StructEntry e = registered.Golden();
        all[e.Name]["default"] = StepsText(e, e.SaveDefault);
        all[e.Name]["default-together"] = AllStepsText(e, e.SaveDefault);
        for (const Probe& probe : Probes()) {
            for (int fields : e.UsesFieldCount ? std::vector<int>{0, 3, 12} : std::vector<int>{3}) {
                const std::string name = probe.Name + (e.UsesFieldCount ? "/f" + std::to_string(fields) : "");
                auto save = [&](Profile& out, size_t step) {
                    ProbeProfile in(probe.Ints, probe.Value, probe.Wide);
                    e.LoadAndSave(in, fields, out, step);
                };
                all[e.Name][name] = StepsText(e, save);
                all[e.Name][name + "-together"] = AllStepsText(e, save);
            }
        }
    }
    return all;
}

std::string Digest(const std::string& text) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", ProbeProfile::Fnv(text));
    return buf;
}

const char* const kGolden =
#include "SettingsGolden.inc"
    ;

TEST(SettingsGolden, EveryOptionStructWritesWhatItWroteBefore) {
    const auto all = CaptureAll();
    std::ostringstream record;
    for (const auto& [name, probes] : all)
        for (const auto& [probe, text] : probes)
            record << name << ' ' << probe << ' ' << (probe == "default" ? text : Digest(text)) << '\n';
    if (const char* out = std::getenv("DRAVELTON_WRITE_SETTINGS_GOLDEN")) {
        std::ofstream(out) << record.str();
        GTEST_SKIP() << "record written to " << out;
    }
    std::map<std::string, std::string> expected;
    std::istringstream in(kGolden);
    for (std::string line; std::getline(in, line);) {
        const size_t a = line.find(' '), b = line.find(' ', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        expected[line.substr(0, b)] = line.substr(b + 1);
    }
    std::set<std::string> seen;
    for (const auto& [name, probes] : all) {
        for (const auto& [probe, text] : probes) {
            const std::string key = name + ' ' + probe;
            seen.insert(key);
            const auto it = expected.find(key);
            ASSERT_NE(it, expected.end()) << key << " has no record";
            EXPECT_EQ(probe == "default" ? text : Digest(text), it->second) << key << " now writes: " << text;
        }
    }
    for (const auto& [key, value] : expected) EXPECT_TRUE(seen.count(key)) << key << " is no longer checked";
}

} // namespace
} // namespace dv
