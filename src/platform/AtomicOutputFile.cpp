#include "platform/AtomicOutputFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace dv {

namespace {

std::atomic<bool> unnamedAllowed{true};

// The folder part of a path ("." when it has none), without a trailing separator.
std::string FolderOf(const std::string& path) {
    const size_t sep = path.find_last_of("/\\");
    if (sep == std::string::npos) return ".";
    if (sep == 0) return path.substr(0, 1);
    return path.substr(0, sep);
}

#ifndef _WIN32
int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool SyncPath(const std::string& path, int flags = O_RDONLY) {
    const int fd = OpenRetrying(path.c_str(), flags);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes all n bytes at pos.
bool WriteAllAt(int fd, const char* p, size_t n, off_t pos) {
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, pos);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
        pos += w;
    }
    return true;
}
#endif

} // namespace

void AtomicOutputFile::AllowUnnamedTemporaries(bool allow) {
    unnamedAllowed = allow;
}

unsigned NewFileMode() {
#ifdef _WIN32
    return 0666;
#else
    // /proc tells the umask without changing it; elsewhere it is set and put back at once.
    unsigned mask = 0;
    bool known = false;
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                known = true;
                break;
            }
        std::fclose(f);
    }
    if (!known) {
        const mode_t m = ::umask(077);
        ::umask(m);
        mask = static_cast<unsigned>(m);
    }
    return 0666u & ~mask;
#endif
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef _WIN32
    // The run-time library's rename never replaces an existing file.
    return std::rename(from.c_str(), to.c_str()) == 0;
#else
#ifdef SYS_renameat2
    constexpr unsigned renameNoReplace = 1; // RENAME_NOREPLACE
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), renameNoReplace) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // File systems without that rename: a hard link is never made over an existing name.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
#endif
}

AtomicOutputFile::~AtomicOutputFile() {
    Discard();
}

bool AtomicOutputFile::Fail(const std::string& what) {
    if (!failed_) error_ = what;
    failed_ = true;
    return false;
}

bool AtomicOutputFile::Create(const std::string& target) {
    Discard();
    failed_ = false;
    error_.clear();
    written_ = 0;
    target_ = target;
#if defined(O_TMPFILE) && !defined(_WIN32)
    // A file without a name in the target's folder: nothing is left when the process
    // dies before the commit. It is reached through /proc until it is linked in.
    if (unnamedAllowed) {
        const int fd = OpenRetrying(FolderOf(target).c_str(), O_TMPFILE | O_RDWR, 0600);
        if (fd >= 0) {
            std::string path = "/proc/self/fd/" + std::to_string(fd);
            if (::access(path.c_str(), W_OK) == 0) {
                anchor_ = fd;
                temp_ = std::move(path);
                named_ = false;
                return true;
            }
            ::close(fd);
        }
    }
#endif
    // File systems that refuse such files get a named temporary.
    temp_ = CreateUniqueTempFile(FolderOf(target), ".dvw");
    if (temp_.empty()) return Fail(LastSystemError());
    named_ = true;
    return true;
}

bool AtomicOutputFile::Write(std::string_view bytes) {
    if (temp_.empty() || failed_) return false;
    if (!file_.IsOpen() && !file_.Open(temp_, NativeFile::Mode::ReadWrite)) return Fail(file_.LastError());
    if (!file_.WriteAt(written_, bytes.data(), bytes.size())) return Fail(file_.LastError());
    written_ += static_cast<int64_t>(bytes.size());
    return true;
}

bool AtomicOutputFile::CopyFrom(NativeFile& in, int64_t pos, int64_t n) {
    if (temp_.empty() || failed_) return false;
    if (!file_.IsOpen() && !file_.Open(temp_, NativeFile::Mode::ReadWrite)) return Fail(file_.LastError());
    if (!in.CopyRangeTo(pos, n, file_, written_))
        return Fail(file_.LastError().empty() ? in.LastError() : file_.LastError());
    written_ += n;
    return true;
}

bool AtomicOutputFile::Commit(bool replace) {
    if (temp_.empty()) return false;
    if (file_.IsOpen() && !file_.Close()) Fail(file_.LastError());
    if (!failed_ && Place(replace)) {
#ifndef _WIN32
        if (anchor_ >= 0) ::close(anchor_);
#endif
        anchor_ = -1;
        temp_.clear();
        named_ = false;
        return true;
    }
    Discard();
    return false;
}

#ifdef _WIN32

bool AtomicOutputFile::NameTemporary() {
    return true;
}

bool AtomicOutputFile::WriteBackInto(const std::string&) {
    return false;
}

bool AtomicOutputFile::Place(bool replace) {
    const PathStatus st = GetPathStatus(target_);
    if (replace && st.Exists) CopyPermissions(target_, temp_);
    if (replace ? ReplaceFile(temp_, target_) : RenameNoReplace(temp_, target_)) return true;
    return Fail(LastSystemError());
}

#else

