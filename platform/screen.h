#pragma once
// Screen geometry as the X server and the window manager announce it, for
// windows that place themselves (the plug-ins' message and video windows).
// Calls with a display take an open X display: Xlib's Display*, as the toolkit's
// FXApp::getDisplay() hands it out.

#include <vector>

namespace platform {

// A rectangle in root-window pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The part of the screen that windows may use: the current desktop's entry
// of the window manager's work area (_NET_WORKAREA indexed by
// _NET_CURRENT_DESKTOP, the first entry when no desktop is announced as
// current), else the whole root window when the window manager announces
// none or an empty one.
ScreenRect workArea(void* display);

// The root window's own rectangle.
ScreenRect rootArea(void* display);

// The monitors of the X screen as the RandR extension lists them, in its
// order; empty when the server has no RandR.
std::vector<ScreenRect> monitors(void* display);

// The first of `monitors` that contains the point (x, y), else `root`.
ScreenRect monitorAt(const std::vector<ScreenRect>& monitors, const ScreenRect& root, int x,
                     int y);

// Asks the window manager to keep the top-level `window` (an X window id)
// above the others, or no longer (_NET_WM_STATE_ABOVE), and raises it when
// `above`. Nothing happens without a window manager, which is harmless.
void keepAbove(void* display, unsigned long window, bool above);

// Whether a window manager runs: one announces itself with a window that
// _NET_SUPPORTING_WM_CHECK on the root window names and that names itself.
bool hasWindowManager(void* display);

// Whether the window manager shows the top-level `window` maximized both ways
// (_NET_WM_STATE), as its maximize box leaves it.
bool isMaximized(void* display, unsigned long window);

// Whether the window manager shows the top-level `window` full screen
// (_NET_WM_STATE_FULLSCREEN): its answer to setFullScreen, which it gives
// in its own time. A change of that state comes as a PropertyNotify on the
// window, its new size as a ConfigureNotify; nothing here waits for either.
bool isFullScreenState(void* display, unsigned long window);

// The size of `window` as the X server has it now (not as an event of a
// moment ago said); false when it cannot be read.
bool windowSize(void* display, unsigned long window, int& width, int& height);

// Makes the top-level `window` borderless over the whole monitor and above
// the other windows, or takes that back. With a window manager this asks for
// its full-screen and above states (the maximized state first taken away, so
// that the manager keeps the window's own rectangle to go back to) and the
// manager places the window; without one it sets override-redirect and
// raises the window, and the caller places it.
void setFullScreen(void* display, unsigned long window, bool on);

// Makes the top-level `window` a note that floats above the program's
// windows without ever taking the keyboard: the window manager is told
// never to give it the input focus (it takes no input and does not ask for
// the focus), to keep it above the other windows and to leave it out of
// task bars and pagers. Best called before the window is first mapped,
// when the manager reads these; on a mapped window the manager is also
// asked through its protocol. Without a window manager nothing else
// changes.
void floatWithoutFocus(void* display, unsigned long window);

// A pop-up window on the screen: a viewable top-level window that no
// window manager handles (override-redirect), as menus, tips and an input
// method's candidate list are; its rectangle includes its border.
struct PopupWindow {
    unsigned long id = 0;
    ScreenRect rect;
};

// The pop-up windows on the screen now, bottom of the stack first (a
// round trip to the server for each top-level window).
std::vector<PopupWindow> popupWindows(void* display);

// Whether the program hears of every top-level window of any program that
// is mapped, moved, resized, unmapped or destroyed (SubstructureNotify on
// the root window): on, or off again. What else the program hears of the
// root window stays as it was.
void watchTopLevelWindows(void* display, bool on);

// Whether the event (the X event the toolkit read) is such news of a
// top-level window, reported to the root window of the display. The
// toolkit must not see it: it would take it for news of its root window
// itself.
bool isTopLevelNews(void* display, const void* event);

} // namespace platform
