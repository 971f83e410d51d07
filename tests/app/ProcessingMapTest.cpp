// Every row of the processing table has what the processing menu and the map of the code
// (docs/ARCHITECTURE.md) show of it: its picture under res/Image and its row in the map's
// table of the processings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProcessingTable.h"
#include "common/ShoriNames.h"
#include "support/ProgramFolder.h"

#include "MapRows.h"
#include "MessageOwners.h"
#include "OtherProcessingNamed.h"

namespace dv {
namespace {

// The processings without a picture by design: they have no window of their own and run
// at once or only ask first (the shuffles, the reversals, old to new kanji forms), so the
// menu keeps the picture shown before. The README lists them by their screen numbers.
constexpr int kWithoutPicture[] = {34, 42, 43, 44, 45, 54, 57, 58};

// The rows of the map's table "The processings by what they do": number to name.
std::map<int, std::string> MapRows() {
    const std::string path = test::FromProgramFolder(DRAVELTON_DOCS_DIR) + "/ARCHITECTURE.md";
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::map<int, std::string> rows;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) inTable = line == "## The processings by what they do";
        if (!inTable || line.rfind("| ", 0) != 0) continue;
        int number = -1;
        char name[256] = {};
        if (std::sscanf(line.c_str(), "| %d | %255[^|]", &number, name) == 2) {
            std::string n = name;
            while (!n.empty() && n.back() == ' ') n.pop_back();
            rows[number] = n;
        }
    }
    return rows;
}

TEST(ProcessingTable, EveryProcessingHasItsPictureButThoseWithoutAWindow) {
    namespace fs = std::filesystem;
    const std::string images = test::FromProgramFolder(DRAVELTON_RES_DIR) + "/Image/";
    ASSERT_TRUE(fs::is_directory(images)) << images;
    for (const ProcessingEntry& e : ProcessingTable()) {
        if (e.Number >= ShoriNameCount) continue; // a variant shows its base's picture
        char name[16];
        std::snprintf(name, sizeof name, "%02d.jpg", e.Number + 1);
        const bool without = std::count(std::begin(kWithoutPicture), std::end(kWithoutPicture), e.Number) > 0;
        if (without) {
            EXPECT_FALSE(fs::exists(images + name))
                << "processing " << e.Number << " has res/Image/" << name
                << " now: take it out of kWithoutPicture and the README's list";
        } else {
            EXPECT_TRUE(fs::is_regular_file(images + name))
                << "processing " << e.Number << " (" << ProcessingName(e.Number)
                << ") has no picture res/Image/" << name << ": take it with scripts/make-pictures.sh "
                << e.Number + 1;
        }
    }
}

TEST(ProcessingTable, EveryRowHasItsRowInTheMap) {
    const std::map<int, std::string> map = MapRows();
    ASSERT_FALSE(map.empty()) << "no table under \"## The processings by what they do\"";
    for (const ProcessingEntry& e : ProcessingTable()) {
        const auto row = map.find(e.Number);
        if (row == map.end()) {
            ADD_FAILURE() << "processing " << e.Number << " (" << e.IdName
                          << ") has no row in docs/ARCHITECTURE.md, \"The processings by what they do\"";
            continue;
        }
        if (e.Number < ShoriNameCount) {
            EXPECT_EQ(row->second, ProcessingName(e.Number)) << "the map's row of processing " << e.Number;
        }
    }
    for (const auto& [number, name] : map) {
        EXPECT_NE(FindProcessing(number), nullptr)
            << "the map has a row for " << number << " (" << name << "), which is no processing";
    }
}

// The dialog each processing with a window opens (the walk's rows, tests/app/EveryProcessingDialogs.inc).
struct DialogOf {
    int Number;
    const char* Class;
    const char* Section;
};
constexpr DialogOf kDialogRows[] = {
#include "EveryProcessingDialogs.inc"
};

std::map<int, std::vector<std::string>> MapEngines() {
    return test::MapEngines(test::FromProgramFolder(DRAVELTON_DOCS_DIR) + "/ARCHITECTURE.md");
}

