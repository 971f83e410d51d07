// What the program's top-level windows go through on the screen, watched so that the
// next window or message stands where it should (see the .cpp).
#pragma once

#include <memory>

#include <wx/eventfilter.h>

class wxWindow;

namespace dv {

// While one lives: a window sized before it is first shown takes the frame its kind had
// on the screen, where the toolkit lost it; and a window shown is known to be on the
// screen once it has painted.
class TopLevelWatch : public wxEventFilter {
public:
    TopLevelWatch();
    ~TopLevelWatch() override;
    TopLevelWatch(const TopLevelWatch&) = delete;
    TopLevelWatch& operator=(const TopLevelWatch&) = delete;
    int FilterEvent(wxEvent& event) override;

    // Waits, taking painting and no input, until `window`'s top-level window, shown but
    // not painted yet, stands on the screen where the window manager placed it (on X
    // the server says so; elsewhere its first paint does). Returns at once for a window
    // not shown or painted already, or while none lives.
    static void WaitUntilPlaced(wxWindow* window);

private:
    struct Watched;
    std::unique_ptr<Watched> watched_;
};

} // namespace dv
