// Conversion between CP932 (Shift-JIS as the data use it) and UTF-8, used only at
// the boundary to the user interface, the clipboard and source literals. The data
// themselves stay CP932 bytes end to end.
#pragma once

#include <string>
#include <string_view>

namespace dv {

// CP932 -> UTF-8. Bytes that are not valid CP932 become `replacement`
// (one replacement per undecodable byte). Sets *lossless to false when any was replaced.
std::string Cp932ToUtf8(std::string_view cp932, std::string_view replacement = "?", bool* lossless = nullptr);

// UTF-8 -> CP932. Characters without a CP932 form and invalid UTF-8 sequences become
// `replacement` (once per character or per invalid byte).
std::string Utf8ToCp932(std::string_view utf8, std::string_view replacement = "?", bool* lossless = nullptr);
// Utf8ToCp932 appended to `out`, for a stream of texts converted into one buffer;
// false when any character or byte was replaced.
bool AppendUtf8AsCp932(std::string& out, std::string_view utf8, std::string_view replacement = "?");

// A text for the user from one that may hold bytes that are not UTF-8 (the name of a
// file copied from Windows): UTF-8 stays; elsewhere a CP932 character is shown as such
// and any other byte as U+FFFD. Text that is UTF-8 comes back unchanged.
std::string ShownText(std::string_view text);

// A path or a file name as it goes into the data (a name line, a list, a result file):
// each part between separators that is UTF-8 is converted to CP932, a character without
// a CP932 form keeping its bytes; a part that is not UTF-8 (a name in CP932 bytes, or in
// bytes of no known code) is kept as it is. Nothing becomes "?".
std::string DataTextOfPath(std::string_view path);

// A UTF-8 source literal converted to CP932; callers cache it in a function-local static.
std::string Sjis(std::u8string_view literal);

} // namespace dv
