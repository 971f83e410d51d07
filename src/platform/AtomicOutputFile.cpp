#include "platform/AtomicOutputFile.h"

#include "platform/Crc32.h"
#include "platform/FileStatus.h"
#include "platform/InstanceLock.h"
#include "platform/NewFileModeOnce.h"
#include "platform/PathNames.h"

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
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace dv {

namespace {

std::atomic<bool> unnamedAllowed{true};
// The mode a NewFileModeOnce of this thread read, -1 when none lives.
thread_local int heldFileMode = -1;
std::function<bool(WriteBackStep)> writeBackHook;
std::function<void()> placeHook;
std::function<void()> renameHook;
// The batch that syncs the folders of this thread's commits, null when none lives.
thread_local FolderSyncBatch* currentBatch = nullptr;

// Tells the tests' hook that a step of a write-back was reached; false: fail it.
bool Reached(WriteBackStep step) {
    return !writeBackHook || writeBackHook(step);
}

#ifndef _WIN32
enum class Room { Taken, None, Unknown };

// Whether a file of `have` bytes can grow to `size`: the blocks it needs are taken ahead
// without changing its length (so the text it holds stays as it is). Where the file
// system takes no blocks ahead, the free room of the disk is looked at. None also when
// this process may not write a file that long; Unknown (errno set) on other failures.
Room TakeRoom(int fd, int64_t have, int64_t size) {
    if (size <= have) return Room::Taken;
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<uint64_t>(size) > limit.rlim_cur) {
        errno = EFBIG;
        return Room::None;
    }
    int r;
    do {
        r = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, have, size - have);
    } while (r != 0 && errno == EINTR);
    if (r == 0) return Room::Taken;
    if (errno == EOPNOTSUPP || errno == ENOSYS) {
        struct statvfs disk {};
        if (::fstatvfs(fd, &disk) != 0) return Room::Taken; // the writes will tell
        const uint64_t free = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
        if (free >= static_cast<uint64_t>(size - have)) return Room::Taken;
        errno = ENOSPC;
        return Room::None;
    }
    if (errno != ENOSPC && errno != EDQUOT && errno != EFBIG) return Room::Unknown;
    // Blocks taken before the disk ran full are given back.
    const int error = errno;
    (void)::ftruncate(fd, have);
    errno = error;
    return Room::None;
}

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

// Makes the names placed in `folder` last; a file system that cannot sync a folder
// (EINVAL) keeps them as it keeps them. On failure, the system's reason.
bool SyncFolder(const std::string& folder, std::string* reason = nullptr) {
    if (SyncPath(folder, O_RDONLY | O_DIRECTORY) || errno == EINVAL) return true;
    if (reason) *reason = LastSystemError();
    return false;
}

// Takes the lock that tells a temporary is in use (held while its writer lives, freed by
// the system when the writer dies); false when another holds it.
bool LockTemporary(int fd, bool wait) {
    int r;
    do {
        r = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (r != 0 && errno == EINTR);
    return r == 0;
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

void AtomicOutputFile::SetWriteBackHook(std::function<bool(WriteBackStep)> hook) {
    writeBackHook = std::move(hook);
}

void AtomicOutputFile::SetPlaceHook(std::function<void()> hook) {
    placeHook = std::move(hook);
}

void AtomicOutputFile::SetRenameHook(std::function<void()> hook) {
    renameHook = std::move(hook);
}

namespace {

// The first `keep` bytes of a UTF-8 name, never cut inside a character.
std::string Shortened(const std::string& name, size_t keep) {
    if (name.size() <= keep) return name;
    // Continuation bytes are 10xxxxxx.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return name.substr(0, keep);
}

constexpr const char* TempMark = ".dvw-";
constexpr const char* TempEnd = ".tmp";
constexpr size_t TempHexDigits = 6;
constexpr size_t NameMax = 255;

bool AllHex(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    });
}

} // namespace

std::string TemporaryNamePrefix(const std::string& target) {
    const size_t room = NameMax - 1 - std::strlen(TempMark) - TempHexDigits - std::strlen(TempEnd);
    std::string prefix(1, '.');
    prefix += Shortened(NameOf(target), room);
    prefix += TempMark;
    return prefix;
}

bool IsTemporaryOf(const std::string& name, const std::string& target) {
    const std::string prefix = TemporaryNamePrefix(target);
    const size_t end = std::strlen(TempEnd);
    if (name.size() <= prefix.size() + end || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - end, end, TempEnd) != 0)
        return false;
    return AllHex(std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - end));
}

size_t RemoveLeftoverTemporaries(const std::string& target, bool earlierNames) {
    const std::string folder = FolderOf(target);
    size_t removed = 0;
    for (const std::string& name : ListFilesWithSuffix(folder, TempEnd)) {
        // The names of earlier versions: ".dvw<hex>.tmp", whatever the target.
        const bool earlier = earlierNames && name.size() > 8 && name.compare(0, 4, ".dvw") == 0 &&
                             AllHex(std::string_view(name).substr(4, name.size() - 8));
        if ((earlier || IsTemporaryOf(name, target)) && RemoveFile(JoinPath(folder, name))) ++removed;
    }
    return removed;
}

bool IsTemporaryName(const std::string& name) {
    const size_t end = std::strlen(TempEnd);
    const size_t mark = name.rfind(TempMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 1 ||
        name.size() <= mark + std::strlen(TempMark) + end ||
        name.compare(name.size() - end, end, TempEnd) != 0)
        return false;
    const std::string_view hex = std::string_view(name).substr(
        mark + std::strlen(TempMark), name.size() - mark - std::strlen(TempMark) - end);
    return hex.size() <= TempHexDigits && AllHex(hex);
}

size_t RemoveDeadTemporaries(const std::string& folder) {
    size_t removed = 0;
#ifndef _WIN32
    for (const std::string& name : ListFilesWithSuffix(folder, TempEnd)) {
        if (!IsTemporaryName(name)) continue;
        const std::string path = JoinPath(folder, name);
        const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat held {};
        // Ours: a regular file of this user with no other name, whose writer no longer
        // holds its lock. A named temporary is made empty and locked a moment later: an
        // empty one is left until it is old. It goes only while its name still holds the
        // file looked at: a file put under that name meanwhile is kept.
        const bool dead = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
                          held.st_nlink == 1 && (held.st_size > 0 || ::time(nullptr) - held.st_mtime > 60) &&
                          LockTemporary(fd, false);
        if (dead && RemoveFileIfSame(path, FileIdentity{static_cast<uint64_t>(held.st_dev),
                                                        static_cast<uint64_t>(held.st_ino)}))
            ++removed;
        ::close(fd);
    }
#else
    (void)folder;
#endif
    return removed;
}