std::string TextOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tests that run many engines for one promise of them all (a short working copy, a
// file that is not regular, names with a 0x5C byte, outputs over names the user may not
// replace, a record range), besides the walks under tests/app/ and the fuzzers: none of
// them is an engine's own test.
constexpr const char* kSharedEngineTables[] = {
    "shori/RecordLoopEnginesTest.cpp", "shori/ShortDataTest.cpp",       "shori/UserFileReadersTest.cpp",
    "shori/PathBytesTest.cpp",         "shori/OutputPlacementTest.cpp",
};

// What a header declares at namespace scope that a test runs: its functions and its
// classes (but the options structs).
std::set<std::string> RunNames(const std::string& header) {
    std::ifstream in(header);
    const std::regex function(R"(^(?:[A-Za-z_][\w:<>,*&]*\s+)+[&*]?(\w+)\()");
    const std::regex type(R"(^(?:class|struct)\s+(\w+)\s*(?:[:{]|final))");
    std::set<std::string> names;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, m, function) && m[1] != "if" && m[1] != "return") names.insert(m[1]);
        if (std::regex_search(line, m, type)) {
            const std::string n = m[1];
            if (!n.ends_with("Options") && !n.ends_with("Option")) names.insert(n);
        }
    }
    return names;
}

// Every engine the map names (a `folder/Name` pair of files under src/) has a test of its
// own that runs it: a source under tests/, none of the shared tables, that includes its
// header and calls a function (or uses a class) the header declares.
TEST(ProcessingTable, EveryEngineOfTheMapHasATestThatRunsIt) {
    namespace fs = std::filesystem;
    const std::string docs = test::FromProgramFolder(DRAVELTON_DOCS_DIR);
    const fs::path tests = fs::path(docs) / ".." / "tests";
    const fs::path src = fs::path(docs) / ".." / "src";
    ASSERT_TRUE(fs::is_directory(tests)) << tests;
    struct Source {
        std::string Text;
        std::set<std::string> Includes;
    };
    std::map<std::string, Source> own; // the tests that may be an engine's own, by path under tests/
    const std::regex include(R"re(#include "([\w/]+)\.h")re");
    for (const auto& entry : fs::recursive_directory_iterator(tests)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = fs::relative(entry.path(), tests).generic_string();
        if (path.starts_with("app/") || path.starts_with("fuzz/") ||
            std::count(std::begin(kSharedEngineTables), std::end(kSharedEngineTables), path))
            continue;
        Source s{TextOf(entry.path()), {}};
        for (std::sregex_iterator m(s.Text.begin(), s.Text.end(), include), end; m != end; ++m)
            s.Includes.insert((*m)[1]);
        own.emplace(path, std::move(s));
    }
    int engines = 0;
    for (const auto& [number, named] : MapEngines()) {
        for (const std::string& engine : named) {
            ++engines;
            const std::set<std::string> names = RunNames((src / (engine + ".h")).string());
            std::vector<std::string> including;
            bool runs = false;
            for (const auto& [path, s] : own) {
                if (!s.Includes.count(engine)) continue;
                including.push_back(path);
                for (const std::string& n : names) {
                    const std::regex used("\\b" + n + "\\b");
                    if (std::regex_search(s.Text, used)) runs = true;
                }
                if (runs) break;
            }
            if (runs) continue;
            std::string declared;
            for (const std::string& n : names) declared.append(" ").append(n);
            std::string which;
            for (const std::string& p : including) which.append(" tests/").append(p);
            ADD_FAILURE()
                << "processing " << number << ": its engine src/" << engine
                << " has no test of its own that runs it (a test under tests/, not a shared table of "
                << "kSharedEngineTables, that includes \"" << engine << ".h\" and calls one of" << declared
                << ")" << (which.empty() ? std::string() : "; these include it and call none:" + which);
        }
    }
    EXPECT_GT(engines, 80);
}

