// Every row of the processing table has what the processing menu and the map of the code
// (docs/ARCHITECTURE.md) show of it: its picture under res/Image and its row in the map's
// table of the processings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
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

// Every engine the map names (a `folder/Name` pair of files under src/) has a test that
// runs it: a source under tests/ that includes its header.
TEST(ProcessingTable, EveryEngineOfTheMapHasATestThatRunsIt) {
    namespace fs = std::filesystem;
    const std::string docs = test::FromProgramFolder(DRAVELTON_DOCS_DIR);
    const fs::path tests = fs::path(docs) / ".." / "tests";
    ASSERT_TRUE(fs::is_directory(tests)) << tests;
    std::set<std::string> included;
    const std::regex include(R"re(#include "([\w/]+)\.h")re");
    for (const auto& entry : fs::recursive_directory_iterator(tests)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::ostringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator m(s.begin(), s.end(), include), end; m != end; ++m)
            included.insert((*m)[1]);
    }
    std::ifstream in(docs + "/ARCHITECTURE.md");
    bool inTable = false;
    const std::regex engine(R"(`(\w+/[\w/]+)`)");
    int engines = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) inTable = line == "## The processings by what they do";
        int number = -1;
        if (!inTable || std::sscanf(line.c_str(), "| %d |", &number) != 1) continue;
        const std::string cells = line.substr(line.rfind('|', line.size() - 2));
        for (std::sregex_iterator m(cells.begin(), cells.end(), engine), end; m != end; ++m) {
            ++engines;
            EXPECT_TRUE(included.count((*m)[1]))
                << "processing " << number << ": no test under tests/ runs its engine src/" << (*m)[1]
                << " (a test that includes \"" << (*m)[1] << ".h\")";
        }
    }
    EXPECT_GT(engines, 80);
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

// The engines the map's row of each processing names (`folder/Name`), by number.
std::map<int, std::vector<std::string>> MapEngines() {
    std::ifstream in(test::FromProgramFolder(DRAVELTON_DOCS_DIR) + "/ARCHITECTURE.md");
    std::map<int, std::vector<std::string>> engines;
    bool inTable = false;
    const std::regex engine(R"(`(\w+/[\w/]+)`)");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) inTable = line == "## The processings by what they do";
        int number = -1;
        if (!inTable || std::sscanf(line.c_str(), "| %d |", &number) != 1) continue;
        const std::string cells = line.substr(line.rfind('|', line.size() - 2));
        for (std::sregex_iterator m(cells.begin(), cells.end(), engine), end; m != end; ++m)
            engines[number].push_back((*m)[1]);
    }
    return engines;
}

std::string TextOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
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

} // namespace
} // namespace dv
