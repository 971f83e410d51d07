// The process's resident memory as the system counts it, for tests that check that
// memory given back does not stay with the process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace dv::test {

// AddressSanitizer holds freed memory back (its quarantine), pads every block and keeps
// shadow memory beside the heap: resident figures say nothing about the program there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// A field of /proc/self/status in bytes ("RssAnon", "VmRSS", "VmHWM"); -1 where the
// system does not say.
inline int64_t ResidentBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string name = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0) return std::stoll(line.substr(name.size())) * 1024;
    return -1;
}

// Resets VmHWM, the most resident memory so far, to the memory resident now.
inline bool ResetResidentPeak() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (f == nullptr) return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

} // namespace dv::test
