#include "platform/WxKeepAnswering.h"

#include <vector>

#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "platform/KeepAnswering.h"

namespace dv {

void ServeWindowWhileBusy() {
#ifdef __WXGTK__
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    // Reading the server's events answers its pings and marks what was uncovered for
    // painting; the events themselves wait, in their order, for the event loop.
    std::vector<GdkEvent*> held;
    while (GdkEvent* event = gdk_display_get_event(display)) held.push_back(event);
    for (GdkEvent* event : held) {
        gdk_display_put_event(display, event);
        gdk_event_free(event);
    }
    // Painted and sent without a round trip: a busy display server makes the work wait
    // no longer than it must.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_all_updates();
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_flush(display);
#else
    for (wxWindow* w : wxTopLevelWindows)
        if (w->IsShown()) w->Update();
#endif
}

KeepAnsweringScope::KeepAnsweringScope() : before_(SetAnsweringService(&ServeWindowWhileBusy)) {}

KeepAnsweringScope::~KeepAnsweringScope() {
    SetAnsweringService(before_);
}

} // namespace dv
