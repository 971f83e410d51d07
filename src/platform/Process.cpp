#include "platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dv {

namespace {

constexpr size_t MaxOutput = 64 * 1024;

// How often the resident memory of a run is looked at.
constexpr long long MemoryCheckMs = 100;

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

void KillGroup(pid_t pgid) {
    if (pgid > 0) ::kill(-pgid, SIGKILL);
}

// Waits for the child `pid` to end; its status.
int Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = end > start ? dirs.substr(start, end - start) : std::string(".");
        candidate += '/';
        candidate.append(name);
        if (IsExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

namespace {

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The text at the start of /proc/<pid>/<file> in `buf`, ended by a NUL; false when there
// is none.
template <size_t N> bool ReadProcFile(const char* pid, const char* file, char (&buf)[N]) {
    char path[300];
    std::snprintf(path, sizeof path, "/proc/%s/%s", pid, file);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t got = ::read(fd, buf, N - 1);
    ::close(fd);
    if (got <= 0) return false;
    buf[got] = '\0';
    return true;
}

// The proportional share of a process's resident memory (its own pages whole, shared
// ones divided among their sharers); -1 when the system does not tell.
int64_t ProportionalBytes(const char* pid) {
    char buf[4096];
    if (!ReadProcFile(pid, "smaps_rollup", buf)) return -1;
    const char* pss = std::strstr(buf, "\nPss:");
    return pss ? std::strtoll(pss + 5, nullptr, 10) * 1024 : -1;
}

} // namespace

int64_t GroupResidentBytes(int pgid, bool proportional) {
    static const int64_t page = ::sysconf(_SC_PAGESIZE);
    int64_t total = 0;
    DIR* proc = ::opendir("/proc");
    if (!proc) return 0;
    char buf[1024];
    while (const dirent* e = ::readdir(proc)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9' || !ReadProcFile(e->d_name, "stat", buf)) continue;
        // "pid (name) state ppid pgrp ... rss" with rss the 24th field; the name may hold
        // blanks and parentheses, so the fields are counted from its last ')'.
        const char* p = std::strrchr(buf, ')');
        if (!p) continue;
        // From there: [0] the state letter, [2] the process group, [21] the resident pages.
        long long field[22] = {};
        int n = 0;
        for (++p; n < 22 && *p; ++n) {
            while (*p == ' ') ++p;
            field[n] = n == 0 ? 0 : std::strtoll(p, nullptr, 10);
            while (*p && *p != ' ') ++p;
        }
        if (n != 22 || field[2] != pgid) continue;
        const int64_t share = proportional ? ProportionalBytes(e->d_name) : -1;
        total += share >= 0 ? share : field[21] * page;
    }
    ::closedir(proc);
    return total;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) Finish();
}

bool ChildProcess::Start(const std::vector<std::string>& args, int timeoutMs, int64_t memoryLimit) {
    result_ = ProcessResult();
    if (args.empty() || pid_ > 0) return false;
    const std::string program = FindProgram(args[0]);
    if (program.empty()) return false;

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;

    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);

