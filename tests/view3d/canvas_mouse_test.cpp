// The 3D canvas's mouse without a display: the factory robot in the world,
// a view of its own looking at it, and the events a canvas would feed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/pose_robot_fixture_test.h"
#include "view3d/canvas_mouse_rig.h"
#include "kgiCanvasMouse.h"
#include "kgiCharacter.h"
#include "kgiCharacterServices.h"
#include "kgiCollisionCheckParts.h"
#include "kgiFreedTreeNotice.h"
#include "kgiKinematicControllers.h"
#include "kgiKmdData.h"
#include "kgiSceneNodeGroup.h"
#include "kgiTables.h"
#include "kgiWorld.h"
#include "kmlVec4.h"
#include "ksgCcdIk.h"
#include "ksgManipulator.h"
#include "ksgMotionController.h"
#include "ksgScene.h"
#include "ksgTransform.h"
#include "ksgTransformController.h"
#include "ksgView.h"
#include "ksgViewpoint.h"
#include "ksgViewportState.h"
#include "ksgVisualState.h"

namespace {

using kgiTestRobot::maxDiff;

// The Num Lock bit is ORed into the state in the camera and group tests, which expect the same
// results with and without it.
const unsigned NUM_LOCK = 0x10;

// Counts redraw and fitView calls, keeps the last grid plane asked for (-1 until then) and reports
// the mirror flag a test sets.
struct RecordingHost : kgiCanvasMouse::Host {
    int redraws = 0;
    int fits = 0;
    int plane = -1;
    bool mirror = false;
    void redraw() override { ++redraws; }
    void fitView() override { ++fits; }
    void setGridPlane(int p) override { plane = p; }
    bool isMirrorMode() const override { return mirror; }
};

// Passes every update on and keeps what it was given.
class RecordingManipulator : public ksgManipulator {
public:
    std::vector<std::pair<kmlVec3, bool>> updates;
    // Each update is logged before the base runs it, so a test can count the updates a step makes
    // and read the goal or delta and the flag each one got.
    bool update(const kmlVec3& input, bool flag) override
    {
        updates.emplace_back(input, flag);
        return ksgManipulator::update(input, flag);
    }
};

// A joint table that knows the robot's first joints and records the marks.
class RecordingTable : public kgiPartTable {
public:
    std::vector<std::string> calls;
    std::vector<ksgNode*> joints;
    // The collision and gravity hooks report nothing; only the node list and the logged select,
    // clear and keepBase calls matter to the tests.
    bool checkPartCollisions(kgiCharacter*, unsigned char[FLAG_COUNT]) override { return false; }
    void clearCollisionHits(kgiCharacter*) override {}
    bool computeCenterOfGravity(kgiCharacter*, kmlVec3&) override { return false; }
    int getNodeCount() override { return static_cast<int>(joints.size()); }
    ksgNode* getNode(int i) override
    {
        // An index outside the list gives nullptr instead of reading past joints.
        return i >= 0 && i < getNodeCount() ? joints[static_cast<size_t>(i)] : nullptr;
    }
    void selectPart(ksgNode* n) override { calls.push_back("select " + n->getName()); }
    void clearPartMark(ksgNode* n) override { calls.push_back("clear " + n->getName()); }
    bool keepBasePartFixed() override
    {
        calls.push_back("keepBase");
        return false;
    }
};

// Boxes counted; each "shows" while an idle pass runs, as a modal loop does.
class BoxServices : public kgiCharacterServices {
public:
    // showMessage runs whileShown before it returns, so a test can move the pointer and run steps
    // while a box is up.
    std::function<void()> whileShown;
    std::vector<std::string> captions;
    void showMessage(const std::string& caption, const std::string&) override
    {
        captions.push_back(caption);
        if (whileShown)
            whileShown();
    }
};

class CanvasMouse : public ::testing::Test, protected kgiCanvasMouseRig {
protected:
    // Playback is stopped and the time set to 0; each test then gets a new character, loaded from
    // the test robot project, made current and updated at time 0 before the rig attaches it, so
    // joint pixels match the drawn pose. The shared IK group is emptied last.
    void SetUp() override
    {
        world = kgiWorld::instance();
        world->setPlaying(false);
        world->setCurrentTime(0.0f);
        id = world->createCharacter();
        ASSERT_GE(id, 0);
        robot = world->getCharacters()->find(id);
        ASSERT_TRUE(robot->load(kgiTestRobot::projectPath())) << kgiTestRobot::projectPath();
        world->setCurrentCharacter(id);
        robot->getRoot()->update(0.0f, false, true);
        attach(robot, manipulator, mouse);
        kgiNodeGroup::ccdGroup().reset();
    }

