// What the fuzz targets share: a broken invariant stops the run, a file read whole, and
// a folder of the process's own for the files a target writes.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fuzz {

inline void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "<temp>/<prefix><pid>", made on the first call and removed at exit; the work folder
// (TMPDIR) is its "run" folder.
inline const std::filesystem::path& Root(const char* prefix) {
    static const std::filesystem::path root = [prefix] {
        auto r = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
        std::filesystem::create_directories(r / "run");
        setenv("TMPDIR", (r / "run").c_str(), 1);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        });
        return r;
    }();
    return root;
}

} // namespace fuzz
