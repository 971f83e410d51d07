// Every option struct's settings, checked from its one list: each value saved comes back
// equal, each stored value outside its range reads as the list says, and no key or
// member is declared twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>

#include "common/SettingList.h"
#include "platform/Ascii.h"
#include "platform/Profile.h"

#include "SettingChecks.h"
#include "shori/char/FieldMoji.h"
#include "shori/field/MakeRand.h"
#include "support/ProgramFolder.h"

namespace dv {
namespace {

using settings_test::KeyLog;
using settings_test::ListedKeys;
using settings_test::OptionStructs;

TEST(SettingList, EveryOptionStructSavesEachSettingAndLoadsItBackEqual) {
    ASSERT_GT(OptionStructs().size(), 80u) << "the structs registered in tests/shori/settings/";
    for (const auto& [name, s] : OptionStructs())
        if (s.Declared) s.RoundTrip();
}

TEST(SettingList, EveryOptionStructReadsStoredValuesOutsideTheirRangeAsDeclared) {
    ASSERT_GT(OptionStructs().size(), 80u) << "the structs registered in tests/shori/settings/";
    for (const auto& [name, s] : OptionStructs())
        if (s.Declared) s.OutOfRange();
}

TEST(SettingList, EveryOptionStructDeclaresEachKeyAndMemberOnce) {
    ASSERT_GT(OptionStructs().size(), 80u) << "the structs registered in tests/shori/settings/";
    for (const auto& [name, s] : OptionStructs())
        if (s.Declared) s.DeclaredOnce();
}

TEST(SettingList, EveryOptionStructReadsAMissingKeyAsTheMemberStarts) {
    ASSERT_GT(OptionStructs().size(), 80u) << "the structs registered in tests/shori/settings/";
    for (const auto& [name, s] : OptionStructs())
        if (s.Declared) s.DefaultGivenOnce();
}

TEST(SettingList, EveryOptionStructDeclaresItsSettingsInAList) {
    std::vector<std::string> left;
    for (const auto& [name, s] : OptionStructs())
        if (!s.Declared) left.push_back(name);
    EXPECT_TRUE(left.empty()) << left.size() << " structs still load and save by hand, the first "
                              << left.front();
}

// The shapes the option structs need beyond single values, on a struct of their own:
// groups read and written at their own moments, one element of rows, a grid, values that
// must be one of a few, members kept as texts, and the settings of a base struct.
struct GroupBase {
    int Base = 4;
    static const SettingList<GroupBase>& Settings() {
        static const SettingList<GroupBase> list{Int("Base", &GroupBase::Base, 0, FieldCountPlus(0)).In(2)};
        return list;
    }
};
struct GroupSample : GroupBase {
    int Plain = 1, Late = 2, Choice = 500;
    std::array<int, 2> Side{};
    std::array<std::array<int, 3>, 2> Grid{};
    double Number = 0;
    static const SettingList<GroupSample>& Settings() {
        using O = GroupSample;
        static const SettingList<O> list =
            SettingList<O>{
                Int("Plain", &O::Plain),
                Int("Late", &O::Late).SavedIn(1),
                Int("Choice", &O::Choice).OneOf({200, 500, 1000}),
                Ints("Side", &O::Side).In(3),
                FlagGrid("Grid", &O::Grid).In(3),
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
    EXPECT_EQ(loaded.Base, 4);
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
        loaded.Load(p, 1);
        EXPECT_EQ(loaded.PWALPH, upper);
        EXPECT_EQ(loaded.PWalph, lower);
    }
}

// A refused start of the adding of characters keeps the values of the checks before the
// refused box; a start that passes them all keeps every checked value.
TEST(SettingList, AddingCharactersSavesTheValuesOfTheChecksThatPassed) {
    const std::string added = "addmoji addpos asterisk mojitype offset umerumoji ";
    const std::string all = "addmoji addpos asterisk kakomiato kakomimae mojitype offset umerumoji ";
    const std::pair<FieldMojiBox, std::string> cases[] = {
        {FieldMojiBox::Pattern, ""},
        {FieldMojiBox::Pad, "addpos asterisk mojitype "},
        {FieldMojiBox::AddMoji, "addpos asterisk mojitype umerumoji "},
        {FieldMojiBox::KakomiMae, added},
        {FieldMojiBox::KakomiAto, added},
        {FieldMojiBox::MaMoji, all},
        {FieldMojiBox::None, all},
    };
    FieldMojiOptions o;
    o.AddPos = 3;
    for (const auto& [refused, expected] : cases) {
        KeyLog log;
        o.SaveChecked(log, refused);
        std::string keys;
        for (const std::string& k : log.Names) keys += k + " ";
        EXPECT_EQ(keys, expected) << "refused at box " << static_cast<int>(refused);
    }
}

TEST(SettingList, TheUnitSwitchIsReadAsTheFrameReadsIt) {
    int readers = 0;
    for (const auto& [name, s] : OptionStructs())
        if (s.Declared) s.UnitSwitch(readers);
    EXPECT_GT(readers, 0) << "the structs' lists were not read";
}

// A struct that declares its settings in a list and is not in the table would go
// unchecked: the sources are read for every such declaration.
TEST(SettingList, EveryStructWithASettingListIsInTheTable) {
    std::set<std::string> table;
    for (const auto& [name, s] : OptionStructs()) table.insert(name);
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
        EXPECT_TRUE(table.count(name))
            << name
            << " is not registered: give it a file of its own in tests/shori/settings/ "
               "(DV_OPTION_STRUCT) and list it in tests/shori/tests.cmake";
    for (const std::string& name : table)
        EXPECT_TRUE(found.count(name)) << name << " declares no settings list";
}

// The arguments of a call whose opening parenthesis is at `open`, split at its top-level
// commas.
std::vector<std::string> CallArguments(const std::string& text, size_t open) {
    std::vector<std::string> args(1);
    int depth = 0;
    for (size_t i = open + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') { // a literal, whole
            const size_t end = text.find('"', i + 1);
            args.back() += text.substr(i, end - i + 1);
            i = end;
            continue;
        }
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') {
            if (depth == 0) break;
            --depth;
        }
        if (c == ',' && depth == 0)
            args.emplace_back();
        else
            args.back() += c;
    }
    return args;
}

// The sources under src/ (but the profile's own and the list's), and what the names
// given a section in them stand for.
class SourceSections {
public:
    explicit SourceSections(const std::string& src) {
        const std::regex named(R"re((\w+)(?:\[\])?\s*=\s*"(\w*)"\s*;)re");
        const std::regex scope(R"re(\b(?:struct|class)\s+(\w+)[^;{}()]*\{)re");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string file = std::filesystem::relative(entry.path(), src).generic_string();
            if (file.rfind("platform/", 0) == 0 || file == "common/SettingList.h") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream buffer;
            buffer << in.rdbuf();
            const std::string& t = Texts[file] = buffer.str();
            // Where each struct or class opens, for the members among the names.
            std::vector<std::pair<size_t, std::string>> opens;
            for (std::sregex_iterator m(t.begin(), t.end(), scope), end; m != end; ++m)
                opens.push_back({static_cast<size_t>(m->position(0) + m->length(0)), (*m)[1].str()});
            for (std::sregex_iterator m(t.begin(), t.end(), named), end; m != end; ++m) {
                const std::string name = (*m)[1].str(), value = AsciiLower((*m)[2].str());
                const auto at = static_cast<size_t>(m->position(0));
                own_[file][name].insert(value);
                anywhere_[name].insert(value);
                if (const std::string owner = Enclosing(t, opens, at); !owner.empty())
                    members_[owner + "::" + name].insert(value);
            }
        }
    }

