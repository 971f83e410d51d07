// Conversions at the GUI edge: UTF-8 texts to and from wxString (user-interface texts
// are UTF-8 in the program; data stay CP932 and are converted before they get here),
// and stored colour references (0x00BBGGRR) to and from wxColour.
#pragma once

#include <cstdint>
#include <string>

#include <wx/colour.h>
#include <wx/string.h>

namespace dv {

inline wxString WxFromUtf8(const std::string& utf8) {
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

inline std::string Utf8FromWx(const wxString& s) {
    const auto buf = s.utf8_str();
    return std::string(buf.data(), buf.length());
}

inline wxColour FromRef(int32_t ref) {
    wxColour c;
    c.SetRGB(static_cast<wxUint32>(ref) & 0xFFFFFF);
    return c;
}

inline int32_t ToRef(const wxColour& c) {
    return static_cast<int32_t>(c.GetRGB() & 0xFFFFFF);
}

} // namespace dv
