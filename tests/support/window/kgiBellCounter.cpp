/*
 * Opens its own XKB connection to the display named by DISPLAY and asks for bell notifications.
 * count() drains every queued event into a running total of bells that it never resets.
 */
#include "kgiBellCounter.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdlib>

kgiBellCounter::kgiBellCounter()
{
    const char* name = std::getenv("DISPLAY");
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    Display* dpy = XkbOpenDisplay(const_cast<char*>(name), &eventBase, &error, &major, &minor, &opcode);
    if (dpy) XkbSelectEvents(dpy, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    display = dpy;
}

kgiBellCounter::~kgiBellCounter()
{
    if (display) XCloseDisplay(static_cast<Display*>(display));
}

int kgiBellCounter::count()
{
    Display* dpy = static_cast<Display*>(display);
    if (!dpy) return 0;
    // Syncing first makes bells rung before the call reach the queue before it is drained.
    XSync(dpy, False);
    while (XPending(dpy) > 0) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == eventBase && reinterpret_cast<XkbEvent*>(&e)->any.xkb_type == XkbBellNotify) ++bells;
    }
    return bells;
}
