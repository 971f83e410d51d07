// Numbers stored little-endian in a file's bytes (the compound file, a binary workbook's
// records).
#pragma once

#include <cstdint>

namespace dv {

inline unsigned Le16(const unsigned char* p) {
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}
inline uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace dv
