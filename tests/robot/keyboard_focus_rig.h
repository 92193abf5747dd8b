#pragma once
// The rig of the keyboard tests: the program's main window "Time Line"
// with its 3D window and the real options window on the factory robot, and
// the clicks and keys a person makes (the tests never set the focus
// themselves). A window the program shows modally is worked in from a
// timeout while its loop runs.
#include "kgi3dWindow.h"
#include "kgiApp.h"
#include "kgiCharacter.h"
#include "kgiGLFrameline.h"
#include "kgiGLTsMgr.h"
#include "kgiOptionsDialog.h"
#include "kgiRobotJointTable.h"
#include "kgiTimesheetCanvas.h"
#include "kgiTimesheetWindow.h"
#include "kgiWorld.h"

#include "support/app/kgiAnsweringServices.h"
#include "support/window/kgiTimeoutAction.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kgiTestKeyboard {

using Ids = kgiMainCommandIds;

// A click of button 1 at a widget's point, as a user makes it.
inline void clickAt(const FX::FXWindow* widget, int x, int y) {
    kgiTestMovePointer(widget, x, y);
    kgiTestPressButton(1);
    kgiTestReleaseButton(1);
}

inline void clickMiddle(const FX::FXWindow* widget) { clickAt(widget, widget->getWidth() / 2, widget->getHeight() / 2); }

inline void typeText(const std::string& text) {
    for (char c : text) kgiTestKey(c == ' ' ? "space" : std::string(1, c).c_str());
}

// The shown top-level window of that class; null when none is shown.
inline FX::FXWindow* shownWindow(const FX::FXMetaClass* kind) {
    for (FX::FXWindow* w = kgiTestApp()->getRootWindow()->getFirst(); w; w = w->getNext())
        if (w->isMemberOf(kind) && w->shown()) return w;
    return nullptr;
}

// A shown box or dialog of that class cancelled: the end of a test that
// waited for one in vain.
inline void cancelShown(const FX::FXMetaClass* kind) {
    if (FX::FXWindow* w = shownWindow(kind)) w->handle(nullptr, FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_CANCEL), nullptr);
}

// The file dialog's name field: the text field that accepts the choice.
inline FX::FXTextField* nameField(FX::FXWindow* parent) {
    for (FX::FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(FXMETACLASS(FX::FXTextField)) && w->getSelector() == FX::FXFileSelector::ID_ACCEPT)
            return static_cast<FX::FXTextField*>(w);
        if (FX::FXTextField* f = nameField(w)) return f;
    }
    return nullptr;
}

inline FX::FXWindow* childOfKind(FX::FXWindow* parent, const FX::FXMetaClass* kind) {
    for (FX::FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(kind)) return w;
        if (FX::FXWindow* c = childOfKind(w, kind)) return c;
    }
    return nullptr;
}

// The widget below `parent` that sends `id` (a box's button).
inline FX::FXWindow* childSending(FX::FXWindow* parent, FX::FXSelector id) {
    for (FX::FXWindow* w = parent->getFirst(); w; w = w->getNext()) {
        if (w->isMemberOf(FXMETACLASS(FX::FXButton)) && w->getSelector() == id) return w;
        if (FX::FXWindow* c = childSending(w, id)) return c;
    }
    return nullptr;
}

// What has come in is taken in.
inline void settle() { kgiTestSettle(); }

// Whether the X server shows the window now (a user can see it).
inline bool viewable(const FX::FXWindow* w) { return w && w->id() && !kgiTestGrab(w).empty(); }

struct MainWindowDeleter {
    void operator()(kgiTimesheetWindow* w) const {
        delete w;
        if (kgiTestApp()) kgiTestApp()->flush(true);
    }
};

