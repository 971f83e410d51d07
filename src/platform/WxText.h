// UTF-8 texts to and from wxString at the GUI edge. User-interface texts are UTF-8 in
// the program; data stay CP932 and are converted before they get here.
#pragma once

#include <string>

#include <wx/string.h>

namespace dv {

inline wxString WxFromUtf8(const std::string& utf8) {
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

inline std::string Utf8FromWx(const wxString& s) {
    const auto buf = s.utf8_str();
    return std::string(buf.data(), buf.length());
}

} // namespace dv
