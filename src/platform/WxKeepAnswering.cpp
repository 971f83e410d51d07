#include "platform/WxKeepAnswering.h"

#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "platform/KeepAnswering.h"
#include "platform/WxCommandGate.h"

namespace dv {

namespace {

void Serve(bool allWindows) {
#ifdef __WXGTK__
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    // Reading the server's events answers its pings and marks what was uncovered for
    // painting; the input and the closes wait in the command gate's line, in their order,
    // the other events for the event loop.
    TakeDisplayEvents(allWindows);
    // Painted and sent without a round trip: a busy display server makes the work wait
    // no longer than it must.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_all_updates();
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_flush(display);
#else
    (void)allWindows;
    for (wxWindow* w : wxTopLevelWindows)
        if (w->IsShown()) w->Update();
#endif
}

} // namespace

void ServeWindowWhileBusy() {
    Serve(true);
}

void ServeWindows() {
    Serve(false);
}

KeepAnsweringScope::KeepAnsweringScope() : before_(SetAnsweringService(&ServeWindowWhileBusy)) {}

KeepAnsweringScope::~KeepAnsweringScope() {
    SetAnsweringService(before_);
}

} // namespace dv
