// Native files with 64-bit offsets, the private work folder and exclusively
// created temporary names. Every operating-system file call of the core lives
// behind this header; paths are native UTF-8 strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileStamp.h" // FileIdentity
#include "platform/PathNames.h"

namespace dv {

// The status of an open file as the system gives it for the handle (no name is looked
// up): who it is, how many names it has, what it is, its length and its times.
struct OpenFileStatus {
    FileIdentity Identity;
    uint64_t Links = 0;   // names (hard links) of the file; 0 once every name is removed
    bool Regular = false; // a plain file: not a folder, device, FIFO or socket
    int64_t Size = 0;
    int64_t ModifiedSec = 0, ModifiedNsec = 0; // last change of the bytes
    int64_t ChangedSec = 0, ChangedNsec = 0;   // last change of the bytes or the status
};

// An unbuffered file handle with 64-bit positions. Movable, not copyable.
class NativeFile {
public:
    enum class Mode {
        Read,            // existing file, read only
        ReadToProve,     // as Read, and a file of the process's own with a second name too
        ReadWrite,       // existing file, read and write, no truncation
        CreateReadWrite, // created when missing, truncated, read and write
        OpenOrCreate,    // created when missing, not truncated, read and write
    };

    NativeFile() = default;
    ~NativeFile();
    NativeFile(NativeFile&& other) noexcept;
    NativeFile& operator=(NativeFile&& other) noexcept;
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    // Opens the file; false (and errno-style text in LastError) on failure. Only a
    // regular file is opened, without waiting (a FIFO or a device is refused at once).
    // A file it creates gets 0666 less the umask. A file of the process's own
    // (CreateOwnFile) is refused when its name holds a link or another file, and, except
    // with ReadToProve (a read whose bytes are checked against what was written), when it
    // has a second name.
    bool Open(const std::string& path, Mode mode);
    bool IsOpen() const { return fd_ >= 0; }
    bool Close();

    // Reads up to n bytes at pos; returns the count (0 at the end), -1 on error.
    int64_t ReadAt(int64_t pos, void* buf, size_t n);
    // Reads n bytes at pos, fewer only where the file ends; the count, -1 on error.
    int64_t ReadFullAt(int64_t pos, void* buf, size_t n);
    // Writes all n bytes at pos; false on any error or short write.
    bool WriteAt(int64_t pos, const void* buf, size_t n);
    // Current size in bytes, -1 on error.
    int64_t Size() const;
    // The open file's status (fstat); false, with the reason in LastError(), when the
    // system does not give it.
    bool Status(OpenFileStatus& status);
    bool Truncate(int64_t size);
    // Gives back the storage of the n bytes at pos, which will not be read again (they
    // read as zeros; the size stays). False where the system cannot; nothing changes then.
    bool Discard(int64_t pos, int64_t n);
    // Reads and writes go past the system's file cache (on) or through it (off), where
    // the system can. While past it, positions, counts and buffer addresses must be
    // multiples of CacheBypassAlign. False when the system cannot; nothing changes then.
    bool SetCacheBypass(bool on);
    static constexpr size_t CacheBypassAlign = 4096;

    // Copies n bytes of this file from pos to `out` at outPos, in the kernel where the
    // system can (copy_file_range), else through one 1 MiB buffer. False on any error
    // or when this file ends before n bytes (the reason in out's or this LastError(),
    // EndedEarly for the latter).
    bool CopyRangeTo(int64_t pos, int64_t n, NativeFile& out, int64_t outPos);
    static constexpr const char* EndedEarly = "ファイルが途中で終わっています";
    // CopyRangeTo through the system's sendfile where it can: a copy made so reads back
    // faster than one made by copy_file_range on some file systems. The rest, where
    // sendfile stops, goes through CopyRangeTo.
    bool SendRangeTo(int64_t pos, int64_t n, NativeFile& out, int64_t outPos);

    // Why Open refused a FIFO, a device or a socket (a folder is the system's EISDIR).
    static constexpr const char* NotRegular = "通常のファイルではありません";

    // The system's description of the last failure of this object.
    const std::string& LastError() const { return error_; }

private:
    // Before a write, a cut or a discard: true unless the file is one of the process's
    // own (CreateOwnFile) that has gained a second name, which would see the change.
    bool MayChange();

