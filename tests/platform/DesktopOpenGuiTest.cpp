// "Open with the desktop" hands a file to the desktop's default application for its
// kind: here an application of the test's own, made the default for text files in a
// desktop of the test's own, which notes the path it was given.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <wx/app.h>

#include "platform/WxUi.h"
#include "support/ScopedEnv.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;

TEST(DesktopOpen, AFileGoesToTheDefaultApplicationOfItsKind) {
    const fs::path dir = fs::temp_directory_path() / ("dv-desktop-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data/applications");
    fs::create_directories(dir / "config");
    const fs::path noted = dir / "noted.txt", file = dir / "売上 表.txt";
    std::ofstream(file) << "a,b\r\n";
    const fs::path note = dir / "note.sh";
    std::ofstream(note) << "#!/bin/sh\nprintf %s \"$1\" > " << noted.string() << "\n";
    fs::permissions(note, fs::perms::owner_all);
    std::ofstream(dir / "data/applications/dv-note.desktop")
        << "[Desktop Entry]\nType=Application\nName=Note\nMimeType=text/plain;\n"
        << "Exec=" << note.string() << " %f\n";
    std::ofstream(dir / "config/mimeapps.list") << "[Default Applications]\ntext/plain=dv-note.desktop\n";
    const ScopedEnv data("XDG_DATA_HOME"), config("XDG_CONFIG_HOME"), desktop("XDG_CURRENT_DESKTOP");
    data.Set((dir / "data").string());
    config.Set((dir / "config").string());
    desktop.Set(""); // the desktop-neutral way, as on a plain window manager
    WxUi ui;
    ASSERT_TRUE(ui.OpenWithDesktop(file.string()));
    std::string got;
    for (int i = 0; i < 600 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (wxTheApp) wxTheApp->Yield(true);
        std::ifstream in(noted);
        std::getline(in, got);
    }
    EXPECT_EQ(got, file.string());
    fs::remove_all(dir);
}

} // namespace
} // namespace dv::test
