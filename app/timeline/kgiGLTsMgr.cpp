// The time line's widget manager.
#include "kgiGLTsMgr.h"

#include "kgiGLFrameButtons.h"
#include "kgiGLFrameline.h"
#include "kgiGLMediaPlaybackBar.h"
#include "kgiGLPlaybackBar.h"
#include "kgiGLScroller.h"
#include "kgiTimelineHost.h"
#include "kgiWorld.h"

#include <cmath>

namespace {

// Colours are red, green and blue parts from 0 to 1; the grey below is used for every band of both
// rulers.
constexpr float WHITE[3] = {1.0f, 1.0f, 1.0f};
// The play range's green, in the overview and the playback bar.
constexpr float RANGE_GREEN[3] = {132.0f / 255.0f, 199.0f / 255.0f, 44.0f / 255.0f};
constexpr float THUMB_YELLOW[3] = {1.0f, 221.0f / 255.0f, 0.0f};
constexpr float MEDIA_BLUE[3] = {25.0f / 255.0f, 25.0f / 255.0f, 112.0f / 255.0f};
constexpr float BAND_GREY = 0.86f;

// A world value in frames as an int: NaN as 0, far ends clamped.
int wholeFrames(float v) {
    // NaN is tested first because it fails both range comparisons below and would reach the cast;
    // a value in range is truncated, so 29.97 gives 29.
    if (std::isnan(v)) return 0;
    if (v > 1.0e9f) return 1000000000;
    if (v < -1.0e9f) return -1000000000;
    return static_cast<int>(v);
}

// A function-local static, built on first use and shared by every manager constructed without a
// maker of its own.
kgiGLTsWidgetMaker& defaultMaker() {
    static kgiGLTsWidgetMaker maker;
    return maker;
}

} // namespace

// Each make method returns a new widget on the heap; the manager owns it and deletes it in its
// destructor or when it replaces it.
kgiGLScroller* kgiGLTsWidgetMaker::makeScroller(int x, int y, int w, int h, kgiTimelineHost* host) {
    return new kgiGLScroller(x, y, w, h, host);
}

kgiGLFrameline* kgiGLTsWidgetMaker::makeFrameline(int x, int y, int w, int h, kgiTimelineHost* host) {
    return new kgiGLFrameline(x, y, w, h, host);
}

kgiGLFrameButtons* kgiGLTsWidgetMaker::makeFrameButtons(int x, int y, int w, int h, kgiTimelineHost* host) {
    return new kgiGLFrameButtons(x, y, w, h, host);
}

kgiGLPlaybackBar* kgiGLTsWidgetMaker::makePlaybackBar(int x, int y, int w, int h, kgiTimelineHost* host) {
    return new kgiGLPlaybackBar(x, y, w, h, host);
}

kgiGLMediaPlaybackBar* kgiGLTsWidgetMaker::makeMediaBar(int x, int y, int w, int h, kgiTimelineHost* host) {
    return new kgiGLMediaPlaybackBar(x, y, w, h, host);
}

