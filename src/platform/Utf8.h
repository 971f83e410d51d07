// Reading UTF-8 strictly: no overlong form, no surrogate, nothing past U+10FFFF. Every
// place that asks whether bytes are UTF-8, or decodes them, reads them here.
#pragma once

#include <cstddef>
#include <string_view>

namespace dv {

// Reads UTF-8 a byte at a time, so that a text given in blocks reads as one.
class Utf8Reader {
public:
    enum Step {
        Char, // the byte ends a character: Code()
        More, // the character goes on
        Bad,  // the byte cannot stand here
    };
    // Takes the next byte. At Bad after a character was begun (Begun() before the call),
    // the bytes of that character so far are no character and `b` was not taken: it is
    // to be given again. At Bad otherwise, `b` was taken (it starts no character).
    Step Take(unsigned char b) {
        if (need_ == 0) {
            if (b < 0x80) {
                code_ = b;
                return Char;
            }
            if (b >= 0xC2 && b <= 0xDF)
                need_ = 1, code_ = b & 0x1F;
            else if (b >= 0xE0 && b <= 0xEF)
                need_ = 2, code_ = b & 0x0F, lo_ = b == 0xE0 ? 0xA0 : 0x80, hi_ = b == 0xED ? 0x9F : 0xBF;
            else if (b >= 0xF0 && b <= 0xF4)
                need_ = 3, code_ = b & 0x07, lo_ = b == 0xF0 ? 0x90 : 0x80, hi_ = b == 0xF4 ? 0x8F : 0xBF;
            else
                return Bad;
            return More;
        }
        const bool fits = b >= lo_ && b <= hi_;
        lo_ = 0x80, hi_ = 0xBF;
        if (!fits) {
            need_ = 0;
            return Bad;
        }
        code_ = code_ << 6 | (b & 0x3F);
        return --need_ == 0 ? Char : More;
    }
    // A character is begun and not ended.
    bool Begun() const { return need_ != 0; }
    char32_t Code() const { return code_; }

private:
    int need_ = 0;
    unsigned char lo_ = 0x80, hi_ = 0xBF;
    char32_t code_ = 0;
};

// The bytes of the whole characters that `text` begins with.
size_t Utf8Prefix(std::string_view text);

// The length of the character at the start of `text`, 0 when none reads there.
size_t Utf8CharAt(std::string_view text);

// True when the bytes are UTF-8, whole.
bool IsValidUtf8(std::string_view text);

// The length of an ASCII byte, or of a character of two or three bytes, at p that reads
// whole without the reader's ranges (no overlong form, no surrogate); 0 for any other
// (a reader tells those). For the loops that take the common characters at once.
inline size_t PlainUtf8CharAt(const char* p, size_t left) {
    const auto b = [p](size_t k) { return static_cast<unsigned char>(p[k]); };
    if (left == 0) return 0;
    if (b(0) < 0x80) return 1;
    if (left >= 2 && b(0) >= 0xC2 && b(0) <= 0xDF && (b(1) & 0xC0) == 0x80) return 2;
    if (left >= 3 && b(0) >= 0xE1 && b(0) <= 0xEF && b(0) != 0xED && (b(1) & 0xC0) == 0x80 &&
        (b(2) & 0xC0) == 0x80)
        return 3;
    return 0;
}

} // namespace dv
