#include "platform/WxCommandGate.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "platform/XWindows.h"

namespace dv {

namespace {

// One thing held for after the command: an event of the display server (input or a
// close, for the toolkit to dispatch), an event of the toolkit for a handler, or work an
// entry asked for.
struct Held {
#ifdef __WXGTK__
    GdkEvent* Display = nullptr;
#endif
    wxWeakRef<wxEvtHandler> Handler;
    std::unique_ptr<wxEvent> Event;
    std::function<void()> Work;
};

struct Gate {
    int depth = 0;   // command scopes open
    int working = 0; // WorkOnThisThread scopes open
    bool pumping = false;
    bool pumpAsked = false;
    bool installed = false;
    // The loop that ran when the command began: a call from another loop is not the
    // command's own.
    wxEventLoopBase* loop = nullptr;
    std::deque<Held> line;
    // The program's windows that stood when the command began; theirs is the input held.
    std::vector<wxWeakRef<wxWindow>> windows;
#ifdef __WXGTK__
    std::vector<GdkWindow*> surfaces; // their windows on the display (a reference each)
#endif

    bool Holding() const {
        return depth > 0 || !line.empty();
    }
    bool HoldsFor(const wxWindow* w) const {
        if (!w) return false;
        const wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(w));
        return std::any_of(windows.begin(), windows.end(), [top](const auto& t) { return t.get() == top; });
    }
    void Remember();
    void Forget();
};

Gate gate;

void Pump();

void AskPump() {
    if (gate.pumpAsked || !wxTheApp) return;
    gate.pumpAsked = true;
    wxTheApp->CallAfter([] {
        gate.pumpAsked = false;
        Pump();
    });
}

void Hold(Held held) {
    gate.line.push_back(std::move(held));
    if (gate.depth == 0) AskPump();
}

#ifdef __WXGTK__

// The user's input and a window's close: what starts work, and what must keep its order.
bool InputOrClose(const GdkEvent* e) {
    switch (e->type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
    case GDK_DELETE:
        return true;
    default:
        return false;
    }
}

// Input that runs a handler when dispatched: a command starts with it.
bool StartsWork(const GdkEvent* e) {
    switch (e->type) {
    case GDK_KEY_PRESS:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_SCROLL:
    case GDK_DELETE:
        return true;
    default:
        return false;
    }
}

// The display's event being dispatched by the gate itself: its toolkit events are not held again.
const GdkEvent* delivering = nullptr;

bool Same(const GdkEvent* a, const GdkEvent* b) {
    return a && b && a->type == b->type && a->any.window == b->any.window &&
           gdk_event_get_time(a) == gdk_event_get_time(b);
}

// Dispatches `e` as the toolkit's loop does; what a key, a click or a close starts is a command.
void Deliver(GdkEvent* e) {
    const GdkEvent* before = std::exchange(delivering, e);
    if (StartsWork(e)) {
        CommandScope scope;
        gtk_main_do_event(e);
    } else {
        gtk_main_do_event(e);
    }
    delivering = before;
}

bool ForHeldWindow(const GdkEvent* e) {
    if (!e->any.window) return false;
    GdkWindow* top = gdk_window_get_toplevel(e->any.window);
    return std::find(gate.surfaces.begin(), gate.surfaces.end(), top) != gate.surfaces.end();
}

void HoldDisplayEvent(const GdkEvent* e) {
    Held held;
    held.Display = gdk_event_copy(e);
    Hold(std::move(held));
}

// The gate's handler of the display's events in place of the toolkit's (gtk_main_do_event).
void OnDisplayEvent(GdkEvent* e, gpointer) {
    if (InputOrClose(e) && gate.Holding() && ForHeldWindow(e)) {
        // Under a modal window of the command that waits for the user (a message), the
        // toolkit's own rules apply to the input (it goes to that window); a close waits.
        if (e->type == GDK_DELETE || gate.working > 0 || !gtk_grab_get_current()) {
            HoldDisplayEvent(e);
            return;
        }
    }
    if (gate.depth == 0)
        Deliver(e);
    else
        gtk_main_do_event(e);
}

// A loop of the toolkit's own (a yield) puts the toolkit's handler back when it ends.
void Install() {
    if (gate.installed) gdk_event_handler_set(&OnDisplayEvent, nullptr, nullptr);
}

#else
void Install() {}
#endif

void Gate::Remember() {
    loop = wxEventLoopBase::GetActive();
    for (wxWindow* w : wxTopLevelWindows) {
        if (!w->IsShown() || HoldsFor(w)) continue;
        windows.emplace_back(w);
#ifdef __WXGTK__
        if (GtkWidget* widget = w->GetHandle())
            if (GdkWindow* surface = gtk_widget_get_window(widget)) {
                g_object_ref(surface);
                surfaces.push_back(surface);
            }
#endif
    }
}

void Gate::Forget() {
    windows.clear();
#ifdef __WXGTK__
    for (GdkWindow* s : surfaces) g_object_unref(s);
    surfaces.clear();
#endif
}

// Delivers what was held, in order, once no command runs; what one of them starts runs
// as a command of its own, and what comes meanwhile waits behind the rest.
void Pump() {
    if (gate.depth > 0 || gate.pumping) return;
    gate.pumping = true;
    while (gate.depth == 0 && !gate.line.empty()) {
        Held held = std::move(gate.line.front());
        gate.line.pop_front();
#ifdef __WXGTK__
        if (held.Display) {
            Deliver(held.Display);
            gdk_event_free(held.Display);
            continue;
        }
#endif
        if (held.Event) {
            if (held.Handler) held.Handler->SafelyProcessEvent(*held.Event);
        } else if (held.Work) {
            held.Work();
        }
    }
    gate.pumping = false;
    if (gate.line.empty() && gate.depth == 0) gate.Forget();
}

// The toolkit's events for the program's windows that a loop nested in the command would
// dispatch: a call queued for a window and a timer's tick wait for the command's end,
// and the windows' idle work is not done meanwhile.
class Filter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        if (HoldInput(event)) return Event_Processed;
        if (gate.depth == 0) return Event_Skip;
        const wxEventType type = event.GetEventType();
        if (type != wxEVT_ASYNC_METHOD_CALL && type != wxEVT_TIMER && type != wxEVT_IDLE) return Event_Skip;
        wxEvtHandler* handler = nullptr;
        if (type == wxEVT_TIMER)
            handler = static_cast<wxTimerEvent&>(event).GetTimer().GetOwner();
        else
            handler = wxDynamicCast(event.GetEventObject(), wxEvtHandler);
        auto* window = wxDynamicCast(handler, wxWindow);
        if (!window || !gate.HoldsFor(window)) return Event_Skip;
        if (type == wxEVT_IDLE) return Event_Processed;
        Held held;
        held.Handler = handler;
        held.Event.reset(event.Clone());
        Hold(std::move(held));
        return Event_Processed;
    }