kgiGLTsMgr::kgiGLTsMgr(int x, int y, int w, int h, kgiTimelineHost* host, kgiGLTsWidgetMaker* m)
    : kgiGLWidget(x, y, w, h, host), maker(m ? m : &defaultMaker()),
      fps(wholeFrames(kgiWorld::instance()->getFps())) {
    // The rows are stacked top to bottom by advancing cursorY: scroller, overview, frame buttons,
    // playback bar, frame line. With r = 20 the scroller is 10 pixels high and each ruler 40. The
    // cursor is left below the frame line, where addMediaBar and rebuildOverview place their
    // widgets.
    const int r = rowHeight;
    kgiTimelineHost* h0 = getHost();
    cursorX = x + margin;
    cursorY = y + margin;
    innerWidth = w - 2 * margin;

    scroller = maker->makeScroller(cursorX, cursorY, innerWidth, r / 2, h0);
    // One pixel per unit, like the overview's one pixel per frame.
    scroller->setPixelsPerUnit(1);
    scroller->setColor(WHITE[0], WHITE[1], WHITE[2]);
    scroller->setThumbColor(THUMB_YELLOW[0], THUMB_YELLOW[1], THUMB_YELLOW[2]);
    cursorY += r / 2;

    overviewLine = maker->makeFrameline(cursorX, cursorY, innerWidth, 2 * r, h0);
    setUpOverview(overviewLine);
    // The overview and the rows below it are 3 pixels apart.
    cursorY += margin + 2 * r - 2;

    frameButtons = maker->makeFrameButtons(cursorX, cursorY, innerWidth, r * 14 / 20, h0);
    frameButtons->setColor(WHITE[0], WHITE[1], WHITE[2]);
    // The playback bar overlaps the buttons' lower edge.
    cursorY += r * 16 / 20;

    playbackBar = maker->makePlaybackBar(cursorX, cursorY, innerWidth, r, h0);
    // The bar shares the frame line's pixels per frame so their frame columns line up; zoom keeps
    // the two in step.
    playbackBar->setPixelsPerUnit(pixelsPerFrame);
    playbackBar->setValue(0);
    playbackBar->setLength(10);
    playbackBar->setColor(WHITE[0], WHITE[1], WHITE[2]);
    playbackBar->setThumbColor(RANGE_GREEN[0], RANGE_GREEN[1], RANGE_GREEN[2]);
    playbackBar->setFreeDrag(true);
    cursorY += r;

    frameLine = maker->makeFrameline(cursorX, cursorY, innerWidth, 2 * r, h0);
    frameLine->setEditable(true);
    frameLine->setKeyRowHeight(r);
    frameLine->setPixelsPerFrame(pixelsPerFrame);
    frameLine->setBandFrames(1);
    // Labels and grid lines once per second of frames: at 30 fps every 30th frame.
    frameLine->setLabelFrames(fps);
    frameLine->setGridFrames(fps);
    frameLine->setBandColor(BAND_GREY, BAND_GREY, BAND_GREY);
    frameLine->setColor(WHITE[0], WHITE[1], WHITE[2]);
    frameLine->setKeyColor(1.0f, 0.0f, 0.0f);
    // A move drag deletes once the pointer is more than r + 1 pixels above the frame line's top.
    frameLine->enableTrash(r + 1);
    cursorY += margin + 2 * r;

    // The scroller starts out describing the frame line's window, so the first scroller drag does
    // not jump it.
    scroller->setValue(frameLine->getFirst());
    scroller->setLength(frameLine->getVisibleFrames());
}

// Deleting a null pointer does nothing, so removed widgets need no test here.
kgiGLTsMgr::~kgiGLTsMgr() {
    delete playbackBar;
    delete frameLine;
    delete overviewLine;
    delete scroller;
    delete mediaBar;
    delete frameButtons;
}

// One pixel per frame makes the overview span as many frames as it is wide; labels come every 5
// seconds (150 frames at 30 fps) and grid lines every second. Not editable, so a key-row press
// pans it instead of dragging a key.
void kgiGLTsMgr::setUpOverview(kgiGLFrameline* line) {
    line->setShowRange(true);
    line->setRangeColor(RANGE_GREEN[0], RANGE_GREEN[1], RANGE_GREEN[2]);
    line->setKeyRowHeight(rowHeight);
    line->setPixelsPerFrame(1);
    line->setBandFrames(1);
    line->setLabelFrames(5 * fps);
    line->setGridFrames(fps);
    line->setBandColor(BAND_GREY, BAND_GREY, BAND_GREY);
    line->setColor(WHITE[0], WHITE[1], WHITE[2]);
    line->setKeyColor(1.0f, 0.0f, 0.0f);
    line->setEditable(false);
}

// Left empty: the children keep the positions the constructor gave them.
void kgiGLTsMgr::setPosition(int, int) {}

