#include "platform/TempFiles.h"

#include "platform/AtomicOutputFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace dv {

namespace {

std::string ErrnoText(int err) {
    return std::generic_category().message(err);
}

#ifdef _WIN32
int OpenFlags(NativeFile::Mode mode) {
    switch (mode) {
    case NativeFile::Mode::Read:
    case NativeFile::Mode::ReadToProve:
        return _O_RDONLY | _O_BINARY;
    case NativeFile::Mode::ReadWrite:
        return _O_RDWR | _O_BINARY;
    case NativeFile::Mode::CreateReadWrite:
        return _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY;
    case NativeFile::Mode::OpenOrCreate:
        return _O_RDWR | _O_CREAT | _O_BINARY;
    }
    return _O_RDONLY | _O_BINARY;
}
#else
int OpenFlags(NativeFile::Mode mode) {
    switch (mode) {
    case NativeFile::Mode::Read:
    case NativeFile::Mode::ReadToProve:
        return O_RDONLY | O_CLOEXEC;
    case NativeFile::Mode::ReadWrite:
        return O_RDWR | O_CLOEXEC;
    case NativeFile::Mode::CreateReadWrite:
        return O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
    case NativeFile::Mode::OpenOrCreate:
        return O_RDWR | O_CREAT | O_CLOEXEC;
    }
    return O_RDONLY | O_CLOEXEC;
}
#endif

// The files the process made for itself (CreateOwnFile), by name, with the identity each
// had when it was made. Never destroyed: the removing thread may use it while the process
// ends.
struct OwnFiles {
    std::mutex Lock;
    std::unordered_map<std::string, FileIdentity> Made;
    // The folders they were made in, each by the handle taken when the first file was
    // made there: the files are made and removed through it, never through whatever
    // holds the folder's name since (a link, another folder).
    std::unordered_map<std::string, int> Folders;
    // What a removal left because its name held no file of the process's own (FilesLeft).
    std::vector<std::string> Left;
};

OwnFiles& TheOwnFiles() {
    static OwnFiles* own = [] {
        auto* o = new OwnFiles;
#ifndef _WIN32
        // A child made by fork (a test's killed run) opens files too: the lock is never
        // held by another thread at the fork.
        ::pthread_atfork([] { TheOwnFiles().Lock.lock(); }, [] { TheOwnFiles().Lock.unlock(); },
                         [] { TheOwnFiles().Lock.unlock(); });
#endif
        return o;
    }();
    return *own;
}

// The identity `path` was made with, when it names a file of the process's own.
bool MadeAsOwn(const std::string& path, FileIdentity& made) {
    OwnFiles& own = TheOwnFiles();
    std::lock_guard<std::mutex> lock(own.Lock);
    const auto it = own.Made.find(path);
    if (it == own.Made.end()) return false;
    made = it->second;
    return true;
}

#ifdef _WIN32
void ForgetOwn(const std::string& path) {
    OwnFiles& own = TheOwnFiles();
    std::lock_guard<std::mutex> lock(own.Lock);
    own.Made.erase(path);
}
#endif

// Why what `path` names is not the file of the process's own made there with `made`: the
// status of what is there now (`link`: a symbolic link). Empty when it is that file, with
// no other name.
std::string OwnFileRefusal(const std::string& path, const FileIdentity& made, bool link,
                           const OpenFileStatus& now) {
    // What is there now is told before whose it is: a folder, a FIFO or a socket put in
    // its place is told as such, by whichever call finds it.
    const char* what = link           ? "がシンボリックリンクに置き換えられています"
                       : !now.Regular ? "が通常のファイルではなくなっています"
                       : now.Identity != made ? "が別のファイルに置き換えられています"
                       : now.Links != 1 ? "にほかの名前（ハードリンク）が付いています"
                                        : nullptr;
    return what ? "作業ファイル " + path + " " + what + "（このプログラムが作ったファイルとしては使いません）"
                : std::string();
}

std::string OwnFileMissing(const std::string& path, int err) {
    return "作業ファイル " + path + " を開けません：" + ErrnoText(err);
}

#ifndef _WIN32
// The handle of the folder of own files `folder` (own.Lock held): taken when the first
// file is made there, never through a link (the folder's own name must be a real folder
// of this user then), and kept while that folder lives; a folder removed since is taken
// anew. -1 with errno set when it cannot be had.
int OwnFolderHandle(OwnFiles& own, const std::string& folder) {
    if (const auto it = own.Folders.find(folder); it != own.Folders.end()) {
        struct stat st {};
        if (::fstat(it->second, &st) == 0 && st.st_nlink > 0) return it->second;
        ::close(it->second);
        own.Folders.erase(it);
    }
    int fd;
    do {
        fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    // The handles of folders removed meanwhile (each test's own) are given back.
    for (auto it = own.Folders.begin(); it != own.Folders.end();) {
        struct stat old {};
        if (::fstat(it->second, &old) == 0 && old.st_nlink > 0) {
            ++it;
            continue;
        }
        ::close(it->second);
        it = own.Folders.erase(it);
    }
    own.Folders[folder] = fd;
    return fd;
}

// Takes `path` off the files of the process's own: the identity it was made with and a
// handle of its own on the folder it was made in (-1 when that folder is gone). False
// for a name that is no file of the process's own.
bool TakeOwn(const std::string& path, FileIdentity& made, int& folder) {
    OwnFiles& own = TheOwnFiles();
    std::lock_guard<std::mutex> lock(own.Lock);
    const auto it = own.Made.find(path);
    if (it == own.Made.end()) return false;
    made = it->second;
    own.Made.erase(it);
    folder = -1;
    if (const auto f = own.Folders.find(FolderOf(path)); f != own.Folders.end())
        folder = ::fcntl(f->second, F_DUPFD_CLOEXEC, 0);
    return true;
}

FileIdentity IdentityOf(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// A handle on `folder` taken without following a link, and only where it is the folder
// of identity `held` (the one a lock of the process holds); -1 otherwise.
int OpenHeldFolder(const std::string& folder, const FileIdentity& held) {
    if (!held.Known()) return -1;
    int fd;
    do {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && IdentityOf(st) == held) return fd;
    ::close(fd);
    return -1;
}

void NoteLeft(std::string why) {
    OwnFiles& own = TheOwnFiles();
    std::lock_guard<std::mutex> lock(own.Lock);
    own.Left.push_back(std::move(why));
}

// Where `name` in `folder` (a handle) holds a file other than the one made with `made`,
// it is left, and noted (shown as `path`). True when the name holds the file made.
bool OwnAt(int folder, const std::string& name, const FileIdentity& made, const std::string& path) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISREG(st.st_mode) && IdentityOf(st) == made) return true;
    NoteLeft(OwnFileRefusal(path, made, S_ISLNK(st.st_mode),
                            {IdentityOf(st), static_cast<uint64_t>(st.st_nlink), S_ISREG(st.st_mode)}));
    return false;
}

// The name `path` as it reads now (through whatever holds its folder's name): a file
// there that is not the one made is left, and noted. The file made has left the name.
// Where the path's folder is still `madeIn` (the folder the file was made in, whose
// name was looked at through its handle), that look noted it already.
void NoteOtherAtName(const std::string& path, const FileIdentity& made, const FileIdentity& madeIn) {
    struct stat st {
    }, folder{};
    if (madeIn.Known() && ::stat(FolderOf(path).c_str(), &folder) == 0 && IdentityOf(folder) == madeIn)
        return;
    if (::lstat(path.c_str(), &st) != 0 || (S_ISREG(st.st_mode) && IdentityOf(st) == made)) return;
    NoteLeft(OwnFileRefusal(path, made, S_ISLNK(st.st_mode),
                            {IdentityOf(st), static_cast<uint64_t>(st.st_nlink), S_ISREG(st.st_mode)}));
}

// The identity of the folder of the handle `folder`; unknown for none.
FileIdentity FolderIdentity(int folder) {
    struct stat st {};
    return folder >= 0 && ::fstat(folder, &st) == 0 ? IdentityOf(st) : FileIdentity{};
}

// Removes `name` from `folder` (a handle) only while it holds the file made with `made`.
bool RemoveOwnAt(int folder, const std::string& name, const FileIdentity& made, const std::string& path) {
    return folder >= 0 && OwnAt(folder, name, made, path) && ::unlinkat(folder, name.c_str(), 0) == 0;
}
#endif

} // namespace

