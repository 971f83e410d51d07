#include "platform/DesktopOpen.h"

#ifndef _WIN32

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace dv {

namespace {

template <typename T> struct GUnref {
    void operator()(T* p) const { g_object_unref(p); }
};
template <typename T> using GPtr = std::unique_ptr<T, GUnref<T>>;

struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};

struct GFree {
    void operator()(char* p) const { g_free(p); }
};

// In the launched process between its fork and its exec (only async-signal-safe calls
// here): an open given up meanwhile runs no application.
void EndWhenGivenUp(gpointer progress) {
    if (static_cast<LaunchProgress*>(progress)->GivenUp.load()) ::_exit(127);
}

void KeepPid(GDesktopAppInfo*, GPid pid, gpointer kept) {
    *static_cast<GPid*>(kept) = pid;
}

void ReapWhenItEnds(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Watches the started process `pid` for StartWatchMs: empty when it runs on (reaped
// later) or ended well, else how it ended.
std::string WatchStart(pid_t pid, const std::string& name) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartWatchMs);
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {}; // handed on, as launchers do
            const std::string how = WIFEXITED(status) ? "終了コード " + std::to_string(WEXITSTATUS(status))
                                    : WIFSIGNALED(status)
                                        ? "シグナル " + std::to_string(WTERMSIG(status)) +
                                              (sigabbrev_np(WTERMSIG(status))
                                                   ? std::string(" SIG") + sigabbrev_np(WTERMSIG(status))
                                                   : std::string())
                                        : std::string("終了状態 ") + std::to_string(status);
            return "アプリケーション「" + name + "」は起動してすぐに終了しました（" + how + "）";
        }
        if (got < 0 && errno != EINTR) return {}; // reaped elsewhere: nothing to tell
        if (std::chrono::steady_clock::now() >= end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ReapWhenItEnds(pid);
    return {};
}

// The open of one file, shared by the thread that launches and the one that waits; the
// launching thread holds no window and no Ui, so a late answer reaches nothing gone.
struct Launch {
    LaunchProgress Progress;
    std::mutex Lock;
    std::condition_variable Ended;
    bool Done = false;
    bool Abandoned = false;
    std::string WhyNot;
};

// Opens given up whose launching thread has not ended yet, and the reason they were given up.
std::mutex stuckLock;
int stuckLaunches = 0;
std::string stuckReason;

std::string BaseName(const std::string& path) {
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const size_t sep = name.find_last_of('/');
    return sep == std::string::npos || name.size() == 1 ? name : name.substr(sep + 1);
}

// For the kinds the program hands to the desktop (shown workbooks, the manual, folders):
// a line saying what to install when no application is registered for it. Calc takes
// workbooks once desktop-file-utils has registered it for them.
std::string InstallHint(const std::string& kind) {
    struct Hint {
        const char* Kind;
        const char* Install;
    };
    static const Hint hints[] = {
        {WorkbookKind, "libreoffice-calc と desktop-file-utils "},
        {"application/vnd.ms-excel", "libreoffice-calc と desktop-file-utils "},
        {"application/vnd.oasis.opendocument.spreadsheet", "libreoffice-calc と desktop-file-utils "},
        {"application/pdf", "PDF を表示するアプリケーション（evince など）"},
        {"inode/directory", "ファイルマネージャー（nautilus など）"},
    };
    for (const Hint& h : hints)
        if (kind == h.Kind || g_content_type_is_a(kind.c_str(), h.Kind)) {
            std::string hint = "\n";
            hint.append(h.Install).append("をインストールしてください");
            return hint;
        }
    return {};
}

// The application for a file of the kind the program knows: for a workbook the suite's
// spreadsheet when it is registered for the kind, else the desktop's default for it.
GAppInfo* ApplicationForKind(const std::string& kind) {
    static const char* const workbooks[] = {WorkbookKind, "application/vnd.ms-excel",
                                            "application/vnd.oasis.opendocument.spreadsheet"};
    const bool workbook = std::any_of(std::begin(workbooks), std::end(workbooks), [&](const char* k) {
        return kind == k || g_content_type_is_a(kind.c_str(), k);
    });
    if (workbook) {
        GList* all = g_app_info_get_all_for_type(kind.c_str());
        GAppInfo* suite = nullptr;
        for (GList* at = all; at && !suite; at = at->next) {
            const char* id = g_app_info_get_id(static_cast<GAppInfo*>(at->data));
            if (id && std::strcmp(id, SuiteSpreadsheetApplication) == 0)
                suite = static_cast<GAppInfo*>(g_object_ref(at->data));
        }
        g_list_free_full(all, g_object_unref);
        if (suite) return suite;
    }
    return g_app_info_get_default_for_type(kind.c_str(), FALSE);
}

std::string NoAnswerReason(LaunchProgress::Stage stage) {
    const std::string seconds = std::to_string(DesktopAnswerLimitMs / 1000);
    if (stage == LaunchProgress::LookingUp)
        return "デスクトップが " + seconds + " 秒待ってもアプリケーションを探し終えませんでした";
    // The desktop's launch waits on nothing but the session bus before it starts the process.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return "デスクトップのセッションバス" + (bus && *bus ? "（" + std::string(bus) + "）" : std::string()) +
           "が " + seconds + " 秒待っても応答しませんでした";
}

} // namespace

