// Character classes of Shift-JIS text and conversions between the full-width and
// half-width forms of digits, letters, symbols and katakana. Texts are CP932 bytes.
// Conversions and removals work on whole characters (code-page step), so the trail
// byte of a double-byte character is never taken for a half-width character.
#pragma once

#include <string>
#include <string_view>

namespace dv {

// Tests of whole texts (1 or 0).
int StartsWithDigit(std::string_view text);
int IsAllDigits(std::string_view text, int alreadyHalf);
int IsDigitsOrPoint(std::string_view text);
int IsAlphanumericText(std::string_view text, int alreadyHalf);
int IsAlphanumericOrSymbolText(std::string_view text, int alreadyHalf);
int ContainsHalfWidthKana(std::string_view text);
// mode 0 every character, 1 the first, 2 the last, 3 some character is of `kind`
// (kinds 0-11: half digit, upper, lower, kana, other single byte, full digit,
// full upper, full lower, full katakana, hiragana, kanji rows, other double byte).
int TestCharKind(std::string_view text, int mode, int kind);

// Whether ch occurs in the set (character-aware); an empty ch gives 1.
int IsSymbolChar(std::string_view ch, int fullWidth);
int IsFullWidthDigit(std::string_view ch);
int IsFullWidthLetter(std::string_view ch);

std::string FullWidthDigitsToHalf(std::string_view text);
std::string FullWidthLettersToHalf(std::string_view text);
std::string FullWidthSymbolsToHalf(std::string_view text);
std::string RemoveDigits(std::string_view text, int halfOnly);
std::string RemoveLetters(std::string_view text, int halfOnly);
std::string RemoveSymbols(std::string_view text, int halfOnly);
// toFull nonzero: half-width katakana to full width (voiced pairs become one
// character); zero: full-width katakana to half width.
std::string ConvertKanaWidth(int toFull, std::string_view text);

// Upper-cases the text in place: a-z and the double-byte Latin, Greek and Cyrillic
// letters of CP932. Roman numerals and every other character stay as they are. Unlike
// the width conversions it keeps each character's width: ａ becomes Ａ, not A.
void UpperCaseCp932(std::string& text);
// The reverse mapping: A-Z and the double-byte Latin, Greek and Cyrillic capitals.
void LowerCaseCp932(std::string& text);

} // namespace dv
