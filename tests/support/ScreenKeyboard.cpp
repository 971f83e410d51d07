#include "support/ScreenKeyboard.h"

#include <dlfcn.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace dv::test {

namespace {

// The toolkit has the X library loaded; its functions are looked up by name so that the
// tests need not link it themselves.
template <typename F> F Find(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

struct X {
    Display* Dpy = nullptr;
    int (*GetFocus)(Display*, Window*, int*) = Find<decltype(GetFocus)>("XGetInputFocus");
    int (*SetFocus)(Display*, Window, int, Time) = Find<decltype(SetFocus)>("XSetInputFocus");
    Bool (*Pointer)(Display*, Window, Window*, Window*, int*, int*, int*, int*,
                    unsigned*) = Find<decltype(Pointer)>("XQueryPointer");
    Status (*Tree)(Display*, Window, Window*, Window*, Window**,
                   unsigned*) = Find<decltype(Tree)>("XQueryTree");
    int (*Free)(void*) = Find<decltype(Free)>("XFree");
    int (*Sync)(Display*, Bool) = Find<decltype(Sync)>("XSync");
    XErrorHandler (*OnError)(XErrorHandler) = Find<decltype(OnError)>("XSetErrorHandler");
    KeyCode (*Code)(Display*, KeySym) = Find<decltype(Code)>("XKeysymToKeycode");
    int (*FakeKey)(Display*, unsigned, Bool, unsigned long) = Find<decltype(FakeKey)>("XTestFakeKeyEvent");

    X() {
        auto display = Find<Display* (*)()>("gdk_x11_get_default_xdisplay");
        if (display && GetFocus && SetFocus && Pointer && Tree && Free && Sync && OnError) Dpy = display();
    }

    // Whether `inner` is `outer` or a window inside it.
    bool Within(Window inner, Window outer) const {
        for (Window at = inner; at != None;) {
            if (at == outer) return true;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!Tree(Dpy, at, &root, &parent, &children, &count)) return false;
            if (children) Free(children);
            if (at == root) return false;
            at = parent;
        }
        return false;
    }
};

X& Server() {
    static X x;
    return x;
}

// A window gone meanwhile is an answer, not a fault: its errors are ignored.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

bool TakesTheKeys(unsigned long w) {
    X& x = Server();
    if (!x.Dpy || !w) return false;
    x.Sync(x.Dpy, False);
    const XErrorHandler before = x.OnError(IgnoreError);
    Window focus = None;
    int revert = 0;
    x.GetFocus(x.Dpy, &focus, &revert);
    bool takes = false;
    if (focus != None) {
        // The deepest window under the pointer.
        Window under = DefaultRootWindow(x.Dpy), root = 0, child = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned mask = 0;
        while (x.Pointer(x.Dpy, under, &root, &child, &rootX, &rootY, &winX, &winY, &mask) && child != None)
            under = child;
        const Window target = focus == PointerRoot || x.Within(under, focus) ? under : focus;
        takes = x.Within(target, w);
    }
    x.Sync(x.Dpy, False);
    x.OnError(before);
    return takes;
}

void GiveTheKeys(unsigned long w) {
    X& x = Server();
    if (!x.Dpy || !w) return;
    x.Sync(x.Dpy, False);
    const XErrorHandler before = x.OnError(IgnoreError);
    // A window not yet on the screen cannot take it (BadMatch): the caller asks again.
    x.SetFocus(x.Dpy, w, RevertToParent, CurrentTime);
    x.Sync(x.Dpy, False);
    x.OnError(before);
}

bool PressCtrlKey(char key) {
    X& x = Server();
    if (!x.Dpy || !x.Code || !x.FakeKey) return false;
    const KeyCode ctrl = x.Code(x.Dpy, XK_Control_L), letter = x.Code(x.Dpy, static_cast<KeySym>(key));
    if (!ctrl || !letter) return false;
    x.FakeKey(x.Dpy, ctrl, True, CurrentTime);
    x.FakeKey(x.Dpy, letter, True, CurrentTime);
    x.FakeKey(x.Dpy, letter, False, CurrentTime);
    x.FakeKey(x.Dpy, ctrl, False, CurrentTime);
    x.Sync(x.Dpy, False);
    return true;
}

} // namespace dv::test
