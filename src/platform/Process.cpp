#include "platform/Process.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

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

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

void KillGroup(pid_t pgid) {
    if (pgid > 0) ::kill(-pgid, SIGKILL);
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

ProcessResult RunProcess(const std::vector<std::string>& args, int timeoutMs) {
    ProcessResult result;
    if (args.empty()) return result;
    const std::string program = FindProgram(args[0]);
    if (program.empty()) return result;

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);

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
        return result;
    }

    // Read the output until the pipe closes or the time runs out, then reap the child.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    bool pipeOpen = true;
    // The child is only noticed (not reaped) while the loop runs: as a zombie it keeps
    // its process id, so the group can be killed afterwards without hitting another process.
    bool ended = false;
    char buf[4096];
    while (true) {
        if (!ended) {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid)
                ended = true;
        }
        if (ended && !pipeOpen) break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = !ended;
            break;
        }
        if (pipeOpen) {
            pollfd p{pipeFds[0], POLLIN, 0};
            const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
            if (n > 0) {
                const ssize_t got = ::read(pipeFds[0], buf, sizeof buf);
                if (got > 0) {
                    if (result.Output.size() < MaxOutput)
                        result.Output.append(
                            buf, std::min(static_cast<size_t>(got), MaxOutput - result.Output.size()));
                } else if (got == 0 || errno != EINTR) {
                    pipeOpen = false;
                }
            }
        } else {
            // The output is closed (a helper may keep it open); wait for the child itself.
            ::usleep(10000);
        }
        // A finished child whose helpers keep the pipe open: stop reading.
        if (ended && pipeOpen) {
            pollfd p{pipeFds[0], POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) break;
        }
    }
    ::close(pipeFds[0]);
    KillGroup(pid);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        result.State = ProcessResult::Status::TimedOut;
    } else if (WIFEXITED(status)) {
        result.State = ProcessResult::Status::Exited;
        result.ExitCode = WEXITSTATUS(status);
    } else {
        result.State = ProcessResult::Status::Killed;
    }
    return result;
}

} // namespace dv
