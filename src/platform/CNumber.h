// Number reading of the C run-time in the "C" locale, whatever locale the program
// runs in: the decimal point is always ".".
#pragma once

#include <string_view>

namespace dv {

// The value the run-time's atof gives for the text: leading white space skipped, the
// longest prefix that reads as a number (decimal, exponent, hexadecimal, "inf",
// "nan"), 0 when there is none. A NUL byte ends the text.
double AtofC(std::string_view text);

} // namespace dv
