// The program's boxes as a user meets them with the keyboard, with and
// without a window manager (the suite and its rig: keyboard_focus_rig.h).
// - A box takes the keys as it opens; when it closes they go back to the
//   window it opened over.
// - A box opened by a key (the key limit's warning after Space) in the
//   time line or the 3D view, closed by Return, Space or a click, leaves
//   the next key to count.
// - The question before edits go has No as its focused default, and a
//   Shift+Space presses nothing in it.
// - A Space held when the box it opened shows (the key limit's warning)
//   neither presses the box's button with its repeats nor closes it on its
//   release; Return then does.
// - A box asked for in a window belongs to that window and stands above
//   every window of the editor; one the program opens by itself belongs
//   to none.
// - A key typed ahead, before the box that the key before it opens shows,
//   does not answer the box.
#include "robot/keyboard_focus_rig.h"

#include "kgi3dCanvas.h"
#include "kgiAppServices.h"

#include "support/app/kgiAppStandIns.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace kgiTestKeyboard;

TEST_P(KeyboardFocus, ABoxTakesTheKeysAndTheWindowItOpenedOverGetsThemBackWhenItCloses) {
    // The program's own boxes, shown on the screen.
    kgiAppServices boxes(*app);
    kgiCharacterServices::install(&boxes);
    // The options window open above the others, the main window clicked.
    ASSERT_NE(showAndUseOptions(), nullptr);
    clickTimeLineAt(8);
    ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 8.0f; }));
    // Without a key to save, Save Motion As... says so in a box.
    bool closedByReturn = false;
    const bool shown = chooseAndWorkIn(Ids::ID_SAVE_MDM_AS, FXMETACLASS(FX::FXMessageBox), [&](FX::FXWindow* box) {
        kgiTestKey("Return");
        closedByReturn = kgiTestRunUntil([&] { return !box->shown(); });
    });
    kgiCharacterServices::install(services.get());
    ASSERT_TRUE(shown) << "no box";
    EXPECT_TRUE(closedByReturn) << "the box did not take Return";
    EXPECT_TRUE(kgiTestRunUntil([&] { return kgiTestFocusWindow() == main->id(); }))
        << "the focus did not go back to the main window";
    kgiTestKey("space");
    EXPECT_TRUE(kgiTestRunUntil([&] { return hasKeyAt(8); }));
}

TEST_P(KeyboardFocus, ABoxOpenedByAKeyLeavesTheNextKeyToCount) {
    // The program's own boxes, shown on the screen, and the key limit of
    // two keys reached: Space at a new time opens "Warning - 153".
    kgiAppServices boxes(*app);
    kgiCharacterServices::install(&boxes);
    ASSERT_NO_FATAL_FAILURE(reachKeyLimit());
    enum Where { TIME_LINE, VIEW_3D };
    enum Close { BY_RETURN, BY_SPACE, BY_CLICK };
    const struct Row {
        const char* what;
        Where where;
        Close close;
    } rows[] = {
        {"time line, Return", TIME_LINE, BY_RETURN}, {"time line, Space", TIME_LINE, BY_SPACE},
        {"time line, a click", TIME_LINE, BY_CLICK}, {"3D view, Return", VIEW_3D, BY_RETURN},
        {"3D view, Space", VIEW_3D, BY_SPACE},       {"3D view, a click", VIEW_3D, BY_CLICK},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A time without a key, the window clicked.
        if (r.where == TIME_LINE) {
            clickTimeLineAt(20);
        } else {
            ASSERT_NE(view(), nullptr);
            world->setCurrentTime(20.0f);
            clickAt(view()->getCanvas(), 8, 8);
        }
        ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 20.0f; }));
        bool closed = false;
        const std::string caption = pressAndWorkInBox("space", false, [&](FX::FXWindow* box) {
            if (r.close == BY_RETURN) kgiTestKey("Return");
            if (r.close == BY_SPACE) kgiTestKey("space");
            if (r.close == BY_CLICK) {
                // An information box has one button: OK.
                if (FX::FXWindow* ok = childOfKind(box, FXMETACLASS(FX::FXButton))) clickMiddle(ok);
            }
            closed = kgiTestRunUntil([&] { return !box->shown(); });
        });
        EXPECT_EQ(caption, "Warning - 153");
        EXPECT_TRUE(closed) << "the box stayed";
        EXPECT_FALSE(hasKeyAt(20));
        // The next key, once the keyboard is back where the row began (a
        // window manager hands it back after the box has gone, in its own
        // time): Right steps the time by a frame.
        const FX::FXID home = r.where == TIME_LINE ? main->id() : view()->id();
        EXPECT_TRUE(kgiTestRunUntil([&] { return kgiTestFocusWindow() == home; }))
            << "the focus did not go back to the window the key was typed in";
        kgiTestKey("Right");
        EXPECT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 21.0f; }))
            << "the key after the box did nothing; the time is " << world->getCurrentTime();
    }
    kgiCharacterServices::install(services.get());
}