class KeyboardFocus : public ::testing::TestWithParam<kgiTestWm> {
protected:
    void SetUp() override {
        KGI_REQUIRE_WINDOW_MANAGER(GetParam());
        app = kgiTestApp();
        world = kgiWorld::instance();
        kgiRobotJointTable::instance();
        services = std::make_unique<kgiAnsweringServices>(*app);
        kgiCharacterServices::install(services.get());
        oldMakers = app->getMakers();
        kgiAppMakers makers = oldMakers;
        makers.optionsDialog = &kgiOptionsDialog::make;
        app->setMakers(makers);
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
        app->deleteOptionsDialog();
        kgiTestRemoveCharacters();
        app->setTimelineCanvas(nullptr);
        app->setMainWindow(nullptr);
        main.reset();
        app->setMakers(oldMakers);
        world->setStartFrame(0.0f);
        world->setEndFrame(0.0f);
        world->setCurrentTime(0.0f);
        if (keysMaxBefore) app->getSettings().keysMax = *keysMaxBefore;
        kgiCharacterServices::install(nullptr);
    }

    // The key limit of two keys reached (keys at 0 and 10): Space at a time
    // without a key opens "Warning - 153". The limit is put back at the
    // test's end.
    void reachKeyLimit() {
        if (!keysMaxBefore) keysMaxBefore = app->getSettings().keysMax;
        app->getSettings().keysMax = 2;
        for (int f : {0, 10}) ASSERT_TRUE(robot->addKey(f));
    }
    // The same, and the time line clicked at 20, a time without a key.
    void reachKeyLimitAt20() {
        ASSERT_NO_FATAL_FAILURE(reachKeyLimit());
        clickTimeLineAt(20);
        ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 20.0f; }));
    }

    // A click into the lower ruler's time area at frame f: the current
    // time becomes f.
    void clickTimeLineAt(int f) {
        const kgiGLFrameline& line = *canvas->getManager()->getFrameLine();
        const int row = line.getKeyRowHeight();
        clickAt(canvas, line.columnOf(f) + line.getPixelsPerFrame() / 2, line.getY() + row + (line.getHeight() - row) / 2);
    }
    bool hasKeyAt(int f) const {
        const std::vector<float>& keys = robot->getKeyTimes();
        return std::find(keys.begin(), keys.end(), static_cast<float>(f)) != keys.end();
    }

    // The value field of the first row with a joint in the options window,
    // its page's tab clicked and then the field, as a person does, until
    // the field has the keys.
    void clickFirstJointValue(kgiOptionsDialog* options, FX::FXTextField*& field) {
        field = nullptr;
        for (FX::FXTextField* f : options->widgets().valueFields)
            if (!field && f && f->getUserData()) field = f;
        ASSERT_NE(field, nullptr);
        auto* tabs = static_cast<FX::FXTabBook*>(childOfKind(options, FXMETACLASS(FX::FXTabBook)));
        ASSERT_NE(tabs, nullptr);
        // The tab before the page that holds the field.
        FX::FXWindow* page = field;
        while (page->getParent() != tabs) page = page->getParent();
        clickMiddle(page->getPrev());
        ASSERT_TRUE(kgiTestRunUntil([&] { return viewable(field); }));
        clickMiddle(field);
        ASSERT_TRUE(kgiTestRunUntil([&] { return field->hasFocus(); }));
    }

    // The 3D window the main window opened.
    kgi3dWindow* view() const {
        return static_cast<kgi3dWindow*>(shownWindow(FXMETACLASS(kgi3dWindow)));
    }

    // Presses `key` (with Control when ctrl) and, once the box it opens
    // runs its modal loop on the screen, runs `inside` in that loop;
    // `inside` waits twice at the most. The caption of the box; empty when
    // none showed (a box still open once those waits and the one for the
    // box to show have had their time is cancelled). With `hold` the key
    // stays down until `inside` lets it go (or the box has gone).
    std::string pressAndWorkInBox(const char* key, bool ctrl, const std::function<void(FX::FXWindow*)>& inside,
                                  bool hold = false) {
        std::string caption;
        kgiTimeoutAction act, rescue;
        act.action = [&] {
            FX::FXWindow* box = shownWindow(FXMETACLASS(FX::FXMessageBox));
            if (!box || app->getModalWindow() != box) {
                app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
                return;
            }
            if (!kgiTestRunUntil([&] { return viewable(box); })) return;
            settle();
            caption = static_cast<FX::FXTopWindow*>(box)->getTitle().text();
            inside(box);
        };
        rescue.action = [&] {
            if (FX::FXWindow* box = shownWindow(FXMETACLASS(FX::FXMessageBox)))
                box->handle(nullptr, FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_CANCEL), nullptr);
        };
        app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 50);
        app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, rescueAfterWaits(1 + 2));
        if (ctrl) kgiTestKeyDown("Control_L");
        if (hold)
            kgiTestKeyDown(key);
        else
            kgiTestKey(key);
        if (ctrl) kgiTestKeyUp("Control_L");
        // The modal loop ran in the key's handler; what it left is taken in.
        settle();
        if (hold) kgiTestKeyUp(key);
        app->removeTimeout(&act, kgiTimeoutAction::ID_FIRE);
        app->removeTimeout(&rescue, kgiTimeoutAction::ID_FIRE);
        return caption;
    }

    // The options window shown with its tool-bar button and used: a click
    // on a tab other than the one shown, as a user looks around in it.
    kgiOptionsDialog* showAndUseOptions() {
        FX::FXButton* options = nullptr;
        for (int b = 0; main->getButton(b); ++b)
            if (main->getButton(b)->getSelector() == Ids::ID_OPTIONS) options = main->getButton(b);
        if (!options) return nullptr;
        clickMiddle(options);
        // The click may still wait behind the drawing of a main window just
        // made (as each test makes one): the window is waited for.
        kgiOptionsDialog* d = nullptr;
        if (!kgiTestRunUntil([&] {
                d = dynamic_cast<kgiOptionsDialog*>(app->getOptionsDialog());
                return d && viewable(d);
            }))
            return nullptr;
        auto* tabs = static_cast<FX::FXTabBook*>(childOfKind(d, FXMETACLASS(FX::FXTabBook)));
        if (!tabs) return nullptr;
        clickMiddle(static_cast<FX::FXWindow*>(tabs->childAtIndex(2)));
        EXPECT_TRUE(kgiTestRunUntil([&] { return tabs->getCurrent() == 1; })) << "the tab was not opened";
        return d;
    }

    // The title of the pane that holds the entry sending `command`.
    FX::FXMenuTitle* titleOf(int command) const {
        FX::FXMenuCaption* entry = main->findMenuEntry(command);
        for (int p = 0; entry && main->getMenuTitle(p); ++p)
            if (main->getMenuTitle(p)->getMenu() == entry->getParent()) return main->getMenuTitle(p);
        return nullptr;
    }

    // Chooses the menu entry that sends `command` with the pointer (its
    // title, then the entry) and, once the modal window of that kind it
    // opens runs its loop and is on the screen with the keys, runs `inside`
    // in that loop, as a user works in it; `inside` waits twice at the
    // most. A window still open once every wait has had its time (those
    // two, and the two for the window to show and take the keys) is
    // cancelled. Whether it showed.
    [[nodiscard]] bool chooseAndWorkIn(int command, const FX::FXMetaClass* kind, const std::function<void(FX::FXWindow*)>& inside) {
        FX::FXMenuTitle* title = titleOf(command);
        FX::FXMenuCaption* entry = main->findMenuEntry(command);
        if (!title) return false;
        bool shown = false;
        kgiTimeoutAction act, rescue;
        act.action = [&] {
            // The timeout also fires in the passes of the click that opens
            // the window: until its modal loop runs, it comes back later.
            FX::FXWindow* w = shownWindow(kind);
            if (!w || app->getModalWindow() != w) {
                app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
                return;
            }
            shown = kgiTestRunUntil([&] { return viewable(w); }) && hasTheKeys(w);
            // What came with its showing is taken in, no more: a user who
            // knows what to type types it as soon as it shows.
            settle();
            if (shown) inside(w);
        };
        rescue.action = [&] {
            if (FX::FXWindow* w = shownWindow(kind))
                w->handle(nullptr, FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_CANCEL), nullptr);
        };
        clickMiddle(title);
        if (!kgiTestRunUntil([&] { return viewable(entry); })) return false;
        app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 50);
        app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, rescueAfterWaits(2 + 2));
        // The window's modal loop runs in the release's handler.
        clickMiddle(entry);
        app->removeTimeout(&act, kgiTimeoutAction::ID_FIRE);
        app->removeTimeout(&rescue, kgiTimeoutAction::ID_FIRE);
        return shown;
    }

    // Whether the window the person asked for has the keys, once a window
    // manager has given them: it does so in its own time, after the window
    // shows, and later on a busy machine (keys typed before then go to the
    // window that had them). Without one the program gives them at once.
    static bool hasTheKeys(const FX::FXWindow* w) {
        const bool focused = kgiTestRunUntil([&] { return kgiTestFocusWindow() == w->id(); });
        EXPECT_TRUE(focused) << "the window did not take the keys";
        return focused;
    }
    // The guard against a window a failed test leaves open: after `waits`
    // waits of the test while it shows (KGI_TEST_WAIT each at the most),
    // and that time once more for the program's own work. A window still
    // open then was waited for in vain: it is cancelled once every wait in
    // it has told what it missed, so the guard only ends a hang and never
    // decides a verdict, however slow the machine.
    static constexpr FX::FXuint rescueAfterWaits(size_t waits) {
        return static_cast<FX::FXuint>((waits + 1) * KGI_TEST_WAIT.count());
    }

    // As chooseAndWorkIn, for a command whose dialog may show again: the
    // steps run one per showing, in turn (each closes its showing, and
    // none waits). Past the waits for every showing, the guard cancels a
    // showing left open, and again each second, as the dialog may come
    // back. Whether every step ran.
    [[nodiscard]] bool chooseAndWorkInEach(int command, const FX::FXMetaClass* kind,
                             const std::vector<std::function<void(FX::FXWindow*)>>& steps) {
        FX::FXMenuTitle* title = titleOf(command);
        FX::FXMenuCaption* entry = main->findMenuEntry(command);
        if (!title) return false;
        size_t next = 0;
        unsigned long lastLoop = 0;
        kgiTimeoutAction act, rescue;
        act.action = [&] {
            FX::FXWindow* w = shownWindow(kind);
            // A showing whose loop runs and that no step has worked in.
            if (next < steps.size() && w && app->getModalWindow() == w && app->getModalStarts() != lastLoop &&
                kgiTestRunUntil([&] { return viewable(w); }) && hasTheKeys(w)) {
                lastLoop = app->getModalStarts();
                settle();
                steps[next++](w);
            }
            if (next < steps.size()) app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
        };
        rescue.action = [&] {
            if (FX::FXWindow* w = shownWindow(kind))
                w->handle(nullptr, FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_CANCEL), nullptr);
            app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, 1000);
        };
        clickMiddle(title);
        if (!kgiTestRunUntil([&] { return viewable(entry); })) return false;
        app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 50);
        app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, rescueAfterWaits(2 * steps.size()));
        clickMiddle(entry);
        app->removeTimeout(&act, kgiTimeoutAction::ID_FIRE);
        app->removeTimeout(&rescue, kgiTimeoutAction::ID_FIRE);
        return next == steps.size();
    }

    kgiApp* app = nullptr;
    kgiWorld* world = nullptr;
    kgiCharacter* robot = nullptr;
    kgiTimesheetCanvas* canvas = nullptr;
    std::unique_ptr<kgiAnsweringServices> services;
    std::unique_ptr<kgiTimesheetWindow, MainWindowDeleter> main;
    kgiAppMakers oldMakers;
    std::optional<int> keysMaxBefore;
};

} // namespace kgiTestKeyboard