    // The sections a call's section argument in `file` can stand for; none when unknown.
    std::set<std::string> Of(const std::string& file, const std::string& arg) const {
        std::smatch m;
        if (std::regex_match(arg, m, std::regex(R"re(\s*"(\w*)"\s*)re"))) return {AsciiLower(m[1].str())};
        // The dialog frame's section: the one its options name.
        if (std::regex_match(arg, std::regex(R"re(\s*(?:this->)?Section\(\)\s*)re"))) {
            const std::string& t = Texts.at(file);
            std::set<std::string> out;
            const std::regex option(R"re(\.Section\s*=\s*([\w:"]+))re");
            for (std::sregex_iterator o(t.begin(), t.end(), option), end; o != end; ++o)
                for (const std::string& v : Of(file, (*o)[1].str())) out.insert(v);
            return out;
        }
        if (std::regex_match(arg, m, std::regex(R"re(\s*(?:\w+::)*(\w+)::(\w+)\s*)re"))) {
            if (const auto f = members_.find(m[1].str() + "::" + m[2].str()); f != members_.end())
                return f->second;
            return Named(file, m[2].str());
        }
        if (std::regex_match(arg, m, std::regex(R"re(\s*(\w+)\s*)re"))) return Named(file, m[1].str());
        return {};
    }

    std::map<std::string, std::string> Texts; // file (below src/), text