std::string NewTextCopyPath(const std::string& target, int attempt) {
    const size_t sep = LastPathSeparator(target);
    const size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    size_t dot = target.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart) dot = target.size();
    const std::string tag = attempt > 1 ? "(new" + std::to_string(attempt) + ")" : "(new)";
    const std::string ext = target.substr(dot);
    std::string stem = target.substr(nameStart, dot - nameStart);
    constexpr size_t nameMax = 255;
    if (stem.size() + tag.size() + ext.size() > nameMax) {
        size_t keep = nameMax > tag.size() + ext.size() ? nameMax - tag.size() - ext.size() : 0;
        // Never inside a character: UTF-8 continuation bytes are 10xxxxxx.
        while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) --keep;
        stem.resize(keep);
    }
    return target.substr(0, nameStart) + stem + tag + ext;
}

NewFileModeOnce::NewFileModeOnce() : outer_(heldFileMode) {
    heldFileMode = -1;
    heldFileMode = static_cast<int>(NewFileMode());
}

NewFileModeOnce::~NewFileModeOnce() {
    heldFileMode = outer_;
}

unsigned NewFileMode() {
    if (heldFileMode >= 0) return static_cast<unsigned>(heldFileMode);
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

bool AtomicOutputFile::FailWrite(const std::string& what) {
    if (!failed_) writeFailed_ = true;
    return Fail(what);
}

bool AtomicOutputFile::Create(const std::string& target) {
    Discard();
    failed_ = false;
    told_ = false;
    writeFailed_ = false;
    error_.clear();
    declined_ = false;
    written_ = 0;
    target_ = target;
#if defined(O_TMPFILE) && !defined(_WIN32)
    // A file without a name in the target's folder: nothing is left when the process
    // dies before the commit. It is reached through /proc until it is linked in.
    if (unnamedAllowed) {
        const int fd = OpenRetrying(FolderOf(target).c_str(), O_TMPFILE | O_RDWR, 0600);
        if (fd >= 0) {
            std::string path = "/proc/self/fd/" + std::to_string(fd);
            // Locked before it can have a name: one that another program finds named
            // in the folder is in use while the lock is held (RemoveDeadTemporaries).
            if (::access(path.c_str(), W_OK) == 0 && LockTemporary(fd, false)) {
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
    temp_ = CreateUniqueTempFile(FolderOf(target), TemporaryNamePrefix(target));
    if (temp_.empty()) return Fail(LastSystemError());
    named_ = true;
#ifndef _WIN32
    // Held locked while it lives, as an unnamed one is.
    anchor_ = OpenRetrying(temp_.c_str(), O_RDONLY | O_NOFOLLOW);
    if (anchor_ < 0 || !LockTemporary(anchor_, true)) {
        const std::string reason = LastSystemError();
        Discard();
        return Fail(reason);
    }
#endif
    return true;
}

bool AtomicOutputFile::Write(std::string_view bytes) {
    if (temp_.empty() || failed_) return false;
    if (!file_.IsOpen() && !file_.Open(temp_, NativeFile::Mode::ReadWrite))
        return FailWrite(file_.LastError());
    // In pieces of at most 128 KiB: the system caches a write in memory blocks as large as
    // the write, and blocks of a megabyte are taken from memory a virtual machine has
    // handed back to its host, every page of which then costs a fault of the host (a
    // split of a gigabyte spent several seconds more in the system that way).
    constexpr size_t piece = size_t(128) << 10;
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = std::min(piece, bytes.size() - at);
        if (!file_.WriteAt(written_, bytes.data() + at, n)) return FailWrite(file_.LastError());
        written_ += static_cast<int64_t>(n);
        at += n;
    }
    return true;
}

bool AtomicOutputFile::CopyFrom(NativeFile& in, int64_t pos, int64_t n) {
    if (temp_.empty() || failed_) return false;
    if (!file_.IsOpen() && !file_.Open(temp_, NativeFile::Mode::ReadWrite))
        return FailWrite(file_.LastError());
    if (!in.CopyRangeTo(pos, n, file_, written_))
        return FailWrite(file_.LastError().empty() ? in.LastError() : file_.LastError());
    written_ += n;
    return true;
}

#ifndef _WIN32
namespace {

// OutputTargetRefusal of a target whose status `st` is known (it exists).
int RefusalOfExisting(const std::string& target, const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return 0;
    if ((st.st_mode & S_IWUSR) == 0) return EACCES;
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM))
        return EACCES;
    return 0;
}

// OutputTargetRefusal of a target that has no status: a link to nothing, or nothing.
int RefusalOfMissing(const std::string& target) {
    struct stat own {};
    return ::lstat(target.c_str(), &own) == 0 && S_ISLNK(own.st_mode) ? EEXIST : 0;
}

} // namespace
#endif

int OutputTargetRefusal(const std::string& target) {
#ifdef _WIN32
    const PathStatus st = GetPathStatus(target);
    return st.Exists && st.IsRegular && st.ReadOnly ? EACCES : 0;
#else
    struct stat st {};
    return ::stat(target.c_str(), &st) == 0 ? RefusalOfExisting(target, st) : RefusalOfMissing(target);
#endif
}

FolderSyncBatch::FolderSyncBatch() : outer_(currentBatch) {
    currentBatch = this;
}

FolderSyncBatch::~FolderSyncBatch() {
    Sync();
    currentBatch = outer_;
}

void FolderSyncBatch::Add(std::string folder) {
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end())
        folders_.push_back(std::move(folder));
}

bool FolderSyncBatch::Sync() {
    bool ok = true;
#ifndef _WIN32
    for (const std::string& folder : folders_) {
        RemoveDeadTemporaries(folder);
        std::string reason;
        if (!SyncFolder(folder, &reason)) {
            if (ok) {
                failedFolder_ = folder;
                error_ = reason;
            }
            ok = false;
        }
    }
#endif
    folders_.clear();
    return ok;
}

