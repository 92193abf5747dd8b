// The program's boxes under the window managers, which each decide in their
// own way and time where a new window stands and when it gets the keys (the
// suite's rig: keyboard_focus_rig.h).
// - A box opened by a key while the manager is slow to show it and give it
//   the keys (held back across the box's showing): the next Return answers
//   it, and the key after that counts in the window it is typed in; the
//   repeats of the Space that opened it, held meanwhile, do not answer it.
// - A box opened after a click on a 3D view or on the options window
//   stands above every window of the editor; a click into any of them while
//   it shows brings it above them again, and Return still answers it.
// - A box opened over another stands above it (the two do not take turns on
//   top), and each answers in turn.
#include "robot/keyboard_focus_rig.h"

#include "kgi3dCanvas.h"
#include "kgiAppServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace kgiTestKeyboard;

// The manager can be held back: there is one.
class KeyboardFocusSlowManager : public KeyboardFocus {};

TEST_P(KeyboardFocusSlowManager, ABoxOpenedByAKeyAnswersTheNextReturnBeforeTheManagerGivesItTheKeys) {
    // The program's own boxes, shown on the screen, and the key limit of
    // two keys reached: Space at a new time opens "Warning - 153".
    kgiAppServices boxes(*app);
    kgiCharacterServices::install(&boxes);
    ASSERT_NO_FATAL_FAILURE(reachKeyLimit());
    const pid_t manager = kgiTestWindowManagerProcess();
    ASSERT_GT(manager, 0);
    // The manager goes on however the test ends.
    struct Resume {
        pid_t pid;
        ~Resume() { kill(pid, SIGCONT); }
    } resume{manager};

    // The Space that opens the box typed, or held through the server's
    // repeats until the box shows and let go then: none of its repeats
    // answers the box, which the manager has not given the keys.
    const struct Row {
        const char* what;
        bool letGoFirst;
        bool holdSpace;
    } rows[] = {
        {"the manager still held when Return comes", false, false},
        {"the manager let go just before Return", true, false},
        {"Space held through its repeats, the manager still held when Return comes", false, true},
    };
    int frame = 20;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        clickTimeLineAt(frame);
        ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == static_cast<float>(frame); }));
        ASSERT_TRUE(kgiTestRunUntil([&] { return kgiTestFocusWindow() == main->id(); }));
        // Held from before the box shows: the box is not on the screen, and
        // the keys still go to the time line.
        ASSERT_EQ(kill(manager, SIGSTOP), 0);
        std::string caption;
        bool shownByManager = true, stayedWhileHeld = true, closed = false;
        kgiTimeoutAction act;
        act.action = [&] {
            FX::FXWindow* box = shownWindow(FXMETACLASS(FX::FXMessageBox));
            if (!box || app->getModalWindow() != box) {
                app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
                return;
            }
            settle();
            caption = static_cast<FX::FXTopWindow*>(box)->getTitle().text();
            shownByManager = kgiTestOnScreen(box);
            if (r.holdSpace) {
                // Longer than the server waits before it repeats.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
                EXPECT_TRUE(kgiTestRunUntil([&] { return std::chrono::steady_clock::now() >= until || !box->shown(); }));
                kgiTestKeyUp("space");
                settle();
                stayedWhileHeld = box->shown();
            }
            if (r.letGoFirst) kill(manager, SIGCONT);
            kgiTestKey("Return");
            closed = kgiTestRunUntil([&] { return !box->shown(); });
            kill(manager, SIGCONT);
            // The verdict is in: a box the key left open ends here.
            if (!closed) cancelShown(FXMETACLASS(FX::FXMessageBox));
        };
        app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
        // The box's loop runs in the key's handler.
        if (r.holdSpace)
            kgiTestKeyDown("space");
        else
            kgiTestKey("space");
        settle();
        app->removeTimeout(&act, kgiTimeoutAction::ID_FIRE);
        kill(manager, SIGCONT);

        EXPECT_EQ(caption, "Warning - 153");
        EXPECT_FALSE(shownByManager) << "the manager had shown the box before the key: nothing was held";
        EXPECT_TRUE(stayedWhileHeld) << "a repeat of the Space that opened the box answered it";
        EXPECT_TRUE(closed) << "the box stayed";
        EXPECT_FALSE(hasKeyAt(frame));
        // The keys are the time line's again, once the manager has caught
        // up: Right steps the time by a frame.
        EXPECT_TRUE(kgiTestRunUntil([&] { return kgiTestFocusWindow() == main->id(); }))
            << "the focus did not come back to the time line";
        kgiTestKey("Right");
        EXPECT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == static_cast<float>(frame + 1); }))
            << "the key after the box did nothing; the time is " << world->getCurrentTime();
        frame += 10;
    }
    kgiCharacterServices::install(services.get());
}

