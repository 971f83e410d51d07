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

std::mutex lock;
std::string folder; // canonical, ending in '/'
std::atomic<bool> armed{false};
int first = 0, count = 0, seen = 0, failed = 0;
size_t minBytes = 0;

using Fwrite = size_t (*)(const void*, size_t, size_t, FILE*);
Fwrite RealFwrite() {
    static const Fwrite real = reinterpret_cast<Fwrite>(dlsym(RTLD_NEXT, "fwrite"));
    return real;
}

// True when the stream writes a file in the folder.
bool InFolder(FILE* stream) {
    const int fd = fileno(stream);
    if (fd < 0) return false;
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    return std::string_view(target, static_cast<size_t>(n)).starts_with(folder);
}

// Whether this write is to fail.
bool Fails(size_t bytes, FILE* stream) {
    if (!armed.load() || bytes < minBytes || !InFolder(stream)) return false;
    std::lock_guard guard(lock);
    ++seen;
    if (seen < first || seen >= first + count) return false;
    ++failed;
    return true;
}

} // namespace

StdioWriteFault::StdioWriteFault(const std::string& f, int firstWrite, int writes, size_t least) {
    std::lock_guard guard(lock);
    folder = std::filesystem::weakly_canonical(f).string() + "/";
    first = firstWrite;
    count = writes;
    minBytes = least;
    seen = failed = 0;
    RealFwrite();
    armed = true;
}

StdioWriteFault::~StdioWriteFault() {
    armed = false;
}

int StdioWriteFault::Seen() const {
    std::lock_guard guard(lock);
    return seen;
}

int StdioWriteFault::Failed() const {
    std::lock_guard guard(lock);
    return failed;
}

} // namespace dv::test

// The C library's fwrite, or a failed write while a fault is armed for the stream's file.
extern "C" size_t fwrite(const void* data, size_t size, size_t n, FILE* stream) {
    if (size != 0 && n != 0 && dv::test::Fails(size * n, stream)) {
        errno = ENOSPC;
        return 0;
    }
    return dv::test::RealFwrite()(data, size, n, stream);
}
