// Knowing that simulated input has been taken by the program's windows.
#pragma once

#include <wx/event.h>
#include <wx/eventfilter.h>

namespace dv::test {

// Counts the releases of mouse buttons and keys that reach the program's windows while it
// lives: simulated input has been taken once its last release came (the press before it).
struct Releases : wxEventFilter {
    int Buttons = 0, Keys = 0;
    Releases() { wxEvtHandler::AddFilter(this); }
    ~Releases() override { wxEvtHandler::RemoveFilter(this); }
    Releases(const Releases&) = delete;
    Releases& operator=(const Releases&) = delete;
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_LEFT_UP || type == wxEVT_RIGHT_UP || type == wxEVT_MIDDLE_UP) ++Buttons;
        if (type == wxEVT_KEY_UP) ++Keys;
        return Event_Skip;
    }
};

} // namespace dv::test
