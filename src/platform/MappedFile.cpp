#include "platform/MappedFile.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <mutex>
#endif

namespace dv {

MappedFile::~MappedFile() {
    Close();
}

bool MappedFile::Copy(int64_t offset, int64_t length, char* dest) {
    if (!Scan(
            offset, length,
            [](const char* bytes, size_t n, void* to) { std::memcpy(static_cast<char*>(to), bytes, n); },
            dest))
        return false;
    // The bytes of the last page past a new end read as zeros instead of faulting: a copy
    // that ends in a zero is checked against the file's size.
    if (length > 0 && dest[length - 1] == '\0' && !HoldsUpTo(offset + length)) {
        cut_ = true;
        return false;
    }
    return true;
}

#ifdef _WIN32

bool MappedFile::Open(const std::string& path) {
    Close();
    const int wlen = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wpath(static_cast<size_t>(wlen > 0 ? wlen : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wpath.data(), wlen);
    HANDLE f =
        CreateFileW(wpath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(f, &size) || size.QuadPart <= 0) {
        CloseHandle(f);
        return false;
    }
    HANDLE m = CreateFileMappingW(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(f); // the mapping keeps the file
    if (!m) return false;
    void* p = MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0);
    if (!p) {
        CloseHandle(m);
        return false;
    }
    mapping_ = m;
    size_ = size.QuadPart;
    data_ = static_cast<const char*>(p);
    return true;
}

void MappedFile::Close() {
    if (data_) UnmapViewOfFile(data_);
    if (mapping_) CloseHandle(mapping_);
    mapping_ = nullptr;
    data_ = nullptr;
    size_ = 0;
}

// A mapped file cannot be cut on this system: its bytes stay.
bool MappedFile::Scan(int64_t offset, int64_t length, ScanBytes scan, void* context) {
    cut_ = false;
    if (data_ == nullptr || offset < 0 || length < 0 || offset > size_ - length) return false;
    scan(data_ + offset, static_cast<size_t>(length), context);
    return true;
}

bool MappedFile::HoldsUpTo(int64_t) const {
    return true;
}

#else

namespace {

// A thread's touch of mapped bytes: a fault inside [from, to) comes back to where the
// touch began.
struct TouchGuard {
    sigjmp_buf back;
    const char* from;
    const char* to;
};
thread_local std::atomic<TouchGuard*> touching{nullptr};

std::mutex busActionMutex;
struct sigaction earlierBusAction {};

void OnBusFault(int signal, siginfo_t* info, void*) {
    TouchGuard* guard = touching.load(std::memory_order_relaxed);
    const char* at = static_cast<const char*>(info->si_addr);
    if (guard && info->si_code > 0 && at >= guard->from && at < guard->to) siglongjmp(guard->back, 1);
    // Not a guarded touch: handled as it was before. A fault comes again when its access
    // is retried on return; a signal sent is sent again.
    ::sigaction(SIGBUS, &earlierBusAction, nullptr);
    if (info->si_code <= 0) ::raise(signal);
}

// Sets the handler of the faults of guarded touches, unless it is set (something else
// may have taken the signal since).
void GuardMappedTouches() {
    const std::lock_guard lock(busActionMutex);
    struct sigaction now {};
    if (::sigaction(SIGBUS, nullptr, &now) != 0) return;
    if ((now.sa_flags & SA_SIGINFO) && now.sa_sigaction == OnBusFault) return;
    struct sigaction mine {};
    mine.sa_sigaction = OnBusFault;
    // Not blocked while it runs: the jump back leaves the signal mask as it is.
    mine.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&mine.sa_mask);
    ::sigaction(SIGBUS, &mine, &earlierBusAction);
}

} // namespace

bool MappedFile::Open(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        return false;
    }
    void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    // No advice: a fault on a page the system no longer holds reads the pages around it
    // too, where random-access advice read one page a fault (reading a cold file back in
    // key order took a disk read a page, many times longer). Pages it holds cost the
    // same either way: a fault maps the whole block of the cache the page lies in.
    GuardMappedTouches();
    fd_ = fd;
    size_ = st.st_size;
    data_ = static_cast<const char*>(p);
    return true;
}

void MappedFile::Close() {
    if (data_) ::munmap(const_cast<char*>(data_), static_cast<size_t>(size_));
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    data_ = nullptr;
    size_ = 0;
}

bool MappedFile::Scan(int64_t offset, int64_t length, ScanBytes scan, void* context) {
    cut_ = false;
    if (data_ == nullptr || offset < 0 || length < 0 || offset > size_ - length) return false;
    TouchGuard guard;
    guard.from = data_;
    guard.to = data_ + size_;
    TouchGuard* const outer = touching.load(std::memory_order_relaxed);
    // Without the signal mask: a jump back leaves it as it is (see GuardMappedTouches),
    // and saving it would cost a system call a touch.
    if (sigsetjmp(guard.back, 0) != 0) {
        touching.store(outer, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        cut_ = !HoldsUpTo(offset + length);
        return false;
    }
    touching.store(&guard, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    scan(data_ + offset, static_cast<size_t>(length), context);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    touching.store(outer, std::memory_order_relaxed);
    return true;
}

bool MappedFile::HoldsUpTo(int64_t end) const {
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_size >= end;
}

#endif

} // namespace dv
