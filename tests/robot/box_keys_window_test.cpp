// A box opened by a key, with the keys pressed and released as a person
// types them (down for a moment while the program works, then up), with
// and without a window manager: the missing file's box after Return in the
// open dialog, and the key limit's "Warning - 153" after Space in the time
// line.
// - The key that opened the box, let go once the box shows, answers
//   nothing; its next single press answers the box.
// - The key held on through the server's repeats and let go while the box
//   shows answers nothing either; its next single press answers the box.
#include "kgiApp.h"
#include "kgiAppServices.h"
#include "kgiCharacter.h"
#include "kgiGLFrameline.h"
#include "kgiGLTsMgr.h"
#include "kgiRobotJointTable.h"
#include "kgiTimesheetCanvas.h"
#include "kgiTimesheetWindow.h"
#include "kgiWorld.h"

#include "keyboard_focus_rig.h"
#include "support/window/kgiTimeoutAction.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Ids = kgiMainCommandIds;
namespace fs = std::filesystem;

// The keyboard tests' own helpers: windows found as a person sees them,
// clicks as a person makes them.
using kgiTestKeyboard::clickAt;
using kgiTestKeyboard::clickMiddle;
using kgiTestKeyboard::MainWindowDeleter;
using kgiTestKeyboard::shownWindow;
using kgiTestKeyboard::viewable;

// A person's key stroke: down, the program takes it in, up.
void tap(const char* key) {
    kgiTestKeyDown(key);
    kgiTestKeyUp(key);
}

// A key pressed, and left down, without waiting for the program: for a key
// whose handler ends the modal loop the test acts in.
void pressAndLeaveDown(const char* key) {
    auto* dpy = static_cast<Display*>(kgiTestApp()->getDisplay());
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XStringToKeysym(key)), True, CurrentTime);
    XFlush(dpy);
}

// A stroke of a moment never repeats: while it lives, the server does not
// repeat `key`, however long the program takes to show the box.
class NoRepeat {
public:
    explicit NoRepeat(const char* key) : dpy(static_cast<Display*>(kgiTestApp()->getDisplay())) {
        code = XKeysymToKeycode(dpy, XStringToKeysym(key));
        set(AutoRepeatModeOff);
    }
    ~NoRepeat() { set(AutoRepeatModeDefault); }
    NoRepeat(const NoRepeat&) = delete;
    NoRepeat& operator=(const NoRepeat&) = delete;

private:
    void set(int mode) {
        XKeyboardControl control{};
        control.key = code;
        control.auto_repeat_mode = mode;
        XChangeKeyboardControl(dpy, KBKey | KBAutoRepeatMode, &control);
        XSync(dpy, False);
    }
    Display* dpy;
    int code = 0;
};

// How the person lets go of the key that opened the box.
enum class LetGo {
    ONCE_IT_SHOWS,      // a short stroke: up as soon as the box is there
    AFTER_ITS_REPEATS,  // held on for longer than the server waits to repeat
};

const char* nameOf(LetGo g) { return g == LetGo::ONCE_IT_SHOWS ? "let go once it shows" : "held through repeats"; }

// What happened in the box while the person worked in it.
struct Seen {
    std::string caption;
    bool stayedWhileHeld = false;
    bool stayedAfterLettingGo = false;
    bool answeredByTheNextPress = false;
};

// The guard against a box or dialog a failed test leaves open: it fires
// once every wait of the test while one shows has had its time
// (KGI_TEST_WAIT each: the file dialog's first showing, the box's, the
// three of workInBox in it, the dialog's second showing), and that time
// once more for the program's own work. It only ends a hang and never
// decides a verdict, however slow the machine.
constexpr FX::FXuint RESCUE_MS = static_cast<FX::FXuint>(7 * KGI_TEST_WAIT.count());

// Runs `inside` in the modal loop of the next message box, once the box is
// on the screen. A box still open long after every wait of `inside` has
// given up is cancelled, so that the test ends.
class NextBox {
public:
    explicit NextBox(std::function<void(FX::FXWindow*)> inside) : inside(std::move(inside)) {
        act.action = [this] {
            FX::FXWindow* box = shownWindow(FXMETACLASS(FX::FXMessageBox));
            if (!box || kgiTestApp()->getModalWindow() != box || !viewable(box)) {
                kgiTestApp()->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
                return;
            }
            ran = true;
            this->inside(box);
        };
        rescue.action = [] {
            if (FX::FXWindow* box = shownWindow(FXMETACLASS(FX::FXMessageBox)))
                box->handle(nullptr, FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_CANCEL), nullptr);
        };
        kgiTestApp()->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
        kgiTestApp()->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, RESCUE_MS);
    }
    ~NextBox() {
        kgiTestApp()->removeTimeout(&act, kgiTimeoutAction::ID_FIRE);
        kgiTestApp()->removeTimeout(&rescue, kgiTimeoutAction::ID_FIRE);
    }
    NextBox(const NextBox&) = delete;
    NextBox& operator=(const NextBox&) = delete;
    bool ran = false;

