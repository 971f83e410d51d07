#include "office/StdioFaults.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace dv::test {
namespace {

// The calls of one direction (writes or reads) that fail while armed.
struct Fault {
    std::mutex lock;
    std::string folder; // canonical, ending in '/'
    std::atomic<bool> armed{false};
    int first = 0, count = 0, seen = 0, failed = 0;
    size_t minBytes = 0;

    void Arm(const std::string& f, int firstCall, int calls, size_t least) {
        std::lock_guard guard(lock);
        folder = std::filesystem::weakly_canonical(f).string() + "/";
        first = firstCall;
        count = calls;
        minBytes = least;
        seen = failed = 0;
        armed = true;
    }
    int Seen() {
        std::lock_guard guard(lock);
        return seen;
    }
    int Failed() {
        std::lock_guard guard(lock);
        return failed;
    }
    // True when the stream is of a file in the folder.
    bool InFolder(FILE* stream) {
        const int fd = fileno(stream);
        if (fd < 0) return false;
        char link[64], target[PATH_MAX];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n <= 0) return false;
        std::lock_guard guard(lock);
        return std::string_view(target, static_cast<size_t>(n)).starts_with(folder);
    }
    // Whether this call is to fail.
    bool Fails(size_t bytes, FILE* stream) {
        if (!armed.load() || bytes < minBytes || !InFolder(stream)) return false;
        std::lock_guard guard(lock);
        ++seen;
        if (seen < first || seen >= first + count) return false;
        ++failed;
        return true;
    }
};

Fault writes, reads;

using Call = size_t (*)(void*, size_t, size_t, FILE*);
using ConstCall = size_t (*)(const void*, size_t, size_t, FILE*);
ConstCall RealFwrite() {
    static const ConstCall real = reinterpret_cast<ConstCall>(dlsym(RTLD_NEXT, "fwrite"));
    return real;
}
Call RealFread() {
    static const Call real = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "fread"));
    return real;
}

} // namespace

StdioWriteFault::StdioWriteFault(const std::string& f, int firstWrite, int count, size_t least) {
    RealFwrite();
    writes.Arm(f, firstWrite, count, least);
}

StdioWriteFault::~StdioWriteFault() {
    writes.armed = false;
}

int StdioWriteFault::Seen() const {
    return writes.Seen();
}

int StdioWriteFault::Failed() const {
    return writes.Failed();
}

StdioReadFault::StdioReadFault(const std::string& f, int firstRead, int count) {
    RealFread();
    reads.Arm(f, firstRead, count, 1);
}

StdioReadFault::~StdioReadFault() {
    reads.armed = false;
}

int StdioReadFault::Seen() const {
    return reads.Seen();
}

int StdioReadFault::Failed() const {
    return reads.Failed();
}

} // namespace dv::test

// The C library's fwrite, or a failed write while a fault is armed for the stream's file.
extern "C" size_t fwrite(const void* data, size_t size, size_t n, FILE* stream) {
    if (size != 0 && n != 0 && dv::test::writes.Fails(size * n, stream)) {
        errno = ENOSPC;
        return 0;
    }
    return dv::test::RealFwrite()(data, size, n, stream);
}

// The C library's fread, or a failed read while a fault is armed for the stream's file.
extern "C" size_t fread(void* data, size_t size, size_t n, FILE* stream) {
    if (size != 0 && n != 0 && dv::test::reads.Fails(size * n, stream)) {
        errno = EIO;
        return 0;
    }
    return dv::test::RealFread()(data, size, n, stream);
}
