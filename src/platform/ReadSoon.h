// Whether the system's cache holds a file's pages, asked without having it read any: a
// reader going from the end of a file to its start tells by it whether the file is in the
// cache, and reads in long forward stretches only where it is not (the system reads ahead
// of a reader going forward).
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

    // Opens the file for these questions alone; false where it cannot (HoldsWhole then
    // says false).
    bool Open(const std::string& path);
    // Whether the system holds every page of the n bytes at pos in its cache now, asked
    // without having it read any; false where it does not or cannot tell.
    bool HoldsWhole(int64_t pos, size_t n);

private:
    int fd_ = -1;
};

} // namespace dv
