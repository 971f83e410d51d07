// A single-file web page: a MIME message (multipart/related) whose parts are a page and
// what it shows, as a spreadsheet saves a workbook as one web page.
#pragma once

#include <string>
#include <string_view>

namespace dv {

// Whether `head`, a file's first bytes, is the header of a MIME message of parts: header
// lines up to a blank one, among them MIME-Version and a multipart Content-Type.
bool IsMimePage(std::string_view head);

// Why a single-file web page cannot be read, for the user.
inline constexpr const char* MimePageUnread = "単一ファイルの Web ページとして読めません";

// The page of the MIME message `message`: the bytes of its first text/html part, decoded
// from quoted-printable or base64, and the charset its Content-Type names (empty when none).
// False when the message has no boundary or no such part, or the part does not decode.
bool MimePagePart(std::string_view message, std::string& page, std::string& charset);

} // namespace dv
