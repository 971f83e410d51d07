// Grouped numbers, kanji money units, zeros that begin numbers, number extraction
// and decimal, hexadecimal and octal reading. Texts are CP932 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dv {

// The value in decimal with thousands separators (InsertThousandsSeparators).
std::string FormatGroupedNumber(int value);
// "," before the last three characters (4-6 characters) or the last three and six
// (7-9); other lengths unchanged. A leading "-" is kept in front of the grouping.
std::string InsertThousandsSeparators(std::string_view digits);
// The half-width digits of the text, with "." (keepPoint) and one leading "-"
// (keepMinus, when the first kept character is "-").
std::string ExtractNumber(std::string_view text, int keepPoint, int keepMinus);
// The text without the zeros that begin a number inside it.
std::string StripNumberLeadingZeros(std::string_view text);
// value with the units 兆, 億 and 万, then "円" (yen) and the fraction, "-" in front
// (negative). 0 gives "0".
std::string FormatKanjiUnits(int64_t value, int yen, int negative, std::string_view fraction);
// Value of 1-8 hexadecimal / 1-11 octal digits; -1 when invalid or above 2147483647.
int HexTextToInt(std::string_view text);
int OctalTextToInt(std::string_view text);
// The leading decimal number of a text as the run-time library's text-to-integer
// reading gives it: leading white space and one sign allowed, reading stops at the
// first other byte, 0 without digits, clamped to the int range.
int NumberValue(std::string_view text);
// The leading decimal number of a text as the run-time library's text-to-double
// reading gives it for decimal texts: leading white space and one sign allowed,
// digits with an optional decimal point and exponent, reading stops at the first
// other byte; 0 without digits. No infinity, NaN or hexadecimal forms are read
// ("nan" and "0x1A" give 0 and 0); a value beyond the double range is +-HUGE_VAL.
double DecimalValue(std::string_view text);
// The number a text begins with, as DecimalValue reads it (blanks, sign, digits,
// point, exponent; 0 without a number). Locale-free.
inline double ReadDecimalPrefix(std::string_view text) {
    return DecimalValue(text);
}
// value in fixed point with `decimals` (0..7 in the commands, at most 100; 0: no point), rounded
// to the nearest with an exact half (of the double's exact value) away from zero, a
// "-" for negative values (not for a value that rounds to zero), no grouping.
// nonZero: trailing "0"s after the point go, then a point left at the end. Locale-
// free. A value that is not finite gives an empty text.
std::string FormatFixed(double value, int decimals, bool nonZero);

} // namespace dv
