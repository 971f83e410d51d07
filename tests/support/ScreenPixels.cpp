#include "support/ScreenPixels.h"

#include <dlfcn.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace dv::test {

wxImage ScreenPixels(const wxRect& rect) {
    // The toolkit has the X library loaded; its functions are looked up by name so that
    // the tests need not link it themselves.
    using DisplayFn = Display* (*)();
    using GetImageFn = XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
    using SyncFn = int (*)(Display*, Bool);
    auto display = reinterpret_cast<DisplayFn>(dlsym(RTLD_DEFAULT, "gdk_x11_get_default_xdisplay"));
    auto getImage = reinterpret_cast<GetImageFn>(dlsym(RTLD_DEFAULT, "XGetImage"));
    auto sync = reinterpret_cast<SyncFn>(dlsym(RTLD_DEFAULT, "XSync"));
    if (!display || !getImage || !sync || rect.IsEmpty()) return {};
    Display* dpy = display();
    if (!dpy) return {};
    sync(dpy, False);
    // A rectangle that is not wholly on the screen (a window not placed yet) cannot be read.
    const wxRect screen(0, 0, DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy)));
    if (!screen.Contains(rect)) return {};
    XImage* shot = getImage(dpy, DefaultRootWindow(dpy), rect.x, rect.y, static_cast<unsigned>(rect.width),
                            static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    if (!shot) return {};
    // 8 bits a colour: each mask's lowest bit tells where its colour stands.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        return static_cast<unsigned char>(mask ? (pixel & mask) >> __builtin_ctzl(mask) : 0);
    };
    wxImage image(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long p = XGetPixel(shot, x, y);
            image.SetRGB(x, y, channel(p, shot->red_mask), channel(p, shot->green_mask),
                         channel(p, shot->blue_mask));
        }
    XDestroyImage(shot);
    return image;
}

} // namespace dv::test
