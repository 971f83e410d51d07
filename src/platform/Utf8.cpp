#include "platform/Utf8.h"

#include <cstdint>
#include <cstring>

namespace dv {

namespace {

// The length of an ASCII byte or of a character of two or three bytes at p that reads
// whole without the reader's ranges (no overlong form, no surrogate): 0 for any other.
inline size_t PlainCharAt(const char* p, size_t left) {
    const auto b = [p](size_t k) { return static_cast<unsigned char>(p[k]); };
    if (left == 0) return 0;
    if (b(0) < 0x80) return 1;
    if (left >= 2 && b(0) >= 0xC2 && b(0) <= 0xDF && (b(1) & 0xC0) == 0x80) return 2;
    if (left >= 3 && b(0) >= 0xE1 && b(0) <= 0xEF && b(0) != 0xED && (b(1) & 0xC0) == 0x80 &&
        (b(2) & 0xC0) == 0x80)
        return 3;
    return 0;
}

} // namespace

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
            if (const size_t k = PlainCharAt(p + i, n - i)) {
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
