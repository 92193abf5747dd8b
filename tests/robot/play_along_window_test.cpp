// While the robot plays the time line's span (Play with "Robot follows the
// pose"), the screen and the robot do not part: what would stop the time
// line or change what it plays is refused with a beep, the time line plays
// the span to its end, and the robot is sent no pose before its motion's
// time has passed. A motion the board plays on its own (Play on Robot)
// holds back only what goes to the robot; a board that keeps saying that
// it plays is let go by switching communication off, and by Quit. The real
// main window on the factory robot, the application's own session at its
// real pace and the simulated board on COM1; the person's keys, clicks and
// wheel go through the X server, with and without a window manager.
//
// The time line is held at the span's start (its playback clock stands)
// while the person acts, so the act always falls inside the robot's run,
// however slow the machine; the robot's motion is timed by the board's
// clock all the same.
#include "kgi3dCanvas.h"
#include "kgiApp.h"
#include "kgiCharacter.h"
#include "kgiGLPlaybackBar.h"
#include "kgiGLTsMgr.h"
#include "kgiOptionsDialog.h"
#include "kgiRobotGuard.h"
#include "kgiRobotJointTable.h"
#include "kgiRobotSession.h"
#include "kgiSimBoard.h"
#include "kgiTimesheetCanvas.h"
#include "kgiTimesheetWindow.h"
#include "kgiWorld.h"
#include "kutTime.h"
#include "platform/clock.h"

#include "play_window_rig.h"
#include "robot/session_support_test.h"
#include "support/app/kgiAnsweringServices.h"
#include "support/window/kgiBellCounter.h"
#include "support/window/kgiTimeoutAction.h"
#include "support/window/kgiWindowTest.h"

#include <fxkeys.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Received = std::vector<kgiSimBoard::Received>;

float standStill()
{
    return 0.0f;
}

// Where the board took the last byte of the first play command of motion
// 32 (F8 40 01 20); got.size() when it took none.
size_t playCommandAt(const Received& got)
{
    const uint8_t play[4] = {0xF8, 0x40, 0x01, 0x20};
    for (size_t i = 0; i + 4 <= got.size(); ++i) {
        size_t k = 0;
        while (k < 4 && got[i + k].byte == play[k] && got[i + k].baud == 9600) ++k;
        if (k == 4) return i + 3;
    }
    return got.size();
}

// The first pose command (B2, its speed, EB 00 18) the board took after
// index `from`; got.size() when none.
size_t poseCommandAfter(const Received& got, size_t from)
{
    for (size_t i = from + 1; i + 5 <= got.size(); ++i)
        if (got[i].byte == 0xB2 && got[i].baud == 9600 && got[i + 2].byte == 0xEB && got[i + 3].byte == 0x00 &&
            got[i + 4].byte == 0x18)
            return i;
    return got.size();
}

// Where the board took the last byte of the play command F8 40 01 n;
// got.size() when it took none.
size_t playOfMotionAt(const Received& got, uint8_t motion)
{
    const uint8_t play[4] = {0xF8, 0x40, 0x01, motion};
    for (size_t i = 0; i + 4 <= got.size(); ++i) {
        size_t k = 0;
        while (k < 4 && got[i + k].byte == play[k] && got[i + k].baud == 9600) ++k;
        if (k == 4) return i + 3;
    }
    return got.size();
}

// A servo value typed into the Joint Values field of the joint of servo
// `servo`, then Return, the keys as the toolkit hands them to the field.
void typeJointValue(kgiOptionsDialog* d, int servo, const char* typed)
{
    const std::string joint = kgiRobotJointTable::instance()->jointNameByServo(servo);
    int row = -1;
    for (int i = 0; i < d->getJointCount(); ++i)
        if (d->getJointName(i) == joint) row = i;
    ASSERT_GE(row, 0) << joint;
    FX::FXTextField* field = d->widgets().valueFields[size_t(row)];
    ASSERT_TRUE(field->isEnabled()) << "the time line plays";
    field->setText("");
    field->setCursorPos(0);
    const std::string keys = std::string(typed) + "\r";
    for (char key : keys) {
        FX::FXEvent event{};
        event.code = key == '\r' ? FX::FXuint(KEY_Return) : FX::FXuint(key);
        event.text = key == '\r' ? FX::FXString() : FX::FXString(std::string(1, key).c_str());
        field->handle(field, FXSEL(FX::SEL_KEYPRESS, 0), &event);
        field->handle(field, FXSEL(FX::SEL_KEYRELEASE, 0), &event);
    }
}

