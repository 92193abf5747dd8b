// The frame line's mouse on the factory robot, without a display: key
// drags with their undo entries, the trash, copies, scrubbing, panning,
// and the lesson's narrower variant.
#include "frameline_robot.h"
#include "recording_host.h"

#include "kgiGLFrameline.h"
#include "kgiGLScroller.h"
#include "kgiGLTextPrinter.h"
#include "kgiGLTsMgr.h"
#include "kgiKmdData.h"
#include "ksgMotionController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kgiTestFrameline;

namespace {

// The lower line as the manager lays it out on a canvas 1024 wide.
constexpr int LEFT = 5;
// The line's top row; with the key row set to 20 pixels in SetUp, rows 94 to 113 are the key row
// and the rest of the 40-pixel height, down to row 133, is the time area.
constexpr int TOP = 94;
constexpr int KEY_ROW = TOP + 10;   // y inside the key row
constexpr int TIME_AREA = TOP + 30; // y inside the time area
// With the trash enabled at 21 pixels, row 73 (TOP - 21) is still outside it, as the trash test
// checks, so the drop row lies a further 9 pixels up.
constexpr int TRASH = TOP - 30;     // more than 21 pixels above the line
constexpr int SHIFT = kgiGLWidget::MOD_SHIFT;
constexpr int CONTROL = kgiGLWidget::MOD_CONTROL;
constexpr int NONE = kgiGLWidget::MOD_NONE;
constexpr int L = kgiGLWidget::BUTTON_LEFT;
constexpr int M = kgiGLWidget::BUTTON_MIDDLE;
constexpr int R = kgiGLWidget::BUTTON_RIGHT;

class FramelineRobot : public ::testing::Test {
protected:
    // The world is one shared instance, so each test starts at frame 0 with a freshly loaded
    // robot; at 8 pixels per frame the 1014 columns end at frame 125, the last frame the tests
    // expect a drag or copy to reach.
    void SetUp() override {
        world->setFps(kgiWorld::ROBOT_FPS);
        world->setCurrentTime(0.0f);
        robot = loadCurrentRobot();
        ASSERT_NE(robot, nullptr);
        line = std::make_unique<kgiGLFrameline>(LEFT, TOP, 1014, 40, &host);
        line->setEditable(true);
        line->setKeyRowHeight(20);
        line->setPixelsPerFrame(8);
        line->enableTrash(21);
    }
    void TearDown() override {
        world->removeAllCharacters();
        world->setCurrentTime(0.0f);
    }
    // A column inside frame f's cell.
    int at(int f) const { return line->columnOf(f) + 3; }
    // State 0 is a press, and the line must take it; a failed ASSERT only leaves this helper, so
    // the calling test goes on.
    void press(int button, int mod, int f, int py = KEY_ROW) {
        ASSERT_TRUE(line->onMouse(button, 0, mod, at(f), py)) << "press at frame " << f;
    }
    void moveTo(int f, int py = KEY_ROW) { line->onMotion(at(f), py); }
    // A release is never reported as taken, whatever the drag did.
    void release(int button, int f, int py = KEY_ROW) { EXPECT_FALSE(line->onMouse(button, 1, NONE, at(f), py)); }
    // A whole drag: press at `from`, motions along the path, release at
    // the path's end.
    void dragKey(int button, int mod, int from, const std::vector<int>& path, int py = KEY_ROW) {
        // With an empty path the release comes at the pressed frame, which is how a click without
        // motion is made.
        press(button, mod, from);
        for (int f : path) moveTo(f, py);
        release(button, path.empty() ? from : path.back(), py);
    }