NativeFile::~NativeFile() {
    Close();
}

NativeFile::NativeFile(NativeFile&& other) noexcept
    : fd_(other.fd_), error_(std::move(other.error_)), ownPath_(std::move(other.ownPath_)) {
    other.fd_ = -1;
    other.ownPath_.clear();
}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        error_ = std::move(other.error_);
        ownPath_ = std::move(other.ownPath_);
        other.fd_ = -1;
        other.ownPath_.clear();
    }
    return *this;
}

bool NativeFile::Open(const std::string& path, Mode mode) {
    Close();
    error_.clear();
#ifdef _WIN32
    int fd = -1;
    errno_t e = _sopen_s(&fd, path.c_str(), OpenFlags(mode), _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (e != 0) {
        error_ = ErrnoText(e);
        return false;
    }
#else
    // A file of the process's own is opened as it was made, never through a link, and
    // nothing is created or cut under its name before it is proven to be that file.
    FileIdentity made;
    const bool own = MadeAsOwn(path, made);
    int flags = OpenFlags(mode);
    if (own) flags = (flags & ~(O_CREAT | O_TRUNC)) | O_NOFOLLOW;
    // Without blocking: a FIFO with no writer would hold the open for ever. Only
    // regular files are taken; a device or a FIFO could be read (or written) endlessly.
    // A created file gets the mode of new files under the umask, as any program's output
    // does; the work folder's own files are private through the folder (0700).
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        error_ = !own           ? ErrnoText(err)
                 : err == ELOOP ? OwnFileRefusal(path, made, true, {})
                                : OwnFileMissing(path, err);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        ::close(fd);
        error_ = own && st.st_mode != 0 ? OwnFileRefusal(path, made, false, {made, 1, false})
                 : S_ISDIR(st.st_mode)  ? ErrnoText(EISDIR)
                 : st.st_mode != 0      ? std::string(NativeFile::NotRegular)
                                        : ErrnoText(err);
        return false;
    }
    if (own) {
        OpenFileStatus now;
        now.Identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
        now.Links = static_cast<uint64_t>(st.st_nlink);
        now.Regular = true;
        // A file with a second name is still the one made: its bytes may be read to be
        // proven against what the process wrote, never taken unproven or changed.
        if (mode == Mode::ReadToProve && now.Identity == made) now.Links = 1;
        std::string refusal = OwnFileRefusal(path, made, false, now);
        if (refusal.empty() && (OpenFlags(mode) & O_TRUNC) != 0 && ::ftruncate(fd, 0) != 0)
            refusal = ErrnoText(errno);
        if (!refusal.empty()) {
            ::close(fd);
            error_ = std::move(refusal);
            return false;
        }
        ownPath_ = path;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
    fd_ = fd;
    return true;
}

bool NativeFile::MayChange() {
#ifndef _WIN32
    if (ownPath_.empty()) return true;
    // The handle holds the file made (its identity proven at the open); only a second
    // name can make a change of it someone else's. A file whose every name is gone (no
    // link) is no one else's either.
    OpenFileStatus now;
    if (!Status(now)) return false;
    if (now.Links <= 1) return true;
    error_ = OwnFileRefusal(ownPath_, now.Identity, false, now);
    return false;
#else
    return true;
#endif
}

bool NativeFile::Close() {
    if (fd_ < 0) return true;
#ifdef _WIN32
    int r = _close(fd_);
#else
    int r = ::close(fd_);
#endif
    fd_ = -1;
    ownPath_.clear();
    if (r != 0) error_ = ErrnoText(errno);
    return r == 0;
}

int64_t NativeFile::ReadAt(int64_t pos, void* buf, size_t n) {
    if (fd_ < 0) return -1;
#ifdef _WIN32
    if (_lseeki64(fd_, pos, SEEK_SET) < 0) return -1;
    unsigned chunk = n > 0x40000000u ? 0x40000000u : static_cast<unsigned>(n);
    int r = _read(fd_, buf, chunk);
    if (r < 0) error_ = ErrnoText(errno);
    return r;
#else
    for (;;) {
        ssize_t r = ::pread(fd_, buf, n, static_cast<off_t>(pos));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) error_ = ErrnoText(errno);
        return r;
    }
#endif
}

