#pragma once
// The keyboard focus of the program's windows on a bare X server. Under a
// window manager the manager moves the focus (a click, a window that
// opens) and nothing here acts. Without one, nobody does. The toolkit sets
// the X focus only in some paths (a widget taking the focus in a window
// none of whose widgets had it: a click into the options window, say) and
// never gives it back on a click elsewhere, so that window keeps every
// key; and on a fresh server the focus is at the pointer's root, where the
// toolkit hears of no focus at all and drops every key. The keeper then
// does the manager's part by kgiFocusRules: a click gives the focus, an
// opening window takes it, and when one closes the window that had it
// before gets it back. The application object hands it every event around
// the toolkit's dispatch. A real X focus change reaches the toolkit's focus
// events, and through them the input method, as under a manager.
//
// It also keeps keys away from the windows behind an open menu
// (keyToOpenMenu), with or without a manager.
#include "kgiFocusRules.h"

#include <fx.h>

#include <vector>

class kgiFocusKeeper {
public:
    explicit kgiFocusKeeper(FX::FXApp& app) : app(app) {}

    // Before the toolkit dispatches ev: a click into one of the program's
    // windows gives that window the focus (the modal window's, while one
    // runs), as the manager would before the program sees the click.
    void beforeEvent(const FX::FXRawEvent& ev);
    // After: a window of the program that opened takes the focus; when one
    // closed, the window that had the focus before gets it back.
    void afterEvent(const FX::FXRawEvent& ev);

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

    FX::FXApp& app;
    // The program's top-level windows that had the focus, the latest last,
    // each once: where it goes back to when a window closes.
    std::vector<unsigned long> recent;
};
