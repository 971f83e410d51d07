// Faults of file writing for tests: a full disk (a file-size limit under which every
// write past the limit fails with EFBIG), a small limit of open files and a process
// killed while it writes.
#pragma once

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dv::test {

// While it lives, no file of this process grows beyond `bytes`: such a write fails
// (EFBIG) instead of raising SIGXFSZ, as a write to a full disk fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
};

// While it lives, this process may have at most `files` files open (the soft limit).
class OpenFilesLimit {
public:
    explicit OpenFilesLimit(rlim_t files) {
        getrlimit(RLIMIT_NOFILE, &old_);
        rlimit small = old_;
        small.rlim_cur = files;
        setrlimit(RLIMIT_NOFILE, &small);
    }
    ~OpenFilesLimit() { setrlimit(RLIMIT_NOFILE, &old_); }
    OpenFilesLimit(const OpenFilesLimit&) = delete;
    OpenFilesLimit& operator=(const OpenFilesLimit&) = delete;

private:
    rlimit old_{};
};

// Runs `body` in a child process and kills it with SIGKILL when the body calls the
// `killHere` it is given (the child waits there to be killed). True when the child was
// killed there; false when it ended otherwise.
inline bool KillWhileWriting(const std::function<void(const std::function<void()>& killHere)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::close(fds[0]);
        body([&] {
            const char c = 'k';
            if (::write(fds[1], &c, 1) == 1)
                for (;;) ::pause();
        });
        ::_exit(0);
    }
    ::close(fds[1]);
    char c = 0;
    const bool reached = ::read(fds[0], &c, 1) == 1;
    ::close(fds[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return reached && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace dv::test