int64_t NativeFile::ReadFullAt(int64_t pos, void* buf, size_t n) {
    char* p = static_cast<char*>(buf);
    size_t got = 0;
    while (got < n) {
        const int64_t r = ReadAt(pos + static_cast<int64_t>(got), p + got, n - got);
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(got);
}

bool NativeFile::WriteAt(int64_t pos, const void* buf, size_t n) {
    if (fd_ < 0 || !MayChange()) return false;
    const char* p = static_cast<const char*>(buf);
#ifdef _WIN32
    if (_lseeki64(fd_, pos, SEEK_SET) < 0) return false;
    while (n > 0) {
        unsigned chunk = n > 0x40000000u ? 0x40000000u : static_cast<unsigned>(n);
        int r = _write(fd_, p, chunk);
        if (r <= 0) {
            error_ = ErrnoText(errno);
            return false;
        }
        p += r;
        n -= static_cast<size_t>(r);
    }
#else
    // In pieces of at most 128 KiB: the system caches a write in memory blocks as large as
    // the write, and blocks of a megabyte come from memory a virtual machine has handed
    // back to its host, every page of which then costs a fault of the host (a new file
    // of 160 MB filled in 1 MiB writes took several times as long).
    constexpr size_t piece = size_t(128) << 10;
    while (n > 0) {
        ssize_t r = ::pwrite(fd_, p, std::min(n, piece), static_cast<off_t>(pos));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            error_ = ErrnoText(r < 0 ? errno : ENOSPC);
            return false;
        }
        p += r;
        pos += r;
        n -= static_cast<size_t>(r);
    }
#endif
    return true;
}

int64_t NativeFile::Size() const {
    if (fd_ < 0) return -1;
#ifdef _WIN32
    struct _stat64 st {};
    if (_fstat64(fd_, &st) != 0) return -1;
    return st.st_size;
#else
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
#endif
}

bool NativeFile::Status(OpenFileStatus& status) {
    status = OpenFileStatus();
    if (fd_ < 0) return false;
#ifdef _WIN32
    struct _stat64 st {};
    if (_fstat64(fd_, &st) != 0) {
        error_ = ErrnoText(errno);
        return false;
    }
    status.ChangedSec = status.ModifiedSec = static_cast<int64_t>(st.st_mtime);
    status.Regular = (st.st_mode & _S_IFREG) != 0;
#else
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        error_ = ErrnoText(errno);
        return false;
    }
    status.ModifiedSec = static_cast<int64_t>(st.st_mtim.tv_sec);
    status.ModifiedNsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
    status.ChangedSec = static_cast<int64_t>(st.st_ctim.tv_sec);
    status.ChangedNsec = static_cast<int64_t>(st.st_ctim.tv_nsec);
    status.Regular = S_ISREG(st.st_mode);
#endif
    status.Identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    status.Links = static_cast<uint64_t>(st.st_nlink);
    status.Size = static_cast<int64_t>(st.st_size);
    return true;
}

bool NativeFile::Truncate(int64_t size) {
    if (fd_ < 0 || !MayChange()) return false;
#ifdef _WIN32
    return _chsize_s(fd_, size) == 0;
#else
    int r;
    do {
        r = ::ftruncate(fd_, static_cast<off_t>(size));
    } while (r != 0 && errno == EINTR);
    if (r != 0) error_ = ErrnoText(errno);
    return r == 0;
#endif
}

