// Status of one folder entry (links not followed) and folder enumeration, for the file
// tools that walk folders: a link is never entered, so a link loop cannot trap a walk.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace dv {

enum class EntryKind {
    Missing, // no status
    File,    // a regular file
    Folder,
    Link,  // a symbolic link (only when links are not followed)
    Other, // FIFO, socket, device
};

struct EntryStatus {
    EntryKind Kind = EntryKind::Missing;
    uint64_t Size = 0;
    // Creation from the birth time where the file system keeps one, else the last write.
    std::time_t Created = 0;
    std::time_t Modified = 0;
    bool Hidden = false;   // the name begins with "."
    bool ReadOnly = false; // the owner may not write

    bool Exists() const { return Kind != EntryKind::Missing; }
    bool IsFolder() const { return Kind == EntryKind::Folder; }
    bool IsRegular() const { return Kind == EntryKind::File; }
    // The attribute letters in the order A C H R D S T; this system knows H, R and D.
    std::string Attributes() const;
};

// The entry's own status: a symbolic link is reported as a link, never followed.
EntryStatus GetEntryStatus(const std::string& path);

// Names of the entries of a folder in the order the file system returns them, "."
// and ".." left out. False when the folder cannot be read.
bool ListFolderEntries(const std::string& folder, std::vector<std::string>& names);

// True when both paths exist and name one file (links followed): on a file system
// that ignores case, "a.txt" and "A.txt".
bool IsSameFile(const std::string& a, const std::string& b);

// Last-access and last-write times of a file (links followed), to nanoseconds where
// the file system keeps them.
struct FileTimes {
    int64_t AccessSec = 0, AccessNsec = 0;
    int64_t WriteSec = 0, WriteNsec = 0;
};
// False when the file has no status.
bool ReadFileTimes(const std::string& path, FileTimes& times);
// Sets both times on the file; false when they cannot be set.
bool WriteFileTimes(const std::string& path, const FileTimes& times);

// The birth time of the open file `fd`, to nanoseconds, where its file system keeps one;
// false when it gives none (or on a system without it).
bool ReadBirthTime(int fd, int64_t& sec, int64_t& nsec);

} // namespace dv