private:
    // The struct or class whose body holds `at`: the last one opened before it and not
    // closed.
    static std::string Enclosing(const std::string& t,
                                 const std::vector<std::pair<size_t, std::string>>& opens, size_t at) {
        for (auto o = opens.rbegin(); o != opens.rend(); ++o) {
            if (o->first > at) continue;
            int depth = 1;
            for (size_t i = o->first; i < at && depth > 0; ++i)
                depth += t[i] == '{' ? 1 : t[i] == '}' ? -1 : 0;
            if (depth > 0) return o->second;
        }
        return {};
    }
    // A name's values in the file itself, else in the file of the same name beside it
    // (a .cpp's header), else anywhere.
    std::set<std::string> Named(const std::string& file, const std::string& name) const {
        const std::string stem = file.substr(0, file.rfind('.'));
        for (const std::string& f : {file, stem + ".h", stem + ".cpp"})
            if (const auto o = own_.find(f); o != own_.end())
                if (const auto n = o->second.find(name); n != o->second.end()) return n->second;
        const auto a = anywhere_.find(name);
        return a == anywhere_.end() ? std::set<std::string>() : a->second;
    }

    std::map<std::string, std::map<std::string, std::set<std::string>>> own_;
    std::map<std::string, std::set<std::string>> anywhere_, members_;
};

// The processings with a window, their dialog class and the profile section it names.
struct ProcessingDialog {
    int Number;
    const char* Class;
    const char* Section;
};
constexpr ProcessingDialog kProcessingDialogs[] = {
#include "app/EveryProcessingDialogs.inc"
};

ListedKeys EveryListedKey() {
    ListedKeys listed;
    for (const auto& [name, s] : OptionStructs())
        if (s.Declared) s.AddToListed(listed);
    listed.Sections.insert(AsciiLower(settings_test::kGivenSection));
    return listed;
}

// Every processing's settings go through a list: a processing whose dialog names a
// section keeps what it saves there in a list that reads and writes that section, or
// that its dialog gives the section to (a struct whose section its user names).
TEST(SettingList, EveryProcessingKeepsItsSettingsInAList) {
    const ListedKeys listed = EveryListedKey();
    const SourceSections sources(test::FromProgramFolder(DRAVELTON_SRC_DIR));
    // Whether the sources of the dialog class give `section` to a struct's Load or Save.
    auto given = [&](const std::string& cls, const std::string& section) {
        for (const auto& [file, text] : sources.Texts) {
            if (text.find(cls + "::") == std::string::npos) continue;
            for (const std::string call : {".Load(", ".Save("})
                for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1))
                    for (const std::string& arg : CallArguments(text, at + call.size() - 1))
                        if (sources.Of(file, arg) == std::set<std::string>{section}) return true;
        }
        return false;
    };
    for (const ProcessingDialog& d : kProcessingDialogs) {
        if (*d.Section == '\0') continue; // keeps nothing in a section of its own
        const std::string section = AsciiLower(d.Section);
        EXPECT_TRUE(listed.Sections.count(section) || given(d.Class, section))
            << "processing " << d.Number << " (" << d.Class << ") keeps its settings in section " << d.Section
            << ", which no registered struct's list reads or writes";
    }
}

