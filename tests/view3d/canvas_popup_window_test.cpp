// The joint pop-up and the canvas's joint commands on the factory robot in
// a 3D window: commands sent to the canvas with a hovered joint, the menu
// a right click on the left hand opens (looked at and answered from a
// toolkit timeout while it runs modally, kgiWhileMenuRuns), its keys (Escape closes it, a
// Space with Shift, Ctrl or Alt chooses no item, with and without a window manager), and the
// lock that keeps it shut.

#include <fxkeys.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kgi3dCanvas.h"
#include "kgiApp.h"
#include "kgiButtonBar.h"
#include "kgiButtonState.h"
#include "kgiCanvasToolBar.h"
#include "kgiKinematicControllers.h"
#include "kgiCanvasMouse.h"
#include "kgiCanvasPopup.h"
#include "kgiCharacter.h"
#include "kgiWorld.h"
#include "ksgCcdIk.h"
#include "support/app/kgiAppStandIns.h"
#include "support/window/kgiBellCounter.h"
#include "support/window/kgiTimeoutAction.h"
#include "support/window/kgiWindowTest.h"
#include "view3d/canvas_commands_fixture.h"
#include "view3d/window_3d_fixture.h"

namespace {

// The factory robot in a 3D window with a recording joint table.
struct RobotWindow {
    kgiRecordingJointTable table;
    kgiCharacter* robot = nullptr;
    kgiTest3dWindow w;
    kgi3dCanvas* canvas;

    RobotWindow() : robot(loadRobot()), canvas(w.window->getCanvas()) {}

    static kgiCharacter* loadRobot()
    {
        EXPECT_TRUE(kgiTestLoadFactoryRobot());
        kgiWorld::instance()->setCurrentTime(0.0f);
        return kgiWorld::instance()->getCurrentCharacter();
    }

    // The pixel halfway between two joints' origins.
    std::pair<int, int> between(const char* a, const char* b) const
    {
        const kmlVec3 p = kgiTestJointPosition(robot, a);
        const kmlVec3 q = kgiTestJointPosition(robot, b);
        return kgiTestPixelOf(canvas, kmlVec3((p.get(0) + q.get(0)) / 2, (p.get(1) + q.get(1)) / 2,
                                              (p.get(2) + q.get(2)) / 2));
    }

    // Hovers over the point between two joints; the node picked.
    ksgNode* hover(const char* a, const char* b)
    {
        const std::pair<int, int> at = between(a, b);
        // The mouse takes the rows the canvas hands it: the window's row
        // less the strip's height.
        canvas->getMouse().hover(at.first, at.second - canvas->getToolbarHeight());
        return canvas->getPickedNode();
    }

    // The pointer moved by the server onto the point between two joints,
    // once the canvas is on the screen; the node picked.
    ksgNode* pointAt(const char* a, const char* b)
    {
        EXPECT_TRUE(kgiTestRunUntil([&] { return !kgiTestGrab(canvas).empty(); })) << "the canvas never showed";
        const std::pair<int, int> at = between(a, b);
        kgiTestMovePointer(canvas, at.first, at.second);
        return canvas->getPickedNode();
    }

