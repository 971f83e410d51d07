// Status of one folder entry, folder enumeration and a sequential reader that opens
// regular files only. The file tools that walk folders and read files they did not
// create use these, so that a link loop, a FIFO or a device can never stall them.
#pragma once

#include <cstddef>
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
// The status of what the path names, links followed.
EntryStatus GetTargetStatus(const std::string& path);

// Names of the entries of a folder in the order the file system returns them, "."
// and ".." left out. False when the folder cannot be read.
bool ListFolderEntries(const std::string& folder, std::vector<std::string>& names);

// Reads a regular file from its start. Open refuses anything else (a FIFO is opened
// without waiting for a writer, then refused), so a read never blocks for ever.
class RegularFileReader {
public:
    enum class OpenResult { Ok, NotRegular, Failed };

    RegularFileReader() = default;
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    OpenResult Open(const std::string& path);
    // Up to n bytes; 0 at the end, -1 on a read error.
    int64_t Read(void* buffer, size_t n);
    // Size when it was opened.
    uint64_t Size() const { return size_; }
    void Close();

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

} // namespace dv
