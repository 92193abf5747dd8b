#pragma once
// The Play window tests share this rig, over the robot link's window rig:
// the options window's checks clicked through their commands, communication
// switched on with the robot following the pose, keys of the factory
// robot's left arm, a quiet link, and the play button clicked where a
// person clicks it.
#include "kgiCharacter.h"
#include "kgiGLFrameButtons.h"
#include "kgiGLFrameline.h"
#include "kgiGLTsMgr.h"
#include "kgiOptionsDialog.h"
#include "kgiRobotJointTable.h"
#include "kgiRobotLink.h"
#include "kgiRobotSession.h"
#include "kgiTimesheetCanvas.h"
#include "kgiTimesheetWindow.h"
#include "kgiWorld.h"

#include "robot_link_window_rig.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

class kgiPlayWindowRig : public kgiRobotLinkWindowRig {
protected:
    // A check of the options window, clicked through its command.
    void click(FX::FXMenuCheck* check)
    {
        check->setCheck(!check->getCheck());
        options()->handle(check, FXSEL(FX::SEL_COMMAND, check->getSelector()),
                          reinterpret_cast<void*>(FX::FXuval(check->getCheck())));
    }
    // The options window open, communication on (the read that opening
    // starts through), the robot following the pose.
    void switchOn()
    {
        app->showOptionsDialog(true);
        ASSERT_NE(options(), nullptr);
        click(options()->widgets().robotCom);
        ASSERT_TRUE(app->isRobotCom());
        ASSERT_TRUE(kgiTestRunUntil([&] {
            return session()->getLink().infoRead[kgiRobotSession::CHANNEL] == 0 && !session()->isInfoReading();
        }));
        click(options()->widgets().poseReflection);
        ASSERT_TRUE(app->getRobotSyncFlag());
    }
    // Nothing is being sent: the pose the robot follows has gone out whole.
    void waitForQuietLink()
    {
        ASSERT_TRUE(kgiTestRunUntil([&] {
            const uint32_t ch = kgiRobotSession::CHANNEL;
            const kgiRobotLink& l = session()->getLink();
            return l.machinesIdle(ch) && l.poseWait[ch] == 0 && l.Q_Read[ch] == l.Q_Write[ch] && !l.inFlight[ch];
        }));
    }
    // The robot has played Play's motion to its end (or communication is
    // off): a Play now is not refused.
    void waitForRobotMotionEnd()
    {
        ASSERT_TRUE(kgiTestRunUntil([&] { return !session() || !session()->isMotionRunning(); }));
    }
    // A key at frame with the left arm at degrees; the play range then
    // holds every key.
    void keyAt(int frame, float degrees)
    {
        kgiWorld* world = kgiWorld::instance();
        kgiCharacter* robot = world->getCurrentCharacter();
        ASSERT_NE(robot, nullptr);
        kgiRobotJointTable* joints = kgiRobotJointTable::instance();
        world->setCurrentTime(float(frame));
        ASSERT_TRUE(joints->setJointAngleByName(robot, joints->jointNameByServo(7), degrees));
        ASSERT_TRUE(robot->addKey(frame));
        app->updateTimeline(false);
    }
    // Canvas pixels of frame f in the time line's lower row, where a click
    // sets the current time.
    void timeRowPoint(int f, int& x, int& y) const
    {
        const kgiGLFrameline& line = *window->getCanvas()->getManager()->getFrameLine();
        const int keyBottom = line.getY() + line.getKeyRowHeight();
        x = line.columnOf(f) + line.getPixelsPerFrame() / 2;
        y = (keyBottom + line.getY() + line.getHeight()) / 2;
    }
    // The play button, clicked where a person clicks it.
    void clickPlay()
    {
        const kgiGLFrameButtons* buttons = window->getCanvas()->getManager()->getFrameButtons();
        const int width = 2 * buttons->getHalfWidth() / 3;
        kgiTestMovePointer(window->getCanvas(), buttons->getGroupX() + width + width / 2,
                           (buttons->getY() + buttons->getPictureBottom()) / 2);
        kgiTestPressButton(1);
        kgiTestReleaseButton(1);
    }
};
