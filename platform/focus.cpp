#include "platform/focus.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {

namespace {

// Runs the requests with X errors ignored: a window may go away between the
// program's question and its request, which must not end the program. The
// errors of requests made before are still reported as they would be.
template <class Requests> void ignoringErrors(Display* d, Requests requests)
{
    XSync(d, False);
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    requests();
    XSync(d, False);
    XSetErrorHandler(previous);
}

} // namespace

bool windowManagerRuns(void* display)
{
    Display* d = static_cast<Display*>(display);
    XWindowAttributes root{};
    if (!XGetWindowAttributes(d, DefaultRootWindow(d), &root))
        return false;
    // all_event_masks is every client's selection together.
    return (root.all_event_masks & SubstructureRedirectMask) != 0;
}

FocusEvent focusEventOf(const void* event)
{
    const XEvent& ev = *static_cast<const XEvent*>(event);
    FocusEvent e;
    switch (ev.type) {
    case ButtonPress:
        e.kind = FocusEvent::BUTTON_PRESS;
        e.window = ev.xbutton.window;
        break;
    // Only the reports to the window itself: a parent that watches its
    // children hears of theirs as well.
    case MapNotify:
        if (ev.xmap.event == ev.xmap.window) {
            e.kind = FocusEvent::MAPPED;
            e.window = ev.xmap.window;
        }
        break;
    case UnmapNotify:
        if (ev.xunmap.event == ev.xunmap.window) {
            e.kind = FocusEvent::UNMAPPED;
            e.window = ev.xunmap.window;
        }
        break;
    case FocusIn:
        // Grabs (a menu's) come and go without the focus moving; with the
        // focus at the pointer's root, every window under the pointer hears
        // of it.
        if ((ev.xfocus.mode == NotifyNormal || ev.xfocus.mode == NotifyWhileGrabbed) &&
            ev.xfocus.detail != NotifyInferior && ev.xfocus.detail != NotifyPointer &&
            ev.xfocus.detail != NotifyPointerRoot && ev.xfocus.detail != NotifyDetailNone) {
            e.kind = FocusEvent::FOCUSED;
            e.window = ev.xfocus.window;
        }
        break;
    default:
        break;
    }
    return e;
}

unsigned long focusedWindow(void* display)
{
    Display* d = static_cast<Display*>(display);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == DefaultRootWindow(d))
        return 0;
    return focus;
}

bool takesFocus(void* display, unsigned long window)
{
    Display* d = static_cast<Display*>(display);
    bool takes = false;
    ignoringErrors(d, [&] {
        XWindowAttributes attributes{};
        takes = XGetWindowAttributes(d, window, &attributes) && attributes.map_state == IsViewable;
        // Without the hint a window takes input (ICCCM).
        XWMHints* hints = takes ? XGetWMHints(d, window) : nullptr;
        if (hints) {
            if ((hints->flags & InputHint) && !hints->input)
                takes = false;
            XFree(hints);
        }
    });
    return takes;
}

void giveFocus(void* display, unsigned long window)
{
    Display* d = static_cast<Display*>(display);
    // Unmapped since it was asked about: the server refuses (BadMatch).
    ignoringErrors(d, [&] { XSetInputFocus(d, window, RevertToPointerRoot, CurrentTime); });
}

std::vector<unsigned long> stackingOrder(void* display)
{
    Display* d = static_cast<Display*>(display);
    std::vector<unsigned long> order;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        order.assign(children, children + count);
    if (children)
        XFree(children);
    return order;
}

} // namespace platform