TEST_P(KeyboardFocus, AQuestionBeforeEditsGoHasNoAsItsFocusedDefaultAndAShiftedSpacePressesNothing) {
    // The program's own boxes, shown on the screen, and a key made with
    // Space: an edit not saved, which File > New asks about.
    kgiAppServices boxes(*app);
    kgiCharacterServices::install(&boxes);
    clickTimeLineAt(6);
    ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 6.0f; }));
    kgiTestKey("space");
    ASSERT_TRUE(kgiTestRunUntil([&] { return hasKeyAt(6); }));
    ASSERT_TRUE(robot->hasUnsavedEdits());
    const struct Row {
        const char* answer;
    } rows[] = {{"space"}, {"Return"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answer);
        bool noFocused = false, noDefault = false, stayedAfterShiftSpace = false, closed = false;
        const bool shown = chooseAndWorkIn(Ids::ID_NEW, FXMETACLASS(FX::FXMessageBox), [&](FX::FXWindow* w) {
            FX::FXWindow* box = w;
            FX::FXWindow* no = childSending(box, FX::FXMessageBox::ID_CLICKED_NO);
            FX::FXWindow* yes = childSending(box, FX::FXMessageBox::ID_CLICKED_YES);
            if (!no || !yes) return;
            noFocused = no->hasFocus() && !yes->hasFocus();
            noDefault = no->isDefault() && !yes->isDefault();
            // Shift+Space switches an input method on and off.
            kgiTestKeyDown("Shift_L");
            kgiTestKey("space");
            kgiTestKeyUp("Shift_L");
            settle();
            stayedAfterShiftSpace = box->shown();
            kgiTestKey(r.answer);
            closed = kgiTestRunUntil([&] { return !box->shown(); });
        });
        ASSERT_TRUE(shown) << "no question";
        EXPECT_TRUE(noFocused) << "No is not the focused button";
        EXPECT_TRUE(noDefault) << "No is not the default button";
        EXPECT_TRUE(stayedAfterShiftSpace) << "Shift+Space pressed a button";
        EXPECT_TRUE(closed);
        EXPECT_EQ(world->getCurrentCharacter(), robot) << "the project was replaced";
        EXPECT_TRUE(hasKeyAt(6)) << "the key went";
    }
    kgiCharacterServices::install(services.get());
}

TEST_P(KeyboardFocus, ASpaceHeldWhenItsBoxOpensNeitherPressesTheBoxsButtonNorClosesIt) {
    // The key limit of two keys reached: Space at a new time opens
    // "Warning - 153", and the person keeps it down a while.
    kgiAppServices boxes(*app);
    kgiCharacterServices::install(&boxes);
    ASSERT_NO_FATAL_FAILURE(reachKeyLimitAt20());

    bool stayedWhileHeld = false, stayedAfterRelease = false, closedByReturn = false;
    const std::string caption = pressAndWorkInBox(
        "space", false,
        [&](FX::FXWindow* box) {
            // Held for longer than the server waits before it repeats.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            EXPECT_TRUE(kgiTestRunUntil([&] { return std::chrono::steady_clock::now() >= until || !box->shown(); }));
            stayedWhileHeld = box->shown();
            kgiTestKeyUp("space");
            settle();
            stayedAfterRelease = box->shown();
            kgiTestKey("Return");
            closedByReturn = kgiTestRunUntil([&] { return !box->shown(); });
        },
        true);
    kgiCharacterServices::install(services.get());

    EXPECT_EQ(caption, "Warning - 153");
    EXPECT_TRUE(stayedWhileHeld) << "a repeat of the held Space pressed the box's button";
    EXPECT_TRUE(stayedAfterRelease) << "the release of the Space that opened it closed it";
    EXPECT_TRUE(closedByReturn) << "Return did not close it";
    EXPECT_FALSE(hasKeyAt(20));
}

