// Tokens and fields of a record line, rejoining of enclosed fields, padding and
// trimming of field values, and the context around a search hit. Texts are CP932
// bytes; every function returns new text (or fills the caller's slots).
//
// Every function here that finds fields by a delimiter steps over double-byte
// characters with the byte test (lead bytes 0x81-0x9F, 0xE0-0xFE), the rule of the
// store's field count, so that the fields filled and the fields counted always agree
// and the trail byte of a double-byte character is never a delimiter.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

class AppState;

// The text before its first half-width blank; the whole text when there is none.
std::string GetFirstWord(std::string_view text);

// Byte position at which token n (from 1) begins; -1 when the text has fewer than
// n - 1 delimiters. A delimiter of 0x80 or more never matches.
int FindTokenStart(std::string_view text, int n, char delimiter);
// Token n (from 1); empty when the text has fewer than n - 1 delimiters.
std::string GetToken(std::string_view text, int n, char delimiter);
// 1 + the number of delimiter bytes outside double-byte characters.
int CountDelimitedFields(std::string_view text, char delimiter);

// Empties slots[0..clearCount-1], then fills slots 0, 1, ... with at most fillCount
// fields of the line. Counts are clipped to the slots given.
void SplitFields(std::string_view line, std::span<std::string> slots, int clearCount, int fillCount,
                 std::string_view delimiter);
// Fills array[0], array[1], ... with at most `count` fields; other slots keep their
// content. A slot index outside the array throws std::out_of_range.
void SplitToArray(std::string_view line, std::vector<std::string>& array, int count,
                  std::string_view delimiter);
// Cuts the line around field n (from 1): head (up to and including the delimiter
// before it), field, tail (from the delimiter after it).
void SplitAroundField(std::string_view line, int n, std::string& head, std::string& field, std::string& tail,
                      std::string_view delimiter);

// Unquotes double-quoted fields and drops the commas inside them: JoinEnclosedFields
// with the double quote as both texts, "," and the marks removed. A doubled quote
// inside a field stays doubled.
std::string UnquoteCsvLine(std::string_view line);
// Joins each span of whole fields that begins with `open` at the start of a field and
// ends with `close` at the end of a field (the first such field from there on): the
// delimiters inside the span are removed, and the span's own opening and closing texts
// are removed (keepMarks 0, replaceMarks 0), kept (keepMarks 1, tested first) or
// replaced by newOpen/newClose (replaceMarks 1; an empty new text removes its mark).
// Opening or closing texts inside a span, or with no partner, stay as they are, so an
// opening text that is never closed changes nothing. Every other byte is kept.
std::string JoinEnclosedFields(std::string_view line, std::string_view open, std::string_view close,
                               std::string_view delimiter, int keepMarks, int replaceMarks,
                               std::string_view newOpen, std::string_view newClose);

std::string PadLeft(std::string_view text, int width, std::string_view pad);
std::string PadIntegerPart(std::string_view text, int width, std::string_view pad);
std::string StripLeadingZeros(std::string_view text);
std::string TrimTrailingZeros(std::string_view text);
// Trailing half-width blanks removed, then trailing full-width blanks.
std::string TrimTrailingBlanks(std::string_view text);
// The length TrimTrailingBlanks keeps.
size_t TrimmedTrailingBlanksLength(std::string_view text);
// Blanks removed at the start and/or end by app.DelSpcPos and app.DelSpcType.
std::string TrimBlanks(const AppState& app, std::string_view text);

// The text before hitPos, shortened to its last part behind "..." when hitPos >= maxBytes.
std::string HitContextBefore(std::string_view text, int hitPos, int maxBytes);
// The text from pos, cut to maxBytes and followed by "..." when at least maxBytes remain.
std::string HitContextAfter(std::string_view text, int pos, int maxBytes);

} // namespace dv
