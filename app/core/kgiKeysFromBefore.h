#pragma once
// Which keys a box may answer to: only those pressed while it has the
// keyboard. A key that was already down when the box took the keyboard
// (the Space that opened it, a key the person was holding while typing
// elsewhere) answers nothing: neither its release nor the presses X11's
// auto-repeat sends while it stays down. Without that, a held Space
// presses the box's button on its first repeat and closes the box unread.
//
// Keys are X key codes, times the server's milliseconds. Auto-repeat comes
// two ways, and both are told from a real press: plain repeats are a
// release and a press with the same time stamp; detectable ones are
// presses without releases. A key held from before becomes an ordinary key
// again once a release of it is seen that no press at the same time
// follows.
#include <set>

class kgiKeysFromBefore {
public:
    // The box takes the keyboard (it is shown, gets the focus, or the
    // pointer enters it while keys follow the pointer) with these keys
    // down. Keys pressed in the box stay its own.
    template <class Keys> void took(const Keys& down)
    {
        held.clear();
        for (unsigned key : down)
            if (!pressed.count(key)) held.insert(key);
        if (pending && !held.count(pendingKey)) pending = false;
    }
    // Whether the press answers the box.
    bool press(unsigned key, unsigned long time);
    // Whether the release answers the box: only that of a press it took.
    bool release(unsigned key, unsigned long time);
    // A key event the box did not get, since the toolkit sent it to another
    // window: a release goes to the window that had the key's press (the
    // Return that opened the box from a dialog, the Space from the time
    // line), a press to the window it came in before the box took the
    // keyboard. A release still frees a held key; a pressed key is down and
    // not the box's own.
    void elsewhere(bool press, unsigned key, unsigned long time);

private:
    // A release of a held key decides nothing yet: a press of the same key
    // at the same time may follow (a repeat).
    void settlePending(unsigned key, unsigned long time);

    std::set<unsigned> held;     // down from before, not yet released
    std::set<unsigned> pressed;  // pressed in the box, not yet released
    bool pending = false;
    unsigned pendingKey = 0;
    unsigned long pendingTime = 0;
};