bool NativeFile::Discard(int64_t pos, int64_t n) {
    if (fd_ < 0 || n <= 0 || !MayChange()) return false;
#if defined(__linux__)
    return ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(pos),
                       static_cast<off_t>(n)) == 0;
#else
    (void)pos;
    return false;
#endif
}

bool NativeFile::SetCacheBypass(bool on) {
    if (fd_ < 0) return false;
#if defined(__linux__)
    const int flags = ::fcntl(fd_, F_GETFL);
    return flags >= 0 && ::fcntl(fd_, F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
#else
    (void)on;
    return false;
#endif
}

#if defined(__linux__)
namespace {

// Copies up to n bytes of `in` from *pos to `out` at *outPos in the kernel, through a
// pipe of 1 MiB: the input's cached pages are lent to the pipe and copied once into the
// output. The positions advance by what reached the output; false where it stopped
// early (a file system without splice, the input's end, a failed write), which the
// caller's next way takes up from there.
bool SpliceRange(int in, int64_t& pos, int out, int64_t& outPos, int64_t& n) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return false;
    // A larger pipe takes fewer passes than copy_file_range's own of 64 KiB; where the
    // system refuses the size, the pipe's own size still works.
    (void)::fcntl(pipe[1], F_SETPIPE_SZ, 1 << 20);
    bool whole = true;
    while (n > 0 && whole) {
        loff_t from = static_cast<loff_t>(pos);
        const ssize_t got = ::splice(in, &from, pipe[1], nullptr,
                                     static_cast<size_t>(std::min<int64_t>(n, 1 << 30)), SPLICE_F_MOVE);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t left = got; left > 0;) {
            loff_t to = static_cast<loff_t>(outPos);
            const ssize_t put =
                ::splice(pipe[0], nullptr, out, &to, static_cast<size_t>(left), SPLICE_F_MOVE);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                whole = false;
                break;
            }
            left -= put;
            pos += put;
            outPos += put;
            n -= put;
        }
    }
    ::close(pipe[0]);
    ::close(pipe[1]);
    return n == 0;
}

} // namespace
#endif

bool NativeFile::CopyRangeTo(int64_t pos, int64_t n, NativeFile& out, int64_t outPos) {
    if (fd_ < 0 || out.fd_ < 0 || !out.MayChange()) return false;
#if defined(__linux__)
    // In the kernel, no copy through user memory. Where both places start a block,
    // copy_file_range, for a shared extent where the file system offers one; elsewhere
    // through a pipe, which costs less processor time than copy_file_range's own copy
    // and than a copy through user memory, and what the pipe leaves through
    // copy_file_range. Some file systems refuse both; the buffer below then takes over.
    constexpr int64_t block = 4096;
    const bool aligned = pos % block == 0 && outPos % block == 0;
    if (!aligned && SpliceRange(fd_, pos, out.fd_, outPos, n)) return true;
    while (n > 0) {
        loff_t in = static_cast<loff_t>(pos), to = static_cast<loff_t>(outPos);
        const ssize_t r =
            ::copy_file_range(fd_, &in, out.fd_, &to, static_cast<size_t>(std::min<int64_t>(n, 1 << 30)), 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        pos += r;
        outPos += r;
        n -= r;
    }
    if (n == 0) return true;
#endif
    std::unique_ptr<char[]> buf(new char[size_t(1) << 20]);
    while (n > 0) {
        const int64_t got =
            ReadAt(pos, buf.get(), static_cast<size_t>(std::min<int64_t>(n, int64_t(1) << 20)));
        if (got <= 0) {
            if (got == 0) error_ = EndedEarly;
            return false;
        }
        if (!out.WriteAt(outPos, buf.get(), static_cast<size_t>(got))) return false;
        pos += got;
        outPos += got;
        n -= got;
    }
    return true;
}

bool NativeFile::SendRangeTo(int64_t pos, int64_t n, NativeFile& out, int64_t outPos) {
    if (fd_ < 0 || out.fd_ < 0 || !out.MayChange()) return false;
#if defined(__linux__)
    // sendfile writes at the output's own position.
    if (n > 0 && ::lseek(out.fd_, static_cast<off_t>(outPos), SEEK_SET) == static_cast<off_t>(outPos)) {
        while (n > 0) {
            off_t in = static_cast<off_t>(pos);
            const ssize_t r =
                ::sendfile(out.fd_, fd_, &in, static_cast<size_t>(std::min<int64_t>(n, 1 << 30)));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            pos += r;
            outPos += r;
            n -= r;
        }
    }
#endif
    return n == 0 || CopyRangeTo(pos, n, out, outPos);
}

int OpenFileLimit() {
#ifdef _WIN32
    return 500;
#else
    struct rlimit rl {};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return 1024;
    return static_cast<int>(std::max<rlim_t>(20, std::min<rlim_t>(rl.rlim_cur, 1 << 20)));
#endif
}

void RaiseOpenFileLimit() {
#ifndef _WIN32
    struct rlimit rl {};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == rl.rlim_max) return;
    struct rlimit raised = rl;
    raised.rlim_cur = rl.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0 || rl.rlim_max != RLIM_INFINITY) return;
    // No hard limit: the most the system gives a process.
    unsigned long most = 0;
    if (FILE* f = std::fopen("/proc/sys/fs/nr_open", "re")) {
        if (std::fscanf(f, "%lu", &most) != 1) most = 0;
        std::fclose(f);
    }
    if (most > rl.rlim_cur) {
        raised.rlim_cur = static_cast<rlim_t>(most);
        ::setrlimit(RLIMIT_NOFILE, &raised);
    }
