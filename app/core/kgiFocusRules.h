#pragma once
// Which of the program's top-level windows gets the keyboard focus when no
// window manager runs, the way a click-to-focus manager would decide:
// - a click into a window gives it the focus;
// - a window that opens (a box, a dialog, another window) takes it;
// - when a window goes, the focus goes back to the window that had it last
//   among those left (the one the box or dialog opened over), else to the
//   topmost window left;
// - while a modal loop runs for a window (a dialog, a box), that window is
//   the only one that takes keys (the toolkit drops the others' keys), so a
//   click elsewhere, or the closing of another window, gives it the focus;
// - a window of another program that has the focus keeps it when one of
//   the program's windows opens or closes; only a click takes it back.
// Windows are X ids; 0 is none. Only windows that can take the focus are
// passed in (shown top windows taking input): the lesson's message window
// and the menus never are. The adapter (kgiFocusKeeper) gathers the state and
// carries the answer out.
#include <vector>

class kgiFocusRules {
public:
    struct State {
        // The program's top-level window that has the focus; 0 when none of
        // them has it.
        unsigned long focus = 0;
        // Another program's window has the focus.
        bool elsewhere = false;
        // The top-level window a modal loop runs for; 0 when none does.
        unsigned long modal = 0;
    };

    // A pointer button pressed in `clicked` (0: a window that cannot take
    // the focus); `withinModal`: it is the modal window or one it owns.
    // The window to give the focus to; 0 to leave it.
    static unsigned long onClick(const State& s, unsigned long clicked, bool withinModal);
    // `shown` was mapped, as onClick.
    static unsigned long onShown(const State& s, unsigned long shown, bool withinModal);
    // One of the program's top-level windows was hidden or destroyed;
    // `stack`: the program's windows that can take the focus, from the
    // bottom of the stack to its top; `recent`: the program's windows that
    // had the focus, the latest last.
    static unsigned long onHidden(const State& s, const std::vector<unsigned long>& stack,
                                  const std::vector<unsigned long>& recent);
};
