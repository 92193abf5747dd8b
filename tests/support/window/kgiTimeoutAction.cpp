/*
 * Sends a toolkit timeout on to a stored function, and uses two such timeouts to act on a pop-up
 * menu while it runs modally. One checks every 20 ms, re-arming itself until the menu holds the
 * modal loop, and then acts once. The other pops the menu down when the guard runs out. The
 * destructor removes both, so neither fires after the object is gone.
 */
#include "kgiTimeoutAction.h"

FXDEFMAP(kgiTimeoutAction) kgiTimeoutActionMap[] = {
    FXMAPFUNC(FX::SEL_TIMEOUT, kgiTimeoutAction::ID_FIRE, kgiTimeoutAction::onFire),
};
FXIMPLEMENT(kgiTimeoutAction, FX::FXObject, kgiTimeoutActionMap, ARRAYNUMBER(kgiTimeoutActionMap))

long kgiTimeoutAction::onFire(FX::FXObject*, FX::FXSelector, void*)
{
    if (action)
        action();
    return 1;
}

kgiWhileMenuRuns::kgiWhileMenuRuns(std::function<void(FX::FXPopup*)> act, kgiTestWaitLimit guard)
{
    FX::FXApp* app = FX::FXApp::instance();
    look.action = [this, app, act] {
        FX::FXPopup* pane = app->getPopupWindow();
        // A popup that exists but is not yet shown, or is not yet the modal window, is not acted
        // on; the look is queued again.
        if (pane == nullptr || !pane->shown() || app->getModalWindow() != pane) {
            app->addTimeout(&look, kgiTimeoutAction::ID_FIRE, 20);
            return;
        }
        actedOnMenu = true;
        act(pane);
    };
    rescue.action = [this, app] {
        if (FX::FXPopup* pane = app->getPopupWindow()) {
            fired = true;
            pane->popdown();
        }
    };
    app->addTimeout(&look, kgiTimeoutAction::ID_FIRE, 20);
    app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, static_cast<FX::FXuint>(guard.count()));
}

kgiWhileMenuRuns::~kgiWhileMenuRuns()
{
    FX::FXApp* app = FX::FXApp::instance();
    app->removeTimeout(&look, kgiTimeoutAction::ID_FIRE);
    app->removeTimeout(&rescue, kgiTimeoutAction::ID_FIRE);
}
