#include "platform/AtomicOutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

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

// The folder part of a path ("." when it has none), without a trailing separator.
std::string FolderOf(const std::string& path) {
    const size_t sep = path.find_last_of("/\\");
    if (sep == std::string::npos) return ".";
    if (sep == 0) return path.substr(0, 1);
    return path.substr(0, sep);
}

#ifndef _WIN32
bool SyncFile(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
#endif

} // namespace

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
    temp_ = CreateUniqueTempFile(FolderOf(target), ".dvw");
    if (temp_.empty()) return Fail(LastSystemError());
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
#ifndef _WIN32
    if (!failed_ && sync_ && !SyncFile(temp_)) Fail(LastSystemError());
#endif
    if (!failed_) {
        const PathStatus st = GetPathStatus(target_);
        if (replace && st.Exists) {
            CopyPermissions(target_, temp_);
        } else {
#ifndef _WIN32
            ::chmod(temp_.c_str(), static_cast<mode_t>(NewFileMode()));
#endif
        }
        const bool placed = replace ? ReplaceFile(temp_, target_) : RenameNoReplace(temp_, target_);
        if (placed) {
            temp_.clear();
            return true;
        }
        Fail(LastSystemError());
    }
    Discard();
    return false;
}

void AtomicOutputFile::Discard() {
    file_.Close();
    if (!temp_.empty()) RemoveFile(temp_);
    temp_.clear();
}

} // namespace dv
