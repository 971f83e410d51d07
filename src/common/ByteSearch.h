// A fast search for a byte sequence: the building block of the character-aware
// searches (FindAtCharStart), which check only the candidates it finds.
#pragma once

#include <cstddef>
#include <string_view>

namespace dv {

// First position at or after `from` where `pattern` occurs byte for byte; npos when
// none or the pattern is empty. Candidates are found 16 or 32 bytes at a time by the
// pattern's first two and last bytes together, which are rarely all matched by chance
// even in Japanese text where every lead byte is frequent.
size_t FindBytes(std::string_view text, std::string_view pattern, size_t from = 0);

} // namespace dv