private:
    // Input that a loop of the toolkit's own dispatched (a yield, which hands the display's
    // events to the toolkit past the gate's handler): the display's event it came from is
    // held, in the line, and dispatched whole after the command.
    static bool HoldInput(const wxEvent& event) {
#ifdef __WXGTK__
        if (!gate.Holding() ||
            (!event.IsKindOf(wxCLASSINFO(wxKeyEvent)) && !event.IsKindOf(wxCLASSINFO(wxMouseEvent))))
            return false;
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        if (!window || !gate.HoldsFor(window)) return false;
        GdkEvent* current = gtk_get_current_event();
        if (!current) return false;
        const bool hold = !Same(current, delivering) && InputOrClose(current) && ForHeldWindow(current) &&
                          (gate.working > 0 || !gtk_grab_get_current());
        if (hold) {
            Held held;
            held.Display = current;
            Hold(std::move(held));
        } else {
            gdk_event_free(current);
        }
        return hold;
#else
        (void)event;
        return false;
#endif
    }
};

std::unique_ptr<Filter> filter;

} // namespace

bool CommandRunning() {
    return gate.depth > 0;
}

CommandScope::CommandScope() {
    if (gate.depth++ == 0) {
        gate.Remember();
        Install();
    }
}

CommandScope::~CommandScope() {
    if (--gate.depth > 0) return;
    gate.loop = nullptr;
    if (gate.line.empty())
        gate.Forget();
    else
        AskPump();
}

bool MayStartNow(std::function<void()> later) {
    if (gate.depth == 0) return true;
    // Called by the command's own code, not from a loop nested in it.
    if (gate.working == 0 && wxEventLoopBase::GetActive() == gate.loop) {
        wxEventLoopBase* active = wxEventLoopBase::GetActive();
        if (!active || !active->IsYielding()) return true;
    }
    Held held;
    held.Work = std::move(later);
    Hold(std::move(held));
    return false;
}

WorkOnThisThread::WorkOnThisThread() {
    ++gate.working;
}

WorkOnThisThread::~WorkOnThisThread() {
    --gate.working;
}

void TakeDisplayEvents(bool allWindows) {
#ifdef __WXGTK__
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    Install();
    std::vector<GdkEvent*> back;
    while (GdkEvent* e = gdk_display_get_event(display)) {
        // A window that waits for the user under a command (its dialog) keeps its input.
        if (InputOrClose(e) && (allWindows || gate.depth == 0 || ForHeldWindow(e))) {
            // Taken by the line at once (not put back behind an event the display
            // holds back, a motion), the input keeps its order.
            Held held;
            held.Display = e;
            Hold(std::move(held));
        } else {
            back.push_back(e);
        }
    }
    for (GdkEvent* e : back) {
        gdk_display_put_event(display, e);
        gdk_event_free(e);
    }
#else
    (void)allWindows;
#endif
}

void TakeInputBeforeQuestion() {
    if (!gate.Holding()) return;
    // Everything typed before the question appears is in hand after a round trip.
    xwin::Sync();
    TakeDisplayEvents(false);
}

CommandGateScope::CommandGateScope() {
    gate.installed = true;
    Install();
    filter = std::make_unique<Filter>();
    wxEvtHandler::AddFilter(filter.get());
}

CommandGateScope::~CommandGateScope() {
    wxEvtHandler::RemoveFilter(filter.get());
    filter.reset();
    gate.installed = false;
#ifdef __WXGTK__
    gdk_event_handler_set([](GdkEvent* e, gpointer) { gtk_main_do_event(e); }, nullptr, nullptr);
#endif
}

} // namespace dv