    // The installed services and table live in the tests' own frames, so they are uninstalled
    // here. A test that removes its character itself sets robot to nullptr until it makes a new
    // one, so the character is not removed twice.
    void TearDown() override
    {
        kgiCharacterServices::install(nullptr);
        kgiPartTable::install(nullptr);
        manipulator.setTarget(nullptr);
        kgiNodeGroup::ccdGroup().reset();
        if (robot != nullptr)
            world->removeCharacter(id);
        world->setPlaying(false);
        world->setCurrentTime(0.0f);
    }

    std::pair<int, int> pixelOfJoint(const char* name) const { return kgiCanvasMouseRig::pixelOfJoint(robot, name); }

    // Walks from n up through its parents; true if n itself or any ancestor has the name, false
    // for nullptr.
    static bool isBelow(ksgNode* n, const char* name)
    {
        for (; n != nullptr; n = n->getParent())
            if (n->getName() == name)
                return true;
        return false;
    }

    // Hovers over the joint and presses there; the pixel.
    std::pair<int, int> grab(const char* joint, unsigned state = 0)
    {
        const std::pair<int, int> at = pixelOfJoint(joint);
        EXPECT_TRUE(mouse.hover(at.first, at.second));
        EXPECT_NE(mouse.getPickedNode(), nullptr) << joint;
        mouse.leftPress(at.first, at.second, state, 1);
        return at;
    }

    // Collects the local matrix of every transform depth first, each node before its children and
    // its children before its siblings, so two snapshots of the same tree compare index by index.
    std::vector<kmlMatrix4> locals() const
    {
        std::vector<kmlMatrix4> out;
        collect(robot->getRoot(), out);
        return out;
    }
    static void collect(ksgNode* n, std::vector<kmlMatrix4>& out)
    {
        for (; n != nullptr; n = n->getSibling()) {
            if (ksgTransform* t = n->asTransform())
                out.push_back(t->getLocal());
            collect(n->getChild(), out);
        }
    }

