// Kept apart: X11's headers define names that clash with Qt's.
#include <X11/XKBlib.h>

unsigned readX11Locks()
{
    static Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    unsigned state = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &state) != Success)
        return 0;
    // Caps Lock, Num Lock and Scroll Lock are the first three lamps.
    return state & 7u;
}