std::string LaunchDefaultApplication(const std::string& path, LaunchProgress& progress,
                                     const std::string& knownKind) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::generic_category().message(errno);
    const bool folder = S_ISDIR(st.st_mode);

    GPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GError* raw = nullptr;
    // A kind the program knows is asked for as it is: a database of file types that has
    // no name for the file would make it application/octet-stream.
    const bool known = !knownKind.empty() && !folder;
    GPtr<GAppInfo> app(known ? ApplicationForKind(knownKind)
                             : g_file_query_default_handler(file.get(), nullptr, &raw));
    std::unique_ptr<GError, GErrorFree> error(raw);
    if (!app) {
        if (folder)
            return "フォルダーを開くアプリケーションが登録されていません" + InstallHint("inode/directory");
        std::string kind = known ? knownKind : std::string();
        GPtr<GFileInfo> info(known ? nullptr
                                   : g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                       G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
        if (info && g_file_info_get_content_type(info.get()) != nullptr)
            kind = g_file_info_get_content_type(info.get());
        return kind.empty() ? std::string("このファイルを開くアプリケーションが登録されていません")
                            : "この種類のファイル（" + kind + "）を開くアプリケーションが登録されていません" +
                                  InstallHint(kind);
    }
    const char* rawName = g_app_info_get_name(app.get());
    const std::string name = rawName ? rawName : "";

    // The application is started and left to run: the launch returns once it has begun.
    // A registered application whose program is not there counts as none above.
    progress.Now = LaunchProgress::Launching;
    raw = nullptr;
    bool launched = false;
    GPid pid = 0;
    if (G_IS_DESKTOP_APP_INFO(app.get())) {
        // Through the desktop file's own launcher, which gives the process it made: its
        // exit at its start is seen (an application started through the session bus
        // gives none, and is not watched).
        std::unique_ptr<char, GFree> uri(g_file_get_uri(file.get()));
        GList uris{uri.get(), nullptr, nullptr};
        launched = g_desktop_app_info_launch_uris_as_manager(
            G_DESKTOP_APP_INFO(app.get()), &uris, nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), EndWhenGivenUp,
            &progress, KeepPid, &pid, &raw);
    } else {
        GList files{file.get(), nullptr, nullptr};
        launched = g_app_info_launch(app.get(), &files, nullptr, &raw);
    }
    error.reset(raw);
    if (!launched) return "アプリケーション「" + name + "」を起動できませんでした";
    progress.Now = LaunchProgress::Started;
    return pid > 0 ? WatchStart(pid, name) : std::string();
}

std::string OpenWithDesktopWhileWaiting(Ui& ui, UiOwner owner, const std::string& path,
                                        const std::string& kind) {
    {
        // The desktop still holds an open given up earlier: it would hold this one too.
        std::lock_guard stuck(stuckLock);
        if (stuckLaunches > 0) return stuckReason;
    }
    auto launch = std::make_shared<Launch>();
    std::thread([launch, path, kind] {
        std::string whyNot = LaunchDefaultApplication(path, launch->Progress, kind);
        std::lock_guard lock(launch->Lock);
        launch->Done = true;
        launch->WhyNot = std::move(whyNot);
        if (launch->Abandoned) {
            std::lock_guard stuck(stuckLock);
            --stuckLaunches;
        }
        launch->Ended.notify_all();
    }).detach();

    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::milliseconds(DesktopAnswerLimitMs);
    bool late = false;
    const auto ended = [&](int maxWaitMs) {
        std::unique_lock lock(launch->Lock);
        if (launch->Ended.wait_for(lock, std::chrono::milliseconds(maxWaitMs), [&] { return launch->Done; }))
            return true;
        // Once the application runs, its start is watched to the end of the watch.
        if (launch->Progress.Now != LaunchProgress::Started &&
            std::chrono::steady_clock::now() - start >= limit)
            late = true;
        return late;
    };
    const std::string name = BaseName(path);
    ui.WaitFor(owner, ended, [&] { return "「" + name + "」を開いています..."; });

    std::lock_guard lock(launch->Lock);
    if (launch->Done) return launch->WhyNot;
    const LaunchProgress::Stage stage = launch->Progress.Now;
    if (stage == LaunchProgress::Started) return {}; // stopped while its start was watched: it runs
    launch->Progress.GivenUp = true;
    launch->Abandoned = true;
    std::lock_guard stuck(stuckLock);
    ++stuckLaunches;
    stuckReason = late ? NoAnswerReason(stage) : std::string("デスクトップが前の起動にまだ応答していません");
    return late ? stuckReason : std::string("起動を待つのを中止しました");
}

} // namespace dv

#endif
