#include "kgiKeysFromBefore.h"

void kgiKeysFromBefore::settlePending(unsigned key, unsigned long time)
{
    if (!pending) return;
    // Anything but the press of that key at that time: the release was a
    // real one, and the key is free.
    if (key != pendingKey || time != pendingTime) held.erase(pendingKey);
    pending = false;
}

bool kgiKeysFromBefore::press(unsigned key, unsigned long time)
{
    settlePending(key, time);
    // Still held: a repeat, of a plain release (same time) or a detectable
    // one without any release in between.
    if (held.count(key)) return false;
    pressed.insert(key);
    return true;
}

bool kgiKeysFromBefore::release(unsigned key, unsigned long time)
{
    settlePending(key, time);
    if (pressed.erase(key)) return true;
    if (held.count(key)) {
        pending = true;
        pendingKey = key;
        pendingTime = time;
    }
    return false;
}

void kgiKeysFromBefore::elsewhere(bool press, unsigned key, unsigned long time)
{
    if (!press) {
        release(key, time);
        return;
    }
    settlePending(key, time);
    if (!pressed.count(key)) held.insert(key);
}
