// What a file's status says of its bytes without reading them: its identity (device,
// inode), its length and its time of last change. A change of the file's bytes, its
// length or its name's file moves at least one of these, once the system's clock for file
// times has passed the change time noted (see ChangeTimeSettled).
#pragma once

#include <cstdint>
#include <string>

namespace dv {

// What tells one file from another while it exists: the device it lives on and its
// number there (the inode). Two names with one identity are one file.
struct FileIdentity {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    bool Known() const { return Device != 0 || Inode != 0; }
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileStamp {
    FileIdentity Identity;
    int64_t Size = -1;
    int64_t ChangeSec = 0, ChangeNsec = 0;
    bool SameFile(const FileStamp& o) const { return Identity == o.Identity; }
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file at `path`, a link not followed; false with the system's
// reason in `error` when it has no status, or is no regular file.
bool ReadFileStamp(const std::string& path, FileStamp& stamp, std::string& error);

// True when any later change of the file gets a change time after the stamp's: the file
// clock passed it, or it came from a finer clock (a change after a look at the status is
// stamped later). A file system of whole seconds (no fraction) needs the next second.
// Waits for that at most `maxWaitMs` milliseconds (the clock ticks every few ms).
bool ChangeTimeSettled(const FileStamp& stamp, int maxWaitMs);

} // namespace dv