#endif
}

namespace {

// Descriptors the process holds now; 0 where the system does not tell.
int OpenDescriptors() {
#ifdef _WIN32
    return 0;
#else
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return 0;
    int n = 0;
    while (const dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.') ++n;
    ::closedir(dir);
    return std::max(n - 1, 0); // less the folder's own
#endif
}

} // namespace

size_t FilesOpenAtOnce(int descriptorsEach) {
    const int limit = OpenFileLimit();
    const int reserve = std::min(64, limit / 4);
    const int room = limit - OpenDescriptors() - reserve;
    return static_cast<size_t>(std::max(room / std::max(descriptorsEach, 1), 1));
}

PathStatus GetPathStatus(const std::string& path) {
    PathStatus s;
#ifdef _WIN32
    struct _stat64 st {};
    if (_stat64(path.c_str(), &st) != 0) return s;
    s.Exists = true;
    s.IsDirectory = (st.st_mode & _S_IFDIR) != 0;
    s.IsRegular = (st.st_mode & _S_IFREG) != 0;
    s.ReadOnly = (st.st_mode & _S_IWRITE) == 0;
    s.Size = static_cast<int64_t>(st.st_size);
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return s;
    s.Exists = true;
    s.IsDirectory = S_ISDIR(st.st_mode);
    s.IsRegular = S_ISREG(st.st_mode);
    s.ReadOnly = (st.st_mode & S_IWUSR) == 0;
    s.Size = static_cast<int64_t>(st.st_size);
#endif
    return s;
}

ClearReadOnlyResult ClearReadOnly(const std::string& path) {
#ifdef _WIN32
    if (_chmod(path.c_str(), _S_IREAD | _S_IWRITE) == 0) return ClearReadOnlyResult::Done;
    return errno == EACCES ? ClearReadOnlyResult::AccessDenied : ClearReadOnlyResult::Failed;
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return ClearReadOnlyResult::Failed;
    if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0) return ClearReadOnlyResult::Done;
    return (errno == EACCES || errno == EPERM) ? ClearReadOnlyResult::AccessDenied
                                               : ClearReadOnlyResult::Failed;
#endif
}

namespace {
std::function<void(const std::string&)> removeFileHook;
} // namespace

void SetRemoveFileHook(std::function<void(const std::string&)> hook) {
    removeFileHook = std::move(hook);
}

bool RemoveFile(const std::string& path) {
    if (path.empty()) return false;
#ifndef _WIN32
    // A file of the process's own goes only from the folder it was made in, and only
    // while its name there holds it; the name is free from now on either way.
    FileIdentity made;
    int folder = -1;
    if (TakeOwn(path, made, folder)) {
        if (removeFileHook) removeFileHook(path);
        const FileIdentity madeIn = FolderIdentity(folder);
        const bool removed = RemoveOwnAt(folder, NameOf(path), made, path);
        if (folder >= 0) ::close(folder);
        NoteOtherAtName(path, made, madeIn);
        return removed;
    }
#else
    ForgetOwn(path);
#endif
    if (removeFileHook) removeFileHook(path);
    return std::remove(path.c_str()) == 0;
}

