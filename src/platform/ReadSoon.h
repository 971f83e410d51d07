// Reads of a file from the system's cache alone: a reader going from the end of a file to
// its start tells by them whether the file is in the cache, and reads in long forward
// stretches only where it is not (the system reads ahead of a reader going forward).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dv {

class ReadSoon {
public:
    ReadSoon() = default;
    ~ReadSoon();
    ReadSoon(const ReadSoon&) = delete;
    ReadSoon& operator=(const ReadSoon&) = delete;

    // Opens the file for these reads alone; false where it cannot (ReadCached then
    // reads nothing).
    bool Open(const std::string& path);
    // Whether the system holds every page of the n bytes at pos in its cache now, asked
    // without having it read any; false where it does not or cannot tell.
    bool HoldsWhole(int64_t pos, size_t n);
    // Reads the n bytes at pos into buf only where the system holds them all in its
    // cache already, without waiting for the disk: the count read, or -1 where they are
    // not all there (or the system cannot tell), and nothing is asked for.
    int64_t ReadCached(int64_t pos, char* buf, size_t n);

private:
    int fd_ = -1;
};

} // namespace dv