private:
    std::function<void(FX::FXWindow*)> inside;
    kgiTimeoutAction act, rescue;
};

// The person in a box that `key` opened and still holds down: lets go as
// `letGo` says, then presses the same key once.
void workInBox(FX::FXWindow* box, const char* key, LetGo letGo, Seen& seen) {
    seen.caption = static_cast<FX::FXTopWindow*>(box)->getTitle().text();
    // The box is up and has the keys (a window manager gives them in its
    // own time), as the person sees it before letting go.
    EXPECT_TRUE(kgiTestRunUntil([&] { return kgiTestFocusWindow() == box->id() || !box->shown(); }))
        << "the box did not take the keys";
    if (letGo == LetGo::ONCE_IT_SHOWS) kgiTestSettle();
    if (letGo == LetGo::AFTER_ITS_REPEATS) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        EXPECT_TRUE(kgiTestRunUntil([&] { return std::chrono::steady_clock::now() >= until || !box->shown(); }));
    }
    seen.stayedWhileHeld = box->shown();
    kgiTestKeyUp(key);
    kgiTestSettle();
    seen.stayedAfterLettingGo = box->shown();
    if (!seen.stayedAfterLettingGo) return;
    // A person's next press comes tens of milliseconds after the release
    // at the least; a press in the release's own millisecond is how the
    // server marks a repeat.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    tap(key);
    seen.answeredByTheNextPress = kgiTestRunUntil([&] { return !box->shown(); });
}

class BoxKeys : public ::testing::TestWithParam<kgiTestWm> {
protected:
    void SetUp() override {
        KGI_REQUIRE_WINDOW_MANAGER(GetParam());
        app = kgiTestApp();
        world = kgiWorld::instance();
        kgiRobotJointTable::instance();
        // The program's own boxes, shown on the screen.
        services = std::make_unique<kgiAppServices>(*app);
        kgiCharacterServices::install(services.get());
        main.reset(new kgiTimesheetWindow(app));
        main->create();
        app->setMainWindow(main.get());
        app->setTimelineCanvas(main->getCanvas());
        ASSERT_TRUE(kgiTestLoadFactoryRobot());
        robot = world->getCurrentCharacter();
        ASSERT_NE(robot, nullptr);
        canvas = main->getCanvas();
        ASSERT_TRUE(kgiTestRunUntil([&] { return viewable(main.get()) && canvas->getPaintCount() > 0; }));
    }

    void TearDown() override {
        if (!app) return;
        kgiTestRemoveCharacters();
        app->setTimelineCanvas(nullptr);
        app->setMainWindow(nullptr);
        main.reset();
        world->setStartFrame(0.0f);
        world->setEndFrame(0.0f);
        world->setCurrentTime(0.0f);
        kgiCharacterServices::install(nullptr);
    }

    void clickTimeLineAt(int f) {
        const kgiGLFrameline& line = *canvas->getManager()->getFrameLine();
        const int row = line.getKeyRowHeight();
        clickAt(canvas, line.columnOf(f) + line.getPixelsPerFrame() / 2, line.getY() + row + (line.getHeight() - row) / 2);
    }

    // Chooses the menu entry that sends `command` with the pointer; each
    // showing of the file dialog it opens runs the next step in its modal
    // loop once it has the keys (a step ends its showing). Whether every
    // step ran.
    [[nodiscard]] bool chooseAndWorkInEachDialog(int command,
                                                 const std::vector<std::function<void(FX::FXWindow*)>>& steps) {
        FX::FXMenuCaption* entry = main->findMenuEntry(command);
        FX::FXMenuTitle* title = nullptr;
        for (int p = 0; entry && main->getMenuTitle(p); ++p)
            if (main->getMenuTitle(p)->getMenu() == entry->getParent()) title = main->getMenuTitle(p);
        if (!title) return false;
        size_t next = 0;
        unsigned long lastLoop = 0;
        kgiTimeoutAction act, rescue;
        act.action = [&] {
            FX::FXWindow* w = shownWindow(FXMETACLASS(FX::FXFileDialog));
            // On the screen with the keys, which a window manager gives in
            // its own time.
            if (next < steps.size() && w && app->getModalWindow() == w && app->getModalStarts() != lastLoop &&
                kgiTestRunUntil([&] { return viewable(w) && kgiTestFocusWindow() == w->id(); })) {
                lastLoop = app->getModalStarts();
                kgiTestSettle();
                steps[next++](w);
            }
            if (next < steps.size()) app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
        };
        rescue.action = [&] {
            if (FX::FXWindow* w = shownWindow(FXMETACLASS(FX::FXFileDialog)))
                w->handle(nullptr, FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_CANCEL), nullptr);
            app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, 1000);
        };
        clickMiddle(title);
        if (!kgiTestRunUntil([&] { return viewable(entry); })) return false;
        app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 50);
        app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, RESCUE_MS);
        clickMiddle(entry);
        app->removeTimeout(&act, kgiTimeoutAction::ID_FIRE);
        app->removeTimeout(&rescue, kgiTimeoutAction::ID_FIRE);
        return next == steps.size();
    }

    kgiApp* app = nullptr;
    kgiWorld* world = nullptr;
    kgiCharacter* robot = nullptr;
    kgiTimesheetCanvas* canvas = nullptr;
    std::unique_ptr<kgiAppServices> services;
    std::unique_ptr<kgiTimesheetWindow, MainWindowDeleter> main;
};

