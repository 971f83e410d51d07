/*
 * Continues a running CRC-32 through libdeflate.
 */
#include "platform/Crc32.h"

#include <libdeflate.h>

namespace dv {

uint32_t Crc32(uint32_t running, const void* bytes, size_t count) {
    // A null buffer makes libdeflate return 0, which would lose `running`.
    return count == 0 ? running : libdeflate_crc32(running, bytes, count);
}

} // namespace dv
