// Test texts are written as UTF-8 literals. J turns one into the CP932 bytes the code
// works on, U turns CP932 back into UTF-8 for comparisons that read well when they
// fail, and Chars lets a u8 literal stand where plain char text is expected.
#pragma once

#include <string>
#include <string_view>

#include "platform/Cp932.h"

namespace dv::test {

inline std::string J(std::u8string_view utf8) {
    return Sjis(utf8);
}

inline std::string U(std::string_view cp932) {
    return Cp932ToUtf8(cp932);
}

inline const char* Chars(const char8_t* utf8) {
    return reinterpret_cast<const char*>(utf8);
}

} // namespace dv::test
