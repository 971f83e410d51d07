// Shift-JIS lead-byte tests. Two rules are in use:
//  * IsLeadByte: the byte test of the program's own scanning loops (0x81-0x9F,
//    0xE0-0xFE); the byte after a lead byte belongs to it whatever its value.
//  * IsCp932Lead: the lead bytes of code page 932 (0x81-0x9F, 0xE0-0xFC), used
//    where the code-page step applies (a lead byte before the end of text is then
//    a one-byte character).
#pragma once

#include <cstddef>
#include <string_view>

namespace dv {

constexpr bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE); }
constexpr bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Number of delimiter bytes outside double-byte characters, plus one (byte test).
// The one scanning rule behind CountDelimitedFields and the store's CountFieldsInLine.
inline int CountDelimiters(std::string_view text, char delimiter) {
    int count = 1;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c))
            ++i;
        else if (text[i] == delimiter)
            ++count;
    }
    return count;
}

} // namespace dv
