#pragma once
// Which of the program's top-level windows gets the keyboard focus when no
// window manager runs. The X convention holds: the server's own default,
// the pointer's root, sends the keys to whichever window is under the
// pointer, and a program takes the focus only in answer to the person's
// act in its own windows:
// - a click or a key in one of its windows gives that window the focus;
// - a window that opens (a box, a dialog, another window) takes it while
//   the program holds the keyboard, as after the act that opened it; while
//   it does not (at start, after a click into another program's window, a
//   box the program opens by itself meanwhile) nothing is taken;
// - when a window goes while the program holds the keyboard, the focus
//   goes back to the window that had it last among those left (the one the
//   box or dialog opened over), else to the topmost window left;
// - a click into another program's window hands the keyboard back (the
//   pointer's root): that program gets the keys;
// - while a modal loop runs for a window (a dialog, a box), that window is
//   the only one that takes keys (the toolkit drops the others' keys), so a
//   click elsewhere among the program's windows, or the closing of another
//   window, gives it the focus.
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
        // The program holds the keyboard: one of its windows has the focus,
        // or had it until a window of the program closed under it (the
        // server then hands the keys to the pointer's root).
        bool holding = false;
        // The top-level window a modal loop runs for; 0 when none does.
        unsigned long modal = 0;
    };

    // A pointer button pressed, or a key, in `clicked` (0: a window that
    // cannot take the focus); `withinModal`: it is the modal window or one
    // it owns. The window to give the focus to; 0 to leave it.
    static unsigned long onClick(const State& s, unsigned long clicked, bool withinModal);
    // Whether a window that opens now answers the person's act in the
    // program: the program holds the keyboard and no other program has
    // taken it since. A window that does not (a box the program opens by
    // itself while the person works elsewhere) takes no keys, with or
    // without a window manager.
    static bool asked(const State& s);
    // `shown` was mapped, as onClick.
    static unsigned long onShown(const State& s, unsigned long shown, bool withinModal);
    // One of the program's top-level windows was hidden or destroyed;
    // `stack`: the program's windows that can take the focus, from the
    // bottom of the stack to its top; `recent`: the program's windows that
    // had the focus, the latest last.
    static unsigned long onHidden(const State& s, const std::vector<unsigned long>& stack,
                                  const std::vector<unsigned long>& recent);
    // A pointer button pressed in a window of another program (or on the
    // bare screen): whether the program hands the keyboard back.
    static bool onClickElsewhere(const State& s);
};