TEST_P(KeyboardFocus, AReturnTypedBeforeTheBoxShowsDoesNotAnswerIt) {
    // The key limit of two keys reached: Space at a new time opens
    // "Warning - 153". Space and Return typed quickly, the Return down and
    // up before the program has taken in the Space: the Return was typed
    // at the time line, not at the box.
    kgiAppServices boxes(*app);
    kgiCharacterServices::install(&boxes);
    ASSERT_NO_FATAL_FAILURE(reachKeyLimitAt20());

    std::string caption;
    bool stayed = false, closedByReturn = false;
    kgiTimeoutAction act, rescue;
    act.action = [&] {
        FX::FXWindow* box = shownWindow(FXMETACLASS(FX::FXMessageBox));
        if (!box || app->getModalWindow() != box || !viewable(box)) {
            app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
            return;
        }
        settle();
        caption = static_cast<FX::FXTopWindow*>(box)->getTitle().text();
        stayed = box->shown();
        kgiTestKey("Return");
        closedByReturn = kgiTestRunUntil([&] { return !box->shown(); });
    };
    rescue.action = [] { cancelShown(FXMETACLASS(FX::FXMessageBox)); };
    app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
    app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, rescueAfterWaits(2));
    kgiTestTypeAhead({"space", "Return"});
    settle();
    app->removeTimeout(&act, kgiTimeoutAction::ID_FIRE);
    app->removeTimeout(&rescue, kgiTimeoutAction::ID_FIRE);
    kgiCharacterServices::install(services.get());

    EXPECT_EQ(caption, "Warning - 153");
    EXPECT_TRUE(stayed) << "the Return typed before the box showed closed it";
    EXPECT_TRUE(closedByReturn) << "the next Return did not answer the box";
    EXPECT_FALSE(world->isPlaying()) << "the Return typed ahead played the motion";
}

// The window a box is transient for (WM_TRANSIENT_FOR); 0 for none.
unsigned long transientFor(const FX::FXWindow* box) {
    Window owner = 0;
    if (!box || !box->id() ||
        !XGetTransientForHint(static_cast<Display*>(kgiTestApp()->getDisplay()), box->id(), &owner))
        return 0;
    return owner;
}

