// What the X screen shows, read from the display server itself: the toolkit's screen
// device context may hand back the screen as it was at its first use.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace dv::test {

// The pixels the screen shows in a rectangle (screen coordinates); an invalid image
// when the display cannot be read or the rectangle is not wholly on the screen.
wxImage ScreenPixels(const wxRect& rect);

} // namespace dv::test