// Whether `text` holds `member` ("CName::") not as the end of a longer name.
bool DefinesMembers(const std::string& text, const std::string& member) {
    for (size_t at = text.find(member); at != std::string::npos; at = text.find(member, at + 1))
        if (at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_'))
            return true;
    return false;
}

// The map's engine of a processing with a window is the one its dialog runs: the
// sources that define the dialog class's members (or their headers) include it.
TEST(ProcessingTable, TheMapsEngineIsTheOneTheDialogRuns) {
    namespace fs = std::filesystem;
    const fs::path src = fs::path(test::FromProgramFolder(DRAVELTON_DOCS_DIR)) / ".." / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    // Every source under src/ with its text.
    std::map<fs::path, std::string> sources;
    for (const auto& entry : fs::recursive_directory_iterator(src))
        if (entry.is_regular_file() && entry.path().extension() == ".cpp")
            sources[entry.path()] = TextOf(entry.path());
    const std::regex include(R"re(#include "([\w/]+)\.h")re");
    const std::map<int, std::vector<std::string>> engines = MapEngines();
    ASSERT_FALSE(engines.empty());
    for (const DialogOf& d : kDialogRows) {
        const auto row = engines.find(d.Number);
        if (row == engines.end()) continue; // EveryRowHasItsRowInTheMap names it
        std::string member = d.Class;
        member += "::";
        std::set<std::string> included;
        std::vector<std::string> files;
        for (const auto& [path, text] : sources) {
            if (!DefinesMembers(text, member)) continue;
            files.push_back(fs::relative(path, src).generic_string());
            fs::path header = path;
            header.replace_extension(".h");
            for (const std::string& t : {text, TextOf(header)})
                for (std::sregex_iterator m(t.begin(), t.end(), include), end; m != end; ++m)
                    included.insert((*m)[1]);
        }
        if (files.empty()) {
            ADD_FAILURE() << "processing " << d.Number << ": no source under src/ defines " << d.Class;
            continue;
        }
        const bool runs = std::any_of(row->second.begin(), row->second.end(),
                                      [&](const std::string& e) { return included.count(e) > 0; });
        std::string named, defined;
        for (const std::string& e : row->second) named.append(" src/").append(e);
        for (const std::string& f : files) defined.append(defined.empty() ? "" : " ").append(f);
        EXPECT_TRUE(runs)
            << "processing " << d.Number << ": the map's row names the engine" << named << ", but its dialog "
            << d.Class << " (" << defined
            << ") does not include it: the row names another engine than the one the dialog runs";
    }
}

// The pairs of a row's precondition (what the dispatcher checks) and enable rule (when its
// button is enabled) that agree: the button is enabled in the states the dispatcher lets
// the processing run in.
constexpr std::pair<Precondition, EnableRule> kAgreeingRules[] = {
    {Precondition::None, EnableRule::Files},
    {Precondition::NoDataOpen, EnableRule::NoData},
    {Precondition::NoDataBatch, EnableRule::NoData},
    {Precondition::Ready, EnableRule::Ready},
    {Precondition::Multi, EnableRule::Multi},
    {Precondition::Single, EnableRule::Single},
    {Precondition::CsvMulti, EnableRule::Csv},
    {Precondition::TsvMulti, EnableRule::Tsv},
    {Precondition::TwoFields, EnableRule::TwoFields},
    {Precondition::TxtToCsv, EnableRule::TxtToCsv},
    {Precondition::FileStrings, EnableRule::FileStrings},
};

// The rows whose pair is none of those, each for its reason.
struct RuleException {
    int Number;
    Precondition Pre;
    EnableRule Rule;
    const char* Why;
};
constexpr RuleException kRuleExceptions[] = {
    {0, Precondition::None, EnableRule::Always, "it adds a file to the data or opens it when none are open"},
    {2, Precondition::Loaded, EnableRule::Ready,
     "its button waits for the split mode's end, the dispatcher lets a run from the mode save the data"},
    {39, Precondition::Ready, EnableRule::StringCount,
     "its button is checked while the count window is open"},
    {43, Precondition::Multi, EnableRule::TwoFields,
     "it reverses the marked fields, its button waits for two"},
    {1028, Precondition::Multi, EnableRule::Csv, "the XML variant of 28 reads the CSV header"},
};

const char* PreName(Precondition p) {
    constexpr const char* names[] = {"None",     "NoDataOpen", "NoDataBatch", "Loaded",
                                     "Ready",    "Multi",      "Single",      "CsvMulti",
                                     "TsvMulti", "TwoFields",  "TxtToCsv",    "FileStrings"};
    return names[static_cast<int>(p)];
}
const char* RuleName(EnableRule r) {
    constexpr const char* names[] = {
        "Always",    "NoData",   "Files",       "Ready",       "Multi",     "Single",        "Csv",  "Tsv",
        "TwoFields", "TxtToCsv", "FileStrings", "StringCount", "SplitMode", "NoStringCount", "Undo", "Redo"};
    return names[static_cast<int>(r)];
}

TEST(ProcessingTable, EveryPreconditionAgreesWithItsEnableRule) {
    for (const ProcessingEntry& e : ProcessingTable()) {
        const auto ex = std::find_if(std::begin(kRuleExceptions), std::end(kRuleExceptions),
                                     [&](const RuleException& x) { return x.Number == e.Number; });
        if (ex != std::end(kRuleExceptions)) {
            EXPECT_TRUE(ex->Pre == e.Pre && ex->Rule == e.Rule)
                << "processing " << e.Number << " (" << e.IdName
                << ") has another precondition or enable rule "
                << "than kRuleExceptions gives it (" << ex->Why << "): mend the row or the exception";
            continue;
        }
        const bool agree = std::any_of(std::begin(kAgreeingRules), std::end(kAgreeingRules),
                                       [&](const auto& p) { return p.first == e.Pre && p.second == e.Rule; });
        EXPECT_TRUE(agree)
            << "processing " << e.Number << " (" << e.IdName << "): its precondition " << PreName(e.Pre)
            << " and its enable rule " << RuleName(e.Rule)
            << " disagree (kAgreeingRules): the button is enabled where the dispatcher refuses, "
            << "or the other way round";
    }
}

// The caption as the name reads: "≪処理Ｎ≫　" and the key "(&X)" left out, the
// processing name's note in "（…）" too, spaces dropped and full-width letters, digits and
// signs made ASCII.
std::string CaptionKey(std::string s) {
    if (s.rfind("≪", 0) == 0) {
        const size_t end = s.find("≫");
        s.erase(0, end == std::string::npos ? 0 : end + std::string("≫").size());
    }
    for (const std::string ideographicSpace = "　"; s.rfind(ideographicSpace, 0) == 0;)
        s.erase(0, ideographicSpace.size());
    if (s.size() >= 4 && s[s.size() - 4] == '(' && s[s.size() - 3] == '&' && s.back() == ')')
        s.resize(s.size() - 4);
    if (const size_t note = s.find("（");
        note != std::string::npos && s.size() >= 3 && s.compare(s.size() - 3, 3, "）") == 0 && note > 0)
        s.resize(note);
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // U+FF01..U+FF5E, EF BC 81..EF BD 9E, are ASCII 0x21..0x7E.
        if (c == 0xEF && i + 2 < s.size()) {
            const auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
            const int code = ((b1 & 0x3F) << 6) | (b2 & 0x3F); // low 12 bits of U+Fxxx
            if (code >= 0xF01 && code <= 0xF5E) {
                out.push_back(static_cast<char>(code - 0xF01 + 0x21));
                i += 3;
                continue;
            }
        }
        if (c != ' ') out.push_back(s[i]);
        ++i;
    }
    return out;
}

