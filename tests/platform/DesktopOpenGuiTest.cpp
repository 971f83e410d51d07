// "Open with the desktop" starts the desktop's default application for the file's kind
// and returns as soon as it has started, or says why none was: here in a desktop of the
// test's own, where an application "Note" takes text files (it notes the path it was
// given and then keeps running, as a viewer does), "Broken" is the default for PDF
// documents but its program is not there, and nothing is registered for folders. The
// launcher reads where the desktop's files are once per process: this test runs in a
// process of its own (ctest gui_tests_desktop_open).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "platform/WxUi.h"
#include "support/ScopedEnv.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;

std::string FirstLine(const fs::path& file) {
    std::string line;
    std::ifstream in(file);
    std::getline(in, line);
    return line;
}

TEST(DesktopOpen, TheApplicationStartsOrTheReasonIsTold) {
    const fs::path dir = fs::temp_directory_path() / ("dv-desktop-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data/applications");
    fs::create_directories(dir / "config");
    fs::create_directories(dir / "売上 フォルダー");
    const fs::path noted = dir / "noted.txt", viewerPid = dir / "viewer.pid";
    const fs::path note = dir / "note.sh";
    std::ofstream(note) << "#!/bin/sh\necho $$ > " << viewerPid.string() << "\nprintf %s \"$1\" > "
                        << noted.string() << "\nexec sleep 60\n";
    fs::permissions(note, fs::perms::owner_all);
    std::ofstream(dir / "data/applications/dv-note.desktop")
        << "[Desktop Entry]\nType=Application\nName=Note\nMimeType=text/plain;\nExec=" << note.string()
        << " %f\n";
    std::ofstream(dir / "data/applications/dv-broken.desktop")
        << "[Desktop Entry]\nType=Application\nName=Broken\nMimeType=application/pdf;\nExec="
        << (dir / "gone.sh").string() << " %f\n";
    std::ofstream(dir / "config/mimeapps.list")
        << "[Default Applications]\ntext/plain=dv-note.desktop\napplication/pdf=dv-broken.desktop\n";
    const fs::path text = dir / "売上 表.txt", pdf = dir / "manual.pdf";
    std::ofstream(text) << "a,b\r\n";
    std::ofstream(pdf) << "%PDF-1.4\n";
    const ScopedEnv data("XDG_DATA_HOME"), config("XDG_CONFIG_HOME"), dirs("XDG_DATA_DIRS");
    data.Set((dir / "data").string());
    config.Set((dir / "config").string());
    // The system's kinds of files, but none of its applications.
    fs::create_directories(dir / "system");
    fs::create_directory_symlink("/usr/share/mime", dir / "system/mime");
    dirs.Set((dir / "system").string());
    WxUi ui;

    struct Case {
        fs::path path;
        std::string reason; // empty: the application starts
    };
    const Case cases[] = {
        // The default's program is not there: no application for the kind.
        {pdf, "この種類のファイル（application/pdf）を開くアプリケーションが登録されていません"},
        {dir / "売上 フォルダー", "フォルダーを開くアプリケーションが登録されていません"},
        {dir / "missing.pdf", std::generic_category().message(ENOENT)},
        {text, ""},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ui.OpenWithDesktopOrWhyNot(c.path.string()), c.reason) << c.path;
        // The viewer keeps running; the open does not wait for it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.path;
    }
    std::string got;
    for (int i = 0; i < 600 && (got.empty() || FirstLine(viewerPid).empty()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        got = FirstLine(noted);
    }
    EXPECT_EQ(got, text.string());
    if (const std::string pid = FirstLine(viewerPid); !pid.empty()) ::kill(std::stoi(pid), SIGTERM);
    fs::remove_all(dir);
}

} // namespace
} // namespace dv::test
