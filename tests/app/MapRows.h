// Reading the processing map (docs/ARCHITECTURE.md) shared by the tests that hold the code to it.
#pragma once

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace dv::test {

// The engines the map's row of each processing names (`folder/Name`), by number.
inline std::map<int, std::vector<std::string>> MapEngines(const std::string& map) {
    std::ifstream in(map);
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

} // namespace dv::test