    kgiWorld* world = nullptr;
    int id = -1;
    kgiCharacter* robot = nullptr;
    RecordingManipulator manipulator;
    // host is declared before mouse, so it is constructed before mouse{host} takes it.
    RecordingHost host;
    kgiCanvasMouse mouse{host};
};

TEST_F(CanvasMouse, IkGoalsBetweenStepsCollapseToTheLastAndFkDeltasAddUp)
{
    // IK: two motions, one update towards the second goal.
    const std::pair<int, int> at = grab("R_WR1");
    ASSERT_NE(manipulator.getTarget(), nullptr);
    // 0x100 is the left-button bit of the state, as in the camera cases.
    mouse.drag(at.first + 6, at.second - 4, 0x100, kgiCanvasMouse::LEFT);
    const kmlVec3 first = mouse.getDragGoal();
    mouse.drag(at.first + 14, at.second - 12, 0x100, kgiCanvasMouse::LEFT);
    const kmlVec3 second = mouse.getDragGoal();
    EXPECT_NE(first, second);
    // Two motions then two steps give one update: the first step sends only the latest goal, and
    // the second finds nothing to send.
    mouse.step();
    mouse.step();
    ASSERT_EQ(manipulator.updates.size(), 1u);
    EXPECT_EQ(manipulator.updates[0].first, second);
    // IK updates carry the flag false; the FK update below carries true.
    EXPECT_FALSE(manipulator.updates[0].second);
    mouse.leftRelease();

    // FK: the one update carries the sum of both motions' deltas.
    manipulator.updates.clear();
    mouse.setMouseMode(3);
    const std::pair<int, int> fk = grab("RElbow");
    mouse.drag(fk.first + 5, fk.second + 2, 0x100, kgiCanvasMouse::LEFT);
    mouse.drag(fk.first + 12, fk.second - 3, 0x100, kgiCanvasMouse::LEFT);
    mouse.step();
    ASSERT_EQ(manipulator.updates.size(), 1u);
    float n0x, n0y, n2x, n2y;
    view->getViewport()->getNormalizedCoords(fk.first, fk.second, n0x, n0y);
    view->getViewport()->getNormalizedCoords(fk.first + 12, fk.second - 3, n2x, n2y);
    const kmlVec3 sum = manipulator.updates[0].first;
    // The FK delta is the change in normalized coordinates times 250. The deltas of the single
    // motions telescope, so their sum is the change from the press pixel to the last one.
    EXPECT_NEAR(sum.get(0), (n2x - n0x) * 250.0f, 1e-3f);
    EXPECT_NEAR(sum.get(1), (n2y - n0y) * 250.0f, 1e-3f);
    EXPECT_TRUE(manipulator.updates[0].second);
    // The next motion starts a fresh delta.
    mouse.drag(fk.first + 13, fk.second - 3, 0x100, kgiCanvasMouse::LEFT);
    mouse.step();
    ASSERT_EQ(manipulator.updates.size(), 2u);
    // The x moved one pixel since the last step; the expected value means one pixel spans 2 /
    // WIDTH normalized units, which is then times 250.
    EXPECT_NEAR(manipulator.updates[1].first.get(0), 250.0f * 2.0f / WIDTH, 1e-3f);
}

TEST_F(CanvasMouse, NoStepWhilePlayingAndAStepAfterTheReleaseTurnsNothing)
{
    const std::pair<int, int> at = grab("R_WR1");
    mouse.drag(at.first + 10, at.second - 10, 0x100, kgiCanvasMouse::LEFT);
    // A step during playback sends nothing and keeps the request pending.
    world->setPlaying(true);
    mouse.step();
    EXPECT_TRUE(manipulator.updates.empty());
    EXPECT_TRUE(mouse.isStepPending()) << "the request waits for the playback to stop";
    world->setPlaying(false);

    const std::vector<kmlMatrix4> before = locals();
    // Releasing drops the target, so the pending step only clears the request and no joint changes
    // by any amount.
    mouse.leftRelease();
    EXPECT_EQ(manipulator.getTarget(), nullptr);
    mouse.step();
    EXPECT_FALSE(mouse.isStepPending());
    const std::vector<kmlMatrix4> after = locals();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(maxDiff(after[i], before[i]), 0.0f) << i;
}

TEST_F(CanvasMouse, OneIkDragIsOnePoseUndoEntryTakenBeforeTheFirstChange)
{
    const std::vector<kmlMatrix4> before = locals();
    const std::pair<int, int> at = grab("R_WR1");
    // The press marks a pose undo as pending; the single entry for the drag holds the pose from
    // before the first step.
    EXPECT_TRUE(mouse.isPoseUndoPending());
    for (int i = 1; i <= 3; ++i) {
        mouse.drag(at.first + 8 * i, at.second - 10 * i, 0x100, kgiCanvasMouse::LEFT);
        mouse.step();
    }
    mouse.leftRelease();
    const std::vector<kmlMatrix4> dragged = locals();
    bool moved = false;
    for (size_t i = 0; i < dragged.size(); ++i)
        moved = moved || maxDiff(dragged[i], before[i]) > 1e-3f;
    ASSERT_TRUE(moved) << "the arm followed the pointer";

    // One undo restores every local matrix exactly and a second finds nothing, so the three steps
    // made one entry.
    ASSERT_TRUE(robot->undoPose());
    const std::vector<kmlMatrix4> undone = locals();
    for (size_t i = 0; i < undone.size(); ++i)
        EXPECT_EQ(maxDiff(undone[i], before[i]), 0.0f) << i;
    EXPECT_FALSE(robot->undoPose()) << "one entry for the whole drag";
}

TEST_F(CanvasMouse, MotionModeDragsAreUndoneOnTheKeysToo)
{
    ksgNode* root = robot->getRoot();
    ksgMotionController* mc = getMotionController(root);
    ASSERT_NE(mc, nullptr);
    auto keysAt = [&](std::vector<int> frames) {
        // Every key from 0 to 100000 is dropped and the key undo emptied, so the drag's entry is
        // the only key entry afterwards.
        robot->deleteKeys(0, 100000);
        for (int f : frames)
            ASSERT_TRUE(robot->addKey(f));
        robot->getKeyUndo().clear();
    };
    world->setEndFrame(10.0f);
    world->setStartFrame(0.0f);
    world->setEndFrame(10.0f);

    struct Case {
        int mode;
        const char* joint;
    };
    // Mode 7 grabs the root whatever is hit; mode 6 drags from Body. Keys at 0, 10 and 20 with a
    // range of 0 to 10 show that only keys inside the range change.
    for (const Case& c : {Case{7, "RElbow"}, Case{6, "Body"}}) {
        SCOPED_TRACE(c.mode);
        keysAt({0, 10, 20});
        const kmlMatrix4 k0 = kgiTestRobot::evaluated(mc, 0.0f), k10 = kgiTestRobot::evaluated(mc, 10.0f),
                         k20 = kgiTestRobot::evaluated(mc, 20.0f);
        const std::vector<kmlMatrix4> pose = locals();
        mouse.setMouseMode(c.mode);
        const std::pair<int, int> at = grab(c.joint);
        if (c.mode == 7) {
            EXPECT_EQ(manipulator.getTarget(), root) << "mode 7 grabs the root";
        }
        for (int i = 1; i <= 2; ++i) {
            mouse.drag(at.first + 15 * i, at.second - 5 * i, 0x100, kgiCanvasMouse::LEFT);
            mouse.step();
        }
        mouse.leftRelease();
        const kmlMatrix4 m0 = kgiTestRobot::evaluated(mc, 0.0f), m10 = kgiTestRobot::evaluated(mc, 10.0f);
        EXPECT_GT(maxDiff(m0, k0), 1e-3f);
        EXPECT_GT(maxDiff(m10, k10), 1e-3f);
        EXPECT_EQ(maxDiff(kgiTestRobot::evaluated(mc, 20.0f), k20), 0.0f) << "outside the range";
        // In mode 7 the translation column, rows 0 to 2, moves by the same offset at both keys.
        if (c.mode == 7) {
            for (int r = 0; r < 3; ++r)
                EXPECT_NEAR(m0(r, 3) - k0(r, 3), m10(r, 3) - k10(r, 3), 1e-4f) << "the same offset";
        }

        // The drag left both a key entry and a pose entry: the keys undo and redo within 1e-5, and
        // the pose undo restores the locals exactly.
        ASSERT_TRUE(robot->undoKeys());
        EXPECT_LT(maxDiff(kgiTestRobot::evaluated(mc, 0.0f), k0), 1e-5f);
        EXPECT_LT(maxDiff(kgiTestRobot::evaluated(mc, 10.0f), k10), 1e-5f);
        ASSERT_TRUE(robot->redoKeys());
        EXPECT_LT(maxDiff(kgiTestRobot::evaluated(mc, 0.0f), m0), 1e-5f);
        EXPECT_LT(maxDiff(kgiTestRobot::evaluated(mc, 10.0f), m10), 1e-5f);
        ASSERT_TRUE(robot->undoPose());
        const std::vector<kmlMatrix4> back = locals();
        for (size_t i = 0; i < back.size(); ++i)
            EXPECT_EQ(maxDiff(back[i], pose[i]), 0.0f) << i;

        // A press and release without motion records no key entry.
        robot->getKeyUndo().clear();
        grab(c.joint);
        mouse.leftRelease();
        EXPECT_FALSE(robot->undoKeys());
        mouse.setMouseMode(2);
    }
}

TEST_F(CanvasMouse, TargetChoice)
{
    // Mode 7: the root, whatever is under the pointer.
    mouse.setMouseMode(7);
    grab("RElbow");
    EXPECT_EQ(manipulator.getTarget(), robot->getRoot());
    mouse.leftRelease();

    // A joint ignored by both kinds of kinematics hands the grab upwards.
    mouse.setMouseMode(2);
    ksgTransform* elbow = robot->findNode("RElbow")->asTransform();
    ksgTransform* arm = robot->findNode("RArm")->asTransform();
    ASSERT_NE(elbow, nullptr);
    const bool fk = elbow->isFkIgnored(), ikIgnored = elbow->isIkIgnored();
    elbow->ignoreFk(true);
    elbow->ignoreIk(true);
    // The elbow, ignored by both FK and IK, passes the grab up to RArm; ignored by only one, it
    // keeps the grab.
    EXPECT_EQ(mouse.chooseTarget(elbow), arm);
    elbow->ignoreIk(false);
    EXPECT_EQ(mouse.chooseTarget(elbow), elbow) << "ignored by one only";
    // The original flags go back, so the loaded robot is left as it was.
    elbow->ignoreFk(fk);
    elbow->ignoreIk(ikIgnored);
    EXPECT_EQ(mouse.chooseTarget(nullptr), nullptr);

    // A node of another character grabs nothing.
    const int other = world->createCharacter();
    kgiCharacter* second = world->getCharacters()->find(other);
    ASSERT_TRUE(second->load(kgiTestRobot::projectPath()));
    // Only the second robot is drawn now, loaded from the same project and posed at time 0, so the
    // first robot's wrist pixel hits a node of the second character.
    scene.remRoot(robot->getRoot()->asTransform());
    scene.addRoot(second->getRoot()->asTransform());
    second->getRoot()->update(0.0f, false, true);
    const std::pair<int, int> at = pixelOfJoint("R_WR1");
    manipulator.setTarget(robot->findNode("RArm"));
    // Hovering a node of another character picks nothing and drops the target set just before; the
    // press then grabs nothing.
    mouse.hover(at.first, at.second);
    EXPECT_EQ(mouse.getPickedNode(), nullptr);
    EXPECT_EQ(manipulator.getTarget(), nullptr);
    mouse.leftPress(at.first, at.second, 0, 1);
    EXPECT_EQ(manipulator.getTarget(), nullptr);
    scene.remRoot(second->getRoot()->asTransform());
    world->removeCharacter(other);
}

TEST_F(CanvasMouse, AFailedMirrorShowsOneBoxPerDrag)
{
    BoxServices boxes;
    kgiCharacterServices::install(&boxes);
    host.mirror = true;
    const std::pair<int, int> at = grab("Head");
    ksgNode* from = nullptr;
    int x = at.first;
    // While the box is up, the pointer moves on and idle passes run.
    boxes.whileShown = [&] {
        x += 3;
        mouse.drag(x, at.second - 2, 0x100, kgiCanvasMouse::LEFT);
        mouse.step();
    };
    for (int i = 0; i < 3; ++i) {
        x += 5;
        mouse.drag(x, at.second - 6, 0x100, kgiCanvasMouse::LEFT);
        mouse.step();
        // The first non-null mirrorStart is kept only to name the node in the failure message.
        if (from == nullptr)
            from = mouse.mirrorStart();
    }
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(boxes.captions.size(), 1u) << "mirroring stops after its failure, " << from->getName();

    // The next drag tries again.
    mouse.leftRelease();
    // A new grab resets the failure, so the first step of this drag shows a second box.
    grab("Head");
    mouse.drag(x + 5, at.second - 8, 0x100, kgiCanvasMouse::LEFT);
    mouse.step();
    EXPECT_EQ(boxes.captions.size(), 2u);
}

TEST_F(CanvasMouse, HoverLeaveAndTheJointTable)
{
    RecordingTable table;
    kgiPartTable::install(&table);
    const std::pair<int, int> at = pixelOfJoint("R_WR1");
    ASSERT_TRUE(mouse.hover(at.first, at.second));
    ksgNode* picked = mouse.getPickedNode();
    ASSERT_NE(picked, nullptr);
    EXPECT_TRUE(isBelow(picked, "RShoulder"));
    // The hover selects the picked node in the table exactly once and records the pointer
    // position.
    ASSERT_EQ(table.calls.size(), 1u);
    EXPECT_EQ(table.calls[0], "select " + picked->getName());
    EXPECT_EQ(mouse.getLastX(), at.first);

    // Nothing under the pointer: the mark goes, the target too.
    manipulator.setTarget(robot->findNode("RArm"));
    // Pixel (2, 2) hits nothing, so the mark is cleared and the target set just before is dropped.
    mouse.hover(2, 2);
    EXPECT_EQ(table.calls.back(), "clear " + picked->getName());
    EXPECT_EQ(mouse.getPickedNode(), nullptr);
    EXPECT_EQ(manipulator.getTarget(), nullptr);

    mouse.hover(at.first, at.second);
    const int redraws = host.redraws;
    // Leaving clears the mark and the pick and asks the host for a redraw.
    mouse.leave();
    EXPECT_EQ(table.calls.back(), "clear " + picked->getName());
    EXPECT_EQ(mouse.getPickedNode(), nullptr);
    EXPECT_GT(host.redraws, redraws);

    // Without a view nothing is picked.
    kgiCanvasMouse blind(host);
    EXPECT_FALSE(blind.hover(at.first, at.second));
}

TEST_F(CanvasMouse, CameraButtonsAndStateBitsWithNumLock)
{
    const float distance = viewpoint.getDistanceToBase();
    struct Case {
        const char* what;
        unsigned state;
        int button;
        bool orbits, zooms;
    };
    // The case names give the state bits: 0x100 left, 0x200 middle, 0x400 right and 0x4 Ctrl.
    const Case cases[] = {
        {"right orbits", 0x400, kgiCanvasMouse::RIGHT, true, false},
        {"left and right zoom", 0x500, kgiCanvasMouse::RIGHT, false, true},
        {"left with right zooms", 0x500, kgiCanvasMouse::LEFT, false, true},
        {"middle pans", 0x200, kgiCanvasMouse::MIDDLE, false, false},
        {"Ctrl+middle zooms", 0x204, kgiCanvasMouse::MIDDLE, false, true},
        {"left without target pans", 0x100, kgiCanvasMouse::LEFT, false, false},
    };
    for (unsigned lock : {0u, NUM_LOCK}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (lock ? " with Num Lock" : ""));
            // Each case starts from the same camera, centred on the robot with yaw and pitch 0,
            // and drags from (300, 200) to (320, 230).
            viewpoint.center(robot->getBounds());
            viewpoint.setYaw(0.0f);
            viewpoint.setPitch(0.0f);
            const kmlMatrix4 eye = viewpoint.getMatrix();
            const float d0 = viewpoint.getDistanceToBase();
            host.plane = -1;
            mouse.setLastPosition(300, 200);
            testing::internal::CaptureStderr();
            mouse.drag(320, 230, c.state | lock, c.button);
            const std::string err = testing::internal::GetCapturedStderr();
            // Only the orbit prints Yaw= and DistanceToBase= to stderr and asks for grid plane 2;
            // every case moves the camera, and none queues a step.
            EXPECT_EQ(err.find("Yaw= ") != std::string::npos, c.orbits) << err;
            EXPECT_EQ(err.find("DistanceToBase= ") != std::string::npos, c.orbits) << err;
            EXPECT_EQ(host.plane, c.orbits ? 2 : -1);
            EXPECT_EQ(viewpoint.getDistanceToBase() != d0, c.zooms);
            EXPECT_GT(maxDiff(viewpoint.getMatrix(), eye), 1e-4f) << "the camera moved";
            EXPECT_FALSE(mouse.isStepPending());
        }
    }
    (void)distance;
}

