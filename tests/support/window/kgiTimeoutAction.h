#pragma once
// Runs a function from a toolkit timeout: the way a test acts while a modal
// loop (a pop-up menu, a message box) runs.

#include <fx.h>

#include <functional>

#include "support/kgiTestWait.h"

class kgiTimeoutAction : public FX::FXObject {
    FXDECLARE(kgiTimeoutAction)

public:
    enum { ID_FIRE = 1 };
    std::function<void()> action;
    long onFire(FX::FXObject*, FX::FXSelector, void*);
};

// Acts on a pop-up menu while it runs modally. Made before the call that
// opens the menu (a right click, which returns once the menu has closed):
// act(pane) runs once, as soon as the menu is up and holds the modal loop,
// however long that takes on a busy machine (it is looked for every 20 ms).
// A menu still open `guard` after that call began is popped down, so that a
// click that never lands cannot hang the test: a limit against a hang
// only, longer than any wait act() may run (KGI_TEST_WAIT each), never
// what a test's verdict rests on. When it fires, guardFired() says so, and
// the test fails on what it then finds.
class kgiWhileMenuRuns {
public:
    explicit kgiWhileMenuRuns(std::function<void(FX::FXPopup*)> act, kgiTestWaitLimit guard = 3 * KGI_TEST_WAIT);
    ~kgiWhileMenuRuns();
    kgiWhileMenuRuns(const kgiWhileMenuRuns&) = delete;
    kgiWhileMenuRuns& operator=(const kgiWhileMenuRuns&) = delete;

    bool acted() const { return actedOnMenu; }
    bool guardFired() const { return fired; }

private:
    kgiTimeoutAction look;
    kgiTimeoutAction rescue;
    bool actedOnMenu = false;
    bool fired = false;
};
