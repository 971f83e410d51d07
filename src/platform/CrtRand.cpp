/*
 * Steps one shared 32-bit state, which seeding replaces.
 */
#include "platform/CrtRand.h"

namespace dv {
namespace {
uint32_t g_state = 1;
}

void CrtSrand(uint32_t seed) {
    g_state = seed;
}

int CrtRand() {
    // Wraps modulo 2^32; state 1 becomes 2745024, giving 41.
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

} // namespace dv