namespace {

long ProcessId() {
#ifdef _WIN32
    return static_cast<long>(::_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

// The files handed to RemoveFileLater and the thread that removes them. Never destroyed:
// the thread may be inside a removal while the process ends.
// A file waiting for its removal: by its path, or, for a file of the process's own, by
// its name in its folder's handle and the identity it must still have there.
struct Removal {
    std::string Path;
    int Folder = -1; // a handle of the removal's own, closed once it is done
    std::string Name;
    FileIdentity Made;
};

struct Removals {
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<Removal> Queue;
    bool Busy = false; // the thread is removing a file taken from the queue
    int Held = 0;      // FileRemovalHold objects alive: the thread waits
    int Finishing = 0; // FinishFileRemovals calls waiting: the thread removes, held or not
    // The process whose thread removes (0 before the first file): a child made by fork
    // has no such thread, and may not take a lock the thread held at the fork.
    std::atomic<long> Owner{0};
};

Removals& TheRemovals() {
    static Removals* r = new Removals;
    return *r;
}

void RemoveInTurn(Removals& r) {
    std::unique_lock<std::mutex> lock(r.Lock);
    for (;;) {
        r.Changed.wait(lock, [&] { return !r.Queue.empty() && (r.Held == 0 || r.Finishing > 0); });
        const Removal removal = std::move(r.Queue.front());
        r.Queue.pop_front();
        r.Busy = true;
        lock.unlock();
#ifndef _WIN32
        if (removal.Folder >= 0) {
            if (removeFileHook) removeFileHook(removal.Path);
            RemoveOwnAt(removal.Folder, removal.Name, removal.Made, removal.Path);
            ::close(removal.Folder);
        } else {
            RemoveFile(removal.Path);
        }
#else
        RemoveFile(removal.Path);
#endif
        lock.lock();
        r.Busy = false;
        r.Changed.notify_all();
    }
}

// At the normal end of the process, the files handed over are removed first.
struct FinishAtExit {
    ~FinishAtExit() { FinishFileRemovals(); }
};

} // namespace

namespace {

// Takes the file off its name at once: it moves to a name of its own beside it, which no
// other file of the folder ever gets, so that a file made under the old name before the
// thread comes to it is never the one removed. Empty when it cannot move.
std::atomic<unsigned long> movedAside{0};

std::string AsideName(const std::string& path) {
    return path + ".removing-" + std::to_string(ProcessId()) + "-" + std::to_string(++movedAside);
}

std::string MoveAsideForRemoval(const std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string aside = AsideName(path);
        if (RenameNoReplace(path, aside)) return aside;
        if (errno != EEXIST) return {};
    }
    return {};
}

#ifndef _WIN32
// RenameNoReplace of names in folders given by their handles.
bool RenameNoReplaceAt(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
#ifdef SYS_renameat2
    constexpr unsigned renameNoReplace = 1; // RENAME_NOREPLACE
    if (::syscall(SYS_renameat2, fromFolder, from.c_str(), toFolder, to.c_str(), renameNoReplace) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (::linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) != 0) return false;
    ::unlinkat(fromFolder, from.c_str(), 0);
    return true;
}

// MoveAsideForRemoval of a file of the process's own, within the folder it was made in
// (a handle) and only while `name` holds the file made: the name of its own beside it,
// empty when it cannot move or is not the file made (which stays where it is).
std::string MoveOwnAside(int folder, const std::string& name, const FileIdentity& made,
                         const std::string& path) {
    if (folder < 0 || !OwnAt(folder, name, made, path)) return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string aside = AsideName(name);
        if (RenameNoReplaceAt(folder, name, folder, aside)) {
            // Put back at once what took the name between the look and the move.
            if (OwnAt(folder, aside, made, path)) return aside;
            (void)RenameNoReplaceAt(folder, aside, folder, name);
            return {};
        }
        if (errno != EEXIST) return {};
    }
    return {};
}
#endif

} // namespace

