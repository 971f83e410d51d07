// Text that arrives from other programs (a drop on the view, the clipboard) on its
// way into the data: UTF-8 made Shift-JIS, and line ends made CR LF.
#pragma once

#include <string>
#include <string_view>

namespace dv {

// UTF-8 to Shift-JIS: a leading byte-order mark is skipped; a character without a
// Shift-JIS form, and each piece of a malformed or truncated sequence that the strict
// reader (platform/Utf8.h) stops at, becomes one half-width blank.
std::string Utf8ToShiftJis(std::string_view text);

// Every line end (CR LF, a lone LF, a lone CR) made CR LF.
std::string ToCrLfLines(std::string_view text);

} // namespace dv
