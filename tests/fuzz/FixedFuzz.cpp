// Fuzz target of fixed-point formatting: FormatFixed against the exact decimal
// expansion of the double (long arithmetic), for any double and 0..100 decimals.
//
// Input: 8 bytes, the double's bits (little-endian); byte 8, the decimals (0..100 by
// remainder); the 8 bytes may also be read as an odd significand placed at
// 2^-(decimals + 1) (bit 0 of byte 9), so that exact halves come often.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../support/ExactDecimal.h"
#include "common/Numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10) return 0;
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | data[i];
    const int decimals = data[8] % 101;
    double value;
    if (data[9] & 1) {
        value = std::ldexp(static_cast<double>((bits >> 11) | 1), -(decimals + 1));
        if (data[9] & 2) value = -value;
    } else {
        std::memcpy(&value, &bits, sizeof value);
    }
    const std::string got = dv::FormatFixed(value, decimals, false);
    const std::string want = std::isfinite(value) ? dv::test::ReferenceFixed(value, decimals) : "";
    if (got != want) {
        std::fprintf(stderr, "%a with %d decimals: \"%s\", exactly rounded \"%s\"\n", value, decimals,
                     got.c_str(), want.c_str());
        std::abort();
    }
    const std::string trimmed = dv::FormatFixed(value, decimals, true);
    if (got.compare(0, trimmed.size(), trimmed) != 0) {
        std::fprintf(stderr, "%a: \"%s\" is no prefix of \"%s\"\n", value, trimmed.c_str(), got.c_str());
        std::abort();
    }
    return 0;
}