bool RemoveFileIfSame(const std::string& path, const FileIdentity& id) {
#ifdef _WIN32
    const PathStatus st = GetPathStatus(path);
    if (!id.Known() || !st.Exists || !st.IsRegular) {
        errno = ENOENT;
        return false;
    }
    return RemoveFile(path);
#else
    if (!id.Known()) {
        errno = ENOENT;
        return false;
    }
    int folder;
    do {
        folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (folder < 0 && errno == EINTR);
    if (folder < 0) return false;
    const std::string name = NameOf(path);
    const auto holds = [&](const std::string& at) {
        struct stat st {};
        return ::fstatat(folder, at.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
               IdentityOf(st) == id;
    };
    bool removed = false;
    int err = ENOENT;
    if (holds(name)) {
        err = EEXIST;
        for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
            const std::string aside = AsideName(name);
            if (!RenameNoReplaceAt(folder, name, folder, aside)) {
                err = errno;
                continue;
            }
            if (holds(aside)) {
                removed = ::unlinkat(folder, aside.c_str(), 0) == 0;
                err = removed ? 0 : errno;
                // A folder that lets a name be made but not removed: the file goes back.
                if (!removed) (void)RenameNoReplaceAt(folder, aside, folder, name);
            } else {
                (void)RenameNoReplaceAt(folder, aside, folder, name);
                err = ENOENT;
            }
        }
    }
    ::close(folder);
    errno = err;
    return removed;
#endif
}

namespace {

// Hands `removal` (moved aside) to the removing thread.
void HandOver(Removal removal) {
    const auto removeNow = [](Removal& gone) {
#ifndef _WIN32
        if (gone.Folder >= 0) {
            RemoveOwnAt(gone.Folder, gone.Name, gone.Made, gone.Path);
            ::close(gone.Folder);
            return;
        }
#endif
        RemoveFile(gone.Path);
    };
    Removals& r = TheRemovals();
    static FinishAtExit finish;
    const long self = ProcessId();
    const long owner = r.Owner.load();
    if (owner != 0 && owner != self) {
        removeNow(removal);
        return;
    }
    std::lock_guard<std::mutex> lock(r.Lock);
    if (owner == 0 && r.Owner.load() == 0) {
        try {
            std::thread(RemoveInTurn, std::ref(r)).detach();
        } catch (const std::system_error&) {
            removeNow(removal); // no thread to be had: removed at once
            return;
        }
        r.Owner = self;
    }
    r.Queue.push_back(std::move(removal));
    r.Changed.notify_all();
}

#ifndef _WIN32
// RemoveFileLater of the file `name` of identity `made` in the folder of the handle
// removal.Folder (the removal's own), shown as `path`: moved aside within that folder
// and handed over, or removed at once when it cannot move; left while the name holds
// another file.
void RemoveLaterAt(Removal removal, const std::string& name, const std::string& path) {
    removal.Name = MoveOwnAside(removal.Folder, name, removal.Made, path);
    if (removal.Name.empty()) {
        // It cannot wait aside: it goes now, while the name holds it (what else holds
        // the name was noted by the look that refused to move it).
        struct stat st {};
        if (removal.Folder >= 0 && ::fstatat(removal.Folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && IdentityOf(st) == removal.Made)
            ::unlinkat(removal.Folder, name.c_str(), 0);
        if (removal.Folder >= 0) ::close(removal.Folder);
        return;
    }
    removal.Path = JoinPath(FolderOf(path), removal.Name);
    HandOver(std::move(removal));
}
#endif

} // namespace

void RemoveFileLater(const std::string& path) {
    if (path.empty()) return;
    Removal removal;
#ifdef _WIN32
    ForgetOwn(path);
#else
    if (TakeOwn(path, removal.Made, removal.Folder)) {
        // The process's own file waits under a name of its own in the folder it was made
        // in; a name that holds another file now keeps it.
        const FileIdentity made = removal.Made, madeIn = FolderIdentity(removal.Folder);
        RemoveLaterAt(std::move(removal), NameOf(path), path);
        NoteOtherAtName(path, made, madeIn);
        return;
    }
#endif
    removal.Path = MoveAsideForRemoval(path);
    if (removal.Path.empty()) {
        RemoveFile(path); // it cannot wait under its own name
        return;
    }
    HandOver(std::move(removal));
}

size_t RemoveFolderFilesLater(const std::string& folder, const std::string& suffix,
                              const FileIdentity& held) {
    // Only the files the process made there and still counts as its own: a file put
    // under one of their names since, or one it never made, is not its to remove.
    std::vector<std::string> paths;
    {
        OwnFiles& own = TheOwnFiles();
        std::lock_guard<std::mutex> lock(own.Lock);
#ifndef _WIN32
        const auto f = own.Folders.find(folder);
        if (f == own.Folders.end() || !held.Known() || FolderIdentity(f->second) != held) return 0;
#else
        (void)held;
#endif
        for (const auto& [path, made] : own.Made)
            if (FolderOf(path) == folder && path.size() >= suffix.size() &&
                path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
                paths.push_back(path);
    }
    for (const std::string& path : paths) RemoveFileLater(path);
    return paths.size();
}

void FinishFileRemovals() {
    Removals& r = TheRemovals();
    if (r.Owner.load() != ProcessId()) return;
    std::unique_lock<std::mutex> lock(r.Lock);
    ++r.Finishing;
    r.Changed.notify_all();
    r.Changed.wait(lock, [&] { return r.Queue.empty() && !r.Busy; });
    --r.Finishing;
}

bool FileRemovalsFinished(int maxWaitMs) {
    Removals& r = TheRemovals();
    if (r.Owner.load() != ProcessId()) return true;
    std::unique_lock<std::mutex> lock(r.Lock);
    ++r.Finishing;
    r.Changed.notify_all();
    const bool done = r.Changed.wait_for(lock, std::chrono::milliseconds(std::max(maxWaitMs, 0)),
                                         [&] { return r.Queue.empty() && !r.Busy; });
    --r.Finishing;
    return done;
}

size_t FileRemovalsLeft() {
    Removals& r = TheRemovals();
    if (r.Owner.load() != ProcessId()) return 0;
    std::lock_guard<std::mutex> lock(r.Lock);
    return r.Queue.size() + (r.Busy ? 1 : 0);
}

FileRemovalHold::FileRemovalHold() {
    Removals& r = TheRemovals();
    std::lock_guard<std::mutex> lock(r.Lock);
    ++r.Held;
}

FileRemovalHold::~FileRemovalHold() {
    Removals& r = TheRemovals();
    std::lock_guard<std::mutex> lock(r.Lock);
    --r.Held;
    r.Changed.notify_all();
}

bool ReplaceFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from), std::filesystem::path(to), ec);
    return !ec;
}

std::string LastSystemError() {
    return ErrnoText(errno);
}

bool EnsureFolder(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::path(path);
    std::filesystem::create_directory(p, ec);
    return std::filesystem::is_directory(p, ec);
}

bool EnsurePrivateFolder(const std::string& path) {
#ifdef _WIN32
    return EnsureFolder(path);
#else
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // The entry may have been there before us: it must be our own real folder,
    // closed to other users, or someone else could read or replace our files.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
    return true;
#endif
}

std::string UserTempBase() {
    std::string base;
#ifndef _WIN32
    // The folder the environment names, as named: one that is no folder (a file, say) is
    // refused where the work folder is made in it, with the system's reason, never
    // replaced in silence by the system's folder, whose work folder a start would empty.
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
        if (const char* v = ::getenv(name); v && *v) {
            base = v;
            break;
        }
    if (base.empty()) base = "/tmp";
#else
    std::error_code ec;
    auto t = std::filesystem::temp_directory_path(ec);
    if (!ec) base = t.string();
#endif
    return TrimTrailingSeparators(base);
}

std::string UserWorkFolder(const std::string& appName) {
#ifndef _WIN32
    // Never the runtime folder: it is a small memory-backed file system on desktops,
    // and working copies of large files do not fit there.
    return JoinPath(UserTempBase(), appName + "-" + std::to_string(::geteuid()));
#else
    return JoinPath(UserTempBase(), appName);
#endif
}

void CopyPermissions(const std::string& from, const std::string& to) {
#ifndef _WIN32
    struct stat st {};
    if (::stat(from.c_str(), &st) == 0) ::chmod(to.c_str(), st.st_mode & 07777);
#else
    (void)from;
    (void)to;
#endif
}

std::string ResolvePath(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::canonical(std::filesystem::path(path), ec);
    return ec ? path : p.string();
}

