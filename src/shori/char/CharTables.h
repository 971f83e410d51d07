// The built-in character tables of the character commands: the pair tables of the
// character-type conversion, the look-alike tables of the look-alike correction and
// the barcode character sets of the check digits.
//
// A pair-table row is one CP932 text, the source side directly followed by the target
// side; the table's SourceBytes splits it. Rows are applied in table order. The
// look-alike tables end with a row of three empty texts. The tables that hold
// Japanese text are converted from UTF-8 once, on first use; the barcode sets are
// ASCII and constant.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace dv {

// A pair table: rows and the byte length of each row's source side.
struct PairTable {
    std::span<const std::string> Rows;
    size_t SourceBytes = 0;

    std::string_view Source(size_t row) const { return std::string_view(Rows[row]).substr(0, SourceBytes); }
    std::string_view Target(size_t row) const { return std::string_view(Rows[row]).substr(SourceBytes); }
};

PairTable AlphaWidthTable();      // 52 rows: a..z, A..Z with ａ..ｚ, Ａ..Ｚ
PairTable DigitWidthTable();      // 10 rows: 1..9, 0 with １..９, ０
PairTable DigitKanjiTable();      // 10 rows: 1..9, 0 with 一..九, 〇
PairTable SymbolWidthTable();     // 31 rows: half-width symbols with their full-width forms
PairTable HiraKataTable();        // 83 rows: ぁ..ん with ァ..ン
PairTable RomajiYouonLongTable(); // 22 rows: three kana with their romaji
PairTable RomajiLongVowelTable(); // 48 rows: two kana with their romaji
PairTable RomajiKanaTable();      // 73 rows: one kana with its romaji

// One look-alike row: the correct character, the look-alike and its reading.
struct LookalikeRow {
    std::string Correct;
    std::string Lookalike;
    std::string Label;
};
// The look-alike tables, each ended by a row of empty texts.
std::span<const LookalikeRow> OcrDigitLookalikeTable();  // 8 rows
std::span<const LookalikeRow> OcrLetterLookalikeTable(); // 7 rows
std::span<const LookalikeRow> OcrKanaLookalikeTable();   // 40 rows

// The NW-7 (Codabar) and Code 39 characters in the order of their check values.
inline constexpr std::array<char, 20> Nw7CharTable = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
                                                      '-', '$', ':', '/', '.', '+', 'A', 'B', 'C', 'D'};
inline constexpr std::array<char, 43> Code39CharTable = {
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E',
    'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T',
    'U', 'V', 'W', 'X', 'Y', 'Z', '-', '.', ' ', '$', '/', '+', '%'};

} // namespace dv
