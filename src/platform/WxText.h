// Conversions at the GUI edge: UTF-8 texts to and from wxString (user-interface texts
// are UTF-8 in the program; data stay CP932 and are converted before they get here),
// paths to and from wxString, and stored colour references (0x00BBGGRR) to and from
// wxColour.
#pragma once

#include <cstdint>
#include <string>

#include <wx/colour.h>
#include <wx/strconv.h>
#include <wx/string.h>

#include "platform/Cp932.h"

namespace dv {

// A text for the user. Paths in it are bytes that need not be UTF-8 (a name copied from
// Windows): those are shown as ShownText shows them, never dropped with the text.
inline wxString WxFromUtf8(const std::string& utf8) {
    wxString s = wxString::FromUTF8(utf8.data(), utf8.size());
    if (s.empty() && !utf8.empty()) {
        const std::string shown = ShownText(utf8);
        s = wxString::FromUTF8(shown.data(), shown.size());
    }
    return s;
}

// A user-interface text written in the source (UTF-8): captions, labels, the string table.
inline wxString W(const char* utf8) {
    return WxFromUtf8(utf8);
}

// Paths cross the GUI edge only through these two, which use the toolkit's own file-name
// conversion, the one its file choosers and drops use. In a UTF-8 locale it carries
// every byte: one that is not UTF-8 travels as a private-use character and comes back as
// that byte, so a name copied from Windows (CP932 bytes) opens and is written under its
// own bytes. Empty when the toolkit cannot carry the path (a name that the encoding of
// another locale lacks).
inline wxString WxFromPath(const std::string& path) {
    if (path.empty()) return {};
    return wxString(path.data(), *wxConvFileName, path.size());
}

inline std::string PathFromWx(const wxString& path) {
    if (path.empty()) return {};
    const wxScopedCharBuffer bytes = path.mb_str(*wxConvFileName);
    return std::string(bytes.data(), bytes.length());
}

// The toolkit carries the path there and back unchanged.
inline bool WxCarriesPath(const std::string& path) {
    return PathFromWx(WxFromPath(path)) == path;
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
