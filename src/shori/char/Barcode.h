// Check characters of the barcode and number types, stateless.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dv {

class CBarcode {
public:
    // Value of an NW-7 character (case ignored, so a-d are the start/stop characters),
    // or -1.
    static int Nw7CharValue(char c);
    // The modulus-16 check character of the text; "" when a character has no value.
    static std::string Nw7CheckCharacter(std::string_view text);
    // Value of a Code 39 character (exact: lower-case letters have none), or -1.
    static int Code39CharValue(char c);
    // The modulus-43 check character of the text ("0" for an empty text); "" when a
    // character has no value.
    static std::string Code39CheckCharacter(std::string_view text);
    // Check digit 1..9 of a 12-digit corporate number body.
    static int CorporateNumberCheckDigit(std::string_view digits);
    // Check digit 0..9 of an 11-digit individual number body.
    static int IndividualNumberCheckDigit(int64_t number);
};

} // namespace dv