    long send(int id) { return canvas->handle(kgiTestApp(), FXSEL(FX::SEL_COMMAND, id), nullptr); }
};

TEST(CanvasPopupWindow, JointTableCommandsGetThePickedNodeAndMotionMode)
{
    KGI_REQUIRE_TEST_APP();
    RobotWindow r;
    ksgNode* hand = r.hover("L_WR1", "L_GR1");
    ASSERT_NE(hand, nullptr);
    ASSERT_TRUE(kgiTestIsBelow(hand, "L_WR1"));
    ASSERT_FALSE(r.canvas->isMotionMode());

    for (int id : {57, 58, 59, 60, 61})
        EXPECT_EQ(r.send(id), 1) << id;
    struct Expected {
        const char* name;
        bool flag;
    };
    const Expected expected[] = {{"setHand", false},
                                 {"setHand", true},
                                 {"levelFootOverKeys", false},
                                 {"levelAnkles", false},
                                 {"alignBasePart", false}};
    ASSERT_EQ(r.table.calls.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(r.table.calls[i].name, expected[i].name);
        EXPECT_EQ(r.table.calls[i].node, hand);
        EXPECT_EQ(r.table.calls[i].flag, expected[i].flag);
    }

    // The reverse root: the joint above the picked mesh, and its part
    // toggled in the table.
    r.table.calls.clear();
    EXPECT_EQ(r.send(55), 1);
    ksgTransform* joint = kgiCanvasPopup::reverseRootJoint(hand);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(r.canvas->getIkController()->getReverseRoot(), joint);
    ASSERT_EQ(r.table.calls.size(), 1u);
    EXPECT_EQ(r.table.calls[0].name, "toggleSelectedPart");
    EXPECT_EQ(r.table.calls[0].node, hand);
}

TEST(CanvasPopupWindow, WhileTheRobotPlaysWhatKeysTheRangeAgainOrMovesTheTimeIsRefusedWithABeep)
{
    KGI_REQUIRE_TEST_APP();
    kgiBellCounter bells;
    ASSERT_TRUE(bells.ok()) << "no XKB on the display";
    kgiApp* app = kgiTestApp();
    kgiStandInMainWindow mainWindow;
    kgiCommandWindow* oldMain = app->getMainWindow();
    app->setMainWindow(&mainWindow);
    RobotWindow r;
    kgiCanvasMouse& mouse = r.canvas->getMouse();
    ksgNode* hand = r.hover("L_WR1", "L_GR1");
    ASSERT_NE(hand, nullptr);
    kgiButtonBar* bar = r.canvas->getToolbar();
    ASSERT_NE(bar, nullptr);
    bar->setStateValue(kgi3dViewToolbar::MOTION_MODE, kgiButtonState::PUSHED);
    r.canvas->applyMotionMode();
    ASSERT_EQ(r.canvas->getMouseMode(), 7);

    // The time line plays with the robot, its clock standing.
    kgiWorld* world = kgiWorld::instance();
    ASSERT_TRUE(world->setFrameRange(0.0f, 30.0f));
    world->setCurrentTime(10.0f);
    world->setPlaybackClock([] { return 0.0f; });
    world->announceRobotRun();
    world->setPlaying(true);
    ASSERT_TRUE(app->isRobotPlaying());

    const std::pair<int, int> at = r.between("L_WR1", "L_GR1");
    const int row = at.second - r.canvas->getToolbarHeight();
    const struct {
        const char* what;
        std::function<void()> act;
    } rows[] = {
        {"the pop-up's landing of every key in the range", [&] { r.send(kgi3dCanvas::ID_FOOT_LAND); }},
        {"the pop-up's alignment to the key before", [&] { r.send(kgi3dCanvas::ID_ADJUST_PREV_KEY); }},
        {"a drag of the body in motion mode",
         [&] {
             mouse.leftPress(at.first, row, 0, 1);
             EXPECT_EQ(r.canvas->getAnimIkController()->getTarget(), nullptr);
             mouse.drag(at.first + 20, row + 20, 0, kgiCanvasMouse::LEFT);
             EXPECT_FALSE(mouse.isStepPending());
             mouse.leftRelease();
         }},
        {"the wheel", [&] { mouse.wheel(-120); }},
        {"Ctrl+A",
         [&] {
             r.w.press(KEY_a, FX::CONTROLMASK);
             r.w.release(KEY_a);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        r.table.calls.clear();
        mainWindow.record.clear();
        const int before = bells.count();
        row.act();
        EXPECT_TRUE(kgiTest3dWindow::run([&] { return bells.count() > before; })) << "no beep";
        EXPECT_TRUE(r.table.calls.empty());
        EXPECT_EQ(world->getCurrentTime(), 10.0f);
        EXPECT_EQ(world->getEndFrame(), 30.0f);
        EXPECT_TRUE(mainWindow.record.calls.empty()) << "the range was refreshed";
    }

    // The pose alone stays free: in pose mode the landing only lands it.
    bar->setStateValue(kgi3dViewToolbar::MOTION_MODE, kgiButtonState::NORMAL);
    r.canvas->applyMotionMode();
    r.table.calls.clear();
    const int before = bells.count();
    r.send(kgi3dCanvas::ID_FOOT_LAND);
    ASSERT_EQ(r.table.calls.size(), 1u);
    EXPECT_EQ(r.table.calls[0].name, "levelFootOverKeys");
    EXPECT_FALSE(r.table.calls[0].flag);
    EXPECT_EQ(bells.count(), before);

    world->setPlaying(false);
    world->setPlaybackClock(nullptr);
    app->setMainWindow(oldMain);
}

TEST(CanvasPopupWindow, MirrorAndFlipActOnThePickedCharacter)
{
    KGI_REQUIRE_TEST_APP();
    RobotWindow r;
    kgiCharacter* c = r.robot;
    ASSERT_TRUE(kgiTestTurnJoint(c, "LElbow", -40.0f));
    const std::vector<kmlMatrix4> bent = kgiTestPose(c->getRoot());

    ksgNode* forearm = r.hover("LElbow", "L_WR1");
    ASSERT_NE(forearm, nullptr);
    ASSERT_TRUE(kgiTestIsBelow(forearm, "LElbow"));
    EXPECT_EQ(r.send(54), 1);
    const std::vector<kmlMatrix4> mirrored = kgiTestPose(c->getRoot());
    EXPECT_GT(kgiTestPoseDiff(mirrored, bent), 0.1f) << "the right arm takes the bent elbow";
    // The same as the character's own limb mirror from the forearm's joint.
    ASSERT_TRUE(c->undoPose());
    ASSERT_EQ(kgiTestPoseDiff(kgiTestPose(c->getRoot()), bent), 0.0f);
    ASSERT_TRUE(c->mirrorPose(kgiCanvasPopup::mirrorJoint(forearm)));
    EXPECT_LT(kgiTestPoseDiff(kgiTestPose(c->getRoot()), mirrored), 1e-5f);

    // The whole pose flips, and flips back.
    ASSERT_TRUE(c->undoPose());
    EXPECT_EQ(r.send(56), 1);
    EXPECT_GT(kgiTestPoseDiff(kgiTestPose(c->getRoot()), bent), 0.1f);
    EXPECT_EQ(r.send(56), 1);
    EXPECT_LT(kgiTestPoseDiff(kgiTestPose(c->getRoot()), bent), 1e-4f);

    // Nothing picked: both answer 0 and change nothing.
    r.canvas->getMouse().hover(2, 2);
    ASSERT_EQ(r.canvas->getPickedNode(), nullptr);
    const std::vector<kmlMatrix4> before = kgiTestPose(c->getRoot());
    EXPECT_EQ(r.send(54), 0);
    EXPECT_EQ(r.send(56), 0);
    EXPECT_EQ(kgiTestPoseDiff(kgiTestPose(c->getRoot()), before), 0.0f);
}

TEST(CanvasPopupWindow, RightClickOnTheLeftHandOffersFourItemsAndClosesTheHand)
{
    KGI_REQUIRE_TEST_APP();
    RobotWindow r;
    kgiApp* app = kgiTestApp();
    const std::pair<int, int> at = r.between("L_WR1", "L_GR1");
    kgiTestFocus(r.w.window);
    kgiTestMovePointer(r.canvas, at.first, at.second);
    ksgNode* hand = r.canvas->getPickedNode();
    ASSERT_NE(hand, nullptr) << "nothing under the pointer at " << at.first << ", " << at.second;
    ASSERT_TRUE(kgiTestIsBelow(hand, "L_WR1"));

    // While the menu runs modally: its items read, a screenshot, then a
    // click on the last item.
    std::vector<std::string> labels;
    {
        kgiWhileMenuRuns menu([&](FX::FXPopup* pane) {
            for (FX::FXWindow* item = pane->getFirst(); item != nullptr; item = item->getNext())
                if (auto* command = dynamic_cast<FX::FXMenuCommand*>(item))
                    labels.push_back(command->getText().text());
            kgiTestGrab(app->getRootWindow()).save("canvas_popup_menu");
            FX::FXWindow* last = pane->getLast();
            kgiTestMovePointer(last, last->getWidth() / 2, last->getHeight() / 2);
            kgiTestPressButton(1);
            kgiTestReleaseButton(1);
        });
        kgiTestPressButton(3);
        kgiTestReleaseButton(3);
        ASSERT_TRUE(menu.acted()) << "no menu opened";
        EXPECT_FALSE(menu.guardFired()) << "the click on the last item did not close the menu";
    }

    // The language table's texts of the keys (the keys themselves until a
    // table is loaded).
    std::vector<std::string> expected;
    for (const char* key : {"Adjust_Prev_Key", "Subtree_mirror", "Hand_Open", "Hand_Close"})
        expected.push_back(app->languageText(key).text());
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(app->getPopupWindow(), nullptr);
    EXPECT_FALSE(r.canvas->isButtonDown());
    std::vector<std::string> names;
    for (const kgiRecordingJointTable::Call& call : r.table.calls)
        if (call.name != "isInFoot")
            names.push_back(call.name);
    ASSERT_EQ(names, std::vector<std::string>{"setHand"}) << "Hand_Close chosen";
    const kgiRecordingJointTable::Call& close = r.table.calls.back();
    EXPECT_EQ(close.node, hand);
    EXPECT_TRUE(close.flag);
}

class CanvasPopupUnderWm : public ::testing::TestWithParam<kgiTestWm> {};

TEST_P(CanvasPopupUnderWm, EscapeClosesTheMenuAndSpaceAddsNoKeyWhileItIsOpen)
{
    KGI_REQUIRE_WINDOW_MANAGER(GetParam());
    RobotWindow r;
    // The pointer on the left hand; a right click opens the menu.
    ASSERT_NE(r.pointAt("L_WR1", "L_GR1"), nullptr);
    const size_t keys = r.robot->getKeyTimes().size();

    bool closed = false;
    {
        kgiWhileMenuRuns menu([&](FX::FXPopup* pane) {
            EXPECT_TRUE(kgiTestRunUntil([&] { return !kgiTestGrab(pane).empty(); }));
            kgiTestKey("space");
            kgiTestKey("Escape");
            closed = kgiTestRunUntil([&] { return !pane->shown(); });
        });
        kgiTestPressButton(3);
        kgiTestReleaseButton(3);
        ASSERT_TRUE(menu.acted()) << "no menu opened";
    }
    EXPECT_TRUE(closed) << "Escape left the menu open";
    EXPECT_EQ(r.robot->getKeyTimes().size(), keys) << "Space added a key behind the menu";
    EXPECT_TRUE(r.table.calls.empty() || r.table.calls.back().name == "isInFoot") << "a command ran";
}

TEST_P(CanvasPopupUnderWm, ASpaceWithShiftCtrlOrAltChoosesNoItemAndAPlainOneDoes)
{
    // A menu the right click opens over the canvas: its item pointed at
    // has the keys, and the toolkit's menu items take Space whatever
    // modifiers are held.
    KGI_REQUIRE_WINDOW_MANAGER(GetParam());
    RobotWindow r;
    ASSERT_NE(r.pointAt("L_WR1", "L_GR1"), nullptr);
    // Openbox keeps Alt+Space for its window menu: the program never sees
    // it there.
    std::vector<const char*> modifiers = {"Shift_L", "Control_L"};
    if (GetParam() == kgiTestWm::NONE)
        modifiers.push_back("Alt_L");
    const auto commands = [&] {
        size_t n = 0;
        for (const kgiRecordingJointTable::Call& call : r.table.calls)
            n += call.name != "isInFoot";
        return n;
    };

    bool pointed = false, chosenByPlain = false;
    std::string chosenBy;
    {
        kgiWhileMenuRuns menu([&](FX::FXPopup* pane) {
            // The last item (Hand_Close) pointed at, as a person picks it:
            // the end of the menu's focus chain, where its keys go.
            FX::FXWindow* last = pane->getLast();
            kgiTestMovePointer(last, last->getWidth() / 2, last->getHeight() / 2);
            pointed = kgiTestRunUntil([&] {
                FX::FXWindow* w = pane;
                while (w->getFocus())
                    w = w->getFocus();
                return w == last;
            });
            for (const char* modifier : modifiers) {
                for (bool letGoFirst : {false, true}) {
                    kgiTestModifiedSpace(modifier, letGoFirst);
                    if (chosenBy.empty() && (commands() != 0 || !pane->shown()))
                        chosenBy = std::string(modifier) + (letGoFirst ? ", let go first" : "");
                }
            }
            if (pane->shown())
                kgiTestKey("space");
            chosenByPlain = kgiTestRunUntil([&] { return !pane->shown() && commands() == 1; });
        });
        kgiTestPressButton(3);
        kgiTestReleaseButton(3);
        ASSERT_TRUE(menu.acted()) << "no menu opened";
    }
    EXPECT_TRUE(pointed) << "the item pointed at did not take the keys";
    EXPECT_EQ(chosenBy, "") << "a Space with " << chosenBy << " chose the item or closed the menu";
    EXPECT_TRUE(chosenByPlain) << "a plain Space did not choose the item";
    ASSERT_FALSE(r.table.calls.empty());
    EXPECT_EQ(r.table.calls.back().name, "setHand") << "Hand_Close chosen";
}

KGI_BOTH_WAYS(CanvasPopupUnderWm);

TEST(CanvasPopupWindow, NoMenuUnderALockOrWithoutANode)
{
    KGI_REQUIRE_TEST_APP();
    RobotWindow r;
    kgiApp* app = kgiTestApp();
    ksgNode* head = r.robot->findNode("Head");
    ASSERT_NE(head, nullptr);
    FX::FXEvent ev;
    ev.root_x = 100;
    ev.root_y = 100;

    kgiStandInLesson lesson;
    lesson.mode = 1;
    lesson.permissions[1] = false;
    app->setLessonManager(&lesson);
    testing::internal::CaptureStderr();
    r.canvas->showPopup(head, &ev);
    const std::string err = testing::internal::GetCapturedStderr();
    app->setLessonManager(nullptr);
    EXPECT_NE(err.find("The command is locked."), std::string::npos);
    EXPECT_TRUE(r.table.calls.empty()) << "no menu was built";

    r.canvas->showPopup(nullptr, &ev);
    EXPECT_TRUE(r.table.calls.empty());
    EXPECT_EQ(app->getPopupWindow(), nullptr);
}

} // namespace