bool AtomicOutputFile::Commit(bool replace) {
    if (temp_.empty()) return false;
    if (file_.IsOpen() && !file_.Close()) FailWrite(file_.LastError());
    FileIdentity made;
#ifndef _WIN32
    if (struct stat st{}; anchor_ >= 0 && ::fstat(anchor_, &st) == 0)
        made = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
#endif
    if (!failed_ && Place(replace)) {
        // Placed over a file of the process's own, it is that file now.
        OwnNamePlaced(target_, made);
#ifndef _WIN32
        if (anchor_ >= 0) ::close(anchor_);
#endif
        anchor_ = -1;
        temp_.clear();
        named_ = false;
#ifndef _WIN32
        // The name lasts once its folder is on the disk. A folder that cannot be synced
        // fails the commit: the file is in its place, but a crash may take it away.
        const std::string folder = FolderOf(target_);
        if (currentBatch) {
            currentBatch->Add(folder);
            return true;
        }
        RemoveDeadTemporaries(folder);
        std::string reason;
        if (!SyncFolder(folder, &reason)) return Fail(folder + ": " + reason);
#endif
        return true;
    }
    Discard();
    return false;
}

#ifdef _WIN32

bool AtomicOutputFile::NameTemporary() {
    return true;
}

bool AtomicOutputFile::NameNewTextCopy(const std::function<bool(const std::string&)>&) {
    return false;
}

bool AtomicOutputFile::WriteBack(int64_t) {
    return false;
}

int AtomicOutputFile::WriteBackInto(int, int64_t, bool&) {
    return EINVAL;
}

void AtomicOutputFile::RemoveCopy(const FileIdentity&) {}

bool IsWriteBackRecordName(const std::string&) {
    return false;
}

std::vector<UnfinishedWriteBack> FindUnfinishedWriteBacks() {
    return {};
}

bool PutBackWriteBack(const UnfinishedWriteBack&, std::string& error) {
    error = std::generic_category().message(EINVAL);
    return false;
}

void ForgetWriteBack(const UnfinishedWriteBack&) {}

bool AtomicOutputFile::Place(bool replace, bool) {
    if (const int refused = OutputTargetRefusal(target_))
        return Fail(std::generic_category().message(refused));
    const PathStatus st = GetPathStatus(target_);
    if (replace && st.Exists) CopyPermissions(target_, temp_);
    if (replace ? ReplaceFile(temp_, target_) : RenameNoReplace(temp_, target_)) return true;
    return Fail(LastSystemError());
}

#else

bool AtomicOutputFile::NameTemporary() {
    if (named_) return true;
    static std::mt19937 gen{std::random_device{}()};
    const std::string start = JoinPath(FolderOf(target_), TemporaryNamePrefix(target_));
    char hex[16];
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(gen() & 0xFFFFFF) | 1u);
        std::string name = start + hex + TempEnd;
        if (::linkat(AT_FDCWD, temp_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp_ = std::move(name);
            named_ = true;
            return true;
        }
        if (errno != EEXIST) break;
    }
    return Fail(LastSystemError());
}

namespace {

// Copies `size` bytes of `in` into `out` from its start, cuts `out` to `size` and flushes
// it to the disk. 0, or the error of the failure; `touched` tells whether a byte of
// `out` may have changed. `steps`: tells the tests' hook of each block written.
int CopyWhole(int in, int out, int64_t size, bool& touched, bool steps) {
    touched = false;
    std::vector<char> buf(size_t(1) << 20);
    bool ok = true;
    for (off_t pos = 0; ok && pos < size;) {
        const ssize_t got = ::pread(in, buf.data(), buf.size(), pos);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = EIO;
            ok = false;
            break;
        }
        touched = true;
        ok = WriteAllAt(out, buf.data(), static_cast<size_t>(got), pos);
        pos += got;
        if (ok && steps && !Reached(WriteBackStep::BlockWritten)) {
            errno = EIO;
            ok = false;
        }
    }
    if (ok) {
        touched = true;
        ok = ::ftruncate(out, size) == 0 && ::fsync(out) == 0;
    }
    return ok ? 0 : errno;
}