KGI_EACH_MANAGER(KeyboardFocusSlowManager);

class KeyboardFocusBoxAbove : public KeyboardFocus {};

TEST_P(KeyboardFocusBoxAbove, ABoxStaysAboveTheEditorsWindowsWhicheverWasClickedLast) {
    // The program's own boxes, shown on the screen, over the main window,
    // the options window (shown and used), the first 3D view and a second
    // one (View > New), each with a corner of its own in sight. The key
    // limit of two keys reached, and edits not saved.
    kgiAppServices boxes(*app);
    kgiCharacterServices::install(&boxes);
    ASSERT_TRUE(robot->addKey(0));
    clickTimeLineAt(10);
    ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == 10.0f; }));
    kgiTestKey("space");
    ASSERT_TRUE(kgiTestRunUntil([&] { return hasKeyAt(10); }));
    ASSERT_TRUE(robot->hasUnsavedEdits());
    const int keysMax = app->getSettings().keysMax;
    app->getSettings().keysMax = 2;
    kgiOptionsDialog* options = showAndUseOptions();
    ASSERT_NE(options, nullptr);
    kgi3dWindow* first = view();
    ASSERT_NE(first, nullptr);
    main->handle(main.get(), FXSEL(FX::SEL_COMMAND, Ids::ID_VIEW_NEW), nullptr);
    kgi3dWindow* second = nullptr;
    ASSERT_TRUE(kgiTestRunUntil([&] {
        for (FX::FXWindow* w = app->getRootWindow()->getFirst(); w; w = w->getNext())
            if (w != first && w->isMemberOf(FXMETACLASS(kgi3dWindow)) && w->shown())
                second = static_cast<kgi3dWindow*>(w);
        return second && viewable(second);
    }));
    // Below the options window, beside the first view.
    second->position(680, 800, 560, 200);
    ASSERT_TRUE(kgiTestRunUntil([&] { return viewable(second) && second->getCanvas()->getPaintCount() > 0; }));

    const std::vector<FX::FXWindow*> editor = {main.get(), options, first, second};
    const auto aboveAll = [&](const FX::FXWindow* box) {
        for (const FX::FXWindow* w : editor)
            if (!kgiTestStackedAbove(box, w)) return false;
        return true;
    };
    // Where a person clicks each window while the box shows: a corner that
    // no other window covers. The toolkit beeps at such a click.
    const struct Spot {
        const char* window;
        std::function<void()> click;
    } spots[] = {
        {"the 3D view", [&] { clickAt(first->getCanvas(), 8, 8); }},
        {"the options window", [&] { clickAt(options, 8, 8); }},
        {"the time line", [&] { clickTimeLineAt(3); }},
        {"the second 3D view", [&] { clickAt(second->getCanvas(), 8, 8); }},
    };
    // In the box's loop: it stands above the editor's windows, and again
    // after a click into each of them; Return then answers it wherever the
    // manager put the keys.
    struct Seen {
        bool above = false;
        std::string coveredAfter;
        bool closed = false;
    };
    const auto look = [&](Seen& seen) {
        return [&](FX::FXWindow* box) {
            seen.above = kgiTestRunUntil([&] { return aboveAll(box); });
            // Past the first click that leaves it below, the others would
            // only add their waits.
            for (const Spot& s : spots) {
                s.click();
                if (!kgiTestRunUntil([&] { return aboveAll(box); })) {
                    seen.coveredAfter = s.window;
                    break;
                }
            }
            kgiTestKey("Return");
            seen.closed = kgiTestRunUntil([&] { return !box->shown(); });
        };
    };
    const auto expectAbove = [](const Seen& seen) {
        EXPECT_TRUE(seen.above) << "the box opened below a window of the editor";
        EXPECT_EQ(seen.coveredAfter, "") << "a click on " << seen.coveredAfter << " left the box below it";
        EXPECT_TRUE(seen.closed) << "Return did not answer the box";
    };

    // A key in a 3D view just clicked: Space at a time without a key.
    for (kgi3dWindow* v : {first, second}) {
        SCOPED_TRACE(v == first ? "Space in the 3D view just clicked" : "Space in the second 3D view just clicked");
        world->setCurrentTime(20.0f);
        clickAt(v->getCanvas(), 8, 8);
        ASSERT_TRUE(kgiTestRunUntil([&] { return kgiTestFocusWindow() == v->id(); }));
        Seen seen;
        EXPECT_EQ(pressAndWorkInBox("space", false, look(seen)), "Warning - 153");
        expectAbove(seen);
        EXPECT_FALSE(hasKeyAt(20));
    }
    // A key in the options window just clicked: Return in a joint's value
    // field with a value no joint takes.
    {
        SCOPED_TRACE("Return in the options window just clicked");
        FX::FXTextField* field = nullptr;
        ASSERT_NO_FATAL_FAILURE(clickFirstJointValue(options, field));
        ASSERT_TRUE(kgiTestRunUntil([&] { return kgiTestFocusWindow() == options->id(); }));
        field->setText("9999");
        Seen seen;
        EXPECT_EQ(pressAndWorkInBox("Return", false, look(seen)), "Warning - 160");
        expectAbove(seen);
    }
    // A click in the main window's menu after one on the options window:
    // File > New asks before the edits go; Return keeps them (No).
    {
        SCOPED_TRACE("File > New after a click on the options window");
        clickAt(options, 8, 8);
        ASSERT_TRUE(kgiTestRunUntil([&] { return kgiTestFocusWindow() == options->id(); }));
        Seen seen;
        EXPECT_TRUE(chooseAndWorkIn(Ids::ID_NEW, FXMETACLASS(FX::FXMessageBox), look(seen)));
        expectAbove(seen);
        EXPECT_EQ(world->getCurrentCharacter(), robot) << "the project was replaced";
    }
    app->getSettings().keysMax = keysMax;
    kgiCharacterServices::install(services.get());
}

