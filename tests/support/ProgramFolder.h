// Folders of the source tree and of the build, found from the running program's own
// place. The build names each by its path relative to the folder of the program that
// uses it (DRAVELTON_RES_DIR "../../res"): that path is the same in every clone, so
// the compiler cache serves clones alike, and the program finds the folders wherever
// it is started from.
#pragma once

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <string_view>

namespace dv::test {

// `relative` to the running program's folder, as an absolute path without a final "/".
inline std::string FromProgramFolder(std::string_view relative) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self);
    const std::filesystem::path program = n > 0 && n < static_cast<ssize_t>(sizeof self)
                                              ? std::filesystem::path(std::string(self, n))
                                              : std::filesystem::current_path() / "program";
    std::string folder = (program.parent_path() / relative).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

} // namespace dv::test
