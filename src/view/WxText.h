// Conversions at the GUI edge of the view's windows and dialogs: UTF-8 texts to and
// from the toolkit's strings, and stored colour references (0x00BBGGRR) to colours.
#pragma once

#include <wx/colour.h>
#include <wx/string.h>

#include <string>

#include "common/AppState.h"

namespace dv {

inline wxString U(const std::string& s) {
    return wxString::FromUTF8(s.data(), s.size());
}

inline std::string S(const wxString& s) {
    auto buf = s.utf8_str();
    return std::string(buf.data(), buf.length());
}

inline wxColour FromRef(Colour ref) {
    wxColour c;
    c.SetRGB(static_cast<wxUint32>(ref) & 0xFFFFFF);
    return c;
}

inline Colour ToRef(const wxColour& c) {
    return static_cast<Colour>(c.GetRGB() & 0xFFFFFF);
}

} // namespace dv