FileIdentity IdentityOf(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// ---- Records of write-backs -----------------------------------------------------------
// While the text is written into a target of several names, a record in the work folder
// this process holds locked names the target and the complete copy beside it, with what
// proves each of them at the next start: identity, birth time, length, and CRCs of the
// first and last blocks of the old and the new text, and where those two part. It is
// written, read, replaced and removed only through the handle the lock holds on that
// folder (InstanceLock::HeldFolderHandle), never through whatever holds its name, and
// always whole: written under a name of its own, then renamed to its record name.

constexpr const char* RecordPrefix = "writeback-";
constexpr const char* RecordEnd = ".rec";
constexpr const char* RecordNext = ".next"; // a record's text, before it takes a record name
constexpr const char* RecordMarkOne = "dravelton write-back 1";
constexpr const char* RecordMark = "dravelton write-back 2";
// The bytes at each end of a text whose CRC the record keeps.
constexpr int64_t ProofBlock = int64_t(64) << 10;

struct WriteBackRecord {
    std::string Target, Copy;
    FileIdentity TargetId, CopyId;
    int64_t CopySize = 0;
    // The target's status once its room was taken, before any byte was written.
    int64_t TargetSize = 0, ModSec = 0, ModNsec = 0, ChangeSec = 0, ChangeNsec = 0;
    // The whole text is in the target's file, on the disk: what remains is the copy's removal.
    bool Finished = false;
    // The proofs below are held (a record of an earlier version has none: its file is
    // never written).
    bool Proven = false;
    // Birth times; -1: the file system gives none.
    int64_t TargetBirthSec = -1, TargetBirthNsec = 0, CopyBirthSec = -1, CopyBirthNsec = 0;
    // CRC-32 of the first and of the last ProofBlock bytes of the old and the new text.
    uint32_t OldHead = 0, OldTail = 0, NewHead = 0, NewTail = 0;
    // The first position where the old and the new text differ, and their bytes there (-1:
    // that text ends there). The write goes from the start: the file holds the old text
    // while it has the old byte there, and the new text's beginning once it has the new.
    int64_t Parting = 0;
    int OldAtParting = -1, NewAtParting = -1;
};

// Fields separated by NUL bytes, which no path holds.
std::string EncodeRecord(const WriteBackRecord& r) {
    std::string text = RecordMark;
    const auto add = [&](const std::string& field) {
        text += '\0';
        text += field;
    };
    add(r.Target);
    add(r.Copy);
    for (uint64_t n : {r.TargetId.Device, r.TargetId.Inode, r.CopyId.Device, r.CopyId.Inode})
        add(std::to_string(n));
    for (int64_t n : {r.CopySize, r.TargetSize, r.ModSec, r.ModNsec, r.ChangeSec, r.ChangeNsec})
        add(std::to_string(n));
    add(r.Finished ? "finished" : "writing");
    for (int64_t n : {r.TargetBirthSec, r.TargetBirthNsec, r.CopyBirthSec, r.CopyBirthNsec,
                      int64_t(r.OldHead), int64_t(r.OldTail), int64_t(r.NewHead), int64_t(r.NewTail),
                      r.Parting, int64_t(r.OldAtParting), int64_t(r.NewAtParting)})
        add(std::to_string(n));
    text += '\0';
    return text;
}

// The fields of a record's text, as far as they end with a NUL byte.
std::vector<std::string> RecordFields(const std::string& text) {
    std::vector<std::string> fields;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\0', at);
        if (end == std::string::npos) break;
        fields.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

bool DecodeRecord(const std::string& text, WriteBackRecord& r) {
    if (text.empty() || text.back() != '\0') return false;
    const std::vector<std::string> fields = RecordFields(text);
    // Records of the first version end before the state (written while writing), or at it.
    const bool one =
        fields.size() >= 1 && fields[0] == RecordMarkOne && (fields.size() == 13 || fields.size() == 14);
    const bool two = fields.size() == 25 && fields[0] == RecordMark;
    if ((!one && !two) || fields[1].empty() || fields[2].empty()) return false;
    r.Target = fields[1];
    r.Copy = fields[2];
    try {
        uint64_t* ids[] = {&r.TargetId.Device, &r.TargetId.Inode, &r.CopyId.Device, &r.CopyId.Inode};
        for (size_t i = 0; i < 4; ++i) *ids[i] = std::stoull(fields[3 + i]);
        int64_t* numbers[] = {&r.CopySize, &r.TargetSize, &r.ModSec, &r.ModNsec, &r.ChangeSec, &r.ChangeNsec};
        for (size_t i = 0; i < 6; ++i) *numbers[i] = std::stoll(fields[7 + i]);
        if (two) {
            int64_t v[11];
            for (size_t i = 0; i < 11; ++i) v[i] = std::stoll(fields[14 + i]);
            r.TargetBirthSec = v[0];
            r.TargetBirthNsec = v[1];
            r.CopyBirthSec = v[2];
            r.CopyBirthNsec = v[3];
            r.OldHead = static_cast<uint32_t>(v[4]);
            r.OldTail = static_cast<uint32_t>(v[5]);
            r.NewHead = static_cast<uint32_t>(v[6]);
            r.NewTail = static_cast<uint32_t>(v[7]);
            r.Parting = v[8];
            r.OldAtParting = static_cast<int>(v[9]);
            r.NewAtParting = static_cast<int>(v[10]);
        }
    } catch (const std::exception&) {
        return false;
    }
    r.Finished = fields.size() >= 14 && fields[13] == "finished";
    r.Proven = two;
    return true;
}

// A descriptor this object closes.
struct Descriptor {
    int Fd = -1;
    explicit Descriptor(int fd = -1) : Fd(fd) {}
    ~Descriptor() {
        if (Fd >= 0) ::close(Fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// Renames `from` to `to` within the folder `dir`, never over an existing name.
bool RenameNoReplaceIn(int dir, const std::string& from, const std::string& to) {
#ifdef SYS_renameat2
    constexpr unsigned renameNoReplace = 1; // RENAME_NOREPLACE
    if (::syscall(SYS_renameat2, dir, from.c_str(), dir, to.c_str(), renameNoReplace) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (::linkat(dir, from.c_str(), dir, to.c_str(), 0) != 0) return false;
    ::unlinkat(dir, from.c_str(), 0);
    return true;
}

// Makes a new file named prefix + hex + RecordNext in the folder `dir`, holding `text` on
// the disk; its name, or empty with errno set.
std::string WriteNewAt(int dir, const std::string& text) {
    static std::mt19937 gen{std::random_device{}()};
    char hex[16];
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(gen() & 0xFFFFFF) | 1u);
        const std::string name = RecordPrefix + std::string(hex) + RecordNext;
        int fd;
        do {
            fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        const bool ok = WriteAllAt(fd, text.data(), text.size(), 0) && ::fsync(fd) == 0;
        const int err = errno;
        ::close(fd);
        if (ok) return name;
        ::unlinkat(dir, name.c_str(), 0);
        errno = err;
        return {};
    }
    errno = EEXIST;
    return {};
}

// Writes the record in the folder `dir` as a new one (`name` empty: its name is set) or in
// place of the record `name` in one step; on the disk with its name. Either way its text
// is whole before it has a record's name. False with errno set.
bool WriteRecordAt(int dir, const WriteBackRecord& r, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string made = WriteNewAt(dir, EncodeRecord(r));
        if (made.empty()) return false;
        std::string to = name;
        if (to.empty()) to = made.substr(0, made.size() - std::strlen(RecordNext)) + RecordEnd;
        const bool placed = name.empty() ? RenameNoReplaceIn(dir, made, to)
                                         : ::renameat(dir, made.c_str(), dir, to.c_str()) == 0;
        if (!placed) {
            const int err = errno;
            ::unlinkat(dir, made.c_str(), 0);
            errno = err;
            if (err == EEXIST && name.empty()) continue;
            return false;
        }
        name = to;
        return ::fsync(dir) == 0 || errno == EINVAL;
    }
    errno = EEXIST;
    return false;
}

// Reads the record `name` of the folder `dir`: a regular file, not followed through a link.
// False when it cannot be read whole; `target` then has the target's name where the part
// read gives it.
bool ReadRecordAt(int dir, const std::string& name, WriteBackRecord& r, FileIdentity& id,
                  std::string* target = nullptr) {
    int fd;
    do {
        fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    struct stat st {};
    if (fd < 0) {
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) id = IdentityOf(st);
        return false;
    }
    const Descriptor held(fd);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    id = IdentityOf(st);
    std::string text(size_t(64) << 10, '\0');
    ssize_t got;
    do {
        got = ::pread(fd, text.data(), text.size(), 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0 || static_cast<size_t>(got) == text.size()) return false;
    text.resize(static_cast<size_t>(got));
    if (DecodeRecord(text, r)) return true;
    if (target) {
        const std::vector<std::string> fields = RecordFields(text);
        if (fields.size() >= 2 && (fields[0] == RecordMark || fields[0] == RecordMarkOne))
            *target = fields[1];
    }
    return false;
}

// Removes the record `name` of the folder `dir` while it is the file `id`.
void RemoveRecordAt(int dir, const std::string& name, const FileIdentity& id) {
    struct stat st {};
    if (dir >= 0 && ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        (!id.Known() || IdentityOf(st) == id))
        ::unlinkat(dir, name.c_str(), 0);
}

// Reads n bytes at pos, all of them.
bool ReadAllAt(int fd, char* p, size_t n, off_t pos) {
    while (n > 0) {
        const ssize_t got = ::pread(fd, p, n, pos);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
        pos += got;
    }
    return true;
}

// The CRC-32 of `n` bytes of `fd` from `pos`; false when they cannot all be read.
bool CrcAt(int fd, int64_t pos, int64_t n, uint32_t& crc) {
    std::vector<char> buf(static_cast<size_t>(n));
    if (!ReadAllAt(fd, buf.data(), buf.size(), pos)) return false;
    crc = Crc32(0, buf.data(), buf.size());
    return true;
}

// The CRCs of the first and the last ProofBlock bytes of the `size` bytes of `fd`.
bool ProveText(int fd, int64_t size, uint32_t& head, uint32_t& tail) {
    const int64_t n = std::min(ProofBlock, size);
    return CrcAt(fd, 0, n, head) && CrcAt(fd, size - n, n, tail);
}

// The byte of `fd` at `pos`; -1 past its end or when it cannot be read.
int ByteAt(int fd, int64_t pos) {
    unsigned char c = 0;
    return ::pread(fd, &c, 1, pos) == 1 ? c : -1;
}

// How many bytes `a` and `b` have alike from their starts, up to `limit`; -1 when they
// cannot be read.
int64_t CommonStart(int a, int b, int64_t limit) {
    std::vector<char> x(size_t(1) << 20), y(size_t(1) << 20);
    for (int64_t pos = 0; pos < limit;) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(x.size()), limit - pos));
        if (!ReadAllAt(a, x.data(), n, pos) || !ReadAllAt(b, y.data(), n, pos)) return -1;
        const auto parted = std::mismatch(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), y.begin());
        if (parted.first != x.begin() + static_cast<std::ptrdiff_t>(n))
            return pos + (parted.first - x.begin());
        pos += static_cast<int64_t>(n);
    }
    return limit;
}

// The proofs of the old text `old` and the new one `copy` (see WriteBackRecord).
bool ProveTexts(int old, int64_t oldSize, int copy, int64_t copySize, WriteBackRecord& r) {
    if (!ProveText(old, oldSize, r.OldHead, r.OldTail) || !ProveText(copy, copySize, r.NewHead, r.NewTail))
        return false;
    r.Parting = CommonStart(old, copy, std::min(oldSize, copySize));
    if (r.Parting < 0) return false;
    r.OldAtParting = ByteAt(old, r.Parting);
    r.NewAtParting = ByteAt(copy, r.Parting);
    if (!ReadBirthTime(old, r.TargetBirthSec, r.TargetBirthNsec)) r.TargetBirthSec = -1;
    if (!ReadBirthTime(copy, r.CopyBirthSec, r.CopyBirthNsec)) r.CopyBirthSec = -1;
    r.Proven = true;
    return true;
}

// Whether the open file was born when the record says (where the system tells it).
bool BornAsRecorded(int fd, int64_t sec, int64_t nsec) {
    int64_t s = 0, n = 0;
    return sec < 0 || !ReadBirthTime(fd, s, n) || (s == sec && n == nsec);
}

// Whether the open file `fd` is the whole new text the save left: the copy's identity,
// birth, length and CRCs (the target's name given the copy's file by a failed write is
// that file too).
bool IsWholeNewText(int fd, const WriteBackRecord& r) {
    struct stat st {};
    uint32_t head = 0, tail = 0;
    return r.Proven && fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
           IdentityOf(st) == r.CopyId && st.st_size == r.CopySize &&
           BornAsRecorded(fd, r.CopyBirthSec, r.CopyBirthNsec) && ProveText(fd, st.st_size, head, tail) &&
           head == r.NewHead && tail == r.NewTail;
}

// What a file of the target's identity holds now, against the record.
enum class Found {
    Whole,  // the whole new text
    Before, // the old text
    Cut,    // the new text's beginning, the old text's rest
    Other,  // neither: another file on the freed number, or a text the user wrote since
};

// `copy`: a handle on the whole new text, -1 where there is none.
Found Classify(int fd, const WriteBackRecord& r, int copy) {
    struct stat st {};
    if (!r.Proven || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || IdentityOf(st) != r.TargetId ||
        !BornAsRecorded(fd, r.TargetBirthSec, r.TargetBirthNsec))
        return Found::Other;
    const int64_t size = st.st_size;
    uint32_t head = 0, tail = 0;
    if (!ProveText(fd, size, head, tail)) return Found::Other;
    if (size == r.CopySize && head == r.NewHead && tail == r.NewTail &&
        (copy >= 0 ? CommonStart(copy, fd, size) == size : r.Finished))
        return Found::Whole;
    const int parting = ByteAt(fd, r.Parting);
    if (size == r.TargetSize && head == r.OldHead && tail == r.OldTail && parting == r.OldAtParting)
        return Found::Before;
    // Written from its start up to some point, the old text after it: as long as the old
    // text at least, no longer than the longer of the two, the new byte where they part.
    if (size < r.TargetSize || size > std::max(r.TargetSize, r.CopySize) || parting < 0 ||
        parting != r.NewAtParting)
        return Found::Other;
    if (copy >= 0) {
        const int64_t alike = CommonStart(copy, fd, std::min(size, r.CopySize));
        if (alike <= r.Parting) return Found::Other;
        // Where the new text did not reach the old one's last block, that block is as it was.
        if (size == r.TargetSize && alike <= size - std::min(ProofBlock, size) && tail != r.OldTail)
            return Found::Other;
        return Found::Cut;
    }
    const int64_t headBytes = std::min(ProofBlock, r.CopySize);
    uint32_t newHead = 0;
    if (size < headBytes || !CrcAt(fd, 0, headBytes, newHead) || newHead != r.NewHead) return Found::Other;
    return Found::Cut;
}

// Opens the first of `names` that still holds the regular file `id` (flags: O_RDONLY or
// O_RDWR), never through a link; -1 when none does. `at`: the name it was opened by.
int OpenIdentity(const std::vector<std::string>& names, const FileIdentity& id, int flags,
                 std::string* at = nullptr) {
    for (const std::string& name : names) {
        const int fd = OpenRetrying(name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && IdentityOf(st) == id) {
            if (at) *at = name;
            return fd;
        }
        if (fd >= 0) ::close(fd);
    }
    return -1;
}

// The names in `folder` that hold the regular file `id`, `first` first where it is one;
// `links`: symbolic links there that name it.
std::vector<std::string> NamesOf(const std::string& folder, const FileIdentity& id, const std::string& first,
                                 std::vector<std::string>* links = nullptr) {
    std::vector<std::string> names;
    const int fd = OpenRetrying(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0) ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        struct stat st {};
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) && IdentityOf(st) == id) names.push_back(JoinPath(folder, e->d_name));
        if (links && S_ISLNK(st.st_mode) && ::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode) &&
            IdentityOf(st) == id)
            links->push_back(JoinPath(folder, e->d_name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return (a == first) != (b == first) ? a == first : a < b;
    });
    std::sort(links ? links->begin() : names.end(), links ? links->end() : names.end());
    return names;
}

