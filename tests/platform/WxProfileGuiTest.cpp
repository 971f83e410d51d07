// The profile's file while the program runs: a change reaches it once the event that
// made it has been handled, by a complete file put in place, at most every
// FlushGapMs while changes keep coming; a value written as it stands writes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/WxProfile.h"
#include "support/GuiFixtures.h"

namespace dv::test {
namespace {

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old, hadOld_ = true;
        setenv("XDG_CONFIG_HOME", folder_.Path.c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_)
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The file as another run of the program reads it.
    static int StoredInt(const std::string& section, const std::string& name) {
        WxProfile reader;
        return reader.GetInt(section, name, -1);
    }

    TempFolder folder_{"profile"};
    std::string old_;
    bool hadOld_ = false;
};

TEST_F(ProfileFile, AChangeReachesTheFileOnceItsEventIsHandled) {
    WxProfile profile;
    const std::string path = profile.FilePath();
    EXPECT_EQ(path, folder_.Path + "/Dravelton/Dravelton.ini");
    // A dialog storing its choices: several values in one event.
    profile.WriteInt("Sort2", "Key1", 3);
    profile.WriteString("Recent File List", "File1", "/data/$HOME/a.csv");
    profile.DeleteValue("Sort2", "Missing");
    EXPECT_FALSE(std::filesystem::exists(path)) << "written in the middle of the event";
    Pump();
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(StoredInt("SORT2", "key1"), 3);
    WxProfile reader;
    EXPECT_EQ(reader.GetString("Recent File List", "File1", ""), "/data/$HOME/a.csv");

    // Values written as they stand change nothing on the disk.
    const auto written = std::filesystem::last_write_time(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(WxProfile::FlushGapMs + 50));
    profile.WriteInt("Sort2", "Key1", 3);
    profile.WriteString("Recent File List", "File1", "/data/$HOME/a.csv");
    Pump();
    EXPECT_EQ(std::filesystem::last_write_time(path), written);

    // A removed value is gone from the file.
    profile.DeleteValue("Sort2", "Key1");
    Pump(WxProfile::FlushGapMs / 5 + 20);
    EXPECT_EQ(StoredInt("Sort2", "Key1"), -1);
}

// A run that keeps changing a value while it takes events (a loop with a progress
// window) writes the file at most once per gap, and its last value gets there.
TEST_F(ProfileFile, ChangesThatKeepComingAreWrittenOncePerGap) {
    WxProfile profile;
    const std::string path = profile.FilePath();
    int writes = 0;
    std::string seen;
    const auto start = std::chrono::steady_clock::now();
    constexpr int Changes = 40;
    for (int i = 0; i < Changes; ++i) {
        profile.WriteInt("Loop", "Value", i);
        Pump(2);
        // At most one write happens in a pump: the next one needs a change first.
        if (const std::string now = Read(path); now != seen) {
            ++writes;
            seen = now;
        }
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto gaps =
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / WxProfile::FlushGapMs;
    EXPECT_GE(writes, 1);
    EXPECT_LE(writes, gaps + 2) << "in " << std::chrono::duration<double>(elapsed).count() << " s";
    Pump(WxProfile::FlushGapMs / 5 + 20);
    EXPECT_EQ(StoredInt("Loop", "Value"), Changes - 1);
}

} // namespace
} // namespace dv::test
