#include "platform/focus.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XInput2.h>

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

int watchClicks(void* display)
{
    Display* d = static_cast<Display*>(display);
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (!XQueryExtension(d, "XInputExtension", &opcode, &firstEvent, &firstError))
        return -1;
    // Raw events came with version 2.0; a server that offers less answers
    // with its own version, which must then be 2.0 or more.
    int major = 2, minor = 0;
    if (XIQueryVersion(d, &major, &minor) != Success || major < 2)
        return -1;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    if (XISelectEvents(d, DefaultRootWindow(d), &mask, 1) != Success)
        return -1;
    return opcode;
}

FocusEvent focusEventOf(void* display, void* event, int clickOpcode)
{
    XEvent& ev = *static_cast<XEvent*>(event);
    FocusEvent e;
    switch (ev.type) {
    case ButtonPress:
        e.kind = FocusEvent::BUTTON_PRESS;
        e.window = ev.xbutton.window;
        e.time = ev.xbutton.time;
        break;
    case KeyPress:
        e.kind = FocusEvent::KEY_PRESS;
        e.window = ev.xkey.window;
        e.time = ev.xkey.time;
        break;
    case GenericEvent: {
        XGenericEventCookie& cookie = ev.xcookie;
        if (clickOpcode < 0 || cookie.extension != clickOpcode || cookie.evtype != XI_RawButtonPress)
            break;
        Display* d = static_cast<Display*>(display);
        if (!XGetEventData(d, &cookie))
            break;
        const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
        // Buttons 4 to 7 are a wheel's steps: scrolling over a window is
        // no click into it.
        if (raw->detail >= 1 && raw->detail <= 3) {
            e.kind = FocusEvent::CLICK;
            e.time = raw->time;
        }
        XFreeEventData(d, &cookie);
        break;
    }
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

Act actOf(void* display, void* event)
{
    const XEvent& ev = *static_cast<const XEvent*>(event);
    Act act;
    switch (ev.type) {
    case ButtonPress:
    case ButtonRelease:
        act.window = ev.xbutton.window;
        act.time = ev.xbutton.time;
        break;
    case KeyPress:
    case KeyRelease:
        act.window = ev.xkey.window;
        act.time = ev.xkey.time;
        break;
    case ClientMessage: {
        // WM_PROTOCOLS with WM_DELETE_WINDOW and the click's time (ICCCM).
        Display* d = static_cast<Display*>(display);
        const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", True);
        const Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", True);
        if (ev.xclient.format == 32 && protocols != None && ev.xclient.message_type == protocols &&
            deleteWindow != None && static_cast<Atom>(ev.xclient.data.l[0]) == deleteWindow) {
            act.window = ev.xclient.window;
            act.time = static_cast<unsigned long>(ev.xclient.data.l[1]);
        }
        break;
    }
    default:
        break;
    }
    return act;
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

unsigned long windowUnderPointer(void* display)
{
    Display* d = static_cast<Display*>(display);
    Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    // False only when the pointer is on another screen: over no window of
    // this one.
    if (!XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rootX, &rootY, &x, &y, &buttons))
        return 0;
    return child;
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

void giveFocus(void* display, unsigned long window, unsigned long time)
{
    Display* d = static_cast<Display*>(display);
    // Unmapped since it was asked about: the server refuses (BadMatch).
    ignoringErrors(d, [&] { XSetInputFocus(d, window, RevertToPointerRoot, time); });
}

void giveFocusBack(void* display, unsigned long time)
{
    Display* d = static_cast<Display*>(display);
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, time);
    XFlush(d);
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

void openWithoutFocus(void* display, unsigned long window)
{
    Display* d = static_cast<Display*>(display);
    const long never = 0;
    XChangeProperty(d, window, XInternAtom(d, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&never), 1);
    XFlush(d);
}

void openAsAsked(void* display, unsigned long window, unsigned long time)
{
    if (time == 0)
        return;
    Display* d = static_cast<Display*>(display);
    const long when = static_cast<long>(time);
    XChangeProperty(d, window, XInternAtom(d, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&when), 1);
    XFlush(d);
}

MadeEvent makeFocusEvent(void* display, unsigned long window, bool in)
{
    MadeEvent made(new XEvent(), [](void* e) { delete static_cast<XEvent*>(e); });
    XEvent& ev = *static_cast<XEvent*>(made.get());
    ev.xfocus.type = in ? FocusIn : FocusOut;
    ev.xfocus.display = static_cast<Display*>(display);
    ev.xfocus.window = window;
    ev.xfocus.mode = NotifyNormal;
    ev.xfocus.detail = NotifyNonlinear;
    return made;
}

void watchCovering(void* display, unsigned long window)
{
    Display* d = static_cast<Display*>(display);
    ignoringErrors(d, [&] {
        // The client's own selection, which the toolkit made: it stays.
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(d, window, &attributes))
            XSelectInput(d, window, attributes.your_event_mask | VisibilityChangeMask);
    });
}

unsigned long coveredWindowOf(const void* event)
{
    const XEvent& ev = *static_cast<const XEvent*>(event);
    if (ev.type != VisibilityNotify || ev.xvisibility.state == VisibilityUnobscured)
        return 0;
    return ev.xvisibility.window;
}

unsigned long screenWindowOf(void* display, unsigned long window)
{
    Display* d = static_cast<Display*>(display);
    const Window root = DefaultRootWindow(d);
    Window w = window;
    bool gone = false;
    ignoringErrors(d, [&] {
        // A window manager's frame may lie within frames of its own.
        for (int depth = 0; depth < 16; ++depth) {
            Window top = None, parent = None;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(d, w, &top, &parent, &children, &count)) {
                gone = true;
                return;
            }
            if (children)
                XFree(children);
            if (parent == root || parent == None)
                return;
            w = parent;
        }
    });
    return gone ? 0 : w;
}

void bringForward(void* display, unsigned long window, unsigned long time, bool focus)
{
    Display* d = static_cast<Display*>(display);
    if (focus && windowManagerRuns(display)) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = window;
        ev.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
        ev.xclient.format = 32;
        // An application's request (1), with its act's time.
        ev.xclient.data.l[0] = 1;
        ev.xclient.data.l[1] = static_cast<long>(time);
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        XFlush(d);
        return;
    }
    // A window manager takes a raise of a window it frames as a request.
    ignoringErrors(d, [&] { XRaiseWindow(d, window); });
}

