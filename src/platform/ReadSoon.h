// Asks for parts of a file ahead of a reader whose order the system does not foresee:
// it reads ahead of a reader going forward by itself, never of one going from the end of
// a file to its start, who would otherwise wait for every block out of its cache.
#pragma once

#include <cstdint>
#include <string>

namespace dv {

class ReadSoon {
public:
    ReadSoon() = default;
    ~ReadSoon();
    ReadSoon(const ReadSoon&) = delete;
    ReadSoon& operator=(const ReadSoon&) = delete;

    // Opens the file for the asks alone; false where it cannot or the system takes no
    // asks (Ask then does nothing).
    bool Open(const std::string& path);
    // Asks the system to start reading the n bytes at pos into its cache, and returns
    // at once: the reader finds them there when it comes to them.
    void Ask(int64_t pos, int64_t n);

private:
    int fd_ = -1;
};

} // namespace dv
