// The profile's file while the program runs: a change reaches it once the event that
// made it has been handled, by a complete file put in place, at most every
// FlushGapMs while changes keep coming; a value written as it stands writes nothing.
// A file that was not read whole is never written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <wx/log.h>

#include "app/AppSettings.h"
#include "platform/WxProfile.h"
#include "shori/otherfile/PickRec.h"
#include "support/GuiFixtures.h"
#include "support/ProgramFolder.h"

// GLib's own hook for tests: the folders it found once (the user's configuration folder
// among them) are set anew, as a new process would find them.
extern "C" void g_set_user_dirs(const char* firstDirType, ...);

namespace dv::test {
namespace {

// The user's configuration folder, for the environment and for GLib alike.
void UseConfigFolder(const std::string& folder) {
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    g_set_user_dirs("XDG_CONFIG_HOME", folder.c_str(), static_cast<const char*>(nullptr));
}

// A run of the program reduced to its settings (SettingsRun.cpp) in a process of its own,
// over the settings folder that the test set in the environment.
class SettingsRun {
public:
    SettingsRun() {
        const std::string program = FromProgramFolder(".") + "/" SETTINGS_RUN;
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = ::fdopen(out[0], "r");
    }
    ~SettingsRun() {
        if (to_ >= 0) ::close(to_);
        if (from_) std::fclose(from_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    SettingsRun(const SettingsRun&) = delete;
    SettingsRun& operator=(const SettingsRun&) = delete;
    // Sends a command without waiting for its answer.
    void Send(const std::string& command) {
        const std::string line = command + "\n";
        ASSERT_EQ(::write(to_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    // The answer to the command sent before it.
    std::string Answer() {
        char line[4096];
        if (!from_ || !std::fgets(line, sizeof line, from_)) return "(no answer)";
        std::string answer = line;
        if (!answer.empty() && answer.back() == '\n') answer.pop_back();
        return answer;
    }
    std::string Do(const std::string& command) {
        Send(command);
        return Answer();
    }
    pid_t Pid() const { return pid_; }
    // Waits until the run has stopped itself (SIGSTOP).
    bool Stopped() {
        int status = 0;
        return ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    }
    // Waits for its end after "exit"; true when it ended well.
    bool Ended() {
        int status = 0;
        const bool ended = ::waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    FILE* from_ = nullptr;
};

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old, hadOld_ = true;
        UseConfigFolder(folder_.Path);
    }
    void TearDown() override {
        if (hadOld_) {
            UseConfigFolder(old_);
        } else {
            unsetenv("XDG_CONFIG_HOME");
            const std::string standard =
                std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.config";
            g_set_user_dirs("XDG_CONFIG_HOME", standard.c_str(), static_cast<const char*>(nullptr));
        }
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
    // A settings folder under /tmp that any user may pass (the tests' own temporary
    // folder is closed to other users), made the profile's: `config` holds the folder
    // "Dravelton" (`dir`), where the settings file is `path`. Removed by the test.
    struct OpenSettings {
        std::string config, dir, path;
    };
    static void MakeOpenSettings(OpenSettings& made) {
        char open[] = "/tmp/dvprofile-XXXXXX";
        ASSERT_NE(::mkdtemp(open), nullptr);
        made.config = open;
        made.dir = made.config + "/Dravelton";
        made.path = made.dir + "/Dravelton.ini";
        UseConfigFolder(made.config);
        std::filesystem::create_directories(made.dir);
        ::chmod(made.config.c_str(), 0755);
    }
    // Runs `run` as another user when the tests run as root, whom no mode stops; it must
    // come back true.
    static void RunAsAnotherUser(const std::function<bool()>& run) {
        if (::geteuid() != 0) {
            EXPECT_TRUE(run());
            return;
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 && run() ? 0 : 1);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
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

// A settings file that exists but could not be read whole is never written while the
// profile lasts: not by the flush a change asks for, not by one of its own, not at its
// end. It keeps its text, and nothing is left beside it.
TEST_F(ProfileFile, AFileNotReadWholeIsNeverWritten) {
    namespace fs = std::filesystem;
    const std::string dir = folder_.Path + "/Dravelton", path = dir + "/Dravelton.ini";
    fs::create_directories(dir);
    const struct {
        const char* Name;
        std::string Bytes;
        bool Fifo;
        const char* Reason; // what the start tells, in the program's language
    } cases[] = {
        {"text that is not UTF-8", "[last]\nfontsize=9\n\xff\xfe=1\n", false,
         "設定ファイルとして読めない文字があります"},
        {"a NUL in the text", std::string("[last]\nfontsize=9\n") + '\0' + "x=1\n", false,
         "設定ファイルとして読めない文字があります"},
        {"a FIFO", "", true, "通常のファイルではありません"},
        {"a line that is no setting", "[last]\nfontsize=9\nsome words = 1\n", false,
         "3 行目が設定（名前=値）の形ではありません。設定ファイルではないようです"},
        {"a section not closed", "[last\nfontsize=9\n", false,
         "1 行目が設定（名前=値）の形ではありません。設定ファイルではないようです"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(path);
        if (c.Fifo)
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else
            std::ofstream(path, std::ios::binary) << c.Bytes;
        {
            WxProfile profile;
            EXPECT_TRUE(profile.FileRefused());
            EXPECT_EQ(profile.ReadFailure(), c.Reason);
            profile.WriteInt("Last", "FontSize", 20);
            Pump(WxProfile::FlushGapMs / 5 + 20);
            EXPECT_FALSE(profile.Flush());
        }
        if (c.Fifo)
            EXPECT_TRUE(fs::is_fifo(path));
        else
            EXPECT_EQ(Read(path), c.Bytes);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
}

// A settings file that the user may not read (mode 000) keeps its text and its mode:
// the next start reads it again once its mode is mended. Tried as another user when
// the tests run as root, whom no mode stops.
TEST_F(ProfileFile, AFileThatMayNotBeReadKeepsItsTextAndMode) {
    namespace fs = std::filesystem;
    // Any user may pass the folders and replace the file: only the program stops itself.
    OpenSettings made;
    ASSERT_NO_FATAL_FAILURE(MakeOpenSettings(made));
    const std::string &config = made.config, &dir = made.dir, &path = made.path;
    ::chmod(dir.c_str(), 0777);
    const std::string text = "[last]\nfontsize=9\n";
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), 0);
    auto run = [] {
        WxProfile profile;
        bool refused = profile.FileRefused();
        profile.WriteInt("Last", "FontSize", 20);
        refused = !profile.Flush() && refused;
        return refused;
    };
    ASSERT_NO_FATAL_FAILURE(RunAsAnotherUser(run));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0u);
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(Read(path), text);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(config);
}

// A new settings file is the user's alone (0600, whatever the umask); a file that is
// there keeps the mode the user gave it. A file that appears after the profile found
// none (another run saved it) is read at the save, and this run's changes are merged
// into it.
TEST_F(ProfileFile, TheFileIsPrivateKeepsItsModeAndAFileThatAppearsIsMergedInto) {
    const mode_t oldMask = ::umask(022);
    std::string path;
    {
        WxProfile profile;
        path = profile.FilePath();
        profile.WriteInt("Last", "And", 1);
        EXPECT_TRUE(profile.Flush());
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ::chmod(path.c_str(), 0640);
    {
        WxProfile profile;
        profile.WriteInt("Last", "And", 2);
        EXPECT_TRUE(profile.Flush());
    }
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(StoredInt("Last", "And"), 2);
    ::umask(oldMask);

    std::filesystem::remove(path);
    WxProfile profile;
    EXPECT_FALSE(profile.FileRefused());
    std::ofstream(path, std::ios::binary) << "[last]\nand=7\nor=5\n";
    profile.WriteInt("Last", "And", 3);
    EXPECT_TRUE(profile.Flush());
    EXPECT_FALSE(profile.FileRefused());
    EXPECT_EQ(StoredInt("Last", "And"), 3);
    EXPECT_EQ(StoredInt("Last", "Or"), 5);
}

// The temporaries that runs killed while writing the settings left in their folder
// (those of the earlier naming too) go at the start; other files stay.
TEST_F(ProfileFile, TheStartRemovesTheTemporariesOfKilledRuns) {
    namespace fs = std::filesystem;
    const std::string dir = folder_.Path + "/Dravelton";
    fs::create_directories(dir);
    for (const char* name : {"Dravelton.ini", ".Dravelton.ini.dvw-1A2B3C.tmp", ".dvw4D5E.tmp", "notes.tmp"})
        std::ofstream(dir + "/" + name) << "[last]\n";
    WxProfile profile;
    profile.RemoveLeftovers();
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Dravelton.ini", "notes.tmp"}));
}

// Settings kept elsewhere (a dotfiles repository) with a link in the settings folder: a
// save writes through the link. The target is replaced in its own folder with its mode
// kept, and the link stays a link; a killed save's temporaries there go at the start.
TEST_F(ProfileFile, ALinkedFileIsWrittenThroughItsLink) {
    namespace fs = std::filesystem;
    const fs::path kept = fs::path(folder_.Path) / "dotfiles";
    fs::create_directories(kept);
    fs::create_directories(folder_.Path + "/Dravelton");
    std::ofstream(kept / "Dravelton.ini", std::ios::binary) << "[last]\nand=1\n";
    ::chmod((kept / "Dravelton.ini").c_str(), 0640);
    const std::string link = folder_.Path + "/Dravelton/Dravelton.ini";
    fs::create_symlink("../dotfiles/Dravelton.ini", link);
    {
        WxProfile profile;
        EXPECT_EQ(profile.GetInt("Last", "And", -1), 1);
        profile.WriteInt("Last", "And", 2);
        EXPECT_TRUE(profile.Flush());
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../dotfiles/Dravelton.ini");
    EXPECT_EQ(StoredInt("Last", "And"), 2);
    struct stat st {};
    ASSERT_EQ(::stat((kept / "Dravelton.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(kept)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Dravelton.ini"});

    std::ofstream(kept / ".Dravelton.ini.dvw-1A2B3C.tmp") << "[last]\n";
    WxProfile profile;
    profile.RemoveLeftovers();
    EXPECT_FALSE(fs::exists(kept / ".Dravelton.ini.dvw-1A2B3C.tmp"));
    EXPECT_TRUE(fs::is_symlink(link));
}

// Two runs of the program at once (another work folder each) save into one settings
// file: the last to close keeps what the first one saved. Each save merges this run's
// changes into the file as it stands; the recent lists keep both runs' new entries, the
// newest first, a full list losing its oldest entries.
TEST_F(ProfileFile, TwoRunsAtOnceKeepEachOthersChanges) {
    std::vector<std::string> old;
    for (int n = 1; n <= RecentFileMax; ++n)
        old.push_back(std::string("/d/old").append(std::to_string(n)) + ".csv");
    {
        WxProfile first;
        for (auto it = old.rbegin(); it != old.rend(); ++it) AddRecentFile(first, *it);
        first.WriteInt("Last", "FontSize", 9);
        first.WriteInt("Last", "Gone", 1);
        AddSearchHistory(first, 0, "t1");
        ASSERT_TRUE(first.Flush());
    }
    {
        WxProfile a, b; // both started before either saves
        EXPECT_EQ(ReadRecentFiles(a), old);
        EXPECT_EQ(ReadRecentFiles(b), old);
        AddRecentFile(a, "/d/x.csv");
        a.WriteInt("Sort2", "Key1", 3);
        a.DeleteValue("Last", "Gone");
        AddSearchHistory(a, 0, "ta");
        AddRecentFile(b, "/d/y.csv");
        b.WriteInt("Last", "And", 5);
        b.WriteInt("Last", "FontSize", 12);
        AddSearchHistory(b, 0, "tb");
        EXPECT_TRUE(a.Flush()); // A closes first
        EXPECT_TRUE(b.Flush()); // B closes last
        // B goes on: a file it opens then comes before both.
        AddRecentFile(b, "/d/z.csv");
        EXPECT_TRUE(b.Flush());
    }
    WxProfile next;
    std::vector<std::string> expected{"/d/z.csv", "/d/y.csv", "/d/x.csv"};
    expected.insert(expected.end(), old.begin(), old.end() - 3);
    EXPECT_EQ(ReadRecentFiles(next), expected);
    EXPECT_EQ(SearchHistoryItems(next, 0), (std::vector<std::string>{"tb", "ta", "t1", ""}));
    EXPECT_EQ(next.GetInt("Sort2", "Key1", -1), 3);
    EXPECT_EQ(next.GetInt("Last", "Gone", -1), -1);
    EXPECT_EQ(next.GetInt("Last", "And", -1), 5);
    EXPECT_EQ(next.GetInt("Last", "FontSize", -1), 12);
}

// Two processes that keep saving at once: every value either of them wrote is in the file
// at the end (each save reads and replaces the file under the settings folder's lock). A
// save that does not get the lock (the other one holds it for long on a loaded machine)
// says why and keeps its change for the next save: once the last save of each is made,
// nothing is missing.
TEST_F(ProfileFile, TwoProcessesSavingAtOnceLoseNothing) {
    constexpr int Saves = 60;
    const auto name = [](int i) { return std::string("V").append(std::to_string(i)); };
    std::vector<pid_t> children;
    for (const char* run : {"A", "B"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool told = true;
            WxProfile profile;
            for (int i = 0; i < Saves; ++i) {
                profile.WriteInt(run, name(i), i);
                // A save not made says why.
                if (!profile.Flush()) told = told && !profile.SaveFailure().empty();
                // A run saves at most every FlushGapMs; here far more often, with a pause
                // that lets the other one in.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // The other one ends its saves: the last one is made.
            bool saved = false;
            for (int attempt = 0; attempt < 100 && !saved; ++attempt) saved = profile.Flush();
            ::_exit(told && saved ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    WxProfile reader;
    for (const char* run : {"A", "B"})
        for (int i = 0; i < Saves; ++i) EXPECT_EQ(reader.GetInt(run, name(i), -1), i) << run << i;
}

// A file of lines that are no settings (a log, a text saved over the settings by mistake),
// or of far more lines than settings files have, is refused at once, whatever its size up
// to the limit: the reason says why in the program's words, the toolkit says nothing, and
// the file keeps its bytes.
TEST_F(ProfileFile, AFileThatIsNoSettingsFileIsRefusedAtOnce) {
    namespace fs = std::filesystem;
    const std::string dir = folder_.Path + "/Dravelton", path = dir + "/Dravelton.ini";
    fs::create_directories(dir);
    const struct {
        const char* Line;
        const char* Reason;
    } cases[] = {
        {"printable words that are no setting of this program\n", "3 行目"},
        {"name=a value as settings have\n", "行が多すぎます"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        std::string text = "[last]\nfontsize=9\n";
        while (text.size() < static_cast<size_t>(WxProfile::MaxSettingsBytes) - 100) text += c.Line;
        std::ofstream(path, std::ios::binary) << text;
        // The baseline: the file read and its lines counted, in this run.
        auto start = std::chrono::steady_clock::now();
        const std::string again = Read(path);
        const auto lines = std::count(again.begin(), again.end(), '\n');
        const auto baseline = std::chrono::steady_clock::now() - start;
        ASSERT_GT(lines, 15000);

        struct Logged : wxLog {
            std::vector<wxString> Texts;
            void DoLogTextAtLevel(wxLogLevel, const wxString& t) override { Texts.push_back(t); }
        };
        auto* logged = new Logged;
        wxLog* old = wxLog::SetActiveTarget(logged);
        start = std::chrono::steady_clock::now();
        {
            WxProfile profile;
            EXPECT_TRUE(profile.FileRefused());
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_LT(took, baseline * 10 + std::chrono::seconds(1))
                << std::chrono::duration<double>(took).count() << " s against "
                << std::chrono::duration<double>(baseline).count() << " s to read the file";
            EXPECT_NE(profile.ReadFailure().find(c.Reason), std::string::npos) << profile.ReadFailure();
            EXPECT_EQ(profile.GetInt("Last", "FontSize", -1), -1);
            profile.WriteInt("Last", "FontSize", 20);
            EXPECT_FALSE(profile.Flush());
            wxLog::FlushActive();
        }
        for (const auto& t : logged->Texts) ADD_FAILURE() << "the toolkit said: " << t.utf8_string();
        delete wxLog::SetActiveTarget(old);
        EXPECT_TRUE(Read(path) == text) << "the file changed";
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
}

// A settings file at the reader's limits (lines in one section, lines of many sections,
// bytes) takes a change that keeps it within them: the save writes it and the next start
// reads it. A change that would take it past them writes nothing and says which limit;
// the file stays as it was and the next start reads it.
TEST_F(ProfileFile, ASaveNeverWritesAFileTheNextStartRefuses) {
    namespace fs = std::filesystem;
    const std::string dir = folder_.Path + "/Dravelton", path = dir + "/Dravelton.ini";
    fs::create_directories(dir);
    constexpr size_t MaxLines = WxProfile::MaxSettingsLines;
    constexpr size_t MaxBytes = static_cast<size_t>(WxProfile::MaxSettingsBytes);
    // Each text starts with [last] and v=1 in it.
    // `lines` lines: values in [last].
    const auto valuesInOneSection = [](size_t lines) {
        std::string text = "[last]\nv=1\n";
        for (size_t n = 3; n <= lines; ++n) {
            text += 'v';
            text += std::to_string(n);
            text += "=1\n";
        }
        return text;
    };
    // `lines` lines: sections of one value each.
    const auto sections = [](size_t lines) {
        std::string text = "[last]\nv=1\n";
        for (size_t n = 1; 2 * n + 2 <= lines; ++n) {
            text += "[s";
            text += std::to_string(n);
            text += "]\nv=1\n";
        }
        if (lines % 2) text += "; the odd line\n";
        return text;
    };
    // `size` bytes in long values.
    const auto bytes = [](size_t size) {
        std::string text = "[last]\nv=1\n";
        for (int n = 0; text.size() < size; ++n) {
            text += 'v';
            text += std::to_string(n);
            text += '=';
            const size_t room = size - text.size() - 1;
            text.append(room < 2 * 65536 ? room : 65536, 'x');
            text += '\n';
        }
        return text;
    };
    const std::string shortNote(100, 'n'), longNote(300, 'n');
    const std::string tooLarge = std::to_string(MaxBytes) + " バイトまで";
    const struct {
        const char* Name;
        std::string Text;
        std::string Note;  // the change: [last] note= this
        const char* Limit; // in the reason when the save is refused; none: saved
    } cases[] = {
        {"one section, a line less than the most", valuesInOneSection(MaxLines - 1), shortNote, nullptr},
        {"one section, the most lines", valuesInOneSection(MaxLines), shortNote, "20000 行まで"},
        {"many sections, a line less than the most", sections(MaxLines - 1), shortNote, nullptr},
        {"many sections, the most lines", sections(MaxLines), shortNote, "20000 行まで"},
        {"200 bytes less than the most, a short value", bytes(MaxBytes - 200), shortNote, nullptr},
        {"200 bytes less than the most, a long value", bytes(MaxBytes - 200), longNote, tooLarge.c_str()},
        // The line "note=<100 bytes>" takes 106 bytes.
        {"the most bytes once saved", bytes(MaxBytes - 106), shortNote, nullptr},
        {"a byte more than the most once saved", bytes(MaxBytes - 105), shortNote, tooLarge.c_str()},
    };
    ASSERT_EQ(std::count(cases[1].Text.begin(), cases[1].Text.end(), '\n'), MaxLines);
    ASSERT_EQ(std::count(cases[2].Text.begin(), cases[2].Text.end(), '\n'), MaxLines - 1);
    ASSERT_EQ(cases[4].Text.size(), MaxBytes - 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.Text;
        {
            WxProfile profile;
            ASSERT_FALSE(profile.FileRefused()) << profile.ReadFailure();
            EXPECT_EQ(profile.GetInt("Last", "V", -1), 1);
            profile.WriteString("Last", "Note", c.Note);
            if (c.Limit) {
                EXPECT_FALSE(profile.Flush());
                EXPECT_NE(profile.SaveFailure().find(c.Limit), std::string::npos) << profile.SaveFailure();
                EXPECT_TRUE(Read(path) == c.Text) << "the file changed";
                // As the program does once it has said so at its close.
                profile.DropChanges();
            } else {
                EXPECT_TRUE(profile.Flush()) << profile.SaveFailure();
                EXPECT_LE(fs::file_size(path), MaxBytes);
            }
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
        WxProfile next;
        EXPECT_FALSE(next.FileRefused()) << next.ReadFailure();
        EXPECT_EQ(next.GetString("Last", "Note", "none"), c.Limit ? "none" : c.Note);
        EXPECT_EQ(next.GetInt("Last", "V", -1), 1);
    }
}

// The saves that changes ask for run on the window's thread and never wait while another
// program holds the settings lock: the change is kept and saved once the lock is free,
// with no further change. The save at exit waits a while, then says it was not made.
TEST_F(ProfileFile, TheWindowNeverWaitsForAnotherProgramsLock) {
    const std::string dir = folder_.Path + "/Dravelton";
    WxProfile profile;
    profile.WriteInt("Last", "Start", 1);
    ASSERT_TRUE(profile.Flush());
    // The longest that one round of events takes until `done` holds.
    const auto longestRound = [](const std::function<bool()>& done) {
        std::chrono::steady_clock::duration longest{};
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitLimitMs);
        while (!done() && std::chrono::steady_clock::now() < end) {
            const auto start = std::chrono::steady_clock::now();
            wxYield();
            longest = std::max(longest, std::chrono::steady_clock::now() - start);
            wxMilliSleep(5);
        }
        EXPECT_TRUE(done());
        return longest;
    };
    // Another process that holds the lock until it is killed.
    const auto holdLock = [&dir] {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t holder = ::fork();
        if (holder == 0) {
            const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
            const bool held = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
            (void)!::write(ready[1], held ? "1" : "0", 1);
            for (;;) ::pause();
        }
        char held = '0';
        EXPECT_EQ(::read(ready[0], &held, 1), 1);
        EXPECT_EQ(held, '1');
        ::close(ready[0]);
        ::close(ready[1]);
        return holder;
    };
    const auto release = [](pid_t holder) {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    };

    // Rounds with the lock free and held by the other, in turn.
    std::chrono::steady_clock::duration free{}, held{};
    for (int round = 0; round < 2; ++round) {
        profile.WriteInt("Free", "V", round);
        free = std::max(free, longestRound([&] { return StoredInt("Free", "V") == round; }));

        const pid_t holder = holdLock();
        profile.WriteInt("Held", "V", round);
        held = std::max(held, longestRound([&] { return !profile.SaveFailure().empty(); }));
        EXPECT_EQ(StoredInt("Held", "V"), round == 0 ? -1 : 0) << "written under another's lock";
        release(holder);
        // Saved once the lock is free, without another change.
        longestRound([&] { return StoredInt("Held", "V") == round; });
    }
    EXPECT_LT(held, free + std::chrono::milliseconds(WxProfile::LockWaitMs / 2))
        << "the longest round of events took " << std::chrono::duration<double>(held).count()
        << " s with the lock held, " << std::chrono::duration<double>(free).count() << " s without";

    // The save at exit waits a while, then fails with the reason and keeps the change.
    const pid_t holder = holdLock();
    profile.WriteInt("Exit", "V", 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(profile.Flush());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(WxProfile::LockWaitMs));
    EXPECT_FALSE(profile.SaveFailure().empty());
    EXPECT_EQ(StoredInt("Exit", "V"), -1);
    release(holder);
    EXPECT_TRUE(profile.Flush()) << profile.SaveFailure();
    EXPECT_EQ(StoredInt("Exit", "V"), 1);
}

// A settings file that is a link to a file that is not there (settings kept elsewhere,
// not made yet) is no unreadable file: the first save makes the file the link names, in
// a folder made for it, as a first run makes the settings, and the link stays.
TEST_F(ProfileFile, ALinkToAMissingFileIsMadeThereAsOnAFirstRun) {
    namespace fs = std::filesystem;
    fs::create_directories(folder_.Path + "/Dravelton");
    const std::string link = folder_.Path + "/Dravelton/Dravelton.ini";
    fs::create_symlink("../dotfiles/Dravelton.ini", link);
    {
        WxProfile profile;
        EXPECT_FALSE(profile.FileRefused()) << profile.ReadFailure();
        profile.WriteInt("Last", "And", 1);
        EXPECT_TRUE(profile.Flush());
    }
    EXPECT_TRUE(fs::is_symlink(link));
    const std::string target = folder_.Path + "/dotfiles/Dravelton.ini";
    ASSERT_TRUE(fs::is_regular_file(target));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(StoredInt("Last", "And"), 1);
}

// A home folder where no settings folder can be made: the profile says so in the program's
// words (FolderRefused, with the system's reason) and the toolkit says nothing; nothing is
// written in this run.
TEST_F(ProfileFile, NoSettingsFolderIsToldByTheProgramNotTheToolkit) {
    std::ofstream(folder_.Path + "/plain") << "x";
    UseConfigFolder(folder_.Path + "/plain/config");
    struct Logged : wxLog {
        std::vector<wxString> Texts;
        void DoLogTextAtLevel(wxLogLevel, const wxString& text) override { Texts.push_back(text); }
    };
    auto* logged = new Logged;
    wxLog* old = wxLog::SetActiveTarget(logged);
    {
        WxProfile profile;
        EXPECT_EQ(profile.FilePath(), folder_.Path + "/plain/config/Dravelton/Dravelton.ini");
        EXPECT_TRUE(profile.FileRefused());
        EXPECT_TRUE(profile.FolderRefused());
        EXPECT_EQ(profile.ReadFailure(), std::generic_category().message(ENOTDIR));
        profile.WriteInt("Last", "And", 1);
        EXPECT_FALSE(profile.Flush());
        wxLog::FlushActive();
    }
    for (const auto& t : logged->Texts) ADD_FAILURE() << "the toolkit said: " << t.utf8_string();
    delete wxLog::SetActiveTarget(old);
}

// A settings folder that may not be written (a home folder mounted read-only): the
// settings are read, and the start is told once that this run's are not kept, instead
// of failing at every write. Tried as another user when the tests run as root.
TEST_F(ProfileFile, AFolderThatMayNotBeWrittenIsToldAtTheStart) {
    namespace fs = std::filesystem;
    OpenSettings made;
    ASSERT_NO_FATAL_FAILURE(MakeOpenSettings(made));
    const std::string &config = made.config, &dir = made.dir, &path = made.path;
    std::ofstream(path, std::ios::binary) << "[last]\nfontsize=9\n";
    ::chmod(dir.c_str(), 0555);
    ::chmod(path.c_str(), 0644);
    auto run = [] {
        WxProfile profile;
        return profile.GetInt("Last", "FontSize", -1) == 9 && profile.FileRefused() &&
               profile.FolderRefused() && !profile.ReadFailure().empty();
    };
    ASSERT_NO_FATAL_FAILURE(RunAsAnotherUser(run));
    ::chmod(dir.c_str(), 0700);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(config);
}

// A recent list that holds a name copied from Windows (CP932 bytes, not UTF-8) is written
// as a settings file that the next start reads whole, and gives back the very bytes; so
// does extraction's output folder, in CP932 or in UTF-8.
TEST_F(ProfileFile, ANameThatIsNotUtf8IsReadBackByTheNextStart) {
    const std::string name = "/tmp/\x83\x65\x83\x58\x83\x67/\x95\x5C.csv"; // テスト/表.csv in CP932
    const std::string other = "/tmp/\xff\xfe.csv";                         // neither UTF-8 nor CP932
    const std::string folders[] = {"/tmp/\x8C\x8B\x89\xCA",                // 結果 in CP932
                                   reinterpret_cast<const char*>(u8"/tmp/結果/売上")};
    for (const std::string& folder : folders) {
        {
            WxProfile profile;
            profile.WriteString("Recent File List", "File1", name);
            profile.WriteString("Recent File List", "File2", other);
            PickRecParams p;
            p.FolderPath = folder;
            p.Save(profile);
            EXPECT_TRUE(profile.Flush());
        }
        WxProfile next;
        EXPECT_FALSE(next.FileRefused()) << next.ReadFailure();
        EXPECT_EQ(next.GetString("Recent File List", "File1", ""), name);
        EXPECT_EQ(next.GetString("Recent File List", "File2", ""), other);
        PickRecParams p;
        p.Load(next);
        EXPECT_EQ(p.FolderPath, folder);
    }
    WxProfile next;
    next.WriteInt("Last", "And", 1);
    EXPECT_TRUE(next.Flush());
}

// Any text a value holds (a term searched for, a text to insert) is written so that the
// next start reads the file whole and gives the very bytes back, and the values beside it
// stay: a NUL would end the line where the configuration writes it.
TEST_F(ProfileFile, AnyTextIsReadBackByTheNextStart) {
    const std::string texts[] = {
        std::string("a\0b", 3),
        std::string("\0", 1),
        "b\x7f\x1f\x0b"
        "c\t\r\nd",
        "  blanks at both ends  ",
        "\x01"
        "41",
        "[recent file list]\nfile1=x",
        "\"quoted\" = ; # \\",
    };
    const auto name = [](size_t n) { return std::to_string(n) += 't'; };
    {
        WxProfile profile;
        profile.WriteString("Recent File List", "File1", "/tmp/a.csv");
        for (size_t n = 0; n < std::size(texts); ++n) profile.WriteString("Texts", name(n), texts[n]);
        EXPECT_TRUE(profile.Flush()) << profile.SaveFailure();
    }
    WxProfile next;
    EXPECT_FALSE(next.FileRefused()) << next.ReadFailure();
    for (size_t n = 0; n < std::size(texts); ++n)
        EXPECT_EQ(next.GetString("Texts", name(n), "none"), texts[n]) << n;
    EXPECT_EQ(next.GetString("Recent File List", "File1", ""), "/tmp/a.csv");
}

} // namespace
} // namespace dv::test

namespace dv::test {
namespace {

// Two programs, A and B, started on one settings file: A clicks OR and B only searches.
// Each writes its settings record back whenever it waits and at its exit, but only what
// it changed: whichever closes last, A's choice stays and so does B's search.
TEST_F(ProfileFile, ASettingIsNotUndoneByAnotherRunThatDidNotChangeIt) {
    for (const bool aClosesLast : {false, true}) {
        std::filesystem::remove(folder_.Path + "/Dravelton/Dravelton.ini");
        SettingsRun a, b;
        ASSERT_EQ(a.Do("load"), "ok");
        ASSERT_EQ(b.Do("load"), "ok");
        EXPECT_EQ(a.Do("and 1"), "ok");
        EXPECT_EQ(a.Do("idle"), "ok");
        EXPECT_EQ(b.Do("search x"), "ok");
        EXPECT_EQ(b.Do("idle"), "ok");
        EXPECT_EQ(b.Do("idle"), "ok");
        EXPECT_EQ((aClosesLast ? b : a).Do("exit"), "ok");
        EXPECT_EQ((aClosesLast ? a : b).Do("exit"), "ok");
        EXPECT_TRUE(a.Ended());
        EXPECT_TRUE(b.Ended());
        WxProfile next;
        EXPECT_EQ(next.GetInt("Last", "And", -1), 1) << "A closes last: " << aClosesLast;
        EXPECT_EQ(ReadSearchHistory(next, 0).front(), "x");
    }
}

// A value is a change against what this run last read or wrote for it, never against
// what another run saved: set again after the other run changed it, it is saved again;
// written as this run read it, it is no change and leaves the other run's value.
TEST_F(ProfileFile, AValueIsAChangeAgainstWhatThisRunLastReadOrWrote) {
    {
        WxProfile first;
        first.WriteInt("Last", "Y", 0);
        ASSERT_TRUE(first.Flush());
    }
    WxProfile a, b;
    a.WriteInt("Last", "X", 1);
    ASSERT_TRUE(a.Flush());
    b.WriteInt("Last", "X", 0);
    ASSERT_TRUE(b.Flush());
    a.WriteInt("Last", "X", 1); // set again
    a.WriteInt("Last", "Y", 0); // as A read it
    b.WriteInt("Last", "Y", 2);
    ASSERT_TRUE(b.Flush());
    a.WriteInt("Last", "Z", 1);
    ASSERT_TRUE(a.Flush());
    EXPECT_EQ(StoredInt("Last", "X"), 1);
    EXPECT_EQ(StoredInt("Last", "Y"), 2);
    EXPECT_EQ(StoredInt("Last", "Z"), 1);
    // Set back to its base before a save, a value is no change either.
    b.WriteInt("Last", "W", 1);
    ASSERT_TRUE(b.Flush()); // B reads A's Z
    b.WriteInt("Last", "Z", 5);
    b.WriteInt("Last", "Z", 1);
    a.WriteInt("Last", "Z", 3);
    ASSERT_TRUE(a.Flush());
    b.WriteInt("Last", "W", 2);
    ASSERT_TRUE(b.Flush());
    EXPECT_EQ(StoredInt("Last", "Z"), 3);
}

// Two programs that search in turn and save after each search: the history holds the
// terms in the order they were searched, the newest first, and a full one drops the
// oldest.
TEST_F(ProfileFile, AlternatingSearchHistoriesKeepTheOrderOfTheSearches) {
    const auto term = [](const char* side, int i) { return std::string(side).append(std::to_string(i)); };
    for (const int rounds : {4, 60}) {
        std::filesystem::remove(folder_.Path + "/Dravelton/Dravelton.ini");
        {
            WxProfile a, b;
            for (int i = 1; i <= rounds; ++i) {
                AddSearchHistory(a, 0, term("a", i));
                ASSERT_TRUE(a.Flush());
                AddSearchHistory(b, 0, term("b", i));
                ASSERT_TRUE(b.Flush());
            }
        }
        std::vector<std::string> expected;
        for (int i = rounds; i >= 1 && expected.size() < SearchHistoryMax; --i)
            expected.insert(expected.end(), {term("b", i), term("a", i)});
        expected.resize(SearchHistoryMax);
        WxProfile next;
        EXPECT_EQ(ReadSearchHistory(next, 0), expected) << rounds << " rounds";
    }
}

// A file removed from the recent list in one program goes alone: the entries the other
// program put on the list meanwhile stay, and so does the order of the rest.
TEST_F(ProfileFile, ARemovalFromTheRecentListDropsOnlyThatEntry) {
    {
        WxProfile first;
        for (int i = 5; i >= 1; --i)
            AddRecentFile(first, std::string("/d/o").append(std::to_string(i)) + ".csv");
        ASSERT_TRUE(first.Flush());
    }
    WxProfile a, b;
    AddRecentFile(b, "/d/y.csv");
    ASSERT_TRUE(b.Flush());
    RemoveRecentFile(a, "/d/o3.csv");
    ASSERT_TRUE(a.Flush());
    // A goes on with the merged list.
    EXPECT_EQ(ReadRecentFiles(a),
              (std::vector<std::string>{"/d/y.csv", "/d/o1.csv", "/d/o2.csv", "/d/o4.csv", "/d/o5.csv"}));
    AddRecentFile(b, "/d/o5.csv");
    ASSERT_TRUE(b.Flush());
    WxProfile next;
    EXPECT_EQ(ReadRecentFiles(next),
              (std::vector<std::string>{"/d/o5.csv", "/d/y.csv", "/d/o1.csv", "/d/o2.csv", "/d/o4.csv"}));
}

// A program stopped inside its save (a debugger, SIGSTOP) holds the settings lock for
// longer than another waits: the other's save writes nothing, says so, and keeps its
// change for its next save. A program that keeps no lock (an editor) replaces the file
// meanwhile: the stopped save, resumed, finds the file is not the one it read and merges
// into it again. Nothing is lost.
TEST_F(ProfileFile, ASaveWithoutTheLockWritesNothingAndKeepsItsChanges) {
    const std::string path = folder_.Path + "/Dravelton/Dravelton.ini";
    {
        WxProfile first;
        first.WriteInt("Old", "V", 1);
        ASSERT_TRUE(first.Flush());
    }
    SettingsRun holder;
    ASSERT_EQ(holder.Do("put A Held 1"), "ok");
    ASSERT_EQ(holder.Do("stop-in-save"), "ok");
    holder.Send("idle");
    ASSERT_TRUE(holder.Stopped());

    WxProfile other;
    other.WriteInt("B", "Waited", 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(other.Flush());
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 2000);
    EXPECT_FALSE(other.SaveFailure().empty());
    EXPECT_EQ(StoredInt("B", "Waited"), -1);
    EXPECT_EQ(StoredInt("A", "Held"), -1);

    {
        std::ofstream edit(path + ".edit");
        edit << Read(path) << "[editor]\nkept=1\n";
    }
    ASSERT_EQ(std::rename((path + ".edit").c_str(), path.c_str()), 0);
    ::kill(holder.Pid(), SIGCONT);
    EXPECT_EQ(holder.Answer(), "ok");
    EXPECT_EQ(StoredInt("A", "Held"), 1);
    EXPECT_EQ(StoredInt("editor", "kept"), 1);

    EXPECT_TRUE(other.Flush()) << other.SaveFailure();
    EXPECT_EQ(holder.Do("exit"), "ok");
    EXPECT_TRUE(holder.Ended());
    const std::vector<std::pair<std::string, std::string>> values{
        {"Old", "V"}, {"A", "Held"}, {"B", "Waited"}, {"editor", "kept"}};
    for (const auto& [section, name] : values)
        EXPECT_EQ(StoredInt(section, name), 1) << section << "/" << name;
}

} // namespace
} // namespace dv::test