void kgiGLTsMgr::setSize(int w, int h) {
    kgiGLWidget::setSize(w, h);
    const int r = rowHeight;
    const int iw = w - 2 * margin;
    innerWidth = iw;
    if (frameButtons) frameButtons->setSize(iw, r);
    if (playbackBar) playbackBar->setSize(iw, r);
    // The frame line's setSize recomputes its last frame, so the scroller length is read after it.
    if (frameLine) frameLine->setSize(iw, 2 * r);
    if (scroller) {
        scroller->setSize(iw, r / 2);
        if (frameLine) scroller->setLength(frameLine->getVisibleFrames());
    }
    if (overviewLine) overviewLine->setSize(iw, 2 * r);
    if (mediaBar) mediaBar->setSize(iw, r - 6);
}

void kgiGLTsMgr::draw() {
    // Later widgets paint over earlier ones; the frame line comes after the playback bar so its
    // trash strip, drawn above its own rectangle, is not covered by the bar.
    kgiGLWidget::draw();
    if (frameButtons) frameButtons->draw();
    if (playbackBar) playbackBar->draw();
    if (frameLine) frameLine->draw();
    if (scroller) scroller->draw();
    if (overviewLine) overviewLine->draw();
    if (mediaBar) mediaBar->draw();
}

void kgiGLTsMgr::update() {
    if (frameLine) frameLine->update();
    if (overviewLine) overviewLine->update();
    if (playbackBar) playbackBar->update();
    if (mediaBar) mediaBar->update();
    if (scroller) scroller->update();
    // Runs after the playback bar's update so the buttons follow its current thumb.
    placeFrameButtons();
}

void kgiGLTsMgr::placeFrameButtons() {
    if (frameButtons && playbackBar)
        frameButtons->placeGroup(playbackBar->getThumbCenter() - frameButtons->getHalfWidth());
}

void kgiGLTsMgr::capture(kgiGLWidget* w, int button) {
    captured = w;
    // Clearing the capture sets the button to -1, which no release matches.
    capturedButton = w ? button : -1;
}

bool kgiGLTsMgr::onMouse(int button, int action, int modifier, int px, int py) {
    // Releases always answer false; only the capturing widget sees one, and the capture is cleared
    // before the call so that widget may start nothing that depends on it.
    if (action == ACTION_RELEASE) {
        // Only the button that began the capture ends it; the widget must
        // see its own release, not one of a button pressed meanwhile.
        if (captured && button == capturedButton) {
            kgiGLWidget* w = captured;
            capture(nullptr, -1);
            w->onMouse(button, action, modifier, px, py);
        }
        return false;
    }
    if (action != ACTION_PRESS) return false;
    // A second press during a capture would take the capture from the
    // widget before its release.
    if (captured) return false;
    // While the robot plays Play's motion, the range, the frame buttons and
    // the rulers (keys and time) take no press: it gets the beep and does
    // nothing. The scroller, a media bar and a ruler's pan only move what
    // is shown.
    const auto on = [px, py](const kgiGLWidget* w) { return w && w->isInside(px, py); };
    // A press that only pans a ruler passes the refusal below, since it changes no time or key.
    const auto editsOn = [&](const kgiGLFrameline* line) {
        return on(line) && !line->pressOnlyPans(button, modifier, px, py);
    };
    if ((on(playbackBar) || on(frameButtons) || editsOn(frameLine) || editsOn(overviewLine)) &&
        getHost()->refuseWhileRobotPlays())
        return true;

    const bool lesson = getHost()->isLessonMode();
    // Presses are offered in this order and the first widget that accepts takes it; later widgets
    // never see it.
    if (playbackBar && playbackBar->onMouse(button, action, modifier, px, py)) {
        // In a lesson the bar answers the press but is not dragged.
        capture(lesson ? nullptr : playbackBar, button);
        return true;
    }
    if (frameButtons && frameButtons->onMouse(button, action, modifier, px, py)) {
        capture(nullptr, -1);  // a button acts on the press
        return true;
    }
    // The frame line accepts any press inside it that has a current character, in a lesson too.
    if (frameLine && frameLine->onMouse(button, action, modifier, px, py)) {
        capture(frameLine, button);
        return true;
    }
    // In a lesson every other widget is off: the press gets the wrong-answer sound.
    if (lesson) {
        getHost()->playAnswerSound(false);
        return false;
    }
    if (mediaBar && mediaBar->onMouse(button, action, modifier, px, py)) {
        capture(mediaBar, button);
        return true;
    }
    if (scroller && scroller->onMouse(button, action, modifier, px, py)) {
        capture(scroller, button);
        // A middle click jumps the thumb at once: the views follow now.
        if (button == BUTTON_MIDDLE) {
            followScroller();
            placeFrameButtons();
        }
        return true;
    }
    if (overviewLine && overviewLine->onMouse(button, action, modifier, px, py)) {
        capture(overviewLine, button);
        return true;
    }
    // Nobody took the press: the manager stores it itself and any stale capture is dropped.
    kgiGLWidget::onMouse(button, action, modifier, px, py);
    capture(nullptr, -1);
    return false;
}

