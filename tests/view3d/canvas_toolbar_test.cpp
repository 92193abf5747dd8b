// The tool-bar strip of a real 3D canvas: the shared buttons and their
// layout, the values after create, what the buttons do to the canvas, the
// camera pictures per language, pointer input through the X server, and
// what a user sees.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "canvas_commands_fixture.h"
#include "kgi3dCanvas.h"
#include "kgiApp.h"
#include "kgiButtonBar.h"
#include "kgiButtonState.h"
#include "kgiCanvasToolBar.h"
#include "kgiCharacter.h"
#include "kgiPicture.h"
#include "kgiWorld.h"
#include "kmlVec4.h"
#include "ksgViewpoint.h"
#include "ksgViewportState.h"
#include "support/app/kgiAppStandIns.h"
#include "support/window/kgiWindowTest.h"

namespace {

namespace fs = std::filesystem;
using TB = kgi3dViewToolbar;
using Rgb = kgiTestImage::Rgb;
const Rgb STRIP = {199, 199, 199};
// The top-left pixel of each look of the generated pictures.
const Rgb LOOK_NORMAL = {120, 124, 136};
const Rgb LOOK_HOVER = {255, 150, 20};
const Rgb LOOK_PUSHED = {40, 44, 56};

// The strip is the bottom 34 rows of the window, so the height is kept to turn bar coordinates
// into window rows.
struct StripWindow {
    kgiTestWindow window;
    kgi3dCanvas* canvas;
    int height;

