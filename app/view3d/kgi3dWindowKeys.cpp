/*
 * Maps one key press in a 3D window to an action and a latch state, and keeps that latch across
 * X11 auto-repeat. The window asks kgi3dKeyLatch::press for the latch in effect, passes it to
 * dispatch, stores the returned latch with set, and calls release on each key release.
 */
#include "kgi3dWindowKeys.h"

namespace {

// X11 key symbols.
constexpr unsigned KEY_SPACE = 0x20;
constexpr unsigned KEY_A = 0x61;
constexpr unsigned KEY_F = 0x66;
constexpr unsigned KEY_H = 0x68;
constexpr unsigned KEY_K = 0x6b;
constexpr unsigned KEY_L = 0x6c;
constexpr unsigned KEY_R = 0x72;
constexpr unsigned KEY_Z = 0x7a;
constexpr unsigned KEY_RETURN = 0xff0d;
constexpr unsigned KEY_LEFT = 0xff51;
constexpr unsigned KEY_RIGHT = 0xff53;

// Shift, Control, Alt (Mod1) and Meta (Mod4) in the event state.
constexpr unsigned SPACE_MODIFIERS = 0x1 | 0x4 | 0x8 | 0x40;

} // namespace

bool kgi3dWindowKeys::isModifierKey(unsigned code)
{
    // Shift_L, Shift_R, Control_L, Control_R, Alt_L, Alt_R.
    return (code >= 0xffe1 && code <= 0xffe4) || code == 0xffe9 || code == 0xffea;
}

kgi3dWindowKeys::Result kgi3dWindowKeys::dispatch(unsigned code, unsigned state, bool latch, bool locked)
{
    Result r;
    r.latch = latch;
    // A latched press gets no action and answers 0, so a held Space adds one key rather than one
    // per repeat.
    if (latch) {
        r.handled = 0;
        return r;
    }
    const bool ctrl = (state & CONTROL_MASK) != 0;
    if (ctrl && code == KEY_A) {
        r.action = REFRESH_TIMELINE;
        r.latch = true;
        return r;
    }
    // Modifiers return NONE before the lock test, so pressing Ctrl alone in a lesson prints no
    // locked message.
    if (isModifierKey(code))
        return r;
    if (locked) {
        r.action = LOCKED;
        return r;
    }
    switch (code) {
    case KEY_Z:
        // Without Ctrl, z stays NONE and unlatched.
        if (ctrl) {
            r.action = UNDO_POSE;
            r.latch = true;
        }
        break;
    case KEY_R:
        r.action = ctrl ? REDO_POSE : CLEAR_IK_GROUP;
        r.latch = true;
        break;
    case KEY_SPACE:
        // Only a plain Space keys the pose: with a modifier it is another
        // program's key (Shift+Space switches an input method on and off).
        if ((state & SPACE_MODIFIERS) == 0) {
            r.action = ADD_KEY;
            r.latch = true;
        }
        break;
    case KEY_RETURN:
        r.action = TOGGLE_PLAY;
        r.latch = true;
        break;
    // The actions from here on leave the latch off, so a held key repeats them; a held arrow steps
    // frame after frame.
    case KEY_F:
        r.action = ctrl ? FLIP_WORLD : FLIP_LOCAL;
        break;
    case KEY_L:
        r.action = PUT_ON_FLOOR;
        break;
    case KEY_H:
        r.action = RESET_POSE;
        break;
    case KEY_K:
        r.action = TOGGLE_IK_FK;
        break;
    case KEY_RIGHT:
        r.action = NEXT_FRAME;
        break;
    case KEY_LEFT:
        r.action = PREV_FRAME;
        break;
    default:
        break;
    }
    return r;
}

bool kgi3dKeyLatch::press(unsigned code, unsigned time)
{
    // A press with the same code and time as the pending release is an auto-repeat, so the earlier
    // latch comes back: while Space is held, release(0x20, 500) then press(0x20, 500) restores
    // true.
    if (releasePending && code == releaseCode && time == releaseTime)
        latched = latchBeforeRelease;
    releasePending = false;
    return latched;
}

void kgi3dKeyLatch::release(unsigned code, unsigned time)
{
    latchBeforeRelease = latched;
    releasePending = true;
    releaseCode = code;
    releaseTime = time;
    latched = false;
}

void kgi3dKeyLatch::clear()
{
    latched = false;
    releasePending = false;
    latchBeforeRelease = false;
}