    kgiWorld* world = kgiWorld::instance();
    kgiRecordingHost host;
    kgiCharacter* robot = nullptr;
    std::unique_ptr<kgiGLFrameline> line;
};

// Worked cases: moving 20 toward 35 stops at 29, one short of the key at 30. A right-button push
// of 10 to 7 moves it and the keys before it by the same amount, limited so the first lands on 0
// (2 to 0, 10 to 8, 20 stays). Shift with the right button pulls 10 and the keys before it right
// by 9, one short of 20.
TEST_F(FramelineRobot, DragsEditTheListLiveAndTheReleaseRecordsOneEntry) {
    struct Case {
        const char* name;
        int button, mod;
        Times keys;
        int from;
        std::vector<int> path;
        Times expected;
        std::string entry;
    } cases[] = {
        {"move right stops before the next key", L, NONE, {0, 10, 20, 30}, 20, {26, 35}, {0, 10, 29, 30},
         "kgiMoveKeyUndo(2, 20, 29)"},
        {"move left stops after the key before", L, NONE, {0, 10, 20, 30}, 20, {5}, {0, 10, 11, 30},
         "kgiMoveKeyUndo(2, 20, 11)"},
        {"move of the last key stops at the window's end", L, NONE, {0, 10}, 10, {200}, {0, 125},
         "kgiMoveKeyUndo(1, 10, 125)"},
        {"push left brings the first key to 0", R, NONE, {2, 10, 20}, 10, {7}, {0, 8, 20},
         "kgiPushKeysUndo(1, 10, 8)"},
        {"push right takes the later keys", R, NONE, {2, 10, 20}, 10, {13}, {2, 13, 23},
         "kgiPushKeysUndo(1, 10, 13)"},
        {"pull right stops before the next key", R, SHIFT, {0, 10, 20}, 10, {25}, {9, 19, 20},
         "kgiPullKeysUndo(1, 10, 19)"},
        {"push there and back records nothing", R, NONE, {2, 10, 20}, 10, {7, 10}, {2, 10, 20}, "none"},
        {"move there and back records nothing", L, NONE, {0, 10, 20, 30}, 20, {25, 20}, {0, 10, 20, 30}, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keysAt(robot, c.keys);
        press(c.button, c.mod, c.from);
        for (int f : c.path) moveTo(f);
        EXPECT_EQ(robot->getKeyTimes(), c.expected) << "live, after the motions";
        EXPECT_EQ(nodeKeys(robot), c.keys) << "the nodes wait for the release";
        release(c.button, c.path.back());
        // The release ends the drag in every case, whether or not it recorded anything.
        EXPECT_EQ(line->getDragMode(), kgiGLFrameline::DRAG_NONE);
        EXPECT_EQ(nodeKeys(robot), c.expected) << "written to the nodes";
        EXPECT_EQ(lastEntry(robot), c.entry);
        // Cases that came back to the pressed frame leave no entry, so there is nothing to undo or
        // redo.
        if (c.entry == "none") continue;
        // One entry; its undo and redo replay the drag.
        ASSERT_TRUE(robot->undoKeys());
        EXPECT_EQ(robot->getKeyTimes(), c.keys) << "undone";
        EXPECT_FALSE(robot->undoKeys()) << "one entry only";
        ASSERT_TRUE(robot->redoKeys());
        EXPECT_EQ(robot->getKeyTimes(), c.expected) << "redone";
    }
}

// The key's pose travels with it: the arm evaluated at frame 24 after the drag matches its value
// at frame 20 before it, within 1e-5.
TEST_F(FramelineRobot, MovedKeyKeepsItsPoseAtItsNewFrame) {
    keysAt(robot, {0, 10, 20, 30});
    ksgNode* arm = robot->findNode("RArm");
    ASSERT_NE(arm, nullptr);
    const kmlMatrix4 before = kgiTestRobot::evaluated(getMotionController(arm), 20.0f);
    dragKey(L, NONE, 20, {24});
    EXPECT_LT(kgiTestRobot::maxDiff(kgiTestRobot::evaluated(getMotionController(arm), 24.0f), before), 1e-5f);
}

TEST_F(FramelineRobot, DropOnTheTrashDeletesTheKeyEverywhereWithOneEntry) {
    keysAt(robot, {0, 10, 20, 30});
    ksgNode* arm = robot->findNode("RArm");
    ASSERT_NE(arm, nullptr);
    press(L, NONE, 20);
    moveTo(24, TOP - 21);
    EXPECT_FALSE(line->isOverTrash()) << "21 pixels above is not yet the trash";
    moveTo(24, TRASH);
    EXPECT_TRUE(line->isOverTrash());
    release(L, 24, TRASH);
    EXPECT_FALSE(line->isOverTrash());
    EXPECT_EQ(robot->getKeyTimes(), (Times{0, 10, 30}));
    Times armKeys;
    // The arm's own key times are read from its controller, so the deletion is checked below the
    // character's list as well.
    getMotionController(arm)->getKeysTime(armKeys, -1);
    EXPECT_EQ(armKeys, (Times{0, 10, 30})) << "gone from every node";
    EXPECT_EQ(lastEntry(robot), "kgiRemKeyUndo");

    // Undo puts frame 20 back, and a second undo finds nothing, so the drop recorded a single
    // entry.
    ASSERT_TRUE(robot->undoKeys());
    EXPECT_EQ(robot->getKeyTimes(), (Times{0, 10, 20, 30}));
    EXPECT_FALSE(robot->undoKeys()) << "one entry only";
}

TEST_F(FramelineRobot, ControlDragCopiesTheKeyAndAControlClickCopiesNothing) {
    keysAt(robot, {0, 10, 20, 30});
    ksgNode* arm = robot->findNode("RArm");
    ASSERT_NE(arm, nullptr);
    const kmlMatrix4 key10 = kgiTestRobot::evaluated(getMotionController(arm), 10.0f);

    // A Control press and release on the same frame makes no copy and no entry.
    dragKey(L, CONTROL, 10, {});
    EXPECT_EQ(lastEntry(robot), "none") << "a click without motion";
    EXPECT_EQ(robot->getKeyTimes(), (Times{0, 10, 20, 30}));

    press(L, CONTROL, 10);
    EXPECT_EQ(line->getDragMode(), kgiGLFrameline::DRAG_COPY);
    // The target stays inside 0 .. last.
    line->onMotion(LEFT - 30, KEY_ROW);
    EXPECT_EQ(line->getKeyDrag().toFrame, 0);
    line->onMotion(LEFT + 1014 + 40, KEY_ROW);
    EXPECT_EQ(line->getKeyDrag().toFrame, 125);
    moveTo(40);
    EXPECT_EQ(robot->getKeyTimes(), (Times{0, 10, 20, 30})) << "a copy is made on release";
    release(L, 40);
    EXPECT_EQ(robot->getKeyTimes(), (Times{0, 10, 20, 30, 40}));
    EXPECT_EQ(lastEntry(robot), "kgiDupKeyUndo");
    // The copy at 40 carries the pose of the key at 10, not an interpolated one.
    EXPECT_LT(kgiTestRobot::maxDiff(kgiTestRobot::evaluated(getMotionController(arm), 40.0f), key10), 1e-5f);
    ASSERT_TRUE(robot->undoKeys());
    EXPECT_EQ(robot->getKeyTimes(), (Times{0, 10, 20, 30}));
}

TEST_F(FramelineRobot, TimeAreaSetsTheTimeScrubsAndScrollsAFramePerMotion) {
    keysAt(robot, {0, 10});
    press(L, NONE, 12, TIME_AREA);
    EXPECT_EQ(line->getDragMode(), kgiGLFrameline::DRAG_SCRUB);
    EXPECT_EQ(world->getCurrentTime(), 12.0f);
    moveTo(40, TIME_AREA);
    EXPECT_EQ(world->getCurrentTime(), 40.0f);
    // Each motion past the right edge scrolls the window one frame and sets the time to the new
    // last frame: first 1, 2, 3 with last 126, 127, 128.
    for (int i = 1; i <= 3; ++i) {
        line->onMotion(LEFT + 1014 + 20, TIME_AREA);
        EXPECT_EQ(line->getFirst(), i);
        EXPECT_EQ(line->getLast(), 125 + i);
        EXPECT_EQ(world->getCurrentTime(), float(125 + i));
    }
    // A motion left of the line scrolls one frame back, from 3 to 2, and sets the time to the new
    // first frame.
    line->onMotion(LEFT - 20, TIME_AREA);
    EXPECT_EQ(line->getFirst(), 2) << "and back at the left end";
    EXPECT_EQ(world->getCurrentTime(), 2.0f);
    release(L, 0, TIME_AREA);
    EXPECT_EQ(lastEntry(robot), "none");

    // The right button in the time area goes into DRAG_MENU instead of scrubbing.
    press(R, NONE, 30, TIME_AREA);
    EXPECT_EQ(line->getDragMode(), kgiGLFrameline::DRAG_MENU);
    EXPECT_EQ(world->getCurrentTime(), 2.0f) << "the right button leaves the time";
    release(R, 30, TIME_AREA);
}

// The first frame moves by the floor of d over the 8-pixel cell, negated: d = -9 gives floor(-9/8)
// = -2 and first 52, d = -1 already gives 51, d = 7 stays inside frame 61's cell and keeps 50, and
// d = 8 gives 49.
TEST_F(FramelineRobot, PanKeepsThePressedFrameUnderThePointer) {
    keysAt(robot, {0});
    struct Case {
        int d, first;
    } cases[] = {{-9, 52}, {-8, 51}, {-1, 51}, {0, 50}, {7, 50}, {8, 49}, {9, 49}};
    for (const Case& c : cases) {
        line->moveWindowTo(50);
        // A press on frame 61's left column, no hover motion before it.
        const int px = line->columnOf(61);
        // The only key is at frame 0, so a left press on frame 61 finds no key and starts a pan.
        ASSERT_TRUE(line->onMouse(L, 0, NONE, px, KEY_ROW));
        ASSERT_EQ(line->getDragMode(), kgiGLFrameline::DRAG_PAN);
        line->onMotion(px + c.d, KEY_ROW);
        EXPECT_EQ(line->getFirst(), c.first) << "d = " << c.d;
        EXPECT_EQ(line->frameAt(px + c.d), 61) << "d = " << c.d;
        // Each round releases here and resets the window to 50, so the cases do not add up.
        line->onMouse(L, 1, NONE, px + c.d, KEY_ROW);
    }
    // A middle press on a key pans too.
    line->moveWindowTo(0);
    press(M, NONE, 0);
    EXPECT_EQ(line->getDragMode(), kgiGLFrameline::DRAG_PAN);
}

// The hover cell is set only by a motion in the key row with no button down; the time area, a drag
// in progress and a point above the line all clear it to -1.
TEST_F(FramelineRobot, HoverMarksTheKeyRowCellOnlyWhileNoButtonIsDown) {
    keysAt(robot, {0});
    moveTo(7);
    EXPECT_EQ(line->getHoverFrame(), 7);
    moveTo(7, TIME_AREA);
    EXPECT_EQ(line->getHoverFrame(), -1);
    press(L, NONE, 0);
    moveTo(9);
    EXPECT_EQ(line->getHoverFrame(), -1) << "a move drag has no hover cell";
    release(L, 9);
    line->onMotion(LEFT + 50, TOP - 5);
    EXPECT_EQ(line->getHoverFrame(), -1) << "outside the line";
}

// With no character a press in the time area is not taken and the time stays at 0.
TEST_F(FramelineRobot, WithoutACharacterPressesAreRefused) {
    world->removeAllCharacters();
    EXPECT_FALSE(line->onMouse(L, 0, NONE, at(3), TIME_AREA));
    EXPECT_EQ(line->getDragMode(), kgiGLFrameline::DRAG_NONE);
    EXPECT_EQ(world->getCurrentTime(), 0.0f);
}

TEST_F(FramelineRobot, OverviewPanMovesTheLowerLineThroughTheManager) {
    keysAt(robot, {0});
    kgiGLTsMgr m(0, 0, 1024, 150, &host);
    m.setSize(1024, 150);
    kgiGLFrameline* overview = m.getOverviewLine();
    kgiGLFrameline* lower = m.getFrameLine();
    m.pageForward();  // the overview starts at 1014
    const int first = overview->getFirst();
    ASSERT_GT(first, 100);
    const int y = overview->getY() + 10;
    // The manager hands the press to the overview and keeps sending it the mouse until the release
    // clears the capture.
    ASSERT_TRUE(m.onMouse(L, 0, NONE, 300, y));
    ASSERT_EQ(m.getCaptured(), overview);
    m.onMotion(200, y);
    // The overview moves one frame per pixel here: 100 pixels left puts its first frame 100 later,
    // the scroller follows, and the lower line's first frame is the scroller's value.
    EXPECT_EQ(overview->getFirst(), first + 100) << "the pointer went 100 frames left";
    EXPECT_EQ(m.getScroller()->getFirst(), first + 100);
    EXPECT_EQ(lower->getFirst(), m.getScroller()->getValue()) << "the lower line follows";
    m.onMouse(L, 1, NONE, 200, y);
    EXPECT_EQ(m.getCaptured(), nullptr);
}

TEST_F(FramelineRobot, WhileTheRobotPlaysTheRulersStillPanButSetNoTimeAndDragNoKey) {
    keysAt(robot, {10});
    world->setCurrentTime(0.0f);
    kgiGLTsMgr m(0, 0, 1024, 150, &host);
    m.setSize(1024, 150);
    kgiGLFrameline* lower = m.getFrameLine();
    // keyRow is the middle of the key row, and timeRow lies 5 rows below the key row.
    const int keyRow = lower->getY() + lower->getKeyRowHeight() / 2;
    const int timeRow = lower->getY() + lower->getKeyRowHeight() + 5;
    // The middle of frame f's cell, so each press lands clearly on its frame.
    const auto x = [lower](int f) { return lower->columnOf(f) + lower->getPixelsPerFrame() / 2; };
    host.robotPlays = true;
    const struct {
        const char* what;
        int button, frame, y;
        bool pans;
    } cases[] = {
        {"the striped row away from a key", L, 20, keyRow, true},
        {"the striped row, a key's cell with the middle button", M, 10, keyRow, true},
        {"a key in the striped row", L, 10, keyRow, false},
        {"a key pulled with the right button", R, 10, keyRow, false},
        {"the time row", L, 30, timeRow, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.calls.clear();
        // pressOnlyPans predicts the manager: every press is taken, the lower line is captured
        // only for a pan, and otherwise the host is asked to refuse once.
        EXPECT_EQ(lower->pressOnlyPans(c.button, NONE, x(c.frame), c.y), c.pans);
        EXPECT_TRUE(m.onMouse(c.button, 0, NONE, x(c.frame), c.y));
        EXPECT_EQ(m.getCaptured(), c.pans ? lower : nullptr);
        EXPECT_EQ(host.count("refuseWhileRobotPlays"), c.pans ? 0 : 1);
        // Even a pan dragged 40 pixels left leaves the time at 0 and the key at 10.
        m.onMotion(x(c.frame) - 40, c.y);
        m.onMouse(c.button, 1, NONE, x(c.frame) - 40, c.y);
        EXPECT_EQ(world->getCurrentTime(), 0.0f);
        EXPECT_EQ(robot->getKeyTimes(), Times{10});
    }
    // In a lesson the striped row does not pan: refused as well.
    host.lesson = true;
    EXPECT_FALSE(lower->pressOnlyPans(L, NONE, x(20), keyRow));
}

TEST(Frameline, ConstructionValuesAndTheLabelFontUnderTheBaseDirectory) {
    kgiRecordingHost host;
    host.base = kgiTestRobot::dataDir();
    const kgiGLFrameline line(LEFT, TOP, 1014, 40, &host);
    EXPECT_EQ(line.getBandFrames(), 7);
    EXPECT_EQ(line.getLabelFrames(), 7);
    EXPECT_EQ(line.getGridFrames(), 1);
    EXPECT_EQ(line.getPixelsPerFrame(), 5);
    EXPECT_EQ(line.getKeyRowHeight(), 5);
    EXPECT_FALSE(line.isEditable());
    EXPECT_FALSE(line.getShowRange());
    EXPECT_FALSE(line.isTrashEnabled());
    EXPECT_EQ(line.getDragMode(), kgiGLFrameline::DRAG_NONE);
    // The font is looked for under the host's base directory; the face size of 10 is a quarter of
    // the line's 40-pixel height.
    ASSERT_TRUE(line.getPrinter()->hasFont()) << host.base << "/font/arial.ttf";
    EXPECT_EQ(line.getPrinter()->getKind(), kgiGLTextPrinter::BITMAP);
    EXPECT_EQ(line.getPrinter()->getFaceSize(), 10u) << "a quarter of the height";

    host.base += "/missing";
    const kgiGLFrameline bare(LEFT, TOP, 1014, 40, &host);
    // A base directory without the font leaves the printer without one.
    EXPECT_FALSE(bare.getPrinter()->hasFont()) << "no font, no labels";
}

// --- lessons ---

class FramelineLesson : public FramelineRobot {
protected:
    // A failed ASSERT in the base SetUp only returns from that function, so robot can still be
    // null here and is checked before keys are set.
    void SetUp() override {
        FramelineRobot::SetUp();
        host.lesson = true;
        if (robot) keysAt(robot, {0, 10, 20, 30});
    }
};

TEST_F(FramelineLesson, PressWritesItsLineAndTheTimeAreaAsksTheLesson) {
    testing::internal::CaptureStderr();
    press(L, NONE, 12, TIME_AREA);
    const std::string err = testing::internal::GetCapturedStderr();
    // A press in the time area writes this line to the error stream, sets the time to the pressed
    // frame and starts no scrub, so the motion to 40 leaves the time at 12.
    EXPECT_NE(err.find("mouseClickTTR \n"), std::string::npos) << err;
    EXPECT_EQ(world->getCurrentTime(), 12.0f);
    EXPECT_EQ(line->getDragMode(), kgiGLFrameline::DRAG_NONE) << "no scrub in a lesson";
    moveTo(40, TIME_AREA);
    EXPECT_EQ(world->getCurrentTime(), 12.0f);
    release(L, 40, TIME_AREA);

    // With the lesson refusing, the press at 15 leaves the time at 12.
    host.lessonAccepts = false;
    press(L, NONE, 15, TIME_AREA);
    EXPECT_EQ(world->getCurrentTime(), 12.0f) << "refused";
    release(L, 15, TIME_AREA);
    // Each press asked the lesson once, with its own frame, including the refused one.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"checkLessonKeyEdit(12,-2,0)", "checkLessonKeyEdit(15,-2,0)"}));
}

TEST_F(FramelineLesson, AcceptedLeftDragMovesTheKeyAndReportsTheDrag) {
    dragKey(L, NONE, 20, {24});
    EXPECT_EQ(robot->getKeyTimes(), (Times{0, 10, 24, 30}));
    EXPECT_EQ(nodeKeys(robot), (Times{0, 10, 24, 30}));
    EXPECT_EQ(lastEntry(robot), "kgiMoveKeyUndo(2, 20, 24)");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"checkLessonKeyEdit(-2,2,0)", "checkLessonKeyTime(exact)"}));