// One notch of the wheel: its button pressed and let go.
void notch(int button)
{
    kgiTestPressButton(button);
    kgiTestReleaseButton(button);
}

class PlayAlongWindow : public kgiPlayWindowRig {
protected:
    void SetUp() override
    {
        services.reset(new kgiAnsweringServices(*kgiTestApp()));
        setUpRig(services.get());
    }

    void TearDown() override
    {
        kgiWorld::instance()->setPlaybackClock(nullptr);
        tearDownRig();
    }

    std::unique_ptr<kgiAnsweringServices> services;
};

TEST_P(PlayAlongWindow, WhileTheRobotPlaysTheTimeLinePlaysItsSpanAndTheRobotIsSentNoPose)
{
    kgiBellCounter bells;
    ASSERT_TRUE(bells.ok()) << "no XKB on the display";
    ASSERT_NO_FATAL_FAILURE(switchOn());
    // 1.8 s of motion, the arm at another angle at each end than at rest:
    // a pose sent at either end reaches the board.
    ASSERT_NO_FATAL_FAILURE(keyAt(0, 20.0f));
    ASSERT_NO_FATAL_FAILURE(keyAt(60, 40.0f));
    kgiWorld* world = kgiWorld::instance();
    ASSERT_FALSE(world->getLoop());
    ASSERT_FALSE(world->getAutoReturn());
    kgiCharacter* robot = world->getCurrentCharacter();
    const std::vector<float> keys = robot->getKeyTimes();
    services->answers = {true};  // the robot is held: write
    const kgiGLPlaybackBar& bar = *window->getCanvas()->getManager()->getPlaybackBar();

    // The 3D view's canvas, and the window it lies in brought to the top
    // (either may cover the other).
    kgi3dCanvas* view = nullptr;
    for (kgiViewCanvas* c : app->getCanvases())
        if (auto* v = dynamic_cast<kgi3dCanvas*>(c)) view = v;
    ASSERT_NE(view, nullptr);
    const auto raise = [](FX::FXWindow* shell, const FX::FXWindow* other) {
        static_cast<FX::FXTopWindow*>(shell)->raise();
        ASSERT_TRUE(kgiTestRunUntil([&] { return kgiTestStackedAbove(shell, other); }));
    };

    const struct Row {
        const char* what;
        std::function<void()> act;
        int beeps = 1;
    } rows[] = {
        {"Return in the time line", [] { kgiTestKey("Return"); }},
        // One notch is one refusal: the button's release is no notch.
        {"the wheel over the key ruler, a notch each way",
         [&] {
             const kgiGLFrameline& line = *window->getCanvas()->getManager()->getFrameLine();
             kgiTestMovePointer(window->getCanvas(), line.columnOf(30) + line.getPixelsPerFrame() / 2,
                                line.getY() + line.getKeyRowHeight() / 2);
             notch(4);
             notch(5);
         },
         2},
        {"the wheel over the 3D view, a notch each way",
         [&] {
             raise(view->getShell(), window.get());
             kgiTestMovePointer(view, view->getWidth() / 2, view->getHeight() / 2);
             notch(5);
             notch(4);
             // The play button is clicked in the main window again.
             raise(window.get(), view->getShell());
         },
         2},
        {"the range's end dragged to its middle",
         [&] {
             const int ppf = bar.getPixelsPerUnit();
             const int x = bar.getThumbX() + (bar.getLength() - 1) * ppf + ppf / 2;
             const int y = bar.getY() + bar.getHeight() / 2;
             kgiTestMovePointer(window->getCanvas(), x, y);
             kgiTestPressButton(1);
             kgiTestMovePointer(window->getCanvas(), x - 30 * ppf, y);
             kgiTestReleaseButton(1);
         }},
        {"a click in the ruler's time row",
         [&] {
             int x = 0, y = 0;
             timeRowPoint(30, x, y);
             kgiTestMovePointer(window->getCanvas(), x, y);
             kgiTestPressButton(1);
             kgiTestReleaseButton(1);
         }},
        {"Space (a key)", [] { kgiTestKey("space"); }},
        {"Options > Samples > Load",
         [&] {
             FX::FXList* list = options()->widgets().sampleList;
             const int i = list->findItem("2_WaveRight");
             ASSERT_GE(i, 0);
             list->setCurrentItem(i);
             list->selectItem(i);
             options()->handle(list, FXSEL(FX::SEL_COMMAND, kgiOptionsDialog::ID_SAMPLE_READ), nullptr);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        world->setCurrentTime(0.0f);
        // The last row's motion has ended; the robot holds the pose at 0.
        ASSERT_TRUE(kgiTestRunUntil([&] { return !session()->isMotionRunning(); }));
        ASSERT_NO_FATAL_FAILURE(waitForQuietLink());
        board.clearReceived();
        const kgiWorld::PlaySpan span = world->playSpan();
        // The motion's time: from the pose at the span's start (a whole
        // frame) to its end.
        const double motionSeconds = (span.to - float(int(span.from))) / world->getFps();
        const size_t played = board.played().size();

        world->setPlaybackClock(standStill);
        clickPlay();
        ASSERT_TRUE(kgiTestRunUntil([&] { return board.played().size() > played && world->isPlaying(); }));
        // The status line says so while the time line plays with the robot.
        EXPECT_TRUE(kgiTestRunUntil([&] { return session()->getStatusDetail() == "Motion Playing..."; }));
        // The person acts once the window has the keys (the click gave it
        // them).
        ASSERT_TRUE(kgiTestRunUntil([&] { return kgiTestFocusWindow() == window->id(); }));
        const int bellsBefore = bells.count();
        ASSERT_NO_FATAL_FAILURE(r.act());
        EXPECT_TRUE(kgiTestRunUntil([&] { return bells.count() >= bellsBefore + r.beeps; })) << "no beep";
        world->setPlaybackClock(nullptr);
        kutResetTime();

        // The time line plays to the span's end; the robot is sent the pose
        // there once its motion has ended.
        const auto poseSent = [&] {
            const Received got = board.received();
            return poseCommandAfter(got, playCommandAt(got)) < got.size();
        };
        ASSERT_TRUE(kgiTestRunUntil([&] { return !world->isPlaying() && poseSent(); }));
        EXPECT_EQ(world->getCurrentTime(), span.to);
        EXPECT_EQ(world->getStartFrame(), 0.0f);
        EXPECT_EQ(world->getEndFrame(), 60.0f);
        EXPECT_EQ(robot->getKeyTimes(), keys);
        EXPECT_TRUE(app->getRobotSyncFlag());
        EXPECT_EQ(bells.count() - bellsBefore, r.beeps);
        const Received got = board.received();
        const size_t play = playCommandAt(got);
        const size_t pose = poseCommandAfter(got, play);
        ASSERT_LT(pose, got.size());
        EXPECT_GE(got[pose].at - got[play].at, motionSeconds) << "a pose while the robot played";
        // It follows the board's "idle" at once: the last status question
        // (B0 00) and the pose's sequence start (FA) stand right before it.
        ASSERT_GE(pose, 3u);
        EXPECT_EQ(got[pose - 1].byte, 0xFA);
        EXPECT_EQ(got[pose - 2].byte, 0x00);
        EXPECT_EQ(got[pose - 3].byte, 0xB0);
        EXPECT_EQ(got[pose + 1].byte, 3) << "the robot's pose after a motion is not known: the speed of a large change";
        const std::vector<uint8_t> plays = board.played();
        EXPECT_EQ(std::vector<uint8_t>(plays.begin() + long(played), plays.end()), std::vector<uint8_t>{32});
        EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
    }
}

TEST_P(PlayAlongWindow, AfterPlayOnRobotTheScreenIsFreeAndThePoseWaitsForTheBoardsEnd)
{
    kgiBellCounter bells;
    ASSERT_TRUE(bells.ok()) << "no XKB on the display";
    ASSERT_NO_FATAL_FAILURE(switchOn());
    ASSERT_NO_FATAL_FAILURE(keyAt(0, 20.0f));
    ASSERT_NO_FATAL_FAILURE(keyAt(60, 40.0f));
    kgiWorld* world = kgiWorld::instance();
    world->setCurrentTime(0.0f);
    app->redrawAll();
    ASSERT_NO_FATAL_FAILURE(waitForQuietLink());
    board.clearReceived();

    // The board plays the motion it holds as entry 1, written in an earlier
    // run (the editor does not know its length). It answers "idle" for a
    // while before the motion begins, then "busy" until the test lets it
    // end: the person's acts always fall inside it.
    board.playIdleSeconds = 0.4;
    board.playSeconds = 1e9;
    FX::FXList* list = options()->widgets().remoconList;
    ASSERT_GT(list->getNumItems(), 0);
    list->setCurrentItem(0);
    options()->handle(options()->widgets().playRemocon, FXSEL(FX::SEL_COMMAND, kgiOptionsDialog::ID_PLAY_REMOCON),
                      nullptr);
    ASSERT_TRUE(kgiTestRunUntil([&] { return board.played() == std::vector<uint8_t>{1}; }));
    const auto poseSent = [&] {
        const Received got = board.received();
        return poseCommandAfter(got, playOfMotionAt(got, 1)) < got.size();
    };
    // The board has said that it plays.
    ASSERT_TRUE(kgiTestRunUntil([&] { return board.lastBusyAnswerAt() > 0.0 || poseSent(); }));

    // Clicks in the ruler's time row move the time as ever: the screen is
    // free while a motion the board holds plays.
    const int bellsBefore = bells.count();
    for (int frame : {30, 45}) {
        int x = 0, y = 0;
        timeRowPoint(frame, x, y);
        kgiTestMovePointer(window->getCanvas(), x, y);
        kgiTestPressButton(1);
        kgiTestReleaseButton(1);
        ASSERT_TRUE(kgiTestRunUntil([&] { return world->getCurrentTime() == float(frame); }));
    }
    EXPECT_EQ(bells.count(), bellsBefore) << "a click was refused";

    // The pose there waits for the board: nothing but status questions goes
    // out while it answers that it plays.
    const unsigned pollsBefore = board.statusPolls();
    ASSERT_TRUE(kgiTestRunUntil([&] { return board.statusPolls() >= pollsBefore + 5 || poseSent(); }));
    EXPECT_FALSE(poseSent()) << "a pose went to the board while it played";
    EXPECT_TRUE(session()->isMotionRunning());
    EXPECT_EQ(session()->getStatusDetail(), "Motion Playing...");
    // Another Play on Robot would cut the motion: refused with the beep.
    const int bellsAgain = bells.count();
    options()->handle(options()->widgets().playRemocon, FXSEL(FX::SEL_COMMAND, kgiOptionsDialog::ID_PLAY_REMOCON),
                      nullptr);
    EXPECT_TRUE(kgiTestRunUntil([&] { return bells.count() > bellsAgain; })) << "no beep";

    // Once it says that it no longer plays, the pose on screen follows,
    // whole, at the speed for a large change: the robot stands where the
    // motion left it.
    board.endMotion();
    ASSERT_TRUE(kgiTestRunUntil(poseSent));
    const double lastBusy = board.lastBusyAnswerAt();
    const Received got = board.received();
    const size_t play = playOfMotionAt(got, 1);
    const size_t pose = poseCommandAfter(got, play);
    EXPECT_GT(got[pose].at, lastBusy) << "the pose came before the board's end";
    // (The pose's sequence opens with FA just before it.)
    for (size_t i = play + 1; i + 1 < pose; ++i)
        EXPECT_TRUE(got[i].byte == 0xB0 || got[i].byte == 0x00) << "byte " << i << ": " << int(got[i].byte);
    EXPECT_EQ(got[pose + 1].byte, 3) << "the speed";
    ASSERT_NO_FATAL_FAILURE(waitForQuietLink());
    const kgiRobotJointTable& joints = *kgiRobotJointTable::instance();
    for (int i = 0; i < kgiRobotSession::SERVOS; ++i)
        EXPECT_EQ(int(board.pose()[size_t(i)]), std::clamp(joints.servoValue(world->getCurrentCharacter(), i), 10, 190))
            << "servo " << i;
    EXPECT_FALSE(session()->isMotionRunning());
    EXPECT_EQ(board.played(), std::vector<uint8_t>{1});
    EXPECT_TRUE(services->boxes.empty()) << services->boxes.front();
    EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
    board.playIdleSeconds = 0.0;
    board.playSeconds = 0.0;
}

TEST_P(PlayAlongWindow, ABoardThatKeepsSayingItPlaysIsLetGoBySwitchingOffAndByQuit)
{
    kgiBellCounter bells;
    ASSERT_TRUE(bells.ok()) << "no XKB on the display";
    ASSERT_NO_FATAL_FAILURE(keyAt(0, 20.0f));
    ASSERT_NO_FATAL_FAILURE(keyAt(30, 40.0f));
    kgiWorld* world = kgiWorld::instance();
    enum class Ending { SWITCH_OFF, FILE_QUIT };
    for (Ending ending : {Ending::SWITCH_OFF, Ending::FILE_QUIT}) {
        SCOPED_TRACE(ending == Ending::SWITCH_OFF ? "Robot Communication off" : "File > Quit");
        // The check the last round left ticked is ticked again by switchOn.
        if (options()) options()->widgets().poseReflection->setCheck(false);
        ASSERT_NO_FATAL_FAILURE(switchOn());
        world->setCurrentTime(0.0f);
        ASSERT_NO_FATAL_FAILURE(waitForQuietLink());
        // The board is stuck in the motion it is to play: it never says
        // that it has ended it (before, the robot stands in the motion's
        // first pose as ever).
        board.playPolls = 1 << 30;
        services->clear();
        services->answers = {true};  // the robot is held: write
        const size_t played = board.played().size();
        clickPlay();
        // The play button's handler has started the robot and the time line
        // before the test looks again; the time line has then played the
        // span, and the board is still asked.
        ASSERT_TRUE(kgiTestRunUntil([&] { return board.played().size() > played; }));
        ASSERT_TRUE(kgiTestRunUntil([&] { return !world->isPlaying(); }));
        const unsigned polls = board.statusPolls();
        ASSERT_TRUE(kgiTestRunUntil([&] { return board.statusPolls() >= polls + 3; }));
        ASSERT_TRUE(session()->isMotionRunning());
        // The restart record is looked at after the session has gone.
        session()->setWaitLimits([] {
            kgiRobotSession::WaitLimits limits;
            limits.close = 200;  // 3 s: far more than the end of one question
            return limits;
        }());

        // The time line has stopped, but the robot has not said that it
        // ended Play's motion: a value typed in Joint Values is refused.
        kgiCharacter* robot = world->getCurrentCharacter();
        kgiRobotJointTable* joints = kgiRobotJointTable::instance();
        const float arm = joints->getJointAngleByName(robot, joints->jointNameByServo(7));
        int bellsBefore = bells.count();
        ASSERT_NO_FATAL_FAILURE(typeJointValue(options(), 7, "150"));
        EXPECT_TRUE(kgiTestRunUntil([&] { return bells.count() > bellsBefore; })) << "no beep";
        EXPECT_EQ(joints->getJointAngleByName(robot, joints->jointNameByServo(7)), arm);

        bellsBefore = bells.count();
        // What the board has had when the person acts: the quit comes from
        // the loop a moment later, when a new question may have started.
        // The board's thread reads the line when the machine lets it: a
        // question the link wrote just before the act is let in first (the
        // second call waits for a pass of the board begun after the first).
        kgiSimBoard::keepPace();
        kgiSimBoard::keepPace();
        size_t receivedBefore = board.received().size();
        if (ending == Ending::SWITCH_OFF) {
            click(options()->widgets().robotCom);
            EXPECT_FALSE(app->isRobotCom());
            ASSERT_TRUE(kgiTestRunUntil([&] { return app->getRobotSession() == nullptr; }));
        } else {
            // The program ends its loop; the session goes as it goes at exit.
            services->answers = {true};
            kgiTimeoutAction quit, giveUp;
            quit.action = [&] {
                // The quit comes where a new question would start: the link
                // has written a whole question, the board's answer to it
                // has reached the link, the link's next step is due, and an
                // idle pass comes in the same turn of the loop as this timer.
                const Received got = board.received();
                if (got.size() < 2 || got[got.size() - 2].byte != 0xB0 || got.back().byte != 0x00) {
                    app->addTimeout(&quit, kgiTimeoutAction::ID_FIRE, 1);
                    return;
                }
                const double written = platform::monotonicSeconds();
                kgiSimBoard::keepPace();
                while (platform::monotonicSeconds() <= written + kgiRobotSession::STEP_SECONDS)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                app->wakeIdle();
                receivedBefore = board.received().size();
                window->handle(nullptr, FXSEL(FX::SEL_COMMAND, kgiTimesheetWindow::ID_QUIT), nullptr);
            };
            giveUp.action = [&] { app->exit(7); };
            app->addTimeout(&quit, kgiTimeoutAction::ID_FIRE, 10);
            app->addTimeout(&giveUp, kgiTimeoutAction::ID_FIRE, 60000);
            EXPECT_EQ(app->run(), 0);
            app->removeTimeout(&giveUp, kgiTimeoutAction::ID_FIRE);
            app->deleteRobotSession();
        }
        // At most the rest of the question under way went out (B0 and the
        // byte its answer comes on), and no new question.
        const Received got = board.received();
        ASSERT_LE(receivedBefore, got.size());
        EXPECT_LE(got.size(), receivedBefore + 2);
        EXPECT_EQ(std::count_if(got.begin() + long(receivedBefore), got.end(),
                                [](const kgiSimBoard::Received& r) { return r.byte == 0xB0; }),
                  0)
            << "a question after the person's act";
        EXPECT_FALSE(kgiTestSession::deviceOpen(board.devicePath()));
        EXPECT_FALSE(kgiRobotGuard::isSet(record())) << "the board was given up as one that stopped answering";
        const std::string status = options()->widgets().status->getText().text();
        EXPECT_EQ(status.find("Complete"), std::string::npos) << status;
        EXPECT_EQ(bells.count(), bellsBefore) << "refused";
        // Only Play's question and the end of its write were told.
        EXPECT_EQ(services->boxes.size(), ending == Ending::SWITCH_OFF ? 2u : 3u)
            << ::testing::PrintToString(services->boxes);
        // The person switches the robot off and on.
        board.powerCycle();
        board.playPolls = 3;
        if (app->isRobotCom()) app->setRobotCommunication(false);
        ASSERT_TRUE(kgiTestRunUntil([&] { return app->getRobotSession() == nullptr; }));
    }
}

KGI_BOTH_WAYS(PlayAlongWindow);

} // namespace