TEST_P(BoxKeys, TheMissingFilesBoxAfterReturnAnswersTheNextReturnAndNotTheOneThatOpenedIt) {
    const fs::path folder = app->getMotionDir();
    fs::create_directories(folder);
    fs::remove(folder / "nosuch");
    fs::remove(folder / "nosuch.mdm");
    for (LetGo letGo : {LetGo::ONCE_IT_SHOWS, LetGo::AFTER_ITS_REPEATS}) {
        SCOPED_TRACE(nameOf(letGo));
        Seen seen;
        std::unique_ptr<NoRepeat> stroke(letGo == LetGo::ONCE_IT_SHOWS ? new NoRepeat("Return") : nullptr);
        NextBox box([&](FX::FXWindow* b) { workInBox(b, "Return", letGo, seen); });
        bool cameBack = false;
        const bool ran = chooseAndWorkInEachDialog(Ids::ID_LOAD_MDM, {[](FX::FXWindow*) {
                                                                         for (char c : std::string("nosuch"))
                                                                             tap(std::string(1, c).c_str());
                                                                         // Held: the box opens meanwhile.
                                                                         pressAndLeaveDown("Return");
                                                                     },
                                                                     [&](FX::FXWindow*) {
                                                                         cameBack = true;
                                                                         tap("Escape");
                                                                     }});
        kgiTestKeyUp("Return");
        EXPECT_TRUE(ran) << "a showing of the dialog did not come";
        EXPECT_TRUE(box.ran) << "no box";
        EXPECT_EQ(seen.caption, "Load Zodarovu motion...");
        EXPECT_TRUE(seen.stayedWhileHeld) << "a repeat of the held Return answered the box";
        EXPECT_TRUE(seen.stayedAfterLettingGo) << "letting go of the Return that opened it answered the box";
        EXPECT_TRUE(seen.answeredByTheNextPress) << "the next Return did not answer the box";
        EXPECT_TRUE(cameBack) << "the dialog did not come back after the box";
    }
}

TEST_P(BoxKeys, TheKeyLimitsBoxAfterSpaceAnswersTheNextSpaceAndNotTheOneThatOpenedIt) {
    const int keysMax = app->getSettings().keysMax;
    app->getSettings().keysMax = 2;
    for (int f : {0, 10}) ASSERT_TRUE(robot->addKey(f));
    for (LetGo letGo : {LetGo::ONCE_IT_SHOWS, LetGo::AFTER_ITS_REPEATS}) {
        SCOPED_TRACE(nameOf(letGo));
        clickTimeLineAt(20);
        ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 20.0f; }));
        Seen seen;
        {
            std::unique_ptr<NoRepeat> stroke(letGo == LetGo::ONCE_IT_SHOWS ? new NoRepeat("space") : nullptr);
            NextBox box([&](FX::FXWindow* b) { workInBox(b, "space", letGo, seen); });
            // The box runs in the press's handler.
            kgiTestKeyDown("space");
            kgiTestKeyUp("space");
            EXPECT_TRUE(box.ran) << "no box";
        }
        EXPECT_EQ(seen.caption, "Warning - 153");
        EXPECT_TRUE(seen.stayedWhileHeld) << "a repeat of the held Space answered the box";
        EXPECT_TRUE(seen.stayedAfterLettingGo) << "letting go of the Space that opened it answered the box";
        EXPECT_TRUE(seen.answeredByTheNextPress) << "the next Space did not answer the box";
        const std::vector<float>& keys = robot->getKeyTimes();
        EXPECT_EQ(std::find(keys.begin(), keys.end(), 20.0f), keys.end()) << "a key was made at the limit";
    }
    app->getSettings().keysMax = keysMax;
}

KGI_BOTH_WAYS(BoxKeys);

} // namespace
