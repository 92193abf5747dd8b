#pragma once
// The keyboard focus among top-level windows as the X server keeps it, for a
// program that does a window manager's part when none runs: on a bare X
// server nothing else moves the focus, so a window the program never gives
// it to never gets a key.
//
// Windows are X ids, the display and events opaque pointers (Xlib's Display*
// and XEvent*, as the toolkit hands them out), so callers need no X header.
// Nothing here fails loudly: a window that has gone by the time it is asked
// about simply does not take the focus.

#include <memory>
#include <vector>

namespace platform {

// Whether a window manager runs: some client manages the top-level windows
// (it holds SubstructureRedirect on the root window, which only one client
// can). It then decides where the focus goes, and the program must not.
bool windowManagerRuns(void* display);

// Has the server report every press of a pointer button anywhere on the
// screen to this client (XInput 2 raw events on the root window), so that a
// click into another program's window can be told from the pointer merely
// passing over it. The extension's opcode, which focusEventOf needs to read
// those reports; -1 when the server has no XInput 2.
int watchClicks(void* display);

// What an event means for the focus.
struct FocusEvent {
    enum Kind {
        OTHER,
        BUTTON_PRESS,  // a pointer button pressed in `window`
        KEY_PRESS,     // a key pressed in `window`
        CLICK,         // a button (1 to 3: not a wheel's step) pressed
                       // anywhere; `window` is not known
        MAPPED,        // `window` became visible (reported to itself)
        UNMAPPED,      // `window` was hidden or destroyed (reported to itself)
        FOCUSED,       // `window` took the focus (not as the window under the
                       // pointer while no window has it)
    };
    Kind kind = OTHER;
    unsigned long window = 0;
    // The server's time of a press (0, "now", for the other kinds).
    unsigned long time = 0;
};
// `clickOpcode` is watchClicks' answer. A raw report's data is fetched and
// freed here.
FocusEvent focusEventOf(void* display, void* event, int clickOpcode);

// The person's act an event is: a key or a pointer button pressed or
// released in `window`, or a window manager's request to close `window`
// (its close box clicked); `time` is the server time of the act (0 when
// the request has none). `window` is 0 for every other event.
struct Act {
    unsigned long window = 0;
    unsigned long time = 0;
};
Act actOf(void* display, void* event);

// The window that has the focus now; 0 when no window has it: none, the
// pointer's root or the root window itself (keys then go to the window
// under the pointer, whichever program's it is).
unsigned long focusedWindow(void* display);

// The child of the root window under the pointer (a top-level window, or
// its window manager's frame); 0 when the pointer is over the root window
// itself.
unsigned long windowUnderPointer(void* display);

// Whether the top-level `window` can take the focus now: it is shown
// (viewable) and it takes input (its WM hints do not say otherwise, as a
// note that floats above the others says). Override-redirect does not rule
// a window out: the caller tells its own windows from menus, tips and
// pop-ups, and without a window manager a program's full-screen window is
// override-redirect too (the only way to keep it above the others), yet it
// takes keys as a managed one does.
bool takesFocus(void* display, unsigned long window);

// Gives `window` the focus (it reverts to the pointer's root should the
// window go), as of `time`, the server time of the act it answers (0:
// now); a request older than the focus's last change is ignored by the
// server. A window that is no longer viewable is passed over quietly.
void giveFocus(void* display, unsigned long window, unsigned long time = 0);

// Hands the focus back to the pointer's root, the X server's own default:
// keys go to whichever window is under the pointer.
void giveFocusBack(void* display, unsigned long time = 0);

// The children of the root window, from the bottom of the stack to its top.
std::vector<unsigned long> stackingOrder(void* display);

// Marks the top-level `window`, before it is first mapped, as one the
// person did not ask for (_NET_WM_USER_TIME 0): a window manager then maps
// it without the focus, and whatever the person types goes on where it
// went. Without a manager nothing changes.
void openWithoutFocus(void* display, unsigned long window);

// Marks the top-level `window`, before it is first mapped, as the answer
// to the person's act at server time `time` (_NET_WM_USER_TIME): a window
// manager that keeps new windows from stealing the focus then maps it with
// the focus, on top, as the person expects. Without a manager nothing
// changes; a time of 0 (unknown) marks nothing.
void openAsAsked(void* display, unsigned long window, unsigned long time);

// The report the X server gives `window` when the focus comes to it (in)
// or leaves it, from or to another top-level window, as an Xlib XEvent
// (the toolkit's raw event) the caller owns: for a program that tells its
// toolkit of a focus the server has not moved, or not yet. Nothing is sent.
using MadeEvent = std::unique_ptr<void, void (*)(void*)>;
MadeEvent makeFocusEvent(void* display, unsigned long window, bool in);

// Has the server tell `window` whenever it becomes covered, in part or
// whole, or uncovered (visibility reports), besides the events the toolkit
// asked for it. A window that has gone is passed over.
void watchCovering(void* display, unsigned long window);

// The window a visibility report (the X event read) says is now covered,
// in part or whole; 0 for any other event, and for a report that it is not
// covered.
unsigned long coveredWindowOf(const void* event);

// The child of the root window that holds `window` on the screen, among
// which the server decides the stacking: a window manager's frame around
// it, or the window itself without one. 0 when the window has gone.
unsigned long screenWindowOf(void* display, unsigned long window);

// Brings the top-level `window` above the others. Under a window manager
// it asks the manager, which decides: with `focus`, to make it the active
// window (_NET_ACTIVE_WINDOW, as an application, with `time` the server
// time of the act it answers, 0 when none is known), which raises it and
// gives it the keys; without, only to raise it. Without a manager it
// raises the window itself and leaves the focus as it is.
void bringForward(void* display, unsigned long window, unsigned long time, bool focus);

// A key press or release (the X event the toolkit read): its X key code,
// the server's time, and the serial of the program's last request the
// server had carried out when the key went down or up (see nextRequest).
// False for any other event, and for the key press through which the X
// library hands over an input method's text (key code 0: no key at all).
struct KeyEvent {
    bool press = false;
    unsigned code = 0;
    unsigned long time = 0;
    unsigned long serial = 0;
};
bool keyEventOf(const void* event, KeyEvent& key);

// The serial the program's next request to the X server takes. The server
// carries out a client's requests in turn and stamps each event with the
// serial of the client's last request it had carried out: an event whose
// serial is at least this one came after that next request (a window's
// mapping, say), one whose serial is lower came before it.
unsigned long nextRequest(void* display);

// Whether a key press or release (the X event the toolkit read) is of
// Space, the main key's or the keypad's, made with Shift, Ctrl, Alt (Mod1)
// or Meta (Mod4) held: the modifiers the event's state gives, those down
// before the key itself. Caps Lock and Num Lock count for nothing.
bool isSpaceWithModifier(const void* event);

// The keys held down now, as X key codes.
std::vector<unsigned> keysDown(void* display);

// The key code of the key that gives `keysym` (a shifted symbol gives its
// key too); 0 when the keyboard has none.
unsigned keyCodeOf(void* display, unsigned long keysym);

} // namespace platform
