/*
 * Makes a randomly named folder beneath the system's temporary one and keeps TMPDIR pointed at it.
 * The constructor calls Use at once, so code running before the first test finds it too; deleting
 * the listener removes the folder with its contents.
 */
#include "support/PrivateWorkFolder.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace dv::test {

namespace {
void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}
} // namespace

PrivateWorkFolder::PrivateWorkFolder() {
    std::random_device rd;
    // Read before Use changes TMPDIR, which this call itself consults on POSIX systems.
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
        auto candidate = base / ("dravelton-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::error_code ec;
        // create_directory is false when the folder existed: then another name is tried.
        if (std::filesystem::create_directory(candidate, ec) && !ec) root_ = candidate;
    }
    if (root_.empty()) {
        std::fprintf(stderr, "cannot create a private work folder under %s\n", base.string().c_str());
        std::exit(2);
    }
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    Use();
}

PrivateWorkFolder::~PrivateWorkFolder() {
    // Errors go to ec because an exception leaving a destructor would end the process.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void PrivateWorkFolder::Use() const {
    std::error_code ec;
    std::filesystem::create_directories(root_, ec);
    SetEnv("TMPDIR", root_.string());
}

PrivateWorkFolder& InstallPrivateWorkFolder() {
    // Allocated with new because GoogleTest deletes the listeners appended to it.
    auto* folder = new PrivateWorkFolder();
    ::testing::UnitTest::GetInstance()->listeners().Append(folder);
    return *folder;
}

} // namespace dv::test
