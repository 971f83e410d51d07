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

// UTF-8 to Shift-JIS. A leading byte-order mark is skipped; characters without a
// Shift-JIS form and malformed or truncated sequences become half-width blanks.
std::string Utf8ToShiftJis(std::string_view text);

// Every line end (CR LF, a lone LF, a lone CR) made CR LF.
std::string ToCrLfLines(std::string_view text);

// Dropped bytes as data: cut at the first NUL, read as UTF-8 when they are not valid
// Shift-JIS, line ends made CR LF.
std::string DroppedBytesToData(std::string_view bytes);

} // namespace dv
