// A private folder for the file tools' tests, with small helpers to write and read files.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dv::test {

// Each object owns one directory under the system's temporary path, made on construction and
// deleted with its contents on destruction. Copying one would leave two owners, and the first
// destroyed would delete the folder for both.
struct ToolFolder {
    std::filesystem::path Root;
    explicit ToolFolder(const char* name) {
        // The process id keeps parallel test processes apart; within one process, each live object
        // needs its own name.
        Root = std::filesystem::temp_directory_path() /
               (std::string("dv_") + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root);
    }
    ~ToolFolder() { std::filesystem::remove_all(Root); }
    std::string Path(const std::string& name) const { return (Root / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the path is returned.
        std::ofstream(Root / name, std::ios::binary) << bytes;
        return Path(name);
    }
    std::string Read(const std::string& name) const {
        // A missing file reads as an empty string.
        std::ifstream in(Root / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Has(const std::string& name) const { return std::filesystem::exists(Root / name); }
    // Names in a folder, sorted.
    static std::vector<std::string> Names(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        // Directory iteration has no specified order.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> Names() const { return Names(Root); }
};

// "1\r\n2\r\n…n\r\n" for lines from … to.
inline std::string NumberedLines(int from, int to) {
    std::string s;
    // For example, 9 to 10 gives "9\r\n10\r\n", 7 bytes; from > to gives an empty string.
    for (int i = from; i <= to; ++i) s += std::to_string(i) + "\r\n";
    return s;
}

} // namespace dv::test