// A value of a processing's settings written or read by hand beside its struct's list
// could be saved under a mistyped key, at a moment the list does not know, or read past
// the list's range: the sources go through the lists for every processing's section. A
// call to the profile's WriteInt, WriteString, GetInt, GetString, Find or DeleteValue is
// reported when its section is one a list saves in or a processing's dialog names (a
// processing's own section, whatever the key), or, when the section is not known here,
// when its literal key is one some list declares; unless it is listed below.
TEST(SettingList, NoSourceReadsOrWritesAListedKeyByHand) {
    const ListedKeys listed = EveryListedKey();
    std::set<std::string> processing = listed.Sections;
    for (const ProcessingDialog& d : kProcessingDialogs)
        if (*d.Section != '\0') processing.insert(AsciiLower(d.Section));
    // file (below src/), key.
    // Read by hand because the dialog reads them its own way; their lists only save them.
    const std::map<std::pair<std::string, std::string>, std::string> allowed = {
        {{"office/commands/BatchDlg.cpp", "FolderPath"},
         "the folder field shows the path the name collection saved"},
        {{"shori/field/KeyTotalDlg.cpp", "KeyField1"}, "the view's current field comes before the kept one"},
        {{"shori/record/FilterDelDlg.cpp", "Filter"}, "each list's field is filled as its values are read"},
        {{"shori/record/RecSepDlg.cpp", "SelField"}, "the view's current field comes before the kept one"},
        // Not the search's "Goku": the search history's, in sections of its own.
        {{"app/AppSettings.cpp", "Goku"}, "the search history's entries, in sections SGoku1 and SGoku2"},
    };
    const SourceSections sources(test::FromProgramFolder(DRAVELTON_SRC_DIR));
    const std::regex literal(R"re("(\w+)"\s*(\+)?)re");
    std::set<std::pair<std::string, std::string>> found, used;
    size_t calls = 0;
    for (const auto& [file, text] : sources.Texts) {
        for (const std::string call :
             {"WriteInt(", "WriteString(", "GetInt(", "GetString(", "Find(", "DeleteValue("}) {
            for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
                if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_'))
                    continue;
                const std::vector<std::string> args = CallArguments(text, at + call.size() - 1);
                if (args.size() < 2) continue;
                ++calls;
                const std::set<std::string> sections = sources.Of(file, args[0]);
                const bool own =
                    !sections.empty() && std::all_of(sections.begin(), sections.end(),
                                                     [&](auto& s) { return processing.count(s) > 0; });
                const bool other =
                    !sections.empty() && std::none_of(sections.begin(), sections.end(),
                                                      [&](auto& s) { return processing.count(s) > 0; });
                if (other) continue;
                const std::string& key = args[1];
                bool literalKey = false;
                for (std::sregex_iterator m(key.begin(), key.end(), literal), end; m != end; ++m) {
                    literalKey = true;
                    const std::string name = AsciiLower((*m)[1].str());
                    if (own || ((*m)[2].matched ? listed.Stems.count(name) : listed.Keys.count(name)))
                        found.insert({file, (*m)[1]});
                }
                if (own && !literalKey)
                    found.insert({file, std::regex_replace(key, std::regex(R"(^\s+|\s+$)"), "")});
            }
        }
    }
    EXPECT_GE(calls, 100u) << "the sources were not read";
    for (const auto& written : found) {
        if (allowed.count(written)) {
            used.insert(written);
            continue;
        }
        ADD_FAILURE() << written.first << " reads or writes " << written.second
                      << " by hand: go through its struct's list";
    }
    for (const auto& [written, why] : allowed)
        EXPECT_TRUE(used.count(written)) << written.first << " no longer reads " << written.second;
}

} // namespace
} // namespace dv
