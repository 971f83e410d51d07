// "Open with the desktop" starts the desktop's default application for the file's kind
// and returns as soon as it has started, or says why none was: here in a desktop of the
// test's own, where an application "Note" takes text files (it notes the path it was
// given and then keeps running, as a viewer does), "Broken" is the default for PDF
// documents but its program is not there, "Fails" (CSV) and "Aborts" (XML) end as they
// start, and nothing is registered for folders. The launcher reads where the desktop's
// files are once per process, and keeps its session bus for the process: each test runs
// in a process of its own (ctest gui_tests_desktop_open, gui_tests_desktop_open_stuck_bus,
// gui_tests_desktop_open_without_kinds).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <wx/timer.h>

#include "platform/WxUi.h"
#include "support/ScopedEnv.h"
#include "support/UnixSocket.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string FirstLine(const fs::path& file) {
    std::string line;
    std::ifstream in(file);
    std::getline(in, line);
    return line;
}

// The desktop of the test's own, set up for the process. Without `kinds` it has no
// database of file types, which names every file application/octet-stream, and "Note"
// takes workbooks too. With `suite` the suite's spreadsheet ("Suite", which notes the
// path it was given in SuiteNoted) takes workbooks too, and "Note" is their default, as
// another spreadsheet installed after the suite becomes.
class OwnDesktop {
public:
    explicit OwnDesktop(bool kinds = true, bool suite = false)
        : dir_(fs::temp_directory_path() / ("dv-desktop-" + std::to_string(::getpid()))),
          data_("XDG_DATA_HOME"), config_("XDG_CONFIG_HOME"), dirs_("XDG_DATA_DIRS") {
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data/applications");
        fs::create_directories(dir_ / "config");
        fs::create_directories(dir_ / "売上 フォルダー");
        const fs::path note = dir_ / "note.sh";
        std::ofstream(note) << "#!/bin/sh\necho $$ > " << ViewerPid().string()
                            << "\nprintf '%s\\n' \"$1\" >> " << Noted().string() << "\nexec sleep 60\n";
        std::ofstream(dir_ / "fails.sh") << "#!/bin/sh\nexit 1\n";
        std::ofstream(dir_ / "aborts.sh") << "#!/bin/sh\nkill -ABRT $$\n";
        for (const char* script : {"note.sh", "fails.sh", "aborts.sh"})
            fs::permissions(dir_ / script, fs::perms::owner_all);
        App("note", "Note", "text/plain", note);
        App("broken", "Broken", "application/pdf", dir_ / "gone.sh");
        App("fails", "Fails", "text/csv", dir_ / "fails.sh");
        App("aborts", "Aborts", "application/xml", dir_ / "aborts.sh");
        if (!kinds || suite) App("book", "Note", WorkbookKind, note);
        if (suite) {
            std::ofstream(dir_ / "suite.sh")
                << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " << SuiteNoted().string() << "\n";
            fs::permissions(dir_ / "suite.sh", fs::perms::owner_all);
            App(SuiteSpreadsheetApplication, "Suite", WorkbookKind, dir_ / "suite.sh", "");
            // The desktop's register of the applications by kind, as desktop-file-utils writes it.
            std::ofstream(dir_ / "data/applications/mimeinfo.cache")
                << "[MIME Cache]\n"
                << WorkbookKind << "=dv-book.desktop;" << SuiteSpreadsheetApplication << ";\n";
        }
        std::ofstream(dir_ / "config/mimeapps.list")
            << "[Default Applications]\ntext/plain=dv-note.desktop\napplication/pdf=dv-broken.desktop\n"
               "text/csv=dv-fails.desktop\napplication/xml=dv-aborts.desktop\n"
            << (kinds && !suite ? "" : std::string(WorkbookKind) + "=dv-book.desktop\n");
        data_.Set((dir_ / "data").string());
        config_.Set((dir_ / "config").string());
        // The system's kinds of files, but none of its applications.
        fs::create_directories(dir_ / "system");
        if (kinds) fs::create_directory_symlink("/usr/share/mime", dir_ / "system/mime");
        dirs_.Set((dir_ / "system").string());
    }
    ~OwnDesktop() {
        if (const std::string pid = FirstLine(ViewerPid()); !pid.empty()) ::kill(std::stoi(pid), SIGTERM);
        fs::remove_all(dir_);
    }
    const fs::path& Dir() const { return dir_; }
    fs::path File(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }
    fs::path Noted() const { return dir_ / "noted.txt"; }
    fs::path SuiteNoted() const { return dir_ / "suite-noted.txt"; }
    fs::path ViewerPid() const { return dir_ / "viewer.pid"; }

private:
    void App(const std::string& id, const std::string& name, const std::string& kind, const fs::path& program,
             const std::string& prefix = "dv-") {
        std::ofstream(dir_ / ("data/applications/" + prefix + id + (prefix.empty() ? "" : ".desktop")))
            << "[Desktop Entry]\nType=Application\nName=" << name << "\nMimeType=" << kind
            << ";\nExec=" << program.string() << " %f\n";
    }

