// The classic C run-time random generator with its exact sequence:
// state = state * 214013 + 2531011, result = (state >> 16) & 0x7FFF.
// One process-wide instance, as the random choices of the program expect.
#pragma once

#include <cstdint>

namespace dv {

inline constexpr int CrtRandMax = 0x7FFF;

void CrtSrand(uint32_t seed);
int CrtRand();

} // namespace dv
