#pragma once
// A Space with Shift, Ctrl, Alt or Meta presses no button. The toolkit's
// buttons (push, check, radio and toggle buttons, arrows, menu buttons,
// option menus, tab items, menu entries) take Space whatever modifiers are
// held, but a person who holds one means something else: Shift+Space
// switches an input method on and off, and a Japanese user presses it
// before typing, wherever the focus happens to be. The application object
// asks here before the toolkit dispatches a key event, so every window is
// covered, the toolkit's own dialogs and the program's boxes included: the
// rule stands here alone. Plain Space and Return press as before, and a
// modified Space for any other widget (a text field, the time line, the 3D
// view) goes on to it, which decides for itself.
//
// A stroke is judged at its press and its release goes where the press
// went: a button that a plain Space pressed is let go (and clicked) even
// when a modifier came down meanwhile, and the release of a Space that was
// kept from a button reaches nothing.
#include <fx.h>

#include <array>

class kgiButtonKeys {
public:
    // Whether the key event `ev` (the X event read) is kept from the
    // toolkit: a press of Space with a modifier while the keys go to a
    // button, or the release of a press kept. The keys go to the focused
    // widget of the program's active window, and to the focused entry of
    // an open menu, which takes them in its stead.
    bool keep(const FX::FXApp& app, const FX::FXRawEvent& ev);

    // Whether the toolkit presses `widget` with Space: one of the kinds
    // named above (null is none).
    static bool pressedBySpace(const FX::FXWindow* widget);

private:
    // The last press of each X key code, while its key is down.
    enum class Stroke : unsigned char { UP, PASSED, KEPT };
    std::array<Stroke, 256> strokes{};
};
