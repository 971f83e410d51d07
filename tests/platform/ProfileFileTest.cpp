// The rule a settings file's text keeps, which the reader and the writer share: the shapes
// of line the configuration takes, text it would not take whole, and the limits.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ProfileFile.h"

namespace dv {
namespace {

TEST(SettingsText, AFaultNamesTheFirstLineThatIsNoSetting) {
    const struct {
        std::string Text;
        SettingsFault::Kind What;
        size_t Line;
    } cases[] = {
        {"", SettingsFault::None, 0},
        {"[last]\r\nfontsize=9\r\n", SettingsFault::None, 0},
        {"; comment\n# comment\n\n  \t\n[a b] ; after\nname = value\n\tx=\n", SettingsFault::None, 0},
        // An escaped character in a section or a name is part of it.
        {"[a\\]b]\nk\\ y=1\n", SettingsFault::None, 0},
        // Line ends of every kind count lines alike.
        {"a=1\rb=2\r\nc\n", SettingsFault::NotSetting, 3},
        {"[open\n", SettingsFault::NotSetting, 1},
        {"[s] x\n", SettingsFault::NotSetting, 1},
        {"=value\n", SettingsFault::NotSetting, 1},
        {"two words=1\n", SettingsFault::NotSetting, 1},
        {"a=1\nnothing\n", SettingsFault::NotSetting, 2},
        {std::string("a=1\0", 4), SettingsFault::NotText, 0},
        {"a=\x82\xA0\n", SettingsFault::NotText, 0}, // CP932, not UTF-8
        {"a=\xE3\x81\x82\n", SettingsFault::None, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const SettingsFault fault = SettingsTextFault(c.Text);
        EXPECT_EQ(fault.What, c.What);
        if (c.What == SettingsFault::NotSetting) {
            EXPECT_EQ(fault.Line, c.Line);
        }
    }
}

TEST(SettingsText, TheLimitsHoldForTheReaderAndTheWriter) {
    std::string lines;
    for (size_t n = 0; n < MaxSettingsLines; ++n) lines += "v=1\n";
    EXPECT_EQ(SettingsTextFault(lines).What, SettingsFault::None);
    lines += "v=1\n";
    const SettingsFault many = SettingsTextFault(lines);
    EXPECT_EQ(many.What, SettingsFault::TooManyLines);
    EXPECT_EQ(many.Line, MaxSettingsLines + 1);
    EXPECT_NE(SaveRefusal(many).find(std::to_string(MaxSettingsLines)), std::string::npos);

    std::string large(static_cast<size_t>(MaxSettingsBytes), ';');
    EXPECT_EQ(SettingsTextFault(large).What, SettingsFault::None);
    large += ';';
    EXPECT_EQ(SettingsTextFault(large).What, SettingsFault::TooLarge);
    EXPECT_TRUE(SaveRefusal({}).empty());
}

// The reader keeps the byte limit the text's rule keeps, at its edge both ways: a file of
// the most bytes is read (the save writes such files), one byte more is refused.
TEST(SettingsText, AFileOfTheMostBytesIsRead) {
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / "settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string path = dir + "/Dravelton.ini";
    const size_t most = static_cast<size_t>(MaxSettingsBytes);
    for (const size_t size : {most - 4096, most - 1, most, most + 1}) {
        SCOPED_TRACE(size);
        const std::string text = "[last]\nv=" + std::string(size - 10, 'x') + "\n";
        ASSERT_EQ(text.size(), size);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        std::string bytes, reason;
        SettingsVersion version;
        const bool fits = size <= most;
        EXPECT_EQ(SettingsTextFault(text).What, fits ? SettingsFault::None : SettingsFault::TooLarge);
        EXPECT_EQ(ReadSettingsVersion(path, bytes, version, reason), fits) << reason;
        if (fits) {
            EXPECT_TRUE(bytes == text);
        } else {
            EXPECT_NE(reason.find(std::to_string(most) + " バイトまで"), std::string::npos) << reason;
        }
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace dv