TEST_P(KeyboardFocusBoxAbove, ABoxOpenedOverAnotherStandsAboveItAndEachAnswersInTurn) {
    // "Warning - 153" from Space at the key limit, and while it shows a
    // second box the program opens from a timeout (as a lost link's): the
    // second stands above the first, and the two do not take turns on top
    // for ever (the server would keep sending the program events).
    kgiAppServices boxes(*app);
    kgiCharacterServices::install(&boxes);
    ASSERT_NO_FATAL_FAILURE(reachKeyLimitAt20());

    std::string second;
    bool secondAbove = false, secondClosed = false, firstAbove = false, firstClosed = false;
    const std::string first = pressAndWorkInBox("space", false, [&](FX::FXWindow* box) {
        bool returned = false;
        kgiTimeoutAction open, inside;
        open.action = [&] {
            boxes.showMessage("Warning - 102", "The robot does not answer.");
            returned = true;
        };
        inside.action = [&] {
            FX::FXWindow* other = nullptr;
            for (FX::FXWindow* w = app->getRootWindow()->getFirst(); w; w = w->getNext())
                if (w != box && w->isMemberOf(FXMETACLASS(FX::FXMessageBox)) && w->shown()) other = w;
            if (!other || app->getModalWindow() != other || !viewable(other)) {
                app->addTimeout(&inside, kgiTimeoutAction::ID_FIRE, 20);
                return;
            }
            settle();
            second = static_cast<FX::FXTopWindow*>(other)->getTitle().text();
            secondAbove = kgiTestRunUntil([&] { return kgiTestStackedAbove(other, box); });
            if (FX::FXWindow* ok = childSending(other, FX::FXMessageBox::ID_CLICKED_OK)) clickMiddle(ok);
            secondClosed = kgiTestRunUntil([&] { return !other->shown(); });
        };
        app->addTimeout(&open, kgiTimeoutAction::ID_FIRE, 10);
        app->addTimeout(&inside, kgiTimeoutAction::ID_FIRE, 50);
        EXPECT_TRUE(kgiTestRunUntil([&] { return returned; }));
        app->removeTimeout(&open, kgiTimeoutAction::ID_FIRE);
        app->removeTimeout(&inside, kgiTimeoutAction::ID_FIRE);
        if (!returned) cancelShown(FXMETACLASS(FX::FXMessageBox));
        settle();
        firstAbove = kgiTestRunUntil([&] { return kgiTestStackedAbove(box, main.get()); });
        kgiTestKey("Return");
        firstClosed = kgiTestRunUntil([&] { return !box->shown(); });
    });
    kgiCharacterServices::install(services.get());

    EXPECT_EQ(first, "Warning - 153");
    EXPECT_EQ(second, "Warning - 102");
    EXPECT_TRUE(secondAbove) << "the second box stood below the first";
    EXPECT_TRUE(secondClosed) << "a click on OK did not close the second box";
    EXPECT_TRUE(firstAbove) << "the first box went below the main window";
    EXPECT_TRUE(firstClosed) << "Return did not answer the first box";
}

KGI_EVERY_MANAGER(KeyboardFocusBoxAbove);

} // namespace