    int fd_ = -1;
    std::string error_;
    std::string ownPath_; // the name of a file of the process's own; empty for any other
};

// Buffered writers of large files write whole pages: a write that ends inside a page of
// a file has the system read that page from the disk first when it is not in its cache
// (a file written over long after it was written). They end their writes on multiples
// of their buffer's size, so that the writes of a long run are the same whole blocks. Of
// n bytes to be written at file position `at`, the count that ends on a multiple of
// `block` (a power of two, a page or more); all n when none lies in them.
inline constexpr int64_t FilePageBytes = 4096;
inline size_t WholeBlockBytes(int64_t at, size_t n, size_t block) {
    const int64_t b = static_cast<int64_t>(block);
    const int64_t end = (at + static_cast<int64_t>(n)) / b * b;
    return end > at ? static_cast<size_t>(end - at) : n;
}

// Status of a path.
struct PathStatus {
    bool Exists = false;
    bool IsDirectory = false;
    bool IsRegular = false; // a plain file: not a folder, device, FIFO or socket
    bool ReadOnly = false;  // the owner may not write it
    int64_t Size = 0;       // bytes, for a plain file
};
PathStatus GetPathStatus(const std::string& path);

enum class ClearReadOnlyResult { Done, AccessDenied, Failed };
// Gives the owner write permission.
ClearReadOnlyResult ClearReadOnly(const std::string& path);

// Removes the file. A file of the process's own (CreateOwnFile) is removed only from the
// folder it was made in, through the handle taken on that folder then (never through a
// link or a folder put under its name since), and only while its name there holds the
// file made; whatever else holds the name, there or under the path as it reads now, is
// left and noted (FilesLeft). Its name is no longer the process's own either way.
bool RemoveFile(const std::string& path);
// Removes the file on a thread of its own: giving back the storage of a large file takes
// the system long, and the caller need not wait for it. The name is free at once (the
// file waits under a name of its own beside it, or goes at once when it cannot move):
// a file made again under that name is never removed by the thread. The files handed
// over are removed in turn, before the process ends normally. A file of the process's
// own is moved aside and removed as RemoveFile removes it: within its folder's handle,
// only while it is the file made.
void RemoveFileLater(const std::string& path);
// RemoveFileLater of every file of the process's own (CreateOwnFile) made in `folder`
// whose name ends in `suffix`, and only when the folder they were made in is the folder
// of identity `held` (the one its lock holds, InstanceLock::HeldIdentity): each goes only
// while its name in that folder holds the file made; a file it never made is never
// taken. The number handed over.
size_t RemoveFolderFilesLater(const std::string& folder, const std::string& suffix, const FileIdentity& held);
// What removals of files of the process's own left since the last call, because the name
// held another file (a link, another file, a folder put in the place of theirs): one
// line each, naming the file and what holds its name.
std::vector<std::string> FilesLeft();
// Waits until every file handed to RemoveFileLater by this process is removed.
void FinishFileRemovals();
// The same for at most maxWaitMs milliseconds (0: only looks); true when none is left.
bool FileRemovalsFinished(int maxWaitMs);
// How many files handed to RemoveFileLater are not removed yet.
size_t FileRemovalsLeft();
// Tests only: called with the path on the thread that removes a file, just before
// RemoveFile removes it (a disk slow to give back the room of large files). An empty
// function removes it; set it only while no removal runs.
void SetRemoveFileHook(std::function<void(const std::string&)> hook);
// While one lives, the removing thread takes no file (FinishFileRemovals still removes
// them all): the removals then come as late as they can, after whatever the program
// does next.
class FileRemovalHold {
public:
    FileRemovalHold();
    ~FileRemovalHold();
    FileRemovalHold(const FileRemovalHold&) = delete;
    FileRemovalHold& operator=(const FileRemovalHold&) = delete;
};
// Renames `from` to `to`, replacing `to` atomically when it exists.
bool ReplaceFile(const std::string& from, const std::string& to);
// Removes `path` only while it names the regular file `id`, through a handle on its
// folder: the file first moves to a name of its own beside it, and goes only when that
// name holds it; whatever took `path` between the look and the move is put back. False
// (errno set) when it was not removed: another file, or none, is there, or the folder
// refuses.
bool RemoveFileIfSame(const std::string& path, const FileIdentity& id);
// The system's description of the error of the last failed call of this thread.
std::string LastSystemError();

// How many files this process may have open at once (the soft limit), at least 20.
int OpenFileLimit();
// Raises the soft limit of open files to the hard limit; called once at start-up by the
// program, the benchmarks and the tests (tools keep many outputs open at once).
void RaiseOpenFileLimit();
// Descriptors an output being written holds (AtomicOutputFile: the temporary without a
// name and the handle that writes it).
inline constexpr int DescriptorsPerOutput = 2;
// How many files of `descriptorsEach` descriptors each may be opened now beside those the
// process holds, a reserve kept for the rest of the program (a quarter of the limit, at
// most 64); at least 1. Commands that keep many files open at once size their passes by it.
size_t FilesOpenAtOnce(int descriptorsEach);

// Creates the folder when missing. Private: mode 0700, and an existing entry must
// be a real folder (not a link) owned by the user, else false.
bool EnsurePrivateFolder(const std::string& path);
// Creates the folder when missing (ordinary permissions); true when it exists afterwards.
bool EnsureFolder(const std::string& path);

// The temporary folder, without a trailing separator: the first of $TMPDIR, $TMP, $TEMP
// and $TEMPDIR that is set, as it is set (whether a folder or not; what is made in it
// says so), else the system's.
std::string UserTempBase();

// The user's private work folder for the application: "<temp>/<app>-<uid>", the
// temporary folder being $TMPDIR or the system's (shared between users, hence the
// user's number and the private mode). Not created here.
std::string UserWorkFolder(const std::string& appName);

// Gives `to` the permission bits of `from` (a replaced file keeps its mode).
void CopyPermissions(const std::string& from, const std::string& to);

// The path with symbolic links resolved when it exists, else unchanged.
std::string ResolvePath(const std::string& path);

// Creates a new empty file "<prefix><hex><suffix>" in `folder` exclusively and returns
// its path; empty on failure.
std::string CreateUniqueTempFile(const std::string& folder, const std::string& prefix,
                                 const std::string& suffix = ".tmp");
// Creates a new empty file at `path` exclusively; false when it exists or fails.
bool CreateExclusiveFile(const std::string& path);

// ---- Files the process makes for itself ---------------------------------------------
// A file that CreateOwnFile made is the process's own under its name from then on, until
// RemoveFile or RemoveFileLater frees that name: it was made exclusively, never through
// a link, and its identity was kept at that moment. Every NativeFile::Open of that name
// opens it without following a link, and never creates or truncates another file there
// before it is proven: it refuses, naming the file, whatever is not the file made there
// (a link, another file put in its place, the file with a second name, anything but a
// regular file), so that nothing of anyone else is read, written or cut through it. A
// handle on it writes, cuts or discards nothing once the file has a second name.

// Makes a new empty file at `path` exclusively, as the process's own; false when a name
// is there already (errno EEXIST) or the file cannot be made. It is made through a
// handle on its folder taken when the first file of the process's own was made there,
// never through a link: that folder's name must then name a real folder of this user.
bool CreateOwnFile(const std::string& path);
// CreateUniqueTempFile for a file of the process's own.
std::string CreateOwnTempFile(const std::string& folder, const std::string& prefix,
                              const std::string& suffix = ".tmp");
// Why `path`, a name of a file of the process's own, no longer names the file made there
// alone (a link, another file, a second name, not a regular file), naming it; empty while
// it does, when nothing is there, and for any other name. (Open proves what it opens
// itself; this tells a caller before it uses the name.)
std::string OwnFileChange(const std::string& path);

// After the process put a file it made itself (of identity `made`) in the place of `path`
// by a rename or a link (an output committed over a file of its own): when `path` is a
// name of the process's own and names that file now, it is the process's own file there.
void OwnNamePlaced(const std::string& path, const FileIdentity& made);

// Removes everything inside `folder` (files and folders, links removed themselves, never
// followed) and keeps the folder, all through handles taken without following a link,
// and only when `folder` is the folder of identity `held` (the one a lock of the
// process holds, InstanceLock::HeldIdentity): a link or another folder put in its place
// loses nothing. Entries of the folder itself that `keep` gives true for stay. The number
// of entries that could not be removed.
size_t RemoveFolderContents(const std::string& folder, const FileIdentity& held,
                            const std::function<bool(const std::string&)>& keep = {});

// Names (not paths) of the regular files in `folder` whose names end in `suffix`.
std::vector<std::string> ListFilesWithSuffix(const std::string& folder, const std::string& suffix);

} // namespace dv