// The ribbon captions that are not the processing's name, each for its reason.
const std::map<int, std::pair<std::string, std::string>> kOwnCaptions = {
    {0, {"≪処理１≫　追加読み込み(&R)", "the file menu writes 込み in full"}},
    {20, {"ランダムデータ作成", "shortened to fit the button"}},
    {81, {"チェックデジット", "shortened to fit the button"}},
    {1003, {"ＴＳＶ⇒ＴＸＴ", "the TSV variant of 3 has no name of its own"}},
    {1028, {"ＣＳＶ⇒ＸＭＬ", "the XML variant of 28 has no name of its own"}},
};

// The ribbon button of each processing shows its name (ShoriNames), the file menu's with
// its number: a caption copied from another row fails.
TEST(ProcessingTable, EveryRibbonCaptionIsTheProcessingsName) {
    for (const ProcessingEntry& e : ProcessingTable()) {
        const std::string caption = e.Caption;
        if (const auto own = kOwnCaptions.find(e.Number); own != kOwnCaptions.end()) {
            EXPECT_EQ(caption, own->second.first)
                << "processing " << e.Number << " (" << e.IdName << "): the caption kOwnCaptions gives it ("
                << own->second.second << ")";
            continue;
        }
        EXPECT_EQ(CaptionKey(caption), CaptionKey(ProcessingName(e.Number)))
            << "processing " << e.Number << " (" << e.IdName << "): the ribbon caption \"" << caption
            << "\" (kTable) is not the processing's name \"" << ProcessingName(e.Number) << "\" (ShoriNames)";
        if (caption.rfind("≪", 0) == 0) {
            const std::string number = std::to_string(e.Number + 1);
            std::string wide; // the screen number in full-width digits
            for (char d : number)
                wide += std::string("０１２３４５６７８９").substr(static_cast<size_t>(d - '0') * 3, 3);
            EXPECT_EQ(caption.rfind("≪処理" + wide + "≫", 0), 0u)
                << "processing " << e.Number << " (" << e.IdName << "): the caption \"" << caption
                << "\" shows another number than " << wide;
        }
    }
}

