// Unix sockets for tests, at any length of TMPDIR: an address holds at most 107 bytes of
// path (sun_path), which a path under a long TMPDIR passes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace dv::test {

// Binds a new unix socket at `path`, however long: the address names the path's folder
// through a descriptor of it (/proc/self/fd/N/name). Returns the socket, or -1 with errno.
inline int BindUnixSocket(const std::string& path) {
    const std::filesystem::path p(path);
    const int dir =
        ::open(p.parent_path().empty() ? "." : p.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    const std::string name = "/proc/self/fd/" + std::to_string(dir) + "/" + p.filename().string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    int fd = -1;
    if (name.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
    } else {
        std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const int error = errno;
            ::close(fd);
            fd = -1;
            errno = error;
        }
    }
    const int error = errno;
    ::close(dir);
    errno = error;
    return fd;
}

// A listening unix socket in a short folder of its own under /tmp, so that its path fits
// any address a program is given (a session bus's). Connections wait in its queue until
// Serve takes one. Its end stops the serving thread wherever it waits (for a connection
// that never comes, for a question never asked) before it joins it, so a program that
// never connects or never asks fails its test instead of hanging it.
class FakeBus {
public:
    explicit FakeBus(const std::string& name = "bus") {
        char folder[] = "/tmp/dv-bus-XXXXXX";
        dir_ = ::mkdtemp(folder) ? folder : "";
        path_ = dir_ + "/" + name;
        fd_ = dir_.empty() ? -1 : BindUnixSocket(path_);
        bound_ = fd_ >= 0 && ::listen(fd_, 8) == 0;
    }
    ~FakeBus() {
        stop_ = true;
        if (server_.joinable()) server_.join();
        Close();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    FakeBus(const FakeBus&) = delete;
    FakeBus& operator=(const FakeBus&) = delete;

    bool Bound() const { return bound_; }
    const std::string& Path() const { return path_; }
    const std::string& Dir() const { return dir_; }
    // Takes one connection, reads what it is asked and writes `answer` (nothing: hangs up).
    void Serve(std::string answer) {
        const int listening = fd_;
        server_ = std::thread([this, listening, answer] {
            if (!WaitToRead(listening)) return;
            const int c = ::accept(listening, nullptr, nullptr);
            if (c < 0) return;
            char asked[256];
            if (WaitToRead(c)) (void)::recv(c, asked, sizeof asked, 0);
            if (!answer.empty() && !stop_) (void)::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(c);
            served_ = true;
        });
    }
    // Whether Serve took a connection and answered it.
    bool Served() const { return served_; }
    // The bus goes away: the connections it held fail, and new ones are refused.
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    // Waits until `fd` has something to read, a tenth of a second at a time, until the bus
    // ends; false then.
    bool WaitToRead(int fd) const {
        pollfd p{fd, POLLIN, 0};
        while (!stop_) {
            const int n = ::poll(&p, 1, 100);
            if (n > 0) return true;
            if (n < 0 && errno != EINTR) return false;
        }
        return false;
    }

    std::string dir_, path_;
    int fd_ = -1;
    bool bound_ = false;
    std::atomic<bool> stop_{false}, served_{false};
    std::thread server_;
};

} // namespace dv::test
