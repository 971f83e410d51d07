// CRC-32 of the zip format (and zlib's, PNG's): the reflected polynomial 0xEDB88320,
// the register inverted before the first byte and after the last. On libdeflate, which
// picks the fastest way the processor offers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dv {

// The CRC of `count` bytes continued from `running`, the CRC of the bytes before them
// (0 before the first byte): Crc32(Crc32(0, a), b) is the CRC of a followed by b.
uint32_t Crc32(uint32_t running, const void* bytes, size_t count);

} // namespace dv
