// Character positions in Shift-JIS text: counting characters, finding a character
// by index, cutting at a character count or a byte width without splitting a
// double-byte character, inserting at a character position, replacing only where a
// character starts. Each function states its lead-byte rule (see SjisChar.h). Texts
// are CP932 bytes; inputs are not changed, except by the two replacers, which work in place.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace dv {

// One character's one or two bytes followed by NUL.
using CharCell = std::array<char, 3>;

void SwapStrings(std::string& a, std::string& b);

// Kind of the byte at pos: 1 single-byte character (also for positions outside the
// text), 2 lead byte, 0 trail byte. Returns 1. Byte test.
int GetByteKind(std::string_view text, int pos, int& kind);

// Characters from startByte up to endByte (exclusive; -1 or past the end = the end).
// A character whose lead byte lies before endByte counts whole. Byte test.
int CountCharsInByteRange(std::string_view text, int startByte, int endByte);

// Writes the first `count` characters into cells[0..count-1] (fewer when the text
// ends first). A lone lead byte at the end fills its cell as a one-byte character.
// Returns 1. Byte test.
int SplitIntoChars(std::string_view text, CharCell* cells, int count);

// The character at index `index` (index <= 0: the first); empty past the last one.
// Code-page step.
std::string GetCharAt(std::string_view text, int index);

// The longest prefix of whole characters of at most maxBytes bytes. Code-page step.
std::string LeftByByteLength(int maxBytes, std::string_view text);

// The character boundary nearest to byte `pos` on one side: the byte positions at
// which a character starts by the byte test (the rule of field splitting), and the
// text's end. A `pos` that falls on the trail byte of a double-byte character moves
// back to its lead byte (Before) or on past the character (After); positions outside
// the text are clamped to 0 .. size. Cuts made at such boundaries keep whole
// characters, so a lone lead byte can never swallow the delimiter that follows.
enum class CharSide { Before, After };
size_t CharBoundary(std::string_view text, size_t pos, CharSide side);

// left = the first n characters, right = the rest. n = 0: left empty; negative n or
// n >= the character count: left = the text. Byte test.
void SplitAtCharCount(std::string_view text, int n, std::string& left, std::string& right);
std::string LeftChars(std::string_view text, int n);
std::string MidFromChar(std::string_view text, int n);
std::string MidChars(std::string_view text, int start, int count);

// The text with `insert` placed after its first n characters; appended at the end
// when n <= 0 or the text has n characters or fewer. Byte test.
std::string InsertAtCharPos(std::string_view text, std::string_view insert, int n);

// Replaces every occurrence of `from` that begins at a character start by `to`,
// left to right and not overlapping, as the class library's replace does (an empty
// `from` changes nothing). Returns the count. Code-page step.
int ReplaceAtCharStarts(std::string& text, std::string_view from, std::string_view to);
// Removes every occurrence of `what` that begins at a character start. Code-page step.
inline int RemoveAtCharStarts(std::string& text, std::string_view what) {
    return ReplaceAtCharStarts(text, what, {});
}

} // namespace dv
