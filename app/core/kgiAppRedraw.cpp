// The application's redraw requests, the registry of 3D canvases and the
// secondary windows it shows and hides.
#include "kgiApp.h"

#include "kgiCollisionCheck.h"
#include "kgiCommandWindow.h"
#include "kgiCurveView.h"
#include "kgiRobotOptions.h"
#include "kgiViewCanvas.h"
#include "kgiWorld.h"

#include "kmlVec2.h"
#include "ksgViewpoint.h"

#include <algorithm>

void kgiApp::addCanvas(kgiViewCanvas* canvas) {
    // canvases and canvasDirty are parallel vectors that share one index. A new canvas starts
    // dirty, so the next flush draws it.
    if (!canvas) return;
    canvases.push_back(canvas);
    canvasDirty.push_back(true);
}

void kgiApp::removeCanvas(kgiViewCanvas* canvas) {
    auto it = std::find(canvases.begin(), canvases.end(), canvas);
    // Only the first entry for the canvas is removed; a null canvas or one not registered is
    // ignored.
    if (!canvas || it == canvases.end()) return;
    // The bit goes with its canvas, so the later canvases keep theirs.
    canvasDirty.erase(canvasDirty.begin() + (it - canvases.begin()));
    canvases.erase(it);
}

void kgiApp::CanvasTreeListener::treeFreed(kgiCharacter* character, ksgNode* root) {
    // Every registered canvas is told about the freed tree, so no canvas keeps pointers into it.
    for (kgiViewCanvas* c : app.canvases) c->forgetTree(character, root);
}

bool kgiApp::isCanvasDirty(int index) const {
    // An index out of range reads as not dirty.
    return index >= 0 && index < static_cast<int>(canvasDirty.size()) && canvasDirty[static_cast<size_t>(index)];
}

void kgiApp::redrawCanvas(kgiViewCanvas* canvas) {
    // A canvas that is not registered marks nothing here, but the options mark and the idle wake
    // still happen.
    for (size_t i = 0; i < canvases.size(); ++i)
        if (canvases[i] == canvas) canvasDirty[i] = true;
    markOptionsDirty();
    wakeIdle();
}

void kgiApp::redrawViews() {
    // The collision check reruns on each full view redraw, and its result feeds isCollisionStop.
    collisionHit = kgiCollisionCheck::instance()->check();
    std::fill(canvasDirty.begin(), canvasDirty.end(), true);
    markOptionsDirty();
    wakeIdle();
}

void kgiApp::redrawTimeline() {
    // A request is dropped when there is no timeline canvas (and, below, when there are no curve
    // windows). wakeIdle lets the idle pass flush the request.
    if (!timelineCanvas) return;
    timelineDirty = true;
    wakeIdle();
}

void kgiApp::redrawCurves() {
    if (curveWindows.empty()) return;
    curvesDirty = true;
    wakeIdle();
}

void kgiApp::redrawAll() {
    redrawViews();
    redrawTimeline();
    redrawCurves();
}

void kgiApp::markOptionsDirty() {
    if (!optionsDialog) return;
    optionsDirty = true;
    // The joint values refresh right away; only the window repaint waits for the flush.
    optionsDialog->refreshJointValues();
}

void kgiApp::flushRedraws() {
    // The flush goes in a fixed order: options, canvases, timeline, then curves.
    flushOptionsRedraw();
    flushCanvasRedraws();
    flushTimelineRedraw();
    flushCurvesRedraw();
}

void kgiApp::flushOptionsRedraw() {
    if (!optionsDialog || !optionsDirty) return;
    if (FX::FXTopWindow* w = optionsDialog->window()) w->update();
    // The flag is cleared even when the dialog has no window to update.
    optionsDirty = false;
}

void kgiApp::flushCanvasRedraws() {
    for (size_t i = 0; i < canvases.size(); ++i) {
        if (!canvasDirty[i]) continue;
        if (FX::FXWindow* w = canvases[i]->window()) w->update();
        canvasDirty[i] = false;
    }
}

void kgiApp::flushTimelineRedraw() {
    if (!timelineCanvas || !timelineDirty) return;
    timelineCanvas->update();
    timelineDirty = false;
    kgiWorld* world = kgiWorld::instance();
    // Only a host already made can hold tracks: the first redraw (the first
    // frame) does not load the media plug-in and its pipeline for nothing.
    if (!world->isPlaying())
        if (kgiMediaTracks* media = world->getRegisteredMediaTracks()) media->syncToCurrentTime();
}

void kgiApp::flushCurvesRedraw() {
    // While no curve window is shown, the request stays set and is drawn once a window shows.
    if (!curvesDirty || !isCurveWindowShown()) return;
    for (kgiCurveView* w : curveWindows)
        if (w->shown())
            if (FX::FXWindow* c = w->canvas()) c->update();
    curvesDirty = false;
}

bool kgiApp::isCurveWindowShown() const {
    return std::any_of(curveWindows.begin(), curveWindows.end(), [](kgiCurveView* w) { return w->shown(); });
}

void kgiApp::addCurveWindow(kgiCurveView* w) {
    if (!w) return;
    // Removing the window first keeps it listed once and moves it to the end.
    removeCurveWindow(w);
    curveWindows.push_back(w);
}