    fs::path dir_;
    ScopedEnv data_, config_, dirs_;
};

TEST(DesktopOpen, TheApplicationStartsOrTheReasonIsTold) {
    const OwnDesktop desktop;
    const fs::path dir = desktop.Dir();
    const fs::path text = desktop.File("売上 表.txt", "a,b\r\n"),
                   pdf = desktop.File("manual.pdf", "%PDF-1.4\n");
    const fs::path csv = desktop.File("data.csv", "a,b\r\n"),
                   xml = desktop.File("data.xml", "<?xml version=\"1.0\"?><a/>\n");
    // A workbook as the program writes one (a zip package); bytes of no kind the program shows.
    std::string zip("PK\3\4");
    zip.resize(30, '\0');
    const fs::path book = desktop.File("book.xlsx", zip),
                   other = desktop.File("data.bin", std::string("\x7f\0\1\2\3", 5));
    WxUi ui;

    struct Case {
        fs::path path;
        std::string reason; // empty: the application starts
    };
    const Case cases[] = {
        // The default's program is not there: no application for the kind.
        {pdf, "この種類のファイル（application/pdf）を開くアプリケーションが登録されていません\n"
              "PDF を表示するアプリケーション（evince など）をインストールしてください"},
        {dir / "売上 フォルダー", "フォルダーを開くアプリケーションが登録されていません\n"
                                  "ファイルマネージャー（nautilus など）をインストールしてください"},
        {book, "この種類のファイル（application/vnd.openxmlformats-officedocument.spreadsheetml.sheet）を開く"
               "アプリケーションが登録されていません\nlibreoffice-calc と desktop-file-utils "
               "をインストールしてください"},
        {other, "この種類のファイル（application/octet-stream）を開くアプリケーションが登録されていません"},
        {dir / "missing.pdf", std::generic_category().message(ENOENT)},
        // Started, and ended at once: an office suite that aborts as it starts.
        {csv, "アプリケーション「Fails」は起動してすぐに終了しました（終了コード 1）"},
        {xml, "アプリケーション「Aborts」は起動してすぐに終了しました（シグナル 6 SIGABRT）"},
        {text, ""},
    };
    for (const Case& c : cases) {
        const auto start = Clock::now();
        EXPECT_EQ(ui.OpenWithDesktopOrWhyNot(c.path.string()), c.reason) << c.path;
        // The viewer keeps running; the open does not wait for it.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << c.path;
    }
    std::string got;
    for (int i = 0; i < 600 && (got.empty() || FirstLine(desktop.ViewerPid()).empty()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        got = FirstLine(desktop.Noted());
    }
    EXPECT_EQ(got, text.string());
}

// A session bus that takes the connection and never answers (its socket listens, nothing
// accepts): the open is told as failed once the limit has passed, the program's own thread
// free meanwhile; later opens fail at once while it does not answer; the late answer
// starts nothing; once the bus is gone, opens work again.
TEST(DesktopOpenStuckBus, TheOpenIsToldAsFailedAndItsLateAnswerDropped) {
    const OwnDesktop desktop;
    const fs::path text = desktop.File("notes.txt", "a\r\n"), other = desktop.File("other.txt", "b\r\n");
    FakeBus bus; // nothing accepts its connections
    ASSERT_TRUE(bus.Bound()) << std::strerror(errno);
    const std::string socketPath = bus.Path();
    const ScopedEnv busAddress("DBUS_SESSION_BUS_ADDRESS");
    busAddress.Set("unix:path=" + socketPath);
    WxUi ui;

    const std::string reason = "デスクトップのセッションバス（unix:path=" + socketPath + "）が " +
                               std::to_string(DesktopAnswerLimitMs / 1000) + " 秒待っても応答しませんでした";
    // The program's own thread takes its events while it waits: once the wait's window is
    // up, no stretch of the wait goes by without a timer's tick. (How soon the window is up
    // and how many ticks come depend on the machine's load: a late tick is not made up.)
    std::vector<Clock::time_point> ticks;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ticks.push_back(Clock::now()); });
    timer.Start(50);
    auto start = Clock::now();
    EXPECT_EQ(ui.OpenWithDesktopOrWhyNot(text.string()), reason);
    const auto end = Clock::now();
    timer.Stop();
    EXPECT_GE(end - start, std::chrono::milliseconds(DesktopAnswerLimitMs));
    EXPECT_LT(end - start, std::chrono::milliseconds(DesktopAnswerLimitMs + 10000));
    ASSERT_FALSE(ticks.empty()) << "the thread took no event while it waited";
    Clock::duration longest{};
    ticks.push_back(end);
    for (size_t i = 1; i < ticks.size(); ++i) longest = std::max(longest, ticks[i] - ticks[i - 1]);
    EXPECT_LT(longest, std::chrono::milliseconds(DesktopAnswerLimitMs / 2))
        << "the thread took no event for "
        << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count() << " ms of the wait";

    start = Clock::now();
    EXPECT_EQ(ui.OpenWithDesktopOrWhyNot(other.string()), reason);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));

    // The bus goes away: the connection it held fails, the launch given up goes on and
    // ends before its application runs; then the next open starts its application.
    bus.Close();
    std::string whyNot = reason;
    for (int i = 0; i < 600 && whyNot == reason; ++i) {
        whyNot = ui.OpenWithDesktopOrWhyNot(other.string());
        if (whyNot == reason) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(whyNot, "");
    std::string got;
    for (int i = 0; i < 600 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        got = FirstLine(desktop.Noted());
    }
    EXPECT_EQ(got, other.string());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::ifstream noted(desktop.Noted());
    std::string line, all;
    while (std::getline(noted, line)) all += line + "\n";
    EXPECT_EQ(all, other.string() + "\n") << "the open given up started its application";
}

