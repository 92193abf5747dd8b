#pragma once
// The keyboard focus of the program's windows on a bare X server. Under a
// window manager the manager moves the focus (a click, a window that
// opens) and nothing here acts. Without one, nobody does. The toolkit sets
// the X focus only in some paths (a widget taking the focus in a window
// none of whose widgets had it: a click into the options window, say) and
// never gives it back on a click elsewhere, so that window would keep
// every key from every other program. The keeper then does the manager's
// part by kgiFocusRules and the X convention: the server's default (the
// pointer's root: keys to the window under the pointer) stands until the
// person clicks or types in one of the program's windows, which then takes
// the focus; a window opened from there takes it, and when one closes the
// window that had it before gets it back; a click into another program's
// window (heard through the server's raw button reports) hands the
// keyboard back. The application object hands it every event around the
// toolkit's dispatch. A real X focus change reaches the toolkit's focus
// events, and through them the input method, as under a manager.
//
// It also keeps keys away from the windows behind an open menu
// (keyToOpenMenu), with or without a manager.
#include "kgiFocusRules.h"

#include "platform/focus.h"

#include <fx.h>

#include <vector>

class kgiFocusKeeper {
public:
    explicit kgiFocusKeeper(FX::FXApp& app) : app(app) {}

    // Before the toolkit dispatches ev: a click into one of the program's
    // windows gives that window the focus (the modal window's, while one
    // runs), as the manager would before the program sees the click.
    // A click into another program's window hands the keyboard back.
    void beforeEvent(FX::FXRawEvent& ev);
    // After: a window of the program that opened takes the focus; when one
    // closed, the window that had the focus before gets it back.
    void afterEvent(FX::FXRawEvent& ev);

    // Whether a window the program opens now answers the person's act in
    // it (kgiFocusRules::asked): with or without a manager, the program's
    // window has the keys, or had them until one of its windows closed, and
    // no other program has taken them since.
    bool holdsKeyboard() const { return kgiFocusRules::asked(state()); }

    // The program's top-level window the person's act now being handled
    // was made in (a click or a key there, or in a menu it opened; its
    // close box), and the act's server time: a box opened by that act
    // answers that window. Null while no act is being handled: in an idle
    // pass (the robot session's faults), a timer, or once that window has
    // gone.
    FX::FXTopWindow* askingWindow() const;
    unsigned long askingTime() const;
    // The server time of the latest press of a key or a button the program
    // heard of (in its windows, or a click anywhere); 0 before the first.
    unsigned long lastPressTime() const { return lastPress; }
    // An idle pass runs from here to endPass (they nest with the events):
    // what it opens answers no act, even inside a modal loop that an act
    // began.
    void beginPass();
    void endPass();

    // For a window's key handler, with its selector and event: while a menu
    // (any pop-up pane) is open, the key is the menu's (Escape closes it,
    // the arrows move in it, Return chooses), whichever window has the
    // focus, and no window behind it acts on the key. True when it went to
    // the menu; false when none is open.
    static bool keyToOpenMenu(FX::FXApp* app, FX::FXSelector sel, void* event);

private:
    // The program's top-level window that holds `window` when it is one
    // that can take the focus (a shown top window that takes input: not a
    // menu, tip or pop-up, but the video window while it is full screen);
    // null otherwise.
    FX::FXWindow* focusable(FX::FXWindow* window) const;
    // The program's top-level window for an X id (any of its windows),
    // null when the id is none of the program's.
    FX::FXWindow* topLevelOf(unsigned long id) const;
    // The modal window is topLevel or owns it; true while none runs.
    bool withinModal(const FX::FXWindow* topLevel) const;
    // The focus and the modal window as they stand.
    kgiFocusRules::State state() const;

    // Remembers that the window took the focus (the latest last).
    void noteFocused(unsigned long id);
    // What the event means, with the raw button reports asked for first.
    platform::FocusEvent eventOf(FX::FXRawEvent& ev);
    // The window gets the focus (or the keyboard goes back, for 0), as of
    // the server time of the act it answers.
    void give(unsigned long window, unsigned long time);
    void giveBack(unsigned long time);

    // The program's top-level window that holds `id` (any window of the
    // program): a menu's own window counts as the one its menu was opened
    // from. 0 when there is none.
    unsigned long askingTopLevel(unsigned long id) const;

    FX::FXApp& app;
    // The acts being handled, the innermost last: one for each event being
    // dispatched (window 0 for an event that is no act) and each idle pass
    // running (window 0). Nested dispatches and passes come from modal
    // loops.
    std::vector<platform::Act> acts;
    // The program's top-level windows that had the focus, the latest last,
    // each once: where it goes back to when a window closes.
    std::vector<unsigned long> recent;
    // The program holds the keyboard: it gave one of its windows the focus
    // (or one took it) and has not handed it back since. Kept apart from
    // the server's focus, which falls back to the pointer's root when the
    // focused window closes.
    bool held = false;
    unsigned long lastPress = 0;
    // The XInput opcode of the raw button reports; -1 without them, -2
    // before the display was asked.
    int clickOpcode = -2;
};
