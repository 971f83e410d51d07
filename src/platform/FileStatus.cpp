/*
 * Reads and sets what the system keeps about files, with a Windows and a POSIX-style body chosen
 * at compile time. No state is kept between calls, so each answer holds only for the moment it was
 * asked. Outside Windows an entry's status is that of a link itself, while the comparison of two
 * paths and the reading and writing of times go through to the link's target. A failed query comes
 * back as Missing or false, without the system's reason.
 */
#include "platform/FileStatus.h"

#include "platform/PathNames.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <sys/stat.h>
#include <sys/utime.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace dv {

namespace {

bool NameIsHidden(const std::string& path) {
    return NameOf(path).starts_with('.');
}

#ifdef _WIN32
EntryStatus StatusOf(const std::string& path) {
    EntryStatus s;
    struct _stat64 st {};
    if (_stat64(path.c_str(), &st) != 0) return s;
    s.Kind = (st.st_mode & _S_IFDIR)   ? EntryKind::Folder
             : (st.st_mode & _S_IFREG) ? EntryKind::File
                                       : EntryKind::Other;
    s.Size = s.Kind == EntryKind::File ? static_cast<uint64_t>(st.st_size) : 0;
    s.Created = st.st_ctime; // the creation time on this system
    s.Modified = st.st_mtime;
    s.ReadOnly = (st.st_mode & _S_IWRITE) == 0;
    s.Hidden = NameIsHidden(path);
    return s;
}
#else
EntryKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Other;
}

// Any failure of statx, a folder on the way that may not be searched as much as an absent name,
// leaves the defaults, so the entry reads as Missing.
EntryStatus StatusOf(const std::string& path) {
    EntryStatus s;
    struct statx stx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0)
        return s;
    s.Kind = KindOf(stx.stx_mode);
    // For a link this is the length of the target's path, as the link is not followed.
    s.Size = s.Kind == EntryKind::Folder ? 0 : stx.stx_size;
    s.Modified = static_cast<std::time_t>(stx.stx_mtime.tv_sec);
    // statx can succeed without a birth time, and only the returned mask tells. Modified has to be
    // set before this line, being the fallback.
    s.Created = (stx.stx_mask & STATX_BTIME) ? static_cast<std::time_t>(stx.stx_btime.tv_sec) : s.Modified;
    // Only the owner's write bit counts: mode 0555 gives true, 0755 false, whoever runs the
    // program.
    s.ReadOnly = (stx.stx_mode & S_IWUSR) == 0;
    s.Hidden = NameIsHidden(path);
    return s;
}
#endif

} // namespace

// A hidden, read-only folder gives "HRD"; an entry with none of the three gives an empty string.
std::string EntryStatus::Attributes() const {
    std::string a;
    if (Hidden) a += 'H';
    if (ReadOnly) a += 'R';
    if (IsFolder()) a += 'D';
    return a;
}

EntryStatus GetEntryStatus(const std::string& path) {
    return StatusOf(path);
}

bool ListFolderEntries(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
#ifdef _WIN32
    std::error_code ec;
    std::filesystem::directory_iterator it(std::filesystem::u8path(folder), ec), end;
    if (ec) return false;
    for (; it != end; it.increment(ec)) {
        if (ec) return false;
        names.push_back(it->path().filename().u8string());
    }
    return true;
#else
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // cleared before each call.
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
        errno = 0;
    }
    // Taken before closedir, which may change errno. On false, `names` may still hold the entries
    // read so far.
    const bool ok = errno == 0;
    ::closedir(dir);
    return ok;
#endif
}

bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(std::filesystem::u8path(a), std::filesystem::u8path(b), ec) && !ec;
}

bool ReadFileTimes(const std::string& path, FileTimes& times) {
#ifdef _WIN32
    struct _stat64 st {};
    if (_stat64(path.c_str(), &st) != 0) return false;
    times = {st.st_atime, 0, st.st_mtime, 0};
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    times = {st.st_atim.tv_sec, st.st_atim.tv_nsec, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
#endif
    return true;
}

bool WriteFileTimes(const std::string& path, const FileTimes& times) {
#ifdef _WIN32
    struct __utimbuf64 t {
        times.AccessSec, times.WriteSec
    };
    return _utime64(path.c_str(), &t) == 0;
#else
    const timespec t[2] = {{static_cast<time_t>(times.AccessSec), static_cast<long>(times.AccessNsec)},
                           {static_cast<time_t>(times.WriteSec), static_cast<long>(times.WriteNsec)}};
    // Flag 0 follows links, as stat does in ReadFileTimes, so times read from a path go back to
    // the same file.
    return ::utimensat(AT_FDCWD, path.c_str(), t, 0) == 0;
#endif
}

bool ReadBirthTime(int fd, int64_t& sec, int64_t& nsec) {
#ifdef _WIN32
    (void)fd;
    (void)sec;
    (void)nsec;
    return false;
#else
    struct statx stx {};
    // On false, `sec` and `nsec` keep what the caller had in them.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &stx) != 0 || !(stx.stx_mask & STATX_BTIME)) return false;
    sec = stx.stx_btime.tv_sec;
    nsec = stx.stx_btime.tv_nsec;
    return true;
#endif
}

} // namespace dv
