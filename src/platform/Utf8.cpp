#include "platform/Utf8.h"

#include <cstdint>
#include <cstring>

namespace dv {

size_t Utf8Prefix(std::string_view text) {
    Utf8Reader reader;
    const char* p = text.data();
    const size_t n = text.size();
    size_t whole = 0;
    for (size_t i = 0; i < n; ++i) {
        // Between characters, ASCII is taken eight bytes at a time, and a character of
        // two or three bytes that can only be whole at once.
        if (!reader.Begun()) {
            uint64_t word;
            while (i + 8 <= n && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080u) == 0)) i += 8;
            if (const size_t k = PlainUtf8CharAt(p + i, n - i)) {
                i += k - 1;
                whole = i + 1;
                continue;
            }
            whole = i;
            if (i == n) break;
        }
        const Utf8Reader::Step step = reader.Take(static_cast<unsigned char>(p[i]));
        if (step == Utf8Reader::Bad) break;
        if (step == Utf8Reader::Char) whole = i + 1;
    }
    return whole;
}

bool IsValidUtf8(std::string_view text) {
    return Utf8Prefix(text) == text.size();
}

size_t Utf8CharAt(std::string_view text) {
    Utf8Reader reader;
    for (size_t i = 0; i < text.size() && i < 4; ++i) {
        const Utf8Reader::Step step = reader.Take(static_cast<unsigned char>(text[i]));
        if (step == Utf8Reader::Bad) return 0;
        if (step == Utf8Reader::Char) return i + 1;
    }
    return 0;
}

} // namespace dv