TEST_F(CanvasMouse, WheelStepsTheTimeAndStopsAtZero)
{
    struct Case {
        float from;
        int amount;
        float to;
    };
    // An amount of 0 (a wheel button's release as the toolkit may hand it
    // over) is no notch.
    for (const Case& c : {Case{0, 120, 0}, Case{0, -120, 1}, Case{5, 120, 4}, Case{5, 0, 5}}) {
        world->setCurrentTime(c.from);
        mouse.wheel(c.amount);
        EXPECT_EQ(world->getCurrentTime(), c.to) << c.from << " " << c.amount;
    }
}

TEST_F(CanvasMouse, GroupEditingAddsWithShiftTheSubtreeAndClearEmpties)
{
    kgiNodeGroup& group = kgiNodeGroup::ccdGroup();
    mouse.setGroupEditMode(2);
    const std::pair<int, int> at = pixelOfJoint("RElbow");
    mouse.hover(at.first, at.second);
    ksgNode* picked = mouse.getPickedNode();
    ASSERT_NE(picked, nullptr);
    // The pointer is over a mesh part of the elbow: the elbow joint is taken.
    ksgTransform* joint = robot->findNode("RElbow")->asTransform();
    ASSERT_TRUE(isBelow(picked, "RElbow"));
    // Shift adds the elbow joint, not the picked mesh part, together with its subtree; Num Lock in
    // the state changes nothing.
    mouse.leftPress(at.first, at.second, kgiCanvasMouse::SHIFT | NUM_LOCK, 1);
    EXPECT_TRUE(group.hasNode(joint));
    EXPECT_GT(group.getNumNodes(), 1u) << "the joint with its subtree";
    EXPECT_EQ(manipulator.getTarget(), nullptr) << "group editing grabs nothing";
    // The joint's own data records its group membership, which clearing must reset.
    const kgiKmdData* data = kgiKmdData::of(joint);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isGrouped());

    // Mode 0 with members: the IK controller works on the group.
    mouse.setGroupEditMode(0);
    // Mode 0 with members sets the IK controller to mode 2; after clearing, mode 1 sets it to 1.
    EXPECT_EQ(ik.getMode(), 2);
    mouse.clearIkGroup();
    EXPECT_EQ(group.getNumNodes(), 0u);
    EXPECT_FALSE(data->isGrouped());
    mouse.setGroupEditMode(1);
    EXPECT_EQ(ik.getMode(), 1);
    // Setting 5 gives 0 rather than keeping 1, and applying the toggle then turns 0 into 2.
    mouse.setGroupEditMode(5);
    EXPECT_EQ(mouse.getGroupEditMode(), 0);
    mouse.setGroupEditToggle(true);
    mouse.applyGroupEditToggle();
    EXPECT_EQ(mouse.getGroupEditMode(), 2);
}

