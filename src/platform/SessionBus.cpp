/*
 * Probes a D-Bus address list over non-blocking unix sockets, with one deadline for the whole
 * attempt. Each entry is turned into a socket address; entries that cannot be used or connected to
 * are passed over, and the first connection made decides the answer. LeaveOutBridgeOnSilentBus
 * picks the address from the environment and sets NO_AT_BRIDGE only for a Silent result. On
 * Windows both functions do nothing.
 */
#include "platform/SessionBus.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace dv {

#ifndef _WIN32

namespace {

using Clock = std::chrono::steady_clock;

// A value of an address with its %XX escapes undone; false when an escape is broken.
bool Unescape(const std::string& value, std::string& out) {
    out.clear();
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        // Both digits must be there and be hexadecimal, so stoi below cannot throw; "%2" at the
        // end of a value is refused.
        if (i + 2 >= value.size() || !std::isxdigit(static_cast<unsigned char>(value[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(value[i + 2])))
            return false;
        // "%2f" becomes the byte 47, a slash; the loop's own step passes the percent sign and the
        // line below its two digits.
        out += static_cast<char>(std::stoi(value.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return true;
}

// Never negative, because poll takes a negative timeout as no limit. Less than a millisecond left
// counts as 0, which makes poll look once without waiting.
int MsLeft(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A unix socket address from one entry of an address list ("unix:path=/run/user/1000/bus"),
// or false for an entry of another kind.
bool UnixAddress(const std::string& entry, sockaddr_un& address, socklen_t& length) {
    if (entry.rfind("unix:", 0) != 0) return false;
    std::string path;
    bool abstract = false;
    size_t at = 5;
    // A pair without "=" is skipped, so an empty one after a trailing comma does no harm.
    while (at <= entry.size()) {
        size_t comma = entry.find(',', at);
        if (comma == std::string::npos) comma = entry.size();
        const std::string pair = entry.substr(at, comma - at);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos) {
            const std::string key = pair.substr(0, eq);
            std::string value;
            if (!Unescape(pair.substr(eq + 1), value)) return false;
            if (key == "path") path = value;
            if (key == "abstract") {
                path = value;
                abstract = true;
            }
            // The bus of the user's session folder.
            if (key == "runtime" && value == "yes")
                if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
                    path = std::string(runtime) + "/bus";
        }
        at = comma + 1;
    }
    // Leaves room for the closing NUL of a path or the leading NUL of an abstract name. With
    // Linux's 108 bytes, a path may have up to 107.
    const size_t room = sizeof address.sun_path - (abstract ? 1 : 0);
    if (path.empty() || path.size() >= room) return false;
    address = {};
    address.sun_family = AF_UNIX;
    // An abstract name starts after a zero byte, which the clearing above left in place.
    std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
    // The length of an abstract name must be exact, since each byte counted belongs to the name; a
    // path counts its closing NUL. "/run/user/1000/bus" has 18 bytes, so 2 + 18 + 1 = 21 on Linux.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + path.size() +
                                    (abstract ? 0 : 1));
    return true;
}

// Closes the socket on every return and on the step to the next entry. A copy would close the same
// descriptor twice.
struct Fd {
    int Value = -1;
    ~Fd() {
        if (Value >= 0) ::close(Value);
    }
};

} // namespace

BusAnswer AskSessionBus(const std::string& address, int limitMs) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(limitMs);
    size_t at = 0;
    while (at <= address.size()) {
        size_t semicolon = address.find(';', at);
        if (semicolon == std::string::npos) semicolon = address.size();
        const std::string entry = address.substr(at, semicolon - at);
        // Moved on before the checks below, so that each continue reaches the next entry instead
        // of repeating this one.
        at = semicolon + 1;
        sockaddr_un unix{};
        socklen_t length = 0;
        if (!UnixAddress(entry, unix, length)) continue;
        Fd socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
        if (socket.Value < 0) return BusAnswer::NotReached;
        if (::connect(socket.Value, reinterpret_cast<const sockaddr*>(&unix), length) != 0) {
            // A listener whose queue of connections is full keeps them waiting.
            if (errno == EAGAIN) return BusAnswer::Silent;
            continue;
        }
        // The first step of every connection: a NUL byte, then the authentication as
        // this user, answered by a line (OK, REJECTED, ...).
        std::string hexUid;
        // The user id is sent as the hexadecimal codes of its decimal digits: 1000 becomes
        // "31303030".
        for (const char c : std::to_string(::getuid())) {
            static const char digits[] = "0123456789abcdef";
            hexUid += digits[(static_cast<unsigned char>(c) >> 4) & 15];
            hexUid += digits[static_cast<unsigned char>(c) & 15];
        }
        // The NUL is built by count, since a literal starting with one would end there.
        const std::string ask = std::string(1, '\0') + "AUTH EXTERNAL " + hexUid + "\r\n";
        size_t sent = 0;
        while (sent < ask.size()) {
            // MSG_NOSIGNAL turns a connection closed by the bus into an error here; otherwise
            // SIGPIPE could end the process.
            const ssize_t n = ::send(socket.Value, ask.data() + sent, ask.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) return BusAnswer::NotReached;
            pollfd out{socket.Value, POLLOUT, 0};
            // Only a timeout ends the wait; after an interrupted poll the send is simply tried
            // again with the time that is left.
            if (::poll(&out, 1, MsLeft(end)) == 0) return BusAnswer::Silent;
        }
        for (;;) {
            pollfd in{socket.Value, POLLIN, 0};
            const int ready = ::poll(&in, 1, MsLeft(end));
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) return BusAnswer::Silent;
            char answer[64];
            const ssize_t n = ::recv(socket.Value, answer, sizeof answer, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            // Any byte counts as an answer, even a rejection, because only whether the bus
            // responds matters. Zero bytes means it hung up.
            return n > 0 ? BusAnswer::Answers : BusAnswer::NotReached;
        }
    }
    return BusAnswer::NotReached;
}

bool LeaveOutBridgeOnSilentBus(int limitMs) {
    const char* leftOut = std::getenv("NO_AT_BRIDGE");
    // Any value that is not empty counts, "0" included.
    if (leftOut && *leftOut) return false;
    // Without an address, the bus of the user's session folder is the one asked.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (AskSessionBus(address && *address ? address : "unix:runtime=yes", limitMs) != BusAnswer::Silent)
        return false;
    // Overwriting is needed because the variable may exist but be empty. Call this before other
    // threads start, as setenv is not safe beside their getenv.
    return ::setenv("NO_AT_BRIDGE", "1", 1) == 0;
}

#else

BusAnswer AskSessionBus(const std::string&, int) {
    return BusAnswer::NotReached;
}

bool LeaveOutBridgeOnSilentBus(int) {
    return false;
}

#endif

} // namespace dv
