// The program's boxes under the window managers, which each decide in their
// own way and time where a new window stands and when it gets the keys (the
// suite's rig: keyboard_focus_rig.h).
// - A box opened by a key while the manager is slow to show it and give it
//   the keys (held back across the box's showing): the next Return answers
//   it, and the key after that counts in the window it is typed in.
#include "robot/keyboard_focus_rig.h"

#include "kgiAppServices.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

using namespace kgiTestKeyboard;

// The manager can be held back: there is one.
class KeyboardFocusSlowManager : public KeyboardFocus {};

TEST_P(KeyboardFocusSlowManager, ABoxOpenedByAKeyAnswersTheNextReturnBeforeTheManagerGivesItTheKeys) {
    // The program's own boxes, shown on the screen, and the key limit of
    // two keys reached: Space at a new time opens "Warning - 153".
    kgiAppServices boxes(*app);
    kgiCharacterServices::install(&boxes);
    const int keysMax = app->getSettings().keysMax;
    app->getSettings().keysMax = 2;
    for (int f : {0, 10}) ASSERT_TRUE(robot->addKey(f));
    const pid_t manager = kgiTestWindowManagerProcess();
    ASSERT_GT(manager, 0);
    // The manager goes on however the test ends.
    struct Resume {
        pid_t pid;
        ~Resume() { kill(pid, SIGCONT); }
    } resume{manager};

    const struct Row {
        const char* what;
        bool letGoFirst;
    } rows[] = {{"the manager still held when Return comes", false}, {"the manager let go just before Return", true}};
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
        bool shownByManager = true, closed = false;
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
            if (r.letGoFirst) kill(manager, SIGCONT);
            kgiTestKey("Return");
            closed = kgiTestRunUntil([&] { return !box->shown(); });
            kill(manager, SIGCONT);
            // The verdict is in: a box the key left open ends here.
            if (!closed) cancelShown(FXMETACLASS(FX::FXMessageBox));
        };
        app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
        // The box's loop runs in the key's handler.
        kgiTestKey("space");
        settle();
        app->removeTimeout(&act, kgiTimeoutAction::ID_FIRE);
        kill(manager, SIGCONT);

        EXPECT_EQ(caption, "Warning - 153");
        EXPECT_FALSE(shownByManager) << "the manager had shown the box before the key: nothing was held";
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
    app->getSettings().keysMax = keysMax;
    kgiCharacterServices::install(services.get());
}

KGI_EACH_MANAGER(KeyboardFocusSlowManager);

} // namespace