void kgiGLTsMgr::onMotion(int px, int py) {
    // Without a capture every widget gets the motion as a hover.
    if (!captured) {
        if (frameButtons) frameButtons->onMotion(px, py);
        if (playbackBar) playbackBar->onMotion(px, py);
        if (mediaBar) mediaBar->onMotion(px, py);
        if (frameLine) frameLine->onMotion(px, py);
        if (scroller) scroller->onMotion(px, py);
        if (overviewLine) overviewLine->onMotion(px, py);
        return;
    }
    // The captured widget moves first, then the others are aligned to its new window and the
    // buttons to the thumb.
    captured->onMotion(px, py);
    followCaptured();
    placeFrameButtons();
}

// Each branch spreads the dragged widget's new first frame to the others. The overview moves only
// with the scroller: panning the frame line or dragging the playback bar leaves it where it is.
void kgiGLTsMgr::followCaptured() {
    if (captured == playbackBar) {
        const int f = playbackBar->getFirst();
        if (frameLine) frameLine->moveWindowTo(f);
        if (scroller) scroller->setValue(f);
    } else if (captured == frameLine) {
        const int f = frameLine->getFirst();
        if (scroller) scroller->setValue(f);
        if (playbackBar) playbackBar->setFirst(f);
        if (mediaBar) mediaBar->setFirst(f);
    } else if (captured == scroller) {
        followScroller();
    } else if (captured == overviewLine) {
        // The scroller takes the overview's start as its own first frame; the frame line then
        // follows the scroller's value.
        if (scroller) {
            scroller->setFirst(overviewLine->getFirst());
            if (frameLine) frameLine->moveWindowTo(scroller->getValue());
        }
    }
}

// The scroller's value sets the frame line, bar and media bar, while its first frame sets the
// overview window.
void kgiGLTsMgr::followScroller() {
    if (!scroller) return;
    const int v = scroller->getValue();
    if (frameLine) frameLine->moveWindowTo(v);
    if (playbackBar) playbackBar->setFirst(v);
    overviewFollowsScroller();
    if (mediaBar) mediaBar->setFirst(v);
}

void kgiGLTsMgr::overviewFollowsScroller() {
    if (scroller && overviewLine) overviewLine->moveWindowTo(scroller->getFirst());
}

bool kgiGLTsMgr::isKeyMenuPending() const {
    // DRAG_MENU lasts from the right press in a time area until the release resets the drag mode.
    return (frameLine && frameLine->getDragMode() == kgiGLFrameline::DRAG_MENU) ||
           (overviewLine && overviewLine->getDragMode() == kgiGLFrameline::DRAG_MENU);
}

void kgiGLTsMgr::zoom() {
    // Halves the cell width with integer division until it is 2 or less, then returns to the full
    // width: from 8, presses give 4, 2, then PIXELS_PER_FRAME again.
    pixelsPerFrame = pixelsPerFrame <= 2 ? PIXELS_PER_FRAME : pixelsPerFrame / 2;
    if (frameLine) frameLine->setPixelsPerFrame(pixelsPerFrame);
    if (playbackBar) playbackBar->setPixelsPerUnit(pixelsPerFrame);
    if (scroller && frameLine) {
        scroller->setValue(frameLine->getFirst());
        scroller->setLength(frameLine->getVisibleFrames());
    }
    if (mediaBar) mediaBar->setPixelsPerUnit(pixelsPerFrame);
    update();
}