TEST_P(KeyboardFocus, ABoxAskedForBelongsToTheWindowItWasAskedInAndStandsAboveTheEditorsWindows) {
    // The program's own boxes, shown on the screen, the options window open
    // above the main window and used, as in the report: "Warning - 141"
    // from File > New with communication on opened under the options
    // window. The box the person asks for in a window is transient for
    // that window and stands above every window of the editor; one the
    // program opens by itself belongs to none.
    kgiAppServices boxes(*app);
    kgiCharacterServices::install(&boxes);
    static kgiStandInSessionState sessionState;
    sessionState = kgiStandInSessionState();
    // Communication off and its session gone, also after a failed check.
    struct SessionGone {
        kgiApp* app;
        ~SessionGone() {
            app->setRobotCommunication(false);
            app->deleteRobotSession();
        }
    } sessionGone{app};
    kgiAppMakers makers = app->getMakers();
    makers.robotSession = []() -> kgiRobotConnection* { return new kgiStandInSession(sessionState); };
    app->setMakers(makers);
    const int keysMax = app->getSettings().keysMax;
    kgiOptionsDialog* options = showAndUseOptions();
    ASSERT_NE(options, nullptr);
    ASSERT_NE(view(), nullptr);

    struct Seen {
        std::string caption;
        unsigned long owner = 1;
        bool above = false;
    };
    // In the box's loop: its owner, and whether it comes to stand above
    // the three windows (a window manager stacks it in its own time); then
    // Return closes it.
    const auto look = [&](Seen& seen) {
        return [&, this](FX::FXWindow* box) {
            seen.caption = static_cast<FX::FXTopWindow*>(box)->getTitle().text();
            seen.owner = transientFor(box);
            seen.above = kgiTestRunUntil([&] {
                return kgiTestStackedAbove(box, main.get()) && kgiTestStackedAbove(box, options) &&
                       kgiTestStackedAbove(box, view());
            });
            kgiTestKey("Return");
            EXPECT_TRUE(kgiTestRunUntil([&] { return !box->shown(); })) << "Return closes the box";
        };
    };

    // Asked in the options window by a key: Return in a joint's value
    // field with a value no joint takes ("Warning - 160").
    {
        SCOPED_TRACE("a joint value typed in the options window");
        FX::FXTextField* field = nullptr;
        ASSERT_NO_FATAL_FAILURE(clickFirstJointValue(options, field));
        field->setText("9999");
        Seen seen;
        EXPECT_EQ(pressAndWorkInBox("Return", false, look(seen)), "Warning - 160");
        EXPECT_EQ(seen.owner, options->id()) << "not transient for the options window";
        EXPECT_TRUE(seen.above) << "the box stood below a window of the editor";
    }
    // Asked in the main window by a key: Space at the key limit.
    {
        SCOPED_TRACE("Space at the key limit in the time line");
        app->getSettings().keysMax = 1;
        ASSERT_TRUE(robot->addKey(0));
        clickTimeLineAt(8);
        ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 8.0f; }));
        Seen seen;
        EXPECT_EQ(pressAndWorkInBox("space", false, look(seen)), "Warning - 153");
        app->getSettings().keysMax = keysMax;
        EXPECT_EQ(seen.owner, main->id()) << "not transient for the main window";
        EXPECT_TRUE(seen.above) << "the box stood below a window of the editor";
    }
    // Asked in the main window's menu by a click: File > New while
    // communication is on.
    {
        SCOPED_TRACE("File > New with communication on");
        app->setRobotCommunication(true);
        ASSERT_TRUE(app->isRobotCom());
        clickTimeLineAt(12);
        ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 12.0f; }));
        Seen seen;
        EXPECT_TRUE(chooseAndWorkIn(Ids::ID_NEW, FXMETACLASS(FX::FXMessageBox), look(seen)));
        EXPECT_EQ(seen.caption, "Warning - 141");
        EXPECT_EQ(seen.owner, main->id()) << "not transient for the main window";
        EXPECT_TRUE(seen.above) << "the box stood below a window of the editor";
        app->setRobotCommunication(false);
        ASSERT_TRUE(kgiTestRunUntil([&] { return app->getRobotSession() == nullptr; }));
    }
    // Opened by the program itself, from a timeout as the idle pass opens
    // a lost link's box: it belongs to no window.
    {
        SCOPED_TRACE("a box the program opens by itself");
        Seen seen;
        bool returned = false;
        kgiTimeoutAction open, inside, rescue;
        open.action = [&] {
            boxes.showMessage("Warning - 102", "The robot does not answer.");
            returned = true;
        };
        inside.action = [&] {
            FX::FXWindow* box = shownWindow(FXMETACLASS(FX::FXMessageBox));
            if (!box || app->getModalWindow() != box || !viewable(box)) {
                app->addTimeout(&inside, kgiTimeoutAction::ID_FIRE, 20);
                return;
            }
            seen.caption = static_cast<FX::FXTopWindow*>(box)->getTitle().text();
            seen.owner = transientFor(box);
            if (FX::FXWindow* ok = childSending(box, FX::FXMessageBox::ID_CLICKED_OK)) clickMiddle(ok);
        };
        // Cancelled once the wait for it to show has had its time.
        rescue.action = [] { cancelShown(FXMETACLASS(FX::FXMessageBox)); };
        app->addTimeout(&open, kgiTimeoutAction::ID_FIRE, 10);
        app->addTimeout(&inside, kgiTimeoutAction::ID_FIRE, 50);
        app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, rescueAfterWaits(1));
        EXPECT_TRUE(kgiTestRunUntil([&] { return returned; }));
        app->removeTimeout(&open, kgiTimeoutAction::ID_FIRE);
        app->removeTimeout(&inside, kgiTimeoutAction::ID_FIRE);
        app->removeTimeout(&rescue, kgiTimeoutAction::ID_FIRE);
        EXPECT_EQ(seen.caption, "Warning - 102");
        EXPECT_EQ(seen.owner, 0u) << "a box nobody asked for belongs to a window";
    }
    app->getSettings().keysMax = keysMax;
    kgiCharacterServices::install(services.get());
}

} // namespace
