#include "platform/XWindows.h"

#include <dlfcn.h>
#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace dv::xwin {

namespace {

// The toolkit has its display libraries loaded; their functions are looked up by name,
// so the program runs (and knows nothing of X) where the toolkit uses another system.
template <typename F> F Find(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

struct XLib {
    void* GdkDisplay = nullptr;
    Display* Dpy = nullptr;
    Atom WmState = 0;
    void* (*WidgetWindow)(void*) = nullptr;
    unsigned long (*WindowXid)(void*) = nullptr;
    void (*TrapPush)(void*) = nullptr;
    void (*TrapPop)(void*) = nullptr;
    Status (*Attributes)(Display*, Window, XWindowAttributes*) = nullptr;
    int (*Property)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                    unsigned long*, unsigned char**) = nullptr;
    int (*Free)(void*) = nullptr;
    int (*SyncFn)(Display*, Bool) = nullptr;
    int (*FlushFn)(Display*) = nullptr;
    int (*Queued)(Display*, int) = nullptr;
    int (*Fd)(Display*) = nullptr;

    // The toolkit's display when it is an X display (it is opened once and kept).
    static XLib* Get() {
        static XLib lib;
        static bool tried = false;
        if (!tried) {
            tried = true;
            lib.Load();
        }
        return lib.Dpy ? &lib : nullptr;
    }

private:
    void Load() {
        auto display = Find<void* (*)()>("gdk_display_get_default");
        auto x11Type = Find<unsigned long (*)()>("gdk_x11_display_get_type");
        auto isA = Find<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
        auto xdisplay = Find<Display* (*)(void*)>("gdk_x11_display_get_xdisplay");
        auto intern = Find<Atom (*)(Display*, const char*, Bool)>("XInternAtom");
        WidgetWindow = Find<void* (*)(void*)>("gtk_widget_get_window");
        WindowXid = Find<unsigned long (*)(void*)>("gdk_x11_window_get_xid");
        TrapPush = Find<void (*)(void*)>("gdk_x11_display_error_trap_push");
        TrapPop = Find<void (*)(void*)>("gdk_x11_display_error_trap_pop_ignored");
        Attributes = Find<decltype(Attributes)>("XGetWindowAttributes");
        Property = Find<decltype(Property)>("XGetWindowProperty");
        Free = Find<int (*)(void*)>("XFree");
        SyncFn = Find<int (*)(Display*, Bool)>("XSync");
        FlushFn = Find<int (*)(Display*)>("XFlush");
        Queued = Find<int (*)(Display*, int)>("XEventsQueued");
        Fd = Find<int (*)(Display*)>("XConnectionNumber");
        if (!display || !x11Type || !isA || !xdisplay || !intern || !WidgetWindow || !WindowXid ||
            !TrapPush || !TrapPop || !Attributes || !Property || !Free || !SyncFn || !FlushFn || !Queued ||
            !Fd)
            return;
        GdkDisplay = display();
        if (!GdkDisplay || !isA(GdkDisplay, x11Type())) return;
        Dpy = xdisplay(GdkDisplay);
        if (Dpy) WmState = intern(Dpy, "WM_STATE", False);
    }
};

// Errors of a window that went meanwhile are the answer, not a fault of the program.
class Trap {
public:
    explicit Trap(XLib& x) : x_(x) { x_.TrapPush(x_.GdkDisplay); }
    ~Trap() { x_.TrapPop(x_.GdkDisplay); }
    Trap(const Trap&) = delete;
    Trap& operator=(const Trap&) = delete;

private:
    XLib& x_;
};

} // namespace

unsigned long WindowOf(void* widget) {
    XLib* x = XLib::Get();
    if (!x || !widget) return 0;
    void* window = x->WidgetWindow(widget);
    return window ? x->WindowXid(window) : 0;
}

bool Withdrawn(unsigned long w) {
    XLib* x = XLib::Get();
    if (!x || !w) return true;
    Trap trap(*x);
    XWindowAttributes attributes;
    if (!x->Attributes(x->Dpy, w, &attributes)) return true; // gone
    if (attributes.map_state != IsUnmapped) return false;
    // A window manager marks the windows it holds (WM_STATE), and deletes the mark or
    // sets it to withdrawn once it has let the window go, its frame off the screen.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (x->Property(x->Dpy, w, x->WmState, 0, 2, False, AnyPropertyType, &type, &format, &count, &after,
                    &data) != Success)
        return true;
    const bool held =
        type != 0 && format == 32 && count > 0 && reinterpret_cast<long*>(data)[0] != WithdrawnState;
    if (data) x->Free(data);
    return !held;
}

bool Viewable(unsigned long w) {
    XLib* x = XLib::Get();
    if (!x || !w) return false;
    Trap trap(*x);
    XWindowAttributes attributes;
    return x->Attributes(x->Dpy, w, &attributes) && attributes.map_state == IsViewable;
}

void Sync() {
    if (XLib* x = XLib::Get()) x->SyncFn(x->Dpy, False);
}

void Flush() {
    if (XLib* x = XLib::Get()) x->FlushFn(x->Dpy);
}

void WaitForServer(int ms) {
    XLib* x = XLib::Get();
    if (!x) {
        poll(nullptr, 0, ms);
        return;
    }
    if (x->Queued(x->Dpy, QueuedAlready) > 0) return;
    pollfd p{x->Fd(x->Dpy), POLLIN, 0};
    poll(&p, 1, ms);
}

} // namespace dv::xwin
