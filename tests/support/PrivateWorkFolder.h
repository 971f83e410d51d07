// A private work folder for one test process.
//
// The store's work folder is per user, and a store's destruction deletes the "*.tmp"
// files it finds there. Test processes that run side by side (ctest -j, or the program
// itself) would delete each other's live files, so each test process points the work
// folder's root ($TMPDIR) at a fresh folder of its own, removed at exit, and
// points it there again before every test (a fixture may have moved it elsewhere).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace dv::test {

class PrivateWorkFolder : public ::testing::EmptyTestEventListener {
public:
    PrivateWorkFolder();
    ~PrivateWorkFolder() override;
    PrivateWorkFolder(const PrivateWorkFolder&) = delete;
    PrivateWorkFolder& operator=(const PrivateWorkFolder&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // Points the work folder's root at this process's folder (recreated when a test removed it).
    void Use() const;
    void OnTestStart(const ::testing::TestInfo&) override { Use(); }

private:
    std::filesystem::path root_;
};

// Sets up the folder, registers it with GoogleTest (which takes ownership) and returns it.
PrivateWorkFolder& InstallPrivateWorkFolder();

} // namespace dv::test
