// Windows leaving the screen before the work after them starts (WxWait.cpp).
#pragma once

class wxWindow;

namespace dv {

// Hides `window` and waits, taking painting and no input, until it is gone from the
// screen (a window manager's frame too) and the program's windows below it have painted
// its place again. The work after it may then take no events for a while without a
// picture of the window staying there. Returns at once with none of the program's
// windows below it.
void HideAndRepaintBelow(wxWindow& window);

} // namespace dv