void kgiApp::removeCurveWindow(kgiCurveView* w) {
    curveWindows.erase(std::remove(curveWindows.begin(), curveWindows.end(), w), curveWindows.end());
}

void kgiApp::clearCurveLists() {
    for (kgiCurveView* w : curveWindows) w->clearCurveList();
}

bool kgiApp::stepCanvasDrags() {
    // Each pending IK drag advances one step per call. The result tells the caller whether any
    // drag moved.
    bool stepped = false;
    for (kgiViewCanvas* c : canvases) {
        if (!c->isIkDragPending()) continue;
        c->stepIkDrag();
        stepped = true;
    }
    return stepped;
}

bool kgiApp::isCanvasDragPending() const {
    return std::any_of(canvases.begin(), canvases.end(), [](kgiViewCanvas* c) { return c->isIkDragPending(); });
}

bool kgiApp::isQuietPass() const {
    // A pass is quiet only outside lessons, with no close request, no playback, no pending drag,
    // no running course and no redraw pending.
    if (isLessonMode() || closeRequested) return false;
    if (kgiWorld::instance()->isPlaying() || isCanvasDragPending() || isCourseRunning()) return false;
    return !isRedrawPending();
}

bool kgiApp::isRedrawPending() const {
    // The requests flushRedraws would carry out now (a hidden curve window
    // keeps its request without drawing).
    return std::find(canvasDirty.begin(), canvasDirty.end(), true) != canvasDirty.end() ||
           (timelineCanvas && timelineDirty) || (curvesDirty && isCurveWindowShown()) ||
           (optionsDirty && optionsDialog);
}

void kgiApp::resetCanvasMouseModes() {
    for (kgiViewCanvas* c : canvases) c->setMouseMode(0);
    // The registry is emptied after each mouse mode is reset to 0, so the canvases have to be
    // added again.
    canvases.clear();
    canvasDirty.clear();
}

void kgiApp::resetCanvasViews(bool resetViewpoint) {
    for (kgiViewCanvas* c : canvases) {
        if (resetViewpoint) c->resetViewpoint();
        c->fitView();
    }
}

void kgiApp::moveCanvasView(int index, float yaw, float pitch, float zoom, float dx, float dy) {
    // A bad index or a canvas without a viewpoint is ignored. The pan offsets are negated before
    // the translate.
    if (index < 0 || index >= static_cast<int>(canvases.size())) return;
    ksgViewpoint* vp = canvases[static_cast<size_t>(index)]->getViewpoint();
    if (!vp) return;
    vp->incrYaw(yaw);
    vp->incrPitch(pitch);
    vp->zoom(zoom);
    vp->translate(kmlVec2(-dx, -dy));
}

bool kgiApp::isAnyCanvasPressed() const {
    return std::any_of(canvases.begin(), canvases.end(), [](kgiViewCanvas* c) { return c->isButtonDown(); });
}

void kgiApp::clearCanvasTargets() {
    for (kgiViewCanvas* c : canvases) c->clearManipulatorTarget();
}

void kgiApp::showCurveWindow(bool show) {
    kgiCurveView* w = getCurveWindow();
    if (!w) return;
    if (show)
        w->show();
    else
        w->hide();
}

void kgiApp::showAuxWindow(bool show) {
    if (!auxWindow) return;
    if (show)
        auxWindow->show();
    else
        auxWindow->hide();
}

void kgiApp::showOptionsDialog(bool show) {
    // The dialog is made on demand, even for a hide. It is fully refreshed before it is shown.
    if (!optionsDialog) createOptionsDialog();
    if (!optionsDialog) return;
    FX::FXTopWindow* w = optionsDialog->window();
    if (show) {
        optionsDialog->refreshAll();
        if (w) w->show();
    } else if (w) {
        w->hide();
    }
}

void kgiApp::relabelOptionsDialog() {
    if (optionsDialog) optionsDialog->applyLanguage();
}

std::string kgiApp::queryOptionsText(const std::string& jointName) {
    return optionsDialog ? optionsDialog->getJointFieldText(jointName) : std::string();
}

bool kgiApp::isCollisionStop() const {
    return optionsDialog && optionsDialog->isCollisionSafetyOn() && collisionHit;
}

void kgiApp::updateTimeline(bool lessonCheck) {
    if (mainWindow) mainWindow->refreshTimeline(lessonCheck);
}

void kgiApp::appendToTitle(const std::string& text) {
    FX::FXMainWindow* w = mainWindow ? mainWindow->window() : nullptr;
    // The text is appended after five spaces.
    if (w) w->setTitle(w->getTitle() + "     " + text.c_str());
}

FX::FXID kgiApp::getMainWindowHandle() const {
    FX::FXMainWindow* w = mainWindow ? mainWindow->window() : nullptr;
    // The handle is 0 when there is no main window.
    return w ? w->id() : 0;
}

void kgiApp::showVersionDialog(bool show) {
    // The dialog is made once through its maker, with the main window as owner (or none) and the
    // app icon, and create() runs before its first show or hide.
    if (!versionDialog) {
        if (!versionDialogMaker) return;
        FX::FXWindow* owner = mainWindow ? mainWindow->window() : nullptr;
        versionDialog = versionDialogMaker(owner, appIcon);
        if (!versionDialog) return;
        versionDialog->create();
    }
    if (show)
        versionDialog->show();
    else
        versionDialog->hide();
}
