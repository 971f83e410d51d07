#include "platform/CNumber.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <locale.h>
#endif

namespace dv {

namespace {

double StrtodC(const char* text) {
#ifdef _WIN32
    static const _locale_t c = _create_locale(LC_NUMERIC, "C");
    return _strtod_l(text, nullptr, c);
#else
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(text, nullptr, c);
#endif
}

} // namespace

double AtofC(std::string_view text) {
    // Field texts are short: a copy on the stack gives the terminating NUL.
    char small[64];
    if (text.size() < sizeof small) {
        std::memcpy(small, text.data(), text.size());
        small[text.size()] = '\0';
        return StrtodC(small);
    }
    return StrtodC(std::string(text).c_str());
}

} // namespace dv