// Whether the target's folder is where the record left it: there, and on the target's
// device (a drive not mounted leaves its empty mount folder on another).
bool FolderReachable(const WriteBackRecord& r) {
    const std::string folder = FolderOf(r.Target);
    struct stat st {};
    return ::stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           static_cast<uint64_t>(st.st_dev) == r.TargetId.Device;
}

// Where the record `r` left the target and the copy: by their identities, birth times,
// lengths and bytes. False when the write-back ended with every name whole and nothing
// left to tell: `removeCopy` then says whether its copy stands where it was, whole, to be
// removed.
bool Examine(const WriteBackRecord& r, UnfinishedWriteBack& w, bool& removeCopy) {
    removeCopy = false;
    w.Target = r.Target;
    w.Copy = r.Copy;
    w.Folder = FolderOf(r.Target);
    if (!FolderReachable(r)) {
        // Nothing there can be looked at: told, and kept, until it is back.
        w.FolderAway = true;
        return true;
    }
    const std::vector<std::string> names = NamesOf(w.Folder, r.TargetId, r.Target);
    // The copy: the file the save made, under the name it was given, as it was made.
    const Descriptor copy(OpenIdentity({r.Copy}, r.CopyId, O_RDONLY));
    const bool copyWhole = IsWholeNewText(copy.Fd, r);
    w.CopyGone = copy.Fd < 0;
    if (copy.Fd >= 0) NamesOf(w.Folder, r.CopyId, r.Copy, &w.LinksToCopy);
    // The target's name, given the copy's file by a failed write.
    struct stat at {};
    const bool named = ::lstat(r.Target.c_str(), &at) == 0;
    bool newAtTarget = false;
    if (named && S_ISREG(at.st_mode) && IdentityOf(at) == r.CopyId) {
        const Descriptor split(OpenIdentity({r.Target}, r.CopyId, O_RDONLY));
        newAtTarget = IsWholeNewText(split.Fd, r);
    }
    w.NewTextAtTarget = newAtTarget;
    w.TargetReplaced = named && !newAtTarget && (!S_ISREG(at.st_mode) || IdentityOf(at) != r.TargetId);
    w.Source = copyWhole ? r.Copy : newAtTarget ? r.Target : std::string();
    const Descriptor file(OpenIdentity(names, r.TargetId, O_RDONLY));
    if (file.Fd < 0) {
        // Nothing here holds the file saved into: only a whole text left beside it is told.
        return !w.CopyGone || newAtTarget;
    }
    const Descriptor source(w.Source.empty() ? -1 : OpenIdentity({w.Source}, r.CopyId, O_RDONLY));
    switch (Classify(file.Fd, r, source.Fd)) {
    case Found::Whole:
        // Every name of the file has the whole text: the copy beside it goes.
        removeCopy = w.Source == r.Copy;
        return false;
    case Found::Before:
        w.Names = names;
        w.TargetUntouched = true;
        // The old text is whole and nothing the save made was left beside it.
        return !(w.CopyGone && !newAtTarget);
    case Found::Cut:
        w.Names = names;
        return true;
    case Found::Other:
        break;
    }
    // The number is another file's now, or the user wrote the file since: never written.
    // Once the whole text was in the file, what the user did since is theirs.
    if (r.Finished) return false;
    w.OtherNames = names;
    if (std::find(names.begin(), names.end(), r.Target) != names.end()) w.TargetReplaced = true;
    return true;
}

} // namespace