    host.calls.clear();
    // The push moves the pressed key from 24 to 26 and carries the later key with it, from 30 to
    // 32.
    dragKey(R, NONE, 24, {26});
    EXPECT_EQ(robot->getKeyTimes(), (Times{0, 10, 26, 32}));
    EXPECT_EQ(lastEntry(robot), "kgiPushKeysUndo(2, 24, 26)");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"checkLessonKeyEdit(-2,2,2)", "checkLessonKeyTime"}));
}

// In a lesson these presses start no drag: no pan follows the motion, no key moves, no entry is
// recorded and the lesson is never asked about a key time.
TEST_F(FramelineLesson, PullCopyPanAndRefusedPressesStartNothing) {
    struct Case {
        const char* name;
        int button, mod, frame;
        bool accepts;
    } cases[] = {
        {"Shift with the right button", R, SHIFT, 20, true},
        {"Control with the left button", L, CONTROL, 20, true},
        {"the middle button", M, NONE, 20, true},
        {"no key under the pointer", L, NONE, 15, true},
        {"a move the lesson refuses", L, NONE, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.lessonAccepts = c.accepts;
        press(c.button, c.mod, c.frame);
        EXPECT_EQ(line->getDragMode(), kgiGLFrameline::DRAG_NONE);
        moveTo(25);
        EXPECT_EQ(line->getFirst(), 0) << "no pan";
        release(c.button, 25);
        EXPECT_EQ(robot->getKeyTimes(), (Times{0, 10, 20, 30}));
        EXPECT_EQ(lastEntry(robot), "none");
        EXPECT_EQ(host.count("checkLessonKeyTime(exact)") + host.count("checkLessonKeyTime"), 0);
    }
}

// During the drag the key sits at 26, but the release over the trash puts it back at 20 instead of
// deleting it, and the list and the nodes agree again with no entry recorded.
TEST_F(FramelineLesson, DropOnTheTrashDeletesNothingAndTheListMatchesTheNodes) {
    press(L, NONE, 20);
    moveTo(26, TRASH);
    EXPECT_EQ(robot->getKeyTimes(), (Times{0, 10, 26, 30})) << "the drag moved it live";
    release(L, 26, TRASH);
    EXPECT_FALSE(line->isOverTrash());
    EXPECT_EQ(robot->getKeyTimes(), (Times{0, 10, 20, 30}));
    EXPECT_EQ(nodeKeys(robot), robot->getKeyTimes());
    EXPECT_EQ(lastEntry(robot), "none");
}

} // namespace
