// While Play writes the time line's motions to the robot (with "Robot
// follows the pose"), the editor takes no key and no click: it beeps at
// them, and the time line, the keys and the pose stay as they were until the
// write has ended. The real main window on the factory robot, the
// application's own session and the simulated board on COM1; the person's
// click and key go through the X server, with and without a window manager.
//
// The write is held in its middle by the session's clock, which the test
// stops there: the session takes no link step (nothing is sent, nothing
// times out) but keeps the windows drawn and runs the toolkit's timers,
// and the person acts from one of them. The server's keyboard bell
// (XKB's bell notice, on a connection of the test's own) tells that the
// editor refused what came.
#include "kgiApp.h"
#include "kgiCharacter.h"
#include "kgiGLFrameline.h"
#include "kgiGLTsMgr.h"
#include "kgiOptionsDialog.h"
#include "kgiRobotLink.h"
#include "kgiRobotSession.h"
#include "kgiSimBoard.h"
#include "kgiTimesheetCanvas.h"
#include "kgiTimesheetWindow.h"
#include "kgiWorld.h"

#include "play_window_rig.h"
#include "support/app/kgiAnsweringServices.h"
#include "support/window/kgiBellCounter.h"
#include "support/window/kgiTimeoutAction.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

const uint32_t CH = kgiRobotSession::CHANNEL;

// The session's clock: the monotonic clock, less the time it was held. While
// held it stands, so the session takes no link step.
using Clock = std::chrono::steady_clock;
bool clockHeld = false;
Clock::time_point heldSince;
Clock::duration heldFor{};

double sessionClock()
{
    const Clock::time_point now = clockHeld ? heldSince : Clock::now();
    return std::chrono::duration<double>(now.time_since_epoch() - heldFor).count();
}

void holdClock()
{
    heldSince = Clock::now();
    clockHeld = true;
}

void releaseClock()
{
    heldFor += Clock::now() - heldSince;
    clockHeld = false;
}

class PlayWriteInput : public kgiPlayWindowRig {
protected:
    void SetUp() override
    {
        clockHeld = false;
        services.reset(new kgiAnsweringServices(*kgiTestApp()));
        setUpRig(services.get(), []() -> kgiRobotConnection* {
            auto* s = new kgiRobotSession;
            s->setTimeSource(sessionClock);
            return s;
        });
    }

    void TearDown() override
    {
        if (clockHeld) releaseClock();
        tearDownRig();
    }

    std::unique_ptr<kgiAnsweringServices> services;
};

TEST_P(PlayWriteInput, AKeyAndAClickDuringTheWriteAreRefusedWithABeep)
{
    kgiBellCounter bells;
    ASSERT_TRUE(bells.ok()) << "no XKB on the display";

    // Communication on (the read that opening starts through), the robot
    // following the pose, two keys to write.
    ASSERT_NO_FATAL_FAILURE(switchOn());
    ASSERT_NO_FATAL_FAILURE(keyAt(0, 0.0f));
    ASSERT_NO_FATAL_FAILURE(keyAt(60, 30.0f));
    kgiWorld* world = kgiWorld::instance();
    world->setCurrentTime(0.0f);
    ASSERT_NO_FATAL_FAILURE(waitForQuietLink());
    const std::vector<float> keys = world->getCurrentCharacter()->getKeyTimes();
    services->answers = {true};  // the robot is held: write

    // The person, from a timer while the write runs: once it has begun,
    // the session's clock stops; the play button, still held, is let go,
    // then a click where the lower row shows frame 30 (it would set the
    // time there) and Right (it would step the time a frame on). Once the
    // bells for both have rung (or what they would do has been done, or
    // the time is up) the clock goes on and the write ends.
    enum { WRITING, ACT, LISTEN, DONE } state = WRITING;
    int bellsBefore = 0, bellsAfter = 0;
    float timeAtRelease = -1.0f;
    std::vector<float> keysAtRelease;
    Clock::time_point deadline;
    kgiTimeoutAction person;
    person.action = [&] {
        kgiRobotSession* s = session();
        switch (state) {
        case WRITING:
            if (s && s->getLink().download[CH] != 0) {
                holdClock();
                state = ACT;
            }
            break;
        case ACT: {
            kgiTestReleaseButton(1);
            int x = 0, y = 0;
            timeRowPoint(30, x, y);
            kgiTestMovePointer(window->getCanvas(), x, y);
            bellsBefore = bells.count();
            kgiTestPressButton(1);
            kgiTestReleaseButton(1);
            kgiTestKey("Right");
            deadline = Clock::now() + KGI_TEST_WAIT;
            state = LISTEN;
            break;
        }
        case LISTEN:
            if (bells.count() - bellsBefore >= 2 || world->getCurrentTime() != 0.0f ||
                world->getCurrentCharacter()->getKeyTimes() != keys || Clock::now() > deadline) {
                bellsAfter = bells.count();
                timeAtRelease = world->getCurrentTime();
                keysAtRelease = world->getCurrentCharacter()->getKeyTimes();
                releaseClock();
                state = DONE;
            }
            break;
        case DONE:
            return;
        }
        app->addTimeout(&person, kgiTimeoutAction::ID_FIRE, 10);
    };
    app->addTimeout(&person, kgiTimeoutAction::ID_FIRE, 10);

    clickPlay();
    // The robot plays, and so does the time line.
    const bool played = kgiTestRunUntil([&] { return !board.played().empty() && state == DONE; });
    app->removeTimeout(&person, kgiTimeoutAction::ID_FIRE);
    if (clockHeld) releaseClock();
    ASSERT_TRUE(played) << "state " << state;

    EXPECT_EQ(bellsAfter - bellsBefore, 2) << "a bell for the click and one for the key";
    EXPECT_EQ(timeAtRelease, 0.0f) << "the click or the key moved the time";
    EXPECT_EQ(keysAtRelease, keys);
    // The write ended written and the robot was started.
    EXPECT_EQ(board.played(), std::vector<uint8_t>{32});
    EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
    EXPECT_EQ(world->getCurrentCharacter()->getKeyTimes(), keys);
}

KGI_BOTH_WAYS(PlayWriteInput);

} // namespace