// Forwards the notice as the application does for its canvases.
struct Forward : kgiFreedTreeListener {
    kgiCanvasMouse& mouse;
    // Subscribes for its whole lifetime and hands each freed tree to the mouse.
    explicit Forward(kgiCanvasMouse& m) : mouse(m) { kgiFreedTreeNotice::subscribe(this); }
    ~Forward() override { kgiFreedTreeNotice::unsubscribe(this); }
    void treeFreed(kgiCharacter* c, ksgNode* root) override { mouse.forgetTree(c, root); }
};

TEST_F(CanvasMouse, AFreedTreeLeavesNoPointerBehind)
{
    // One pass removes the character and the other reloads it; both free the old tree.
    for (bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reload" : "removal");
        Forward forward(mouse);
        RecordingTable table;
        kgiPartTable::install(&table);
        mouse.setGroupEditMode(2);
        const std::pair<int, int> at = pixelOfJoint("RElbow");
        mouse.hover(at.first, at.second);
        // Without Shift the press adds only the elbow, one node.
        mouse.leftPress(at.first, at.second, 0, 1);
        ASSERT_EQ(kgiNodeGroup::ccdGroup().getNumNodes(), 1u);
        mouse.setGroupEditMode(0);
        // The old tree now holds the pick, the group, the reverse root, the target and the
        // manipulator's parent, and the notice must clear all of them.
        ik.setReverseRoot(robot->findNode("RShoulder"));
        mouse.setMouseMode(6);
        grab("R_WR1");
        mouse.drag(at.first + 10, at.second, 0x100, kgiCanvasMouse::LEFT);
        mouse.step();
        ASSERT_NE(manipulator.getTarget(), nullptr);

        // The root is taken out of the scene before the tree is freed.
        scene.remRoot(robot->getRoot()->asTransform());
        if (reload) {
            ASSERT_TRUE(robot->load(kgiTestRobot::projectPath()));
            robot->getRoot()->update(0.0f, false, true);
        } else {
            world->removeCharacter(id);
            robot = nullptr;
        }
        EXPECT_EQ(mouse.getPickedNode(), nullptr);
        EXPECT_EQ(manipulator.getTarget(), nullptr);
        EXPECT_EQ(manipulator.getParent(), nullptr);
        EXPECT_EQ(kgiNodeGroup::ccdGroup().getNumNodes(), 0u);
        EXPECT_EQ(ik.getReverseRoot(), nullptr);

        // Nothing of the old tree is reached any more.
        table.calls.clear();
        // Hover and leave reach no node of the freed tree, so the table logs nothing.
        mouse.hover(at.first, at.second);
        mouse.leave();
        EXPECT_TRUE(table.calls.empty());
        // The state is reset and, after a removal, a new character is loaded, so the next pass and
        // TearDown find a robot in the scene.
        mouse.leftRelease();
        mouse.clearIkGroup();
        mouse.setMouseMode(2);
        kgiPartTable::install(nullptr);
        if (!reload) {
            id = world->createCharacter();
            robot = world->getCharacters()->find(id);
            ASSERT_TRUE(robot->load(kgiTestRobot::projectPath()));
            world->setCurrentCharacter(id);
        }
        robot->getRoot()->update(0.0f, false, true);
        scene.addRoot(robot->getRoot()->asTransform());
    }
}

} // namespace