bool keyEventOf(const void* event, KeyEvent& key)
{
    const XEvent& ev = *static_cast<const XEvent*>(event);
    if ((ev.type != KeyPress && ev.type != KeyRelease) || ev.xkey.keycode == 0)
        return false;
    key.press = ev.type == KeyPress;
    key.code = ev.xkey.keycode;
    key.time = ev.xkey.time;
    key.serial = ev.xkey.serial;
    return true;
}

unsigned long nextRequest(void* display)
{
    return NextRequest(static_cast<Display*>(display));
}

bool isSpaceWithModifier(const void* event)
{
    const XEvent& ev = *static_cast<const XEvent*>(event);
    if ((ev.type != KeyPress && ev.type != KeyRelease) || ev.xkey.keycode == 0)
        return false;
    if ((ev.xkey.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask)) == 0)
        return false;
    // The key's own symbol, whatever the modifiers make of it.
    XKeyEvent key = ev.xkey;
    const KeySym symbol = XLookupKeysym(&key, 0);
    return symbol == XK_space || symbol == XK_KP_Space;
}

std::vector<unsigned> keysDown(void* display)
{
    Display* d = static_cast<Display*>(display);
    std::vector<unsigned> keys;
    char bits[32] = {0};
    XQueryKeymap(d, bits);
    for (unsigned code = 0; code < 256; ++code)
        if (bits[code / 8] & (1 << (code % 8)))
            keys.push_back(code);
    return keys;
}

unsigned keyCodeOf(void* display, unsigned long keysym)
{
    return XKeysymToKeycode(static_cast<Display*>(display), static_cast<KeySym>(keysym));
}

} // namespace platform
