// Faults of the C library's streams in files of a folder: a moment of full disk for the
// writes a library makes through fwrite, which it may leave unchecked (the xlsx writer's
// files in the work folder), and a failed read through fread (the sheets the office suite
// wrote). The test program defines fwrite and fread itself (StdioFaults.cpp); unarmed,
// they are the C library's.
#pragma once

#include <cstddef>
#include <string>

namespace dv::test {

// While it lives, the writes of at least `minBytes` by fwrite to files in `folder`
// (counted from 1 over this object's life) numbered first .. first + count - 1 fail as
// on a full disk: nothing is written and errno is ENOSPC.
class StdioWriteFault {
public:
    StdioWriteFault(const std::string& folder, int first, int count, size_t minBytes = 1024);
    ~StdioWriteFault();
    StdioWriteFault(const StdioWriteFault&) = delete;
    StdioWriteFault& operator=(const StdioWriteFault&) = delete;
    // The writes to the folder counted so far, and those that failed.
    int Seen() const;
    int Failed() const;
};

// While it lives, the reads by fread of files in `folder` (counted from 1 over this
// object's life) numbered first .. first + count - 1 fail as a failing disk does: nothing
// is read, errno is EIO, and the stream is not at its end.
class StdioReadFault {
public:
    StdioReadFault(const std::string& folder, int first, int count);
    ~StdioReadFault();
    StdioReadFault(const StdioReadFault&) = delete;
    StdioReadFault& operator=(const StdioReadFault&) = delete;
    // The reads of the folder counted so far, and those that failed.
    int Seen() const;
    int Failed() const;
};

} // namespace dv::test