bool IsWriteBackRecordName(const std::string& name) {
    return name.size() > std::strlen(RecordPrefix) + std::strlen(RecordEnd) &&
           name.compare(0, std::strlen(RecordPrefix), RecordPrefix) == 0 && name.ends_with(RecordEnd);
}

std::vector<UnfinishedWriteBack> FindUnfinishedWriteBacks() {
    std::vector<UnfinishedWriteBack> found;
    const Descriptor folder(InstanceLock::HeldFolderHandle());
    if (folder.Fd < 0) return found;
    std::vector<std::string> names;
    const int listed = ::fcntl(folder.Fd, F_DUPFD_CLOEXEC, 0);
    if (DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr) {
        // A copy of the lock's descriptor shares its place in the folder: from the start.
        ::rewinddir(dir);
        while (const dirent* e = ::readdir(dir))
            if (IsWriteBackRecordName(e->d_name)) names.push_back(e->d_name);
        ::closedir(dir);
    } else if (listed >= 0) {
        ::close(listed);
    }
    for (const std::string& name : names) {
        WriteBackRecord r;
        UnfinishedWriteBack w;
        w.Record = name;
        if (!ReadRecordAt(folder.Fd, name, r, w.RecordId, &w.Target)) {
            // One that cannot be read is told as far as it reads, and kept.
            w.Unreadable = true;
            w.RecordPath = JoinPath(InstanceLock::HeldFolder(), name);
            if (!w.Target.empty()) {
                w.Folder = FolderOf(w.Target);
                w.Copy = NewTextCopyPath(w.Target);
            }
            found.push_back(std::move(w));
            continue;
        }
        bool removeCopy = false;
        if (!Examine(r, w, removeCopy)) {
            if (removeCopy && w.LinksToCopy.empty()) RemoveFileIfSame(r.Copy, r.CopyId);
            RemoveRecordAt(folder.Fd, name, w.RecordId);
            continue;
        }
        found.push_back(std::move(w));
    }
    std::sort(found.begin(), found.end(),
              [](const UnfinishedWriteBack& a, const UnfinishedWriteBack& b) { return a.Target < b.Target; });
    return found;
}