// Every picture under res/Image is one processing's own: named for a processing that has
// one, and no copy of another's.
TEST(ProcessingTable, EveryPictureIsItsProcessingsOwn) {
    namespace fs = std::filesystem;
    const std::string images = test::FromProgramFolder(DRAVELTON_RES_DIR) + "/Image/";
    std::map<std::string, std::string> byBytes; // the bytes of each picture, to its file
    std::set<fs::path> pictures; // in order of their numbers, so that the later one is named the copy
    for (const auto& entry : fs::directory_iterator(images)) pictures.insert(entry.path());
    for (const fs::path& path : pictures) {
        const std::string file = path.filename().string();
        int screen = 0;
        char rest = 0;
        const bool named = file.size() == 6 && std::sscanf(file.c_str(), "%2d.jp%c", &screen, &rest) == 2 &&
                           rest == 'g' && std::isdigit(static_cast<unsigned char>(file[0]));
        const int number = screen - 1;
        const bool without = std::count(std::begin(kWithoutPicture), std::end(kWithoutPicture), number) > 0;
        EXPECT_TRUE(named && number >= 0 && number < ShoriNameCount && !without)
            << "res/Image/" << file
            << " is named for no processing that has a picture (NN.jpg, NN the screen "
            << "number of a processing that kWithoutPicture does not list)";
        const auto [was, fresh] = byBytes.emplace(TextOf(path), file);
        EXPECT_TRUE(fresh) << "res/Image/" << file << " (processing " << number << ", "
                           << ProcessingName(number) << ") is the same picture as res/Image/" << was->second
                           << ": take its own with scripts/make-pictures.sh " << screen;
    }
}

// Each message the sources of one processing use is that processing's, as the record of
// owners keeps it: a processing whose sources take another's message fails by its own
// number (the one that took it, whether or not the walk shows the message), a new message
// of one processing needs its row. DRAVELTON_WRITE_MESSAGE_OWNERS=<file> writes the
// record from the sources as they stand.
TEST(ProcessingTable, EveryMessageIsTheProcessingsTheRecordGivesIt) {
    std::map<int, std::string> dialogs;
    for (const DialogOf& d : kDialogRows) dialogs[d.Number] = d.Class;
    const std::string docs = test::FromProgramFolder(DRAVELTON_DOCS_DIR);
    const test::MessageOwners owners(docs + "/../src", docs, test::FromProgramFolder(DRAVELTON_RES_DIR),
                                     dialogs);
    if (const char* out = std::getenv("DRAVELTON_WRITE_MESSAGE_OWNERS")) {
        std::ofstream file(out);
        for (const auto& [n, who] : owners.Users()) {
            file << "{" << n << ", {";
            for (int p : who) file << (p == *who.begin() ? "" : ", ") << p;
            file << "}},\n";
        }
    }
    ASSERT_GT(test::MessageOwners::Recorded().size(), 50u) << "the record tests/app/MessageOwners.inc";
    for (const std::string& fault : owners.RecordedFaults()) ADD_FAILURE() << fault;
}

// A message a processing's own sources use names that processing or none: one that
// names another (its name or its "≪処理Ｎ≫") fails by the processing that uses it,
// whether or not the walk shows it.
// The messages that hold another processing's name as a word of their own, each for its reason.
const std::map<std::pair<int, int>, std::string> kNamesAsWords = {
    {{30371, 5}, "「完全にソートされています」: the records are in order, whatever ordered them"},
};

TEST(ProcessingTable, EveryMessageOfAProcessingNamesNoOtherProcessing) {
    std::map<int, std::string> dialogs;
    for (const DialogOf& d : kDialogRows) dialogs[d.Number] = d.Class;
    const std::string docs = test::FromProgramFolder(DRAVELTON_DOCS_DIR);
    const test::MessageOwners owners(docs + "/../src", docs, test::FromProgramFolder(DRAVELTON_RES_DIR),
                                     dialogs);
    ASSERT_GT(owners.Texts().size(), 100u) << "the string table under res/strings";
    for (const auto& [n, who] : owners.Users()) {
        const auto text = owners.Texts().find(n);
        if (text == owners.Texts().end()) continue;
        for (int p : who)
            if (const std::string other = test::OtherProcessingNamed(p, text->second);
                !other.empty() && !kNamesAsWords.count({n, std::stoi(other.substr(other.find(' ') + 1))}))
                ADD_FAILURE() << "processing " << p
                              << ": a message names its own processing or none, and its "
                              << "message " << n << " \"" << text->second << "\" names " << other;
    }
}

} // namespace
} // namespace dv
