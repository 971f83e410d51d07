// A moment of full disk for the writes a library makes through the C library's streams
// (fwrite), which a library may leave unchecked: the xlsx writer's files in the work
// folder. The test program defines fwrite itself (StdioFaults.cpp); unarmed, it is the C
// library's.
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

} // namespace dv::test