// Where the desktop's database of file types has no name for a workbook, a workbook the
// program wrote opens as a workbook all the same, and where nothing takes a kind the
// program knows, the message names the kind and what to install.
TEST(DesktopOpenWithoutKinds, AKnownKindIsAskedForAsItIs) {
    const OwnDesktop desktop(false);
    std::string zip("PK\3\4");
    zip.resize(30, '\0');
    const fs::path book = desktop.File("book.xlsx", zip), sheet = desktop.File("sheet.ods", zip);
    WxUi ui;

    EXPECT_EQ(ui.OpenWithDesktopOrWhyNot(book.string()),
              "この種類のファイル（application/octet-stream）を開くアプリケーションが登録されていません")
        << "the database names no workbook";
    const char* const spreadsheet = "application/vnd.oasis.opendocument.spreadsheet";
    EXPECT_EQ(OpenWithDesktopOrWhyNot(ui, sheet.string(), spreadsheet),
              "この種類のファイル（" + std::string(spreadsheet) +
                  "）を開くアプリケーションが登録されていません\n"
                  "libreoffice-calc と desktop-file-utils をインストールしてください");
    EXPECT_EQ(OpenWithDesktopOrWhyNot(ui, book.string(), WorkbookKind), "");
    std::string got;
    for (int i = 0; i < 600 && (got.empty() || FirstLine(desktop.ViewerPid()).empty()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        got = FirstLine(desktop.Noted());
    }
    EXPECT_EQ(got, book.string());
}

// Another spreadsheet the desktop takes as the default for workbooks (as one installed after
// the suite becomes): a workbook the program shows opens in the suite's spreadsheet all the
// same, while a file opened without its kind goes to the desktop's default.
TEST(DesktopOpenBesideAnotherSpreadsheet, AShownWorkbookOpensInTheSuite) {
    const OwnDesktop desktop(true, true);
    std::string zip("PK\3\4");
    zip.resize(30, '\0');
    const fs::path book = desktop.File("book.xlsx", zip), other = desktop.File("other.xlsx", zip);
    WxUi ui;

    EXPECT_EQ(OpenWithDesktopOrWhyNot(ui, book.string(), WorkbookKind), "");
    EXPECT_EQ(ui.OpenWithDesktopOrWhyNot(other.string()), "");
    std::string suite, note;
    for (int i = 0; i < 600 && (suite.empty() || note.empty()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        suite = FirstLine(desktop.SuiteNoted());
        note = FirstLine(desktop.Noted());
    }
    EXPECT_EQ(suite, book.string()) << "the shown workbook did not open in the suite";
    EXPECT_EQ(note, other.string());
}

} // namespace
} // namespace dv::test
