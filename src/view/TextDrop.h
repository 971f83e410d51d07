// Text that arrives from other programs (a drop on the view, the clipboard) on its
// way into the data: the Shift-JIS check, the UTF-8 reader and the line-end
// normalisation to CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dv {

// Negative when the bytes are not valid Shift-JIS (a byte 0x80, 0xA0 or 0xFD-0xFF, a
// lead byte at the end or before a byte outside 0x40-0x7E and 0x80-0xFC), else positive.
int IsShiftJisText(const char* bytes, size_t length);

// UTF-8 to Shift-JIS: Utf16ToShiftJis(Utf8ToUtf16(text)). Characters without a
// Shift-JIS form and malformed or truncated sequences become half-width blanks.
std::string Utf8ToShiftJis(std::string_view text);
// Validating decoder: a malformed or truncated sequence (its longest valid start) gives
// one U+FFFD and never reads past the end; characters above U+FFFF give surrogate pairs.
std::u16string Utf8ToUtf16(std::string_view text);
// A leading byte-order mark is skipped; units without a Shift-JIS form (lone surrogates
// included) become one blank each.
std::string Utf16ToShiftJis(std::u16string_view text);

// Every line end (CR LF, a lone LF, a lone CR) made CR LF.
std::string ToCrLfLines(std::string_view text);

// Dropped bytes as data: cut at the first NUL, read as UTF-8 when they are not valid
// Shift-JIS, line ends made CR LF.
std::string DroppedBytesToData(std::string_view bytes);

} // namespace dv
