// Conversions at the GUI edge of the view's windows and dialogs: the UTF-8 texts of
// platform/WxText.h, and stored colour references (0x00BBGGRR) to colours.
#pragma once

#include <wx/colour.h>
#include <wx/string.h>

#include <string>

#include "common/AppState.h"
#include "platform/WxText.h"

namespace dv {

inline wxColour FromRef(Colour ref) {
    wxColour c;
    c.SetRGB(static_cast<wxUint32>(ref) & 0xFFFFFF);
    return c;
}

inline Colour ToRef(const wxColour& c) {
    return static_cast<Colour>(c.GetRGB() & 0xFFFFFF);
}

} // namespace dv