    explicit StripWindow(int width = 640, int h = 450)
        : window(width, h), canvas(new kgi3dCanvas(window.shell(), kgiTestWindow::glVisual())), height(h)
    {
        window.show();
        EXPECT_TRUE(window.runUntil([this] { return canvas->getPaintCount() > 0; })) << "never painted";
    }
    // Each canvas's own bar; the pictures behind it come from the shared toolbar.
    kgiButtonBar* bar() const { return canvas->getToolbar(); }
    kgiTestImage repaint()
    {
        const long before = canvas->getPaintCount();
        canvas->update();
        EXPECT_TRUE(window.runUntil([&] { return canvas->getPaintCount() > before; }));
        return window.grab();
    }
    // A click on entry i through the strip, as the pointer handlers give it.
    void click(int i)
    {
        bar()->hover(bar()->getState(i)->getX() + 16, 17);
        bar()->press();
        bar()->release();
    }
    // Window pixels: the middle of entry i, and its picture's top-left pixel.
    int middleX(int i) const { return bar()->getState(i)->getX() + 16; }
    // The strip's middle row in window pixels: 450 - 17 = 433 for the default size.
    int stripY() const { return height - 17; }
    // Row height - 33 is the strip's top row plus the bar's y of 1, the first row of each picture.
    Rgb lookOf(const kgiTestImage& img, int i) const { return img.at(bar()->getState(i)->getX(), height - 33); }
};

// The camera's viewing direction in the world.
kmlVec4 viewDirection(const kgi3dCanvas* c)
{
    // Maps the camera's local -z into the world; w is 0 so translation is ignored.
    return c->getViewpoint()->getMatrix() * kmlVec4(0.0f, 0.0f, -1.0f, 0.0f);
}

bool near(const kmlVec4& v, float x, float y, float z)
{
    // Compares only the first three components, each within 1e-3.
    return std::fabs(v.get(0) - x) < 1e-3f && std::fabs(v.get(1) - y) < 1e-3f && std::fabs(v.get(2) - z) < 1e-3f;
}

TEST(CanvasToolbar, SharedButtonsLayOutFromBothEndsAndHideWhatDoesNotFit)
{
    KGI_REQUIRE_TEST_APP();
    kgiTestRemoveCharacters();
    StripWindow w;
    TB tb;
    // A private toolbar, separate from the shared one, loads every picture from the staged folder.
    tb.createButtons(TB::imageFolderOf(kgiTestBaseDir()));
    ASSERT_EQ(tb.getButtonCount(), TB::ENTRY_COUNT);
    std::unique_ptr<kgiButtonBar> bar(tb.createBar(w.canvas, 608, 32, 1, 1, 1, 1, 1, 1));
    EXPECT_EQ(bar->preferredWidth(), 608);
    // 32-pixel buttons plus a pixel above and below.
    EXPECT_EQ(bar->preferredHeight(), 34);
    const float* colour = bar->getColor();
    // 0.78 is about 199 / 255, the STRIP grey in pictures.
    EXPECT_FLOAT_EQ(colour[0], 0.78f);

    // Entry: -1 hidden, else its x; every y is 1.
    struct Case {
        int width;
        std::vector<int> x;
    };
    // The left entries keep these x values at any width that fits them; the right entries are
    // placed leftward from the right end.
    const std::vector<int> left = {1, 34, 50, 83, 116, 147};
    auto row = [&](std::vector<int> right) {
        std::vector<int> all = left;
        all.insert(all.end(), right.begin(), right.end());
        return all;
    };
    // At 608 the last right entry sits at 180; at 607 every right x moves one left and that entry,
    // which would start at 179, is hidden.
    const Case cases[] = {
        {608, row({575, 542, 509, 476, 443, 410, 394, 361, 328, 295, 262, 246, 213, 180})},
        {607, row({574, 541, 508, 475, 442, 409, 393, 360, 327, 294, 261, 245, 212, -1})},
        // The 15-pixel gap after initialization would fit but stays hidden.
        {300, row({267, 234, 201, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1})},
        {100, {1, 34, 50, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        bar->layoutButtons(c.width, 34);
        for (int i = 0; i < TB::ENTRY_COUNT; ++i) {
            const kgiButtonState* s = bar->getState(i);
            SCOPED_TRACE(std::to_string(c.width) + " entry " + std::to_string(i));
            // Visibility must match the table; x is checked only for visible entries, y for all.
            EXPECT_EQ(s->isVisible(), c.x[size_t(i)] >= 0);
            if (c.x[size_t(i)] >= 0) {
                EXPECT_EQ(s->getX(), c.x[size_t(i)]);
            }
            EXPECT_EQ(s->getY(), 1);
        }
    }
    bar.reset();
}

TEST(CanvasToolbar, CreatePushesIkGridAndPerspectiveAndEachCanvasKeepsItsValues)
{
    KGI_REQUIRE_TEST_APP();
    kgiTestRemoveCharacters();
    StripWindow first(300, 200);
    // The single toolbar every canvas's bar draws from; its buttons are loaded once.
    TB& shared = TB::shared();
    ASSERT_EQ(shared.getButtonCount(), TB::ENTRY_COUNT);
    // Kept to prove the second canvas reuses the same button object.
    kgiToolbarButton* key = shared.getButton(TB::KEY);

    std::vector<int> v;
    first.bar()->getStateValues(v);
    // One value per entry after create; the IK, grid and perspective entries read 2, the pushed
    // value the grid checks below use.
    EXPECT_EQ(v, (std::vector<int>{0, 4, 2, 0, 4, 0, 2, 0, 0, 0, 0, 0, 4, 0, 0, 0, 2, 4, 0, 0}));
    kgi3dCanvas* c = first.canvas;
    EXPECT_EQ(c->getMouseMode(), 2);
    EXPECT_TRUE(c->isGridVisible());
    EXPECT_FALSE(c->isGhostVisible());
    EXPECT_FALSE(c->isCentreOfGravityVisible());
    EXPECT_FALSE(c->isMotionMode());
    EXPECT_FALSE(c->isMirrorMode());
    EXPECT_EQ(c->getViewport()->getProjMode(), ksgViewportState::PERSPECTIVE);
    EXPECT_EQ(c->getToolbarHeight(), 34);
    // The canvas height less the 34-row strip: 200 - 34 = 166.
    EXPECT_EQ(c->getSceneHeight(), 200 - 34);

    // Grid off on the first canvas only; the second must start with its own pushed grid while the
    // first keeps 0.
    first.click(TB::GRID);
    EXPECT_FALSE(c->isGridVisible());
    StripWindow second(300, 200);
    EXPECT_EQ(shared.getButton(TB::KEY), key) << "the second canvas loaded no buttons";
    EXPECT_EQ(shared.getButtonCount(), TB::ENTRY_COUNT);
    EXPECT_NE(second.bar(), first.bar());
    EXPECT_EQ(second.bar()->getStateValue(TB::GRID), 2);
    EXPECT_TRUE(second.canvas->isGridVisible());
    EXPECT_EQ(first.bar()->getStateValue(TB::GRID), 0);
}

TEST(CanvasToolbar, ButtonsSelectModesCamerasAndMirrorInAndOutOfLessons)
{
    KGI_REQUIRE_TEST_APP();
    kgiTestRemoveCharacters();
    StripWindow w;
    kgi3dCanvas* c = w.canvas;

    // IK, FK and the motion-mode switch.
    struct ModeStep {
        int entry;
        int mode;
    };
    // Each click from the state before: FK gives 3, motion mode turns 3 into 6, IK in motion mode
    // gives 7, motion off gives 2, and IK again keeps 2.
    const ModeStep modes[] = {{TB::FK, 3}, {TB::MOTION_MODE, 6}, {TB::IK, 7}, {TB::MOTION_MODE, 2}, {TB::IK, 2}};
    for (const ModeStep& m : modes) {
        w.click(m.entry);
        EXPECT_EQ(c->getMouseMode(), m.mode) << "entry " << m.entry;
    }

    kgiStandInLesson lesson;
    kgiTestApp()->setLessonManager(&lesson);
    // The camera steps run in lesson mode 0 and mode 1; only the mirror check differs.
    for (int lessonMode : {0, 1}) {
        SCOPED_TRACE(lessonMode);
        lesson.mode = lessonMode;
        // The same base orientation each pass, so every pass starts from the same camera.
        c->getViewpoint()->setBaseOrientation(0, 0, 0);
        // Each click from the preset before; a pushed camera button swaps views.
        struct Step {
            int entry;
            float x, y, z;
            int plane;
        };
        // Clicking a camera button already pushed views from the other side: top looks along -y,
        // again +y, then -y; grid plane 2 for top, 0 for side, 1 for front.
        const Step steps[] = {
            {TB::CAMERA_TOP, 0, -1, 0, 2},   {TB::CAMERA_TOP, 0, 1, 0, 2},    {TB::CAMERA_TOP, 0, -1, 0, 2},
            {TB::CAMERA_SIDE, -1, 0, 0, 0},  {TB::CAMERA_SIDE, 1, 0, 0, 0},   {TB::CAMERA_FRONT, 0, 0, -1, 1},
            {TB::CAMERA_FRONT, 0, 0, 1, 1},
        };
        for (const Step& s : steps) {
            w.click(s.entry);
            EXPECT_EQ(c->getViewport()->getProjMode(), ksgViewportState::ORTHO);
            EXPECT_TRUE(near(viewDirection(c), s.x, s.y, s.z)) << "entry " << s.entry;
            EXPECT_EQ(c->getGridPlane(), s.plane);
            // Only the clicked camera entry may stay pushed; every other camera button reads 0.
            for (int other : {TB::CAMERA_TOP, TB::CAMERA_SIDE, TB::CAMERA_FRONT, TB::CAMERA_PERSPECTIVE})
                if (other != s.entry) {
                    EXPECT_EQ(w.bar()->getStateValue(other), 0);
                }
        }
        w.click(TB::CAMERA_PERSPECTIVE);
        EXPECT_EQ(c->getViewport()->getProjMode(), ksgViewportState::PERSPECTIVE);
        EXPECT_EQ(c->getGridPlane(), 2);
        EXPECT_TRUE(near(viewDirection(c), 0, 0, 1)) << "the perspective camera keeps the orientation";

        // The mirror switch reaches the world only outside a lesson.
        kgiWorld::instance()->setMirrorMode(false);
        // The world's mirror is cleared first, so the check below sees only what this click
        // changed.
        w.click(TB::MIRROR);
        EXPECT_TRUE(c->isMirrorMode());
        EXPECT_EQ(kgiWorld::instance()->getMirrorMode(), lessonMode == 0);
        w.click(TB::MIRROR);
        EXPECT_FALSE(c->isMirrorMode());
        EXPECT_FALSE(kgiWorld::instance()->getMirrorMode());
    }
    // Removed before the stack lesson is destroyed.
    kgiTestApp()->setLessonManager(nullptr);
}

TEST(CanvasToolbar, UndoAndRedoButtonsReachThePoseHistoryOutsideLessons)
{
    KGI_REQUIRE_TEST_APP();
    ASSERT_TRUE(kgiTestLoadFactoryRobot());
    kgiCharacter* robot = kgiWorld::instance()->getCurrentCharacter();
    StripWindow w;
    const std::vector<kmlMatrix4> before = kgiTestPose(robot->getRoot());
    // The undo point is recorded before the turn, so undo returns to before.
    robot->addPoseUndo();
    ASSERT_TRUE(kgiTestTurnJoint(robot, "LShoulder", 35.0f));
    const std::vector<kmlMatrix4> edited = kgiTestPose(robot->getRoot());

    kgiStandInLesson lesson;
    lesson.mode = 1;
    kgiTestApp()->setLessonManager(&lesson);
    // In lesson mode 1 the button click leaves the pose as edited, while calling onUndoPose
    // directly still returns true.
    w.click(TB::UNDO);
    EXPECT_EQ(kgiTestPoseDiff(kgiTestPose(robot->getRoot()), edited), 0.0f) << "nothing in a lesson";
    EXPECT_TRUE(w.canvas->onUndoPose());
    kgiTestApp()->setLessonManager(nullptr);

    w.click(TB::UNDO);
    EXPECT_LT(kgiTestPoseDiff(kgiTestPose(robot->getRoot()), before), 1e-4f);
    w.click(TB::REDO);
    EXPECT_LT(kgiTestPoseDiff(kgiTestPose(robot->getRoot()), edited), 1e-4f);
    // Nothing is left to redo after one undo and its redo.
    EXPECT_FALSE(w.canvas->onRedoPose()) << "nothing left to redo";
    kgiTestRemoveCharacters();
    // With characters removed there is no pose to undo, so it reports false.
    EXPECT_FALSE(w.canvas->onUndoPose()) << "no character";
}

TEST(CanvasToolbar, PushButtonReleasedOverTheSceneIsReadyForTheNextPress)
{
    KGI_REQUIRE_TEST_APP();
    ASSERT_TRUE(kgiTestLoadFactoryRobot());
    kgiCharacter* robot = kgiWorld::instance()->getCurrentCharacter();
    StripWindow w;
    const std::vector<kmlMatrix4> start = kgiTestPose(robot->getRoot());
    // Two undo points: one before a turn of 20, one before a turn of 40.
    robot->addPoseUndo();
    ASSERT_TRUE(kgiTestTurnJoint(robot, "LShoulder", 20.0f));
    robot->addPoseUndo();
    ASSERT_TRUE(kgiTestTurnJoint(robot, "LShoulder", 40.0f));

    // Press undo in the strip, drag off and release over the scene.
    w.window.movePointer(w.middleX(TB::UNDO), w.stripY());
    w.window.settle();
    // Through real pointer events the value is 1 while hovered and 2 while pressed.
    EXPECT_EQ(w.bar()->getStateValue(TB::UNDO), 1);
    w.window.pressButton(1);
    w.window.settle();
    EXPECT_EQ(w.bar()->getStateValue(TB::UNDO), 2);
    // The release comes away from the strip, over the scene; the bar must still drop the pushed
    // state.
    w.window.movePointer(w.middleX(TB::UNDO), 100);
    w.window.settle();
    w.window.releaseButton(1);
    w.window.settle();
    EXPECT_NE(w.bar()->getStateValue(TB::UNDO), 2) << "the button stuck pushed";
    // Moving again with no button down takes the hover away as well: value 0.
    w.window.movePointer(w.middleX(TB::UNDO), 100);
    w.window.settle();
    EXPECT_EQ(w.bar()->getStateValue(TB::UNDO), 0);

    // Reaching the start needs both recorded steps undone: one by this click and one by the
    // earlier press released over the scene.
    w.window.click(w.middleX(TB::UNDO), w.stripY());
    w.window.settle();
    EXPECT_LT(kgiTestPoseDiff(kgiTestPose(robot->getRoot()), start), 1e-4f) << "two undo steps ran";
    kgiTestRemoveCharacters();
}

TEST(CanvasToolbar, LessonLockLeavesEveryButtonAsItWas)
{
    KGI_REQUIRE_TEST_APP();
    kgiTestRemoveCharacters();
    StripWindow w;
    std::vector<int> before;
    w.bar()->getStateValues(before);
    kgiStandInLesson lesson;
    lesson.mode = 1;
    // With permission 1 cleared, the FK click is refused and a message goes to stderr.
    lesson.permissions[1] = false;
    kgiTestApp()->setLessonManager(&lesson);
    // Captured so the lock message can be checked.
    testing::internal::CaptureStderr();
    w.window.click(w.middleX(TB::FK), w.stripY());
    w.window.settle();
    const std::string err = testing::internal::GetCapturedStderr();
    kgiTestApp()->setLessonManager(nullptr);
    EXPECT_NE(err.find("The command is locked."), std::string::npos);
    std::vector<int> after;
    w.bar()->getStateValues(after);
    after[TB::FK] = after[TB::FK] == 1 ? 0 : after[TB::FK];  // hovering is no change
    EXPECT_EQ(after, before);
    // The mouse mode stays at the 2 set by create.
    EXPECT_EQ(w.canvas->getMouseMode(), 2);
}

TEST(CanvasToolbar, CameraPicturesFollowTheLanguageAndMissingFilesStayEmpty)
{
    // A copy of the pictures with smaller Japanese camera pictures, and
    // without the key button's files and one of the ghost button's.
    const fs::path dir = fs::path(::testing::TempDir()) / ("strip_pictures_" + std::to_string(::getpid()));
    // A folder per process id, emptied first, so reruns and parallel runs do not share files.
    fs::remove_all(dir);
    fs::create_directories(dir / "cam_jp");
    const fs::path staged = TB::imageFolderOf(kgiTestBaseDir());
    if (!fs::exists(staged / "grid_normal.bmp"))
        GTEST_SKIP() << "no staged pictures";
    // Only top-level files are copied; the Japanese camera pictures are replaced by 20 x 24 ones,
    // so the size shows which set loaded.
    for (const auto& e : fs::directory_iterator(staged))
        if (e.is_regular_file())
            fs::copy_file(e.path(), dir / e.path().filename());
    for (const auto& e : fs::directory_iterator(staged / "cam_jp"))
        ASSERT_EQ(kgiPicture(20, 24, kgiRgb(1, 2, 3)).writeBmp((dir / "cam_jp" / e.path().filename()).string()), "");
    for (const char* gone : {"key_normal.bmp", "key_onMouse.bmp", "key_pushed.bmp", "ghost_onMouse.bmp"})
        fs::remove(dir / gone);

    TB tb;
    tb.createButtons(dir.string());
    EXPECT_EQ(tb.getButton(TB::KEY)->getWidth(), 0) << "no picture: nothing to draw or hit";
    EXPECT_EQ(tb.getButton(TB::GHOST)->getWidth(), 32) << "the other ghost pictures load";
    // Language 1 loads the cam_jp pictures and 0 the default ones; returning to 1 checks the
    // reload works both ways.
    for (int language : {1, 0, 1}) {
        tb.loadCameraButtonImages(dir.string(), language);
        for (int e : {TB::CAMERA_TOP, TB::CAMERA_SIDE, TB::CAMERA_FRONT, TB::CAMERA_PERSPECTIVE}) {
            EXPECT_EQ(tb.getButton(e)->getWidth(), language == 1 ? 20 : 32) << language << " entry " << e;
            EXPECT_EQ(tb.getButton(e)->getHeight(), language == 1 ? 24 : 32);
        }
        EXPECT_EQ(tb.getButton(TB::GRID)->getWidth(), 32) << "only the camera buttons reload";
    }
    fs::remove_all(dir);
}

TEST(CanvasToolbar, UserSeesTheStripAndItsButtonsChangeTheView)
{
    KGI_REQUIRE_TEST_APP();
    ASSERT_TRUE(kgiTestLoadFactoryRobot());
    StripWindow w;
    const kgiTestImage shot = w.repaint();
    shot.save("canvas_toolbar");
    // The strip's top row in window pixels: 450 - 34 = 416.
    const int stripTop = w.height - 34;
    // The strip's grey in the gaps and margins.
    EXPECT_EQ(shot.count(34, stripTop + 1, 15, 32, STRIP, 2), 15 * 32) << "the gap after the key";
    EXPECT_EQ(shot.count(0, w.height - 1, 640, 1, STRIP, 2), 640) << "the bottom margin";
    for (int i = 0; i < TB::ENTRY_COUNT; ++i) {
        // Spacers have no picture to sample.
        if (w.bar()->getState(i)->getValue() == kgiButtonState::SPACER)
            continue;
        // The three entries create pushes show the pushed look; every other button the normal one.
        const bool pushed = i == TB::IK || i == TB::GRID || i == TB::CAMERA_PERSPECTIVE;
        EXPECT_EQ(w.lookOf(shot, i), pushed ? LOOK_PUSHED : LOOK_NORMAL) << "entry " << i;
    }

    // Over the key button: its hover picture.
    w.window.movePointer(w.middleX(TB::KEY), w.stripY());
    // Waits for the pointer event to set the hover value 1 before repainting.
    EXPECT_TRUE(w.window.runUntil([&] { return w.bar()->getStateValue(TB::KEY) == 1; }));
    EXPECT_EQ(w.lookOf(w.repaint(), TB::KEY), LOOK_HOVER);

    // A click on grid takes the floor grid away.
    const float* g = kgiTestApp()->getSettings().gridColor;
    // Same rounding as the canvas test: each float component times 255, plus 0.5, truncated.
    const Rgb grid = {int(g[0] * 255 + 0.5f), int(g[1] * 255 + 0.5f), int(g[2] * 255 + 0.5f)};
    // Grid pixels in rows 250 to 399 of the first shot, the reference for the grid-off check.
    const int gridPixels = shot.count(0, 250, 640, 150, grid, 2);
    ASSERT_GT(gridPixels, 500);
    w.window.click(w.middleX(TB::GRID), w.stripY());
    EXPECT_TRUE(w.window.runUntil([&] { return !w.canvas->isGridVisible(); }));
    // Under a twentieth of the reference once the grid is hidden.
    EXPECT_LT(w.repaint().count(0, 250, 640, 150, grid, 2), gridPixels / 20);
    w.window.click(w.middleX(TB::GRID), w.stripY());
    EXPECT_TRUE(w.window.runUntil([&] { return w.canvas->isGridVisible(); }));

    // Top: from above, the grid an even lattice around the robot; again: from below.
    w.window.click(w.middleX(TB::CAMERA_TOP), w.stripY());
    EXPECT_TRUE(w.window.runUntil([&] { return w.bar()->getStateValue(TB::CAMERA_TOP) == 2; }));
    const kgiTestImage top = w.repaint();
    top.save("canvas_toolbar_top");
    EXPECT_TRUE(near(viewDirection(w.canvas), 0, -1, 0));
    std::vector<int> lines;
    // Keeps only the first x of each run of grid colour in row 5, so a line several pixels wide
    // counts once.
    for (int x = 0; x < 640; ++x)
        if (top.count(x, 5, 1, 1, grid, 2) == 1 && (lines.empty() || lines.back() != x - 1))
            lines.push_back(x);
    ASSERT_GE(lines.size(), 4u) << "grid lines across the top row";
    // Each spacing within 2 pixels of the first: the top view is orthographic, so equal grid steps
    // stay equal on screen.
    for (size_t i = 2; i < lines.size(); ++i)
        EXPECT_NEAR(lines[i] - lines[i - 1], lines[1] - lines[0], 2) << "uneven lattice";
    w.window.click(w.middleX(TB::CAMERA_TOP), w.stripY());
    // A second click on the pushed top button gives value 3 and looks up from below.
    EXPECT_TRUE(w.window.runUntil([&] { return w.bar()->getStateValue(TB::CAMERA_TOP) == 3; }));
    EXPECT_TRUE(near(viewDirection(w.canvas), 0, 1, 0));
    w.repaint().save("canvas_toolbar_bottom");
    w.click(TB::CAMERA_PERSPECTIVE);

    // A narrow canvas shows no button where it hides them.
    StripWindow narrow(300, 200);
    const kgiTestImage small = narrow.repaint();
    small.save("canvas_toolbar_narrow");
    // Between the motion-mode button and the centre-of-gravity button.
    EXPECT_EQ(small.count(180, 200 - 33, 20, 32, STRIP, 2), 20 * 32);
    kgiTestRemoveCharacters();
}

} // namespace