bool PutBackWriteBack(const UnfinishedWriteBack& w, std::string& error) {
    const Descriptor folder(InstanceLock::HeldFolderHandle());
    WriteBackRecord r;
    FileIdentity id;
    if (folder.Fd < 0 || w.Unreadable || !ReadRecordAt(folder.Fd, w.Record, r, id) || id != w.RecordId) {
        error = std::generic_category().message(ENOENT);
        return false;
    }
    // The whole text the save left, as it was made; into the file saved into, through a
    // name that still holds it, in place, so that every name of it gets the text.
    const Descriptor in(w.Source.empty() ? -1 : OpenIdentity({w.Source}, r.CopyId, O_RDONLY));
    if (!IsWholeNewText(in.Fd, r)) {
        error = (w.Source.empty() ? r.Copy : w.Source) + ": 保存時の内容ではありません";
        return false;
    }
    std::string name;
    const Descriptor look(OpenIdentity(w.Names, r.TargetId, O_RDONLY, &name));
    const Found found = look.Fd >= 0 ? Classify(look.Fd, r, in.Fd) : Found::Other;
    if (found == Found::Other) {
        error = (w.Names.empty() ? r.Target : w.Names.front()) + ": 保存先のファイルではなくなっています";
        return false;
    }
    // What the program's own save refuses (a file its user may not write) is refused here.
    struct stat st {};
    if (::fstat(look.Fd, &st) != 0) {
        error = LastSystemError();
        return false;
    }
    if (const int refused = RefusalOfExisting(name, st)) {
        error = name + ": " + std::generic_category().message(refused);
        return false;
    }
    if (found != Found::Whole) {
        // Opened again for writing through the handle that was proven, not through a name.
        const Descriptor out(OpenRetrying(("/proc/self/fd/" + std::to_string(look.Fd)).c_str(), O_RDWR));
        struct stat again {};
        if (out.Fd < 0 || ::fstat(out.Fd, &again) != 0 || IdentityOf(again) != r.TargetId) {
            error = name + ": " + LastSystemError();
            return false;
        }
        bool touched = false;
        if (const int err = CopyWhole(in.Fd, out.Fd, r.CopySize, touched, false)) {
            error = std::system_category().message(err);
            return false;
        }
    }
    // A copy that a link of the user's names stays where it is.
    if (w.Source == r.Copy && w.LinksToCopy.empty()) RemoveFileIfSame(r.Copy, r.CopyId);
    RemoveRecordAt(folder.Fd, w.Record, w.RecordId);
    return true;
}

void ForgetWriteBack(const UnfinishedWriteBack& w) {
    const Descriptor folder(InstanceLock::HeldFolderHandle());
    RemoveRecordAt(folder.Fd, w.Record, w.RecordId);
}