    // The run's group is led by a watcher that reads a pipe whose writing end only this
    // process holds: when this process ends, whatever ends it (a kill included), the pipe
    // ends and the watcher kills the group. It is started first, so that the program is
    // never in a group that nothing watches. Without a watcher the program leads its own
    // group, as the run stays bounded by this process's limits while it lives.
    pid_t watcher = -1;
    int life[2] = {-1, -1};
    if (::pipe2(life, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_t watch;
        posix_spawn_file_actions_init(&watch);
        posix_spawn_file_actions_adddup2(&watch, life[0], 0);
        posix_spawn_file_actions_addopen(&watch, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&watch, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_setpgroup(&attr, 0);
        char* watchArgs[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                             const_cast<char*>("read line; kill -KILL 0"), nullptr};
        if (::posix_spawn(&watcher, "/bin/sh", &watch, &attr, watchArgs, environ) != 0) watcher = -1;
        posix_spawn_file_actions_destroy(&watch);
        ::close(life[0]);
        if (watcher < 0) {
            ::close(life[1]);
            life[1] = -1;
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawnattr_setpgroup(&attr, watcher > 0 ? watcher : 0);

    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv[0] = const_cast<char*>(program.c_str());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        if (watcher > 0) {
            KillGroup(watcher);
            Reap(watcher);
            ::close(life[1]);
        }
        return false;
    }
    pid_ = pid;
    pgid_ = watcher > 0 ? watcher : pid;
    watcher_ = watcher;
    life_ = life[1];
    pipe_ = pipeFds[0];
    deadlineMs_ = NowMs() + std::max(timeoutMs, 0);
    memoryLimit_ = memoryLimit;
    nextMemoryCheckMs_ = 0;
    ended_ = timedOut_ = cancelled_ = overMemory_ = false;
    return true;
}

bool ChildProcess::Poll(int maxWaitMs) {
    if (pid_ <= 0 || timedOut_ || cancelled_ || overMemory_) return true;
    const long long start = NowMs();
    char buf[4096];
    while (true) {
        // The child is only noticed (not reaped) here: as a zombie it keeps its process
        // id, so its group can be killed afterwards without hitting another process.
        if (!ended_) {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid_)
                ended_ = true;
        }
        // Take what is in the pipe now.
        bool readSome = false;
        for (int i = 0; pipe_ >= 0 && i < 64; ++i) {
            pollfd p{pipe_, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) break;
            const ssize_t got = ::read(pipe_, buf, sizeof buf);
            if (got > 0) {
                readSome = true;
                std::string& out = result_.Output;
                if (out.size() < MaxOutput)
                    out.append(buf, std::min(static_cast<size_t>(got), MaxOutput - out.size()));
            } else if (got == 0 || errno != EINTR) {
                ::close(pipe_);
                pipe_ = -1;
            }
        }
        // Ended, and the output closed, or kept open by a helper with nothing in it.
        if (ended_ && (pipe_ < 0 || !readSome)) return true;
        const long long now = NowMs();
        if (now >= deadlineMs_) {
            timedOut_ = !ended_;
            return true;
        }
        // The memory of the whole group, as the program may leave the work to a helper.
        if (memoryLimit_ > 0 && !ended_ && now >= nextMemoryCheckMs_) {
            nextMemoryCheckMs_ = now + MemoryCheckMs;
            // The resident sizes count the pages a forked helper shares with its parent
            // twice; past the bound the shares are weighed before the run is ended.
            int64_t resident = GroupResidentBytes(pgid_, false);
            if (resident > memoryLimit_) resident = GroupResidentBytes(pgid_, true);
            if (resident > memoryLimit_) {
                overMemory_ = true;
                KillGroup(pgid_);
                return true;
            }
        }
        const long long waitLeft = start + maxWaitMs - now;
        if (waitLeft <= 0) return false;
        const int slice = static_cast<int>(std::min({waitLeft, deadlineMs_ - now, 50LL}));
        if (pipe_ >= 0) {
            pollfd p{pipe_, POLLIN, 0};
            ::poll(&p, 1, slice);
        } else {
            // The output is closed (a helper may keep it open); wait for the child itself.
            ::usleep(static_cast<useconds_t>(std::min(slice, 10)) * 1000);
        }
    }
}

void ChildProcess::Cancel() {
    if (pid_ <= 0) return;
    cancelled_ = true;
    KillGroup(pgid_);
}

ProcessResult ChildProcess::Finish() {
    if (pid_ <= 0) return result_;
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = -1;
    KillGroup(pgid_);
    const int status = Reap(pid_);
    // The watcher, killed with the group, is reaped after it: while it was unreaped, the
    // group's id could not be taken by another process.
    if (watcher_ > 0) Reap(watcher_);
    if (life_ >= 0) ::close(life_);
    pid_ = pgid_ = watcher_ = life_ = -1;
    if (cancelled_) {
        result_.State = ProcessResult::Status::Cancelled;
    } else if (timedOut_) {
        result_.State = ProcessResult::Status::TimedOut;
    } else if (overMemory_) {
        result_.State = ProcessResult::Status::OverMemory;
    } else if (WIFEXITED(status)) {
        result_.State = ProcessResult::Status::Exited;
        result_.ExitCode = WEXITSTATUS(status);
    } else {
        result_.State = ProcessResult::Status::Killed;
    }
    return result_;
}

ProcessResult RunProcess(const std::vector<std::string>& args, int timeoutMs, int64_t memoryLimit) {
    ChildProcess child;
    if (!child.Start(args, timeoutMs, memoryLimit)) return ProcessResult();
    while (!child.Poll(1000)) {
    }
    return child.Finish();
}

ProcessResult RunProcess(const std::vector<std::string>& args, int timeoutMs, int64_t memoryLimit, Ui& ui,
                         UiOwner owner, const std::function<std::string(const std::string& output)>& text) {
    ChildProcess child;
    if (!child.Start(args, timeoutMs, memoryLimit)) return ProcessResult();
    const bool done = ui.WaitFor(
        owner, [&](int maxWaitMs) { return child.Poll(maxWaitMs); },
        [&] { return text ? text(child.Output()) : std::string(); });
    if (!done) child.Cancel();
    return child.Finish();
}

} // namespace dv