void kgiGLTsMgr::pageForward() {
    if (!scroller) return;
    // Pages by one visible span of the scroller; only the overview follows, the frame line keeps
    // its window.
    scroller->setFirst(scroller->getFirst() + scroller->getVisible());
    overviewFollowsScroller();
}

void kgiGLTsMgr::pageBack() {
    if (!scroller) return;
    const int f = scroller->getFirst() - scroller->getVisible();
    // Clamped at frame 0, the window never starts before it.
    scroller->setFirst(f < 0 ? 0 : f);
    overviewFollowsScroller();
}

void kgiGLTsMgr::goToStart() {
    if (!scroller) return;
    scroller->setFirst(0);
    overviewFollowsScroller();
}

void kgiGLTsMgr::goToEnd() {
    if (!scroller) return;
    // The end frame in the middle of the overview.
    const int f = wholeFrames(kgiWorld::instance()->getEndFrame()) - scroller->getVisible() / 2;
    scroller->setFirst(f < 0 ? 0 : f);
    overviewFollowsScroller();
}

void kgiGLTsMgr::showStart() {
    if (scroller) {
        scroller->setFirst(0);
        // Both the scroller's first frame and its value are reset, so the overview and the rows
        // under it all return to frame 0.
        scroller->setValue(0);
        followScroller();
    } else {
        // Without the scroller the rows below it still share one window.
        if (frameLine) frameLine->moveWindowTo(0);
        if (playbackBar) playbackBar->setFirst(0);
        if (mediaBar) mediaBar->setFirst(0);
    }
    placeFrameButtons();
}

void kgiGLTsMgr::addMediaBar(int track) {
    kgiMediaTracks* media = kgiWorld::instance()->getMediaTracks();
    // A track outside 0 to getTrackCount() - 1, or with no info, returns early and leaves any
    // current media bar in place.
    const kgiMediaTrackInfo* info = media && track >= 0 && track < media->getTrackCount() ? media->getTrackInfo(track) : nullptr;
    if (!info) return;
    // Only one media bar exists at a time; the old one is removed, with its capture, before the
    // new one is made.
    removeMediaBar();
    mediaBar = maker->makeMediaBar(cursorX, cursorY, innerWidth, rowHeight * 2 / 3, getHost());
    mediaBar->setTrack(track);
    mediaBar->setPixelsPerUnit(pixelsPerFrame);
    mediaBar->setValue(info->startFrame);
    // Both end frames count: start 10 and end 19 give a length of 10.
    mediaBar->setLength(info->endFrame - info->startFrame + 1);
    mediaBar->setColor(WHITE[0], WHITE[1], WHITE[2]);
    mediaBar->setThumbColor(MEDIA_BLUE[0], MEDIA_BLUE[1], MEDIA_BLUE[2]);
    mediaBar->setFreeDrag(false);
}

void kgiGLTsMgr::removeMediaBar() {
    // The capture is dropped before the delete so no later motion or release reaches the deleted
    // widget.
    if (captured && captured == mediaBar) capture(nullptr, -1);
    delete mediaBar;
    mediaBar = nullptr;
}

void kgiGLTsMgr::rebuildOverview() {
    if (captured && captured == overviewLine) capture(nullptr, -1);
    delete overviewLine;
    // The new overview is placed at the cursor, below the frame line, and gets the same settings
    // as the first.
    overviewLine = maker->makeFrameline(cursorX, cursorY, innerWidth, 2 * rowHeight, getHost());
    setUpOverview(overviewLine);
}

void kgiGLTsMgr::removeOverview() {
    // Removing the scroller takes the overview with it; showStart then moves the remaining rows
    // directly.
    if (captured && (captured == scroller || captured == overviewLine)) capture(nullptr, -1);
    delete scroller;
    scroller = nullptr;
    delete overviewLine;
    overviewLine = nullptr;
}