bool AtomicOutputFile::NameNewTextCopy(const std::function<bool(const std::string&)>& record) {
    for (int attempt = 1; attempt <= 99; ++attempt) {
        std::string name = NewTextCopyPath(target_, attempt);
        if (!record(name)) return false;
        // Neither way replaces a file of that name.
        const bool done =
            named_ ? RenameNoReplace(temp_, name)
                   : ::linkat(AT_FDCWD, temp_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
        if (done) {
            temp_ = std::move(name);
            named_ = true;
            return true;
        }
        if (errno != EEXIST) break;
    }
    return Fail(LastSystemError());
}

int AtomicOutputFile::WriteBackInto(int out, int64_t size, bool& touched) {
    touched = false;
    const int in = OpenRetrying(temp_.c_str(), O_RDONLY);
    if (in < 0) return errno;
    const int err = CopyWhole(in, out, size, touched, true);
    ::close(in);
    return err;
}

// A target of several names: the new text goes into the target's own file, so that
// every name shows it. Nothing of the target changes before its file can be written and
// has room for the whole text, and while the text is written into it, the complete text has a name of
// its own beside it, which goes once the target's file is on the disk: a kill at any
// moment leaves the old text in the target or the new one beside it.
bool AtomicOutputFile::WriteBack(int64_t size) {
    const int out = OpenRetrying(target_.c_str(), O_RDWR | O_NONBLOCK);
    struct stat st {};
    Room room = Room::Unknown;
    int err = errno;
    if (out < 0) {
        // A file the user may not write counts as one without room.
        if (err == EACCES || err == EPERM) room = Room::None;
    } else if (::fstat(out, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        err = EINVAL;
    } else {
        room = TakeRoom(out, st.st_size, size);
        if (room == Room::Taken && !Reached(WriteBackStep::RoomTaken)) room = Room::None;
        err = room == Room::None ? ENOSPC : errno;
    }
    if (room != Room::Taken) {
        if (out >= 0) ::close(out);
        if (room == Room::Unknown) return Fail(std::system_category().message(err));
        // Only the target's own name could get the new text: with the user's leave.
        if (!linkQuestion_ || !linkQuestion_(LinkEvent::CannotWriteIntoTheFile, {})) {
            declined_ = static_cast<bool>(linkQuestion_);
            return Fail(std::system_category().message(err));
        }
        if (!NameTemporary()) return false;
        if (ReplaceFile(temp_, target_)) {
            named_ = false;
            return true;
        }
        return Fail(LastSystemError());
    }
    // Before the complete text has a name beside the target, a record of the write-back
    // is on the disk under the name it will take, through the folder the lock holds: a
    // kill from then on leaves every copy and every cut name for the next start to tell.
    // The record stays until every name of the target holds a whole text or the user was
    // told which does not.
    const Descriptor records(InstanceLock::HeldFolderHandle());
    WriteBackRecord r;
    std::string record;
    struct stat copy {};
    const FileIdentity targetId = IdentityOf(st);
    if (records.Fd >= 0) {
        // What proves the target and the copy at the next start, whatever the user does
        // meanwhile: read before a byte of the target changes.
        const Descriptor text(anchor_ >= 0 ? OpenRetrying(temp_.c_str(), O_RDONLY) : -1);
        if (::fstat(out, &st) != 0 || anchor_ < 0 || ::fstat(anchor_, &copy) != 0 || text.Fd < 0 ||
            !ProveTexts(out, st.st_size, text.Fd, size, r)) {
            const std::string reason = LastSystemError();
            ::close(out);
            return Fail(InstanceLock::HeldFolder() + ": " + reason);
        }
        r.Target = target_;
        r.TargetId = IdentityOf(st);
        r.CopyId = IdentityOf(copy);
        r.CopySize = size;
        r.TargetSize = st.st_size;
        r.ModSec = st.st_mtim.tv_sec;
        r.ModNsec = st.st_mtim.tv_nsec;
        r.ChangeSec = st.st_ctim.tv_sec;
        r.ChangeNsec = st.st_ctim.tv_nsec;
    }
    const auto recordCopy = [&](const std::string& name) {
        if (records.Fd < 0) return true;
        r.Copy = name;
        if (!WriteRecordAt(records.Fd, r, record)) {
            Fail(InstanceLock::HeldFolder() + ": " + LastSystemError());
            return false;
        }
        Reached(WriteBackStep::Recorded);
        return true;
    };
    const auto removeRecord = [&] {
        if (!record.empty()) RemoveRecordAt(records.Fd, record, {});
        Reached(WriteBackStep::RecordRemoved);
    };
    if (!NameNewTextCopy(recordCopy)) {
        ::close(out);
        if (!record.empty()) RemoveRecordAt(records.Fd, record, {});
        return false;
    }
    SyncPath(FolderOf(target_), O_RDONLY | O_DIRECTORY);
    Reached(WriteBackStep::CopyNamed);
    FileIdentity copyId;
    if (struct stat named{}; ::fstat(anchor_, &named) == 0) copyId = IdentityOf(named);
    bool touched = false;
    const int failure = WriteBackInto(out, size, touched);
    ::close(out);
    if (failure == 0) {
        Reached(WriteBackStep::Written);
        // The record says so before the copy goes: a copy missing then is no cut file.
        if (!record.empty()) {
            r.Finished = true;
            WriteRecordAt(records.Fd, r, record);
        }
        Reached(WriteBackStep::Finished);
        RemoveCopy(copyId);
        Reached(WriteBackStep::CopyRemoved);
        removeRecord();
        return true;
    }
    if (!touched) {
        // Nothing of the target changed: the copy goes, then its record.
        RemoveCopy(copyId);
        removeRecord();
        return Fail(std::system_category().message(failure));
    }
    // The target's file is half written: its name takes the complete text, and the
    // user is told which of its other names hold the half-written one; the record stays
    // until then.
    if (ReplaceFile(temp_, target_)) {
        named_ = false;
        Reached(WriteBackStep::NameSplit);
        if (linkQuestion_)
            linkQuestion_(LinkEvent::OtherNamesHalfWritten, {NamesOf(FolderOf(target_), targetId, {}), {}});
        removeRecord();
        return true;
    }
    // Neither worked: the complete text stays beside the target under its own name, and
    // the record stays for the next start to offer it again. The user is told now which
    // names are cut and where the whole text is.
    const std::string kept = temp_;
    temp_.clear();
    named_ = false;
    Fail(std::system_category().message(failure) + ": " + kept);
    if (linkQuestion_) {
        linkQuestion_(LinkEvent::NamesCut, {NamesOf(FolderOf(target_), targetId, target_), kept});
        told_ = true;
    }
    return false;
}

void AtomicOutputFile::RemoveCopy(const FileIdentity& copyId) {
    // A copy that cannot go (a folder that lets names be made but not removed) is named.
    if (!RemoveFileIfSame(temp_, copyId) && errno != ENOENT && linkQuestion_)
        linkQuestion_(LinkEvent::CopyLeft, {{}, temp_});
    named_ = false;
}

bool AtomicOutputFile::Place(bool replace, bool direct) {
    struct stat target {};
    const bool exists = ::stat(target_.c_str(), &target) == 0;
    // A link straight to the name (below) fails on a link to nothing there, and the second
    // try (direct off) looks for one: the first needs no look of its own.
    const bool linkStraight = !named_ && !exists && (!replace || direct);
    if (const int refused = exists ? RefusalOfExisting(target_, target)
                            : linkStraight ? 0
                                           : RefusalOfMissing(target_))
        return Fail(std::generic_category().message(refused));
    const int fd = anchor_ >= 0 ? anchor_ : OpenRetrying(temp_.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return Fail(LastSystemError());
    // A target of several names is written into in place (WriteBack), after the new text
    // is safe on the disk.
    const bool writeBack =
        replace && exists && keepIdentity_ && S_ISREG(target.st_mode) && target.st_nlink > 1;
    bool ok = true;
    struct stat own {};
    const bool ownKnown = ::fstat(fd, &own) == 0;
    if (replace && exists) {
        if (keepIdentity_ && ownKnown && (own.st_uid != target.st_uid || own.st_gid != target.st_gid)) {
            // The owner where the system lets us, else at least the group.
            if (::fchown(fd, target.st_uid, target.st_gid) != 0)
                (void)::fchown(fd, static_cast<uid_t>(-1), target.st_gid);
        }
        ::fchmod(fd, target.st_mode & 07777); // after the owner: a change of owner clears set-id bits
    } else {
        ::fchmod(fd, static_cast<mode_t>(newModeSet_ ? newMode_ : NewFileMode()));
    }
    const bool sync = !syncOnlyWhenReplacing_ || (replace && exists);
    if ((sync || writeBack) && ::fsync(fd) != 0) ok = FailWrite(LastSystemError());
    if (writeBack && !ownKnown) ok = Fail(LastSystemError());
    if (fd != anchor_) ::close(fd);
    if (!ok) return false;

    if (writeBack) return WriteBack(own.st_size);

    if (!named_ && (!replace || (!exists && direct))) {
        // A link never replaces an existing name: in place in one step.
        if (placeHook) placeHook();
        if (::linkat(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        // A target made since it was looked at is replaced as one that was there: its
        // mode and owner, through a temporary name and a rename.
        if (replace && errno == EEXIST) return Place(replace, false);
        return Fail(LastSystemError());
    }
    if (!NameTemporary()) return false;
    if (renameHook) renameHook();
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
    // A named temporary goes only while its name holds the file made.
    struct stat made {};
    if (anchor_ >= 0) {
        if (named_ && !temp_.empty() && ::fstat(anchor_, &made) == 0)
            RemoveFileIfSame(temp_, IdentityOf(made));
        ::close(anchor_);
    } else if (named_ && !temp_.empty()) {
        RemoveFile(temp_);
    }
    anchor_ = -1;
#else
    anchor_ = -1;
    if (named_ && !temp_.empty()) RemoveFile(temp_);
#endif
    temp_.clear();
    named_ = false;
}

std::string NoRoomReason(const std::string& folder, int64_t bytes) {
#ifndef _WIN32
    if (folder.empty() || bytes <= 0) return {};
    AtomicOutputFile probe;
    if (!probe.Create(folder + "/room")) return {};
    const int fd = OpenRetrying(probe.TempPath().c_str(), O_RDWR);
    if (fd < 0) return {};
    const Room room = TakeRoom(fd, 0, bytes);
    const int error = errno;
    ::close(fd);
    if (room == Room::None) return std::generic_category().message(error);
#else
    (void)folder;
    (void)bytes;
#endif
    return {};
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error) {
    AtomicOutputFile out;
    if (out.Create(path) && out.Write(bytes) && out.Commit(true)) return true;
    if (error) *error = out.LastError();
    return false;
}

} // namespace dv