#ifndef _WIN32
namespace {
// A new file at `path`, made here and never through a link: its descriptor, -1 with errno set.
int OpenNewFile(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
} // namespace
#endif

bool CreateExclusiveFile(const std::string& path) {
#ifdef _WIN32
    int fd = -1;
    if (_sopen_s(&fd, path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYNO,
                 _S_IREAD | _S_IWRITE) != 0)
        return false;
    _close(fd);
    return true;
#else
    const int fd = OpenNewFile(path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
#endif
}

namespace {

// "<folder>/<prefix><hex><suffix>" made by `create` under a fresh name; empty on failure.
std::string CreateUniqueName(const std::string& folder, const std::string& prefix, const std::string& suffix,
                             bool (*create)(const std::string&)) {
    static std::mt19937 gen{std::random_device{}()};
    char hex[16];
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(gen() & 0xFFFFFF) | 1u);
        std::string path = folder + PathSeparator() + prefix + hex + suffix;
        if (create(path)) return path;
        if (errno != EEXIST) return {};
    }
    return {};
}

} // namespace

std::string CreateUniqueTempFile(const std::string& folder, const std::string& prefix,
                                 const std::string& suffix) {
    return CreateUniqueName(folder, prefix, suffix, CreateExclusiveFile);
}

std::string CreateOwnTempFile(const std::string& folder, const std::string& prefix,
                              const std::string& suffix) {
    return CreateUniqueName(folder, prefix, suffix, CreateOwnFile);
}

bool CreateOwnFile(const std::string& path) {
#ifdef _WIN32
    return CreateExclusiveFile(path);
#else
    // Made in its folder as that folder was first taken (OwnFolderHandle), never through
    // a link.
    OwnFiles& own = TheOwnFiles();
    std::lock_guard<std::mutex> lock(own.Lock);
    const int folder = OwnFolderHandle(own, FolderOf(path));
    if (folder < 0) return false;
    const std::string name = NameOf(path);
    int fd;
    do {
        fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    const int err = errno;
    ::close(fd);
    if (!known) {
        ::unlinkat(folder, name.c_str(), 0);
        errno = err;
        return false;
    }
    own.Made[path] = IdentityOf(st);
    return true;
#endif
}

std::vector<std::string> FilesLeft() {
    OwnFiles& own = TheOwnFiles();
    std::lock_guard<std::mutex> lock(own.Lock);
    return std::exchange(own.Left, {});
}

std::string OwnFileChange(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return {};
#else
    FileIdentity made;
    if (!MadeAsOwn(path, made)) return {};
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {}; // gone: whoever uses the name fails there
    return OwnFileRefusal(path, made, S_ISLNK(st.st_mode),
                          {{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
                           static_cast<uint64_t>(st.st_nlink),
                           S_ISREG(st.st_mode)});
#endif
}

void OwnNamePlaced(const std::string& path, const FileIdentity& made) {
#ifdef _WIN32
    (void)path;
    (void)made;
#else
    struct stat st {};
    if (!made.Known() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)} != made)
        return;
    OwnFiles& own = TheOwnFiles();
    std::lock_guard<std::mutex> lock(own.Lock);
    if (const auto it = own.Made.find(path); it != own.Made.end()) it->second = made;
#endif
}

#ifndef _WIN32
namespace {

// Removes every entry of the folder open at `fd`: a link or a file by its name, a folder
// emptied through a handle taken on it without following a link, then removed. The
// number of its entries that could not be removed.
size_t RemoveContentsAt(int fd, int depth, const std::function<bool(const std::string&)>& keep = {}) {
    const int listed = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0) ::close(listed);
        return 1;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != ".." && !(keep && keep(name))) names.push_back(name);
    }
    ::closedir(dir);
    size_t failed = 0;
    for (const std::string& name : names) {
        if (::unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT) continue;
        if (errno != EISDIR && errno != EPERM) {
            ++failed;
            continue;
        }
        int sub;
        do {
            sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } while (sub < 0 && errno == EINTR);
        // A folder nested deeper than the program ever makes is not walked.
        if (sub >= 0 && depth < 32) RemoveContentsAt(sub, depth + 1);
        if (sub >= 0) ::close(sub);
        if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) ++failed;
    }
    return failed;
}

} // namespace
#endif

size_t RemoveFolderContents(const std::string& folder, const FileIdentity& held,
                            const std::function<bool(const std::string&)>& keep) {
#ifdef _WIN32
    (void)held;
    (void)keep;
    size_t failed = 0;
    std::error_code ec;
    std::vector<std::filesystem::path> entries;
    for (auto it = std::filesystem::directory_iterator(std::filesystem::path(folder), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        entries.push_back(it->path());
    for (const auto& e : entries) {
        std::error_code rc;
        // remove_all removes a link itself, never what it points to.
        std::filesystem::remove_all(e, rc);
        if (rc) ++failed;
    }
    return failed;
#else
    const int fd = OpenHeldFolder(folder, held);
    if (fd < 0) return 0;
    const size_t failed = RemoveContentsAt(fd, 0, keep);
    ::close(fd);
    return failed;
#endif
}

std::vector<std::string> ListFilesWithSuffix(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(std::filesystem::path(folder), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().filename().string();
        if (name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(std::move(name));
    }
    return out;
}

} // namespace dv
