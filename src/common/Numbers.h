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
// The data's number: the longest decimal prefix of the text, the one reading of
// numbers every command uses. Leading white space, one sign, digits with an
// optional decimal point and exponent ("1.5e3", ".5", "5."); reading stops at the
// first other byte, 0 without digits. Hexadecimal, "inf", "Infinity" and "nan" are
// no numbers (they read 0); full-width digits are no digits. A value beyond the
// double range is +-HUGE_VAL, one too small for it +-0. Locale-free.
double DecimalValue(std::string_view text);
// A count or amount read as a whole number: leading white space, one sign and the
// decimal digits up to the first other byte ("12.5" reads 12, "1,234" reads 1), 0
// without digits. The value is not clamped to an integer type: it is the nearest
// double (+-HUGE_VAL beyond the double range).
double WholeNumberValue(std::string_view text);
// value in fixed point with `decimals` (0..7 in the commands, at most 100; 0: no point), rounded
// to the nearest with an exact half (of the double's exact value) away from zero, a
// "-" for negative values (not for a value that rounds to zero), no grouping.
// nonZero: trailing "0"s after the point go, then a point left at the end. Locale-
// free. A value that is not finite gives an empty text.
std::string FormatFixed(double value, int decimals, bool nonZero);

} // namespace dv