bool AtomicOutputFile::NameTemporary() {
    if (named_) return true;
    static std::mt19937 gen{std::random_device{}()};
    const std::string folder = FolderOf(target_);
    char hex[16];
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(gen() & 0xFFFFFF) | 1u);
        std::string name = folder + "/.dvw" + hex + ".tmp";
        if (::linkat(AT_FDCWD, temp_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp_ = std::move(name);
            named_ = true;
            return true;
        }
        if (errno != EEXIST) break;
    }
    return Fail(LastSystemError());
}

// Copies the complete temporary file into the file at `path` itself (its own inode),
// cutting it to the new length. Room for a longer text is taken first, so a full disk
// is met before any old byte is overwritten.
bool AtomicOutputFile::WriteBackInto(const std::string& path) {
    const int in = OpenRetrying(temp_.c_str(), O_RDONLY);
    if (in < 0) return Fail(LastSystemError());
    const int out = OpenRetrying(path.c_str(), O_RDWR | O_NONBLOCK);
    struct stat inSt {};
    struct stat outSt {};
    bool ok = out >= 0 && ::fstat(in, &inSt) == 0 && ::fstat(out, &outSt) == 0 && S_ISREG(outSt.st_mode);
    if (ok && inSt.st_size > outSt.st_size) {
        const int r = ::fallocate(out, 0, outSt.st_size, inSt.st_size - outSt.st_size);
        ok = r == 0 || errno == EOPNOTSUPP || errno == ENOSYS;
    }
    std::vector<char> buf;
    for (off_t pos = 0; ok && pos < inSt.st_size;) {
        if (buf.empty()) buf.resize(size_t(1) << 20);
        const ssize_t got = ::pread(in, buf.data(), buf.size(), pos);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = EIO;
            ok = false;
            break;
        }
        ok = WriteAllAt(out, buf.data(), static_cast<size_t>(got), pos);
        pos += got;
    }
    ok = ok && ::ftruncate(out, inSt.st_size) == 0 && ::fsync(out) == 0;
    const int err = errno;
    ::close(in);
    if (out >= 0) ::close(out);
    if (!ok) return Fail(std::system_category().message(err));
    return true;
}

bool AtomicOutputFile::Place(bool replace) {
    const int fd = anchor_ >= 0 ? anchor_ : OpenRetrying(temp_.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return Fail(LastSystemError());
    struct stat target {};
    const bool exists = ::stat(target_.c_str(), &target) == 0;
    // A target of several names is written into in place (below), after the new text is
    // safe on the disk.
    const bool writeBack =
        replace && exists && keepIdentity_ && S_ISREG(target.st_mode) && target.st_nlink > 1;
    bool ok = true;
    if (replace && exists) {
        struct stat own {};
        if (keepIdentity_ && ::fstat(fd, &own) == 0 &&
            (own.st_uid != target.st_uid || own.st_gid != target.st_gid)) {
            // The owner where the system lets us, else at least the group.
            if (::fchown(fd, target.st_uid, target.st_gid) != 0)
                (void)::fchown(fd, static_cast<uid_t>(-1), target.st_gid);
        }
        ::fchmod(fd, target.st_mode & 07777); // after the owner: a change of owner clears set-id bits
    } else {
        ::fchmod(fd, static_cast<mode_t>(NewFileMode()));
    }
    const bool sync = !syncOnlyWhenReplacing_ || (replace && exists);
    if ((sync || writeBack) && ::fsync(fd) != 0) ok = Fail(LastSystemError());
    if (fd != anchor_) ::close(fd);
    if (!ok) return false;

    if (writeBack) {
        // Every name of the target is to show the new text: it goes into the target's
        // own file, once the complete text is safe on the disk under a name beside it.
        if (!NameTemporary()) return false;
        SyncPath(FolderOf(target_), O_RDONLY | O_DIRECTORY);
        if (WriteBackInto(target_)) {
            RemoveFile(temp_);
            named_ = false;
            return true;
        }
        // Never a damaged file under the target's name: the complete text takes it
        // (its other names keep what they hold).
        failed_ = false;
        error_.clear();
        if (ReplaceFile(temp_, target_)) {
            named_ = false;
            return true;
        }
        // Neither worked: the complete text stays beside the target for the user.
        const std::string kept = temp_;
        temp_.clear();
        named_ = false;
        return Fail(LastSystemError() + ": " + kept);
    }

    if (!named_ && !replace) {
        // A link never replaces an existing name: in place in one step.
        if (::linkat(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        return Fail(LastSystemError());
    }
    if (!NameTemporary()) return false;
    if (replace ? ReplaceFile(temp_, target_) : RenameNoReplace(temp_, target_)) {
        named_ = false;
        return true;
    }
    return Fail(LastSystemError());
}

#endif

void AtomicOutputFile::Discard() {
    file_.Close();
#ifndef _WIN32
    if (anchor_ >= 0) ::close(anchor_);
#endif
    anchor_ = -1;
    if (named_ && !temp_.empty()) RemoveFile(temp_);
    temp_.clear();
    named_ = false;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    AtomicOutputFile out;
    return out.Create(path) && out.Write(bytes) && out.Commit(true);
}

} // namespace dv
