// Joint values, servo values, limits and the joint-limit setup of the robot
// joint table, on a small tree of joints.
#include "robot/joint_fixture_test.h"

#include "core/child_process_test.h"
#include "support/app/kgiAppRig.h"

#include "kmlEuler.h"
#include "ksgMotionFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using kgiTestJoints::JointFixture;

// A record without a servo, with what the angle tests vary first.
kgiJointRecord rec(int axis, int direction, float min = -180.0f, float max = 180.0f, float scale = 1.0f,
                   float offset = 0.0f)
{
    // The servo field comes from a default-constructed record, so these records carry whatever
    // servo id a fresh record holds. Note that record() takes min and max before direction, unlike
    // rec().
    return kgiTestJoints::record(axis, min, max, direction, kgiJointRecord().servoId, scale, offset);
}

// Adds nothing to the fixture. Each test gets its own table, a character over the small tree, a
// temporary folder for model.ini and services that record message boxes.
class JointAngles : public JointFixture {};

} // namespace

TEST(ServoConversion, JointValueToServoAndBack)
{
    struct ToServo {
        float value, scale, offset;
        int servo;
    };
    // Every case fits value x scale + offset, plus a half, truncated toward zero. For example, 9.6
    // + 100 + 0.5 = 110.1 gives 110, and -1.7 + 0.5 = -1.2 gives -1. The last case overflows int
    // and expects int max.
    const ToServo to[] = {
        {10.0f, 1.0f, 100.0f, 110}, {9.6f, 1.0f, 100.0f, 110}, {-0.7f, 1.0f, 0.0f, 0},
        {-1.7f, 1.0f, 0.0f, -1},    {15.0f, 0.5f, 100.0f, 108}, {1e30f, 1e10f, 0.0f, std::numeric_limits<int>::max()},
    };
    for (const ToServo& c : to)
        EXPECT_EQ(kgiRobotJointTable::toServo(c.value, rec(2, 1, -180, 180, c.scale, c.offset)), c.servo)
            << c.value << " x " << c.scale << " + " << c.offset;
    // fromServo inverts the mapping: (115 - 100) / 1 = 15, and with scale 0.5, (115 - 100) / 0.5 =
    // 30.
    EXPECT_FLOAT_EQ(kgiRobotJointTable::fromServo(115, rec(2, 1, -180, 180, 1.0f, 100.0f)), 15.0f);
    EXPECT_FLOAT_EQ(kgiRobotJointTable::fromServo(115, rec(2, 1, -180, 180, 0.5f, 100.0f)), 30.0f);
}

TEST_F(JointAngles, ServoValuesOfThePoseAndOfTheMotion)
{
    // Read in the record order axis, min, max, direction, then servo, scale, offset: Knee turns
    // about axis 2 within -90..90, direction 1, on servo 3 with scale 1 and offset 100.
    ASSERT_TRUE(readModelIni("1 : Knee = 0 :2,-90,90,1 :3,1.0,100.0;\n"));
    ASSERT_TRUE(table.setJointAngleByName(&character, "Knee", 12.4f));
    // 12.4 + 100 = 112.4 truncates to 112.
    EXPECT_EQ(table.servoValue(&character, 3), 112);
    EXPECT_EQ(table.servoValue(&character, 4), kgiRobotJointTable::UNMAPPED_SERVO_VALUE);
    // Without a character the call gives 100 even for servo 4, not UNMAPPED_SERVO_VALUE.
    EXPECT_EQ(table.servoValue(nullptr, 4), 100);
    ASSERT_TRUE(table.addJointKeyByName(&character, "Knee", 20.0f, -30.0f));
    // The key of -30 at time 20 maps to -30 + 100 = 70. Servo 9 at a time gives 100 on the next
    // line.
    EXPECT_EQ(table.servoValueAt(&character, 3, 20.0f), 70);
    EXPECT_EQ(table.servoValueAt(&character, 9, 20.0f), 100);
    // (130 - 100) / 1 = 30.
    EXPECT_FLOAT_EQ(table.jointValueOfServo(3, 130), 30.0f);
}

TEST_F(JointAngles, SetThenReadBackOverEveryAxisAndDirection)
{
    // 4 axes x 2 directions x 3 values give 24 round trips, each with a margin of 3.
    for (int axis : {0, 1, 2, 3})
        for (int direction : {1, -1})
            for (float value : {-40.0f, 0.0f, 25.5f}) {
                const kgiJointRecord r = rec(axis, direction);
                ASSERT_TRUE(table.applyJointAngle(tree.knee, value, r, 3.0f));
                EXPECT_NEAR(kgiRobotJointTable::jointAngleOf(tree.knee, r), value, 1e-4)
                    << "axis " << axis << " direction " << direction;
            }
    // An axis outside 0..3 turns nothing and reads the third angle.
    kmlMatrix4 tilted;
    // The tilt is set first, so the identity check below shows that axis 7 clears the rotation
    // rather than leaving it as it was.
    tilted.setRotation(kmlEuler(10.0f, 20.0f, 30.0f, 5));
    tree.knee->setLocal(tilted);
    ASSERT_TRUE(table.applyJointAngle(tree.knee, 45.0f, rec(7, 1), 3.0f));
    EXPECT_LT(kgiTestRobot::rotationDiff(tree.knee->getLocal(), kmlMatrix4()), 1e-6f);
    EXPECT_EQ(kgiRobotJointTable::jointAngleOf(tree.knee, rec(7, 1)), 0.0f);
}

TEST_F(JointAngles, SettingReplacesTheWholeRotationAndKeepsTheTranslation)
{
    kmlMatrix4 tilted;
    tilted.setRotation(kmlEuler(10.0f, 20.0f, 30.0f, 5));
    tilted.setTranslation(kmlVec3(1.0f, 2.0f, 3.0f));
    tree.knee->setLocal(tilted);
    // Only the rotation is rebuilt. Read in Euler order 3, it must come back as (0, 15, 0), with
    // the earlier 10/20/30 tilt gone.
    ASSERT_TRUE(table.applyJointAngle(tree.knee, 15.0f, rec(1, 1), 3.0f));
    const kmlEuler e = tree.knee->getLocal().toEuler(3);
    EXPECT_NEAR(e[0], 0.0f, 1e-4);
    EXPECT_NEAR(e[1], 15.0f, 1e-4);
    EXPECT_NEAR(e[2], 0.0f, 1e-4);
    // Element (1, 3) is the y of the translation (1, 2, 3) set above.
    EXPECT_EQ(tree.knee->getLocal()(1, 3), 2.0f);
    // The world follows at once (the node is updated).
    EXPECT_LT(kgiTestRobot::maxDiff(tree.knee->getWorld(), tree.knee->getLocal()), 1e-5f);
}

TEST_F(JointAngles, NodesThatAreNoJointsGiveFalseOrZero)
{
    ksgNode* mesh = character.findNode("Foot_Part0");
    ASSERT_NE(mesh, nullptr);
    float p[6] = {};
    EXPECT_EQ(table.getJointAngle(nullptr), 0.0f);
    EXPECT_EQ(table.getJointAngleAt(mesh, 0.0f), 0.0f);
    EXPECT_FALSE(table.applyJointAngle(nullptr, 1.0f, rec(2, 1), 3.0f));
    // The mesh is not a joint, yet applying an angle to it still reports true.
    EXPECT_TRUE(table.applyJointAngle(mesh, 1.0f, rec(2, 1), 3.0f)) << "updated only";
    EXPECT_FALSE(table.setJointAngle(nullptr, 1.0f));
    EXPECT_FALSE(table.setJointAngleByName(&character, "Nobody", 1.0f));
    EXPECT_FALSE(table.addJointKey(mesh, 0.0f, 1.0f));
    EXPECT_FALSE(kgiRobotJointTable::getNodePose(mesh, p[0], p[1], p[2], p[3], p[4], p[5]));
    EXPECT_FALSE(kgiRobotJointTable::setNodePose(nullptr, 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(kgiRobotJointTable::makeJointPoseDefault(&character, "Nobody"));
    // A transform without a motion controller: no motion to read or key.
    ksgTransform loose;
    loose.setName("Knee");
    EXPECT_EQ(table.getJointAngleAt(&loose, 0.0f), 0.0f);
    EXPECT_FALSE(table.addJointKey(&loose, 0.0f, 5.0f));
    EXPECT_FALSE(kgiRobotJointTable::addNodePoseKey(&loose, 0.0f, 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(kgiRobotJointTable::rekeyBaseFrame(&loose, 0.0f));
}

TEST_F(JointAngles, KeysReadBackFromTheBaseCurvesOnly)
{
    // Axis 0 with direction -1: joint values are negated into the node's angle.
    ASSERT_TRUE(readModelIni("1 : Knee = 0 :0,-90,90,-1 :3,1.0,100.0;\n"));
    // Keying writes only the motion curves at time 10; the local pose checked below stays as it
    // was.
    ASSERT_TRUE(table.addJointKey(tree.knee, 10.0f, 25.0f));
    const kmlMatrix4 pose = tree.knee->getLocal();
    EXPECT_NEAR(table.getJointAngleAt(tree.knee, 10.0f), 25.0f, 1e-4);
    EXPECT_LT(kgiTestRobot::maxDiff(tree.knee->getLocal(), pose), 1e-6f) << "the pose is not touched";

    // An offset layer turns the joint further; the reading ignores it.
    ksgMotionController* mc = getMotionController(tree.knee);
    // The offset frame goes on a new layer at the keyed time and adds a 30-degree turn on the
    // first Euler angle.
    const int layer = mc->newLayer();
    std::unique_ptr<ksgMotionFrame> offset(mc->newFrame());
    offset->asOffset(true);
    offset->setTime(10.0f);
    kmlMatrix4 turn;
    turn.setRotation(kmlEuler(30.0f, 0.0f, 0.0f, 0));
    offset->fromMatrix(turn);
    ASSERT_TRUE(mc->addFrame(offset.get(), layer));
    std::unique_ptr<ksgMotionFrame> both(mc->newFrame());
    both->setTime(10.0f);
    mc->getFrame(both.get(), ksgMotionController::EVAL_BASE | ksgMotionController::EVAL_LAYERS, {layer});
    kmlMatrix4 layered;
    both->toMatrix(layered);
    // Evaluated with the layer, the first angle must move well away from -25, the base curve's
    // negated key. Otherwise the next check could not tell the base-only reading apart from the
    // layered one.
    ASSERT_GT(std::fabs(layered.toEuler(0)[0] + 25.0f), 1.0f) << "the layer counts when asked for";
    EXPECT_NEAR(table.getJointAngleAt(tree.knee, 10.0f), 25.0f, 1e-4);

    // Keying an existing time replaces the key and still reports it.
    EXPECT_TRUE(table.addJointKeyByName(&character, "Knee", 10.0f, -5.0f));
    EXPECT_NEAR(table.getJointAngleAt(tree.knee, 10.0f), -5.0f, 1e-4);
    // Re-keying the base frame at 10 must keep -5, not fold the offset layer into the key.
    EXPECT_TRUE(kgiRobotJointTable::rekeyBaseFrame(tree.knee, 10.0f));
    EXPECT_NEAR(table.getJointAngleAt(tree.knee, 10.0f), -5.0f, 1e-4);
}

TEST_F(JointAngles, NodePosesRoundTrip)
{
    float p[6] = {};
    // The six values are the position (x, y, z) followed by the three rotation angles, read back
    // in the same order.
    ASSERT_TRUE(kgiRobotJointTable::setNodePose(root, 1.0f, -2.0f, 3.5f, 10.0f, -20.0f, 30.0f));
    ASSERT_TRUE(kgiRobotJointTable::getNodePose(root, p[0], p[1], p[2], p[3], p[4], p[5]));
    const float want[6] = {1.0f, -2.0f, 3.5f, 10.0f, -20.0f, 30.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(p[i], want[i], 1e-4) << i;
    // A pose key at time 4 is read back through the curves, separately from the current pose set
    // above.
    ASSERT_TRUE(kgiRobotJointTable::addNodePoseKey(root, 4.0f, 5.0f, 6.0f, 7.0f, -15.0f, 25.0f, 35.0f));
    ASSERT_TRUE(kgiRobotJointTable::getNodePoseAt(root, 4.0f, p[0], p[1], p[2], p[3], p[4], p[5]));
    const float keyed[6] = {5.0f, 6.0f, 7.0f, -15.0f, 25.0f, 35.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(p[i], keyed[i], 1e-4) << i;
}

TEST_F(JointAngles, LimitsWithTheirMarginsAndTheWarning)
{
    struct Case {
        kgiJointRecord record;
        float margin, value;
        bool accepted;
    };
    // turned has direction -1, which mirrors the range to -90..30. With a margin of 3 it accepts
    // -93..33, so -92.9 passes and -93.5 fails.
    const kgiJointRecord plain = rec(2, 1, -30.0f, 90.0f);
    const kgiJointRecord turned = rec(2, -1, -30.0f, 90.0f, 1.0f, 100.0f);
    // NaN and both infinities must be refused even though the margin check alone might not exclude
    // them.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {plain, 3.0f, 93.0f, true},       {plain, 3.0f, 93.01f, false}, {plain, 3.0f, -33.0f, true},
        {plain, 3.0f, -33.01f, false},    {plain, 0.0f, 90.0f, true},   {plain, 0.0f, 90.001f, false},
        {plain, 0.0f, -30.0f, true},      {plain, 0.0f, -30.001f, false}, {turned, 3.0f, -92.9f, true},
        {turned, 3.0f, -93.5f, false},    {turned, 3.0f, 33.0f, true},  {plain, 3.0f, nan, false},
        {plain, 3.0f, inf, false},        {plain, 3.0f, -inf, false},
    };
    for (const Case& c : cases) {
        // Each case starts from identity, so a refused value can be checked against identity.
        tree.knee->setLocal(kmlMatrix4());
        services.captions.clear();
        EXPECT_EQ(table.applyJointAngle(tree.knee, c.value, c.record, c.margin), c.accepted)
            << c.value << " margin " << c.margin;
        if (c.accepted) {
            EXPECT_TRUE(services.captions.empty());
        } else {
            EXPECT_EQ(services.captions, std::vector<std::string>{"Warning - 160"}) << c.value;
            EXPECT_LT(kgiTestRobot::maxDiff(tree.knee->getLocal(), kmlMatrix4()), 1e-7f) << "joint unchanged";
        }
    }
    // The joint value's range as servo values: max trunc(30 + 100), min
    // trunc(-90 + 100); with scale 2, trunc(30 x 2 + 100) and trunc(-90 x 2 + 100).
    services.texts.clear();
    table.applyJointAngle(tree.knee, -93.5f, turned, 3.0f);
    // With offset 100.5 the ends are 30 x 2 + 100.5 = 160.5 and -90 x 2 + 100.5 = -79.5, truncated
    // toward zero to 160 and -79.
    table.applyJointAngle(tree.knee, -93.5f, rec(2, -1, -30.0f, 90.0f, 2.0f, 100.5f), 3.0f);
    EXPECT_EQ(services.texts, (std::vector<std::string>{"Wr_OutOfRange   :  max=130  min=10",
                                                         "Wr_OutOfRange   :  max=160  min=-79"}));
}

namespace {

// Where the session stands when the value comes.
enum class SessionState {
    NONE,             // a fresh editor: none was ever made
    MADE_FOR_A_STORE, // made, not opened, by a remote-control edit with communication off
    OPEN,             // communication on
    CLOSED,           // communication switched off again, its close done
};

// With the stand-in options dialog (its joint field reads "knee 12") and
// the stand-in robot session: the label, and the status line instead of
// the box only while communication is on.
void warningWithApplication(SessionState state)
{
    // Uses its own services, tree and table, because it runs outside the JointFixture. The
    // services are installed before the application rig is used and removed at the end.
    kgiAppRig rig;
    kgiTestJoints::QuietServices services;
    kgiCharacterServices::install(&services);
    // This text appears after the label in the warning, where the fixture tests leave it empty.
    rig.fakes.options.jointFieldText = "knee 12";
    rig.app->createOptionsDialog();
    if (state == SessionState::MADE_FOR_A_STORE) {
        CHILD_CHECK(rig.app->editRemoconEntry(2, 0, "wave"));
        CHILD_CHECK(rig.app->getRobotSession() != nullptr && !rig.app->isRobotCom());
    }
    if (state == SessionState::OPEN || state == SessionState::CLOSED)
        rig.app->setRobotCommunication(true);
    if (state == SessionState::CLOSED) {
        rig.app->setRobotCommunication(false);
        rig.app->idleTick();
        CHILD_CHECK(rig.app->getRobotSession() == nullptr);
    }
    const bool open = state == SessionState::OPEN;
    // Only OPEN counts as communicating; a session made for a store or already closed does not.
    CHILD_CHECK(rig.app->isRobotComWithoutGroup0Read() == open);
    rig.fakes.options.statusTexts.clear();
    kgiTestJoints::TreeOfJoints tree;
    kgiRobotJointTable table;
    // 50 is past 40 + 3 of margin. The servo range is 40 + 100 = 140 down to -30 + 100 = 70.
    CHILD_CHECK(!table.applyJointAngle(tree.knee, 50.0f, rec(2, 1, -30.0f, 40.0f, 1.0f, 100.0f), 3.0f));
    // While communicating, the warning goes only to the status line and no box is shown; otherwise
    // only the box is shown.
    if (open) {
        CHILD_CHECK(services.captions.empty());
        CHILD_CHECK(rig.fakes.options.statusTexts == std::vector<std::string>{"Wr_OutOfRange   knee 12:  max=140  min=70"});
    } else {
        CHILD_CHECK(services.captions == std::vector<std::string>{"Warning - 160"});
        CHILD_CHECK(services.texts == std::vector<std::string>{"Wr_OutOfRange   knee 12:  max=140  min=70"});
        CHILD_CHECK(rig.fakes.options.statusTexts.empty());
    }
    kgiCharacterServices::install(nullptr);
}

} // namespace

TEST(JointAngleWarning, StatusLineWhileCommunicationIsOnElseTheBox)
{
    for (SessionState state : {SessionState::NONE, SessionState::MADE_FOR_A_STORE, SessionState::OPEN,
                               SessionState::CLOSED}) {
        // Failures are tagged with the state's number: 0 to 3 in declaration order.
        SCOPED_TRACE(int(state));
        EXPECT_IN_CHILD([state] { warningWithApplication(state); });
    }
}

TEST_F(JointAngles, JointLimitsFromTheRecords)
{
    // Knee: no servo axis on a free joint; Elbow: a hinge about y; Hidden
    // lies below a part and stays as it was.
    ASSERT_TRUE(readModelIni("1 : Knee = 0 :3,-10,10,1 :1,1.0,0;\n2 : Elbow = 0 :1,-45,60,1 :2,1.0,0;\n"
                             "3 : Hidden = 0 :0,-5,5,1 :3,1.0,0;\n"));
    // Hidden's flags are set beforehand so the checks below show that setupJointLimits left a
    // joint under a part alone.
    tree.hidden->enableLimits(false);
    tree.hidden->ignoreFk(true);
    tree.hidden->ignoreIk(true);
    table.setupJointLimits(root);

    EXPECT_FALSE(tree.knee->isFkIgnored());
    // An axis-3 record on a free joint ignores IK, keeps FK and turns limits off.
    EXPECT_TRUE(tree.knee->isIkIgnored());
    EXPECT_FALSE(tree.knee->areLimitsEnabled());

    EXPECT_TRUE(tree.elbow->areLimitsEnabled());
    EXPECT_FALSE(tree.elbow->isFkIgnored());
    EXPECT_FALSE(tree.elbow->isIkIgnored());
    const ksgTransformLimits& hinge = tree.elbow->getLimits();
    // A hinge gets a cone half angle of 0, with its twist axis along y and the twist range taken
    // straight from the record's -45..60.
    EXPECT_EQ(hinge.getHalfAngle(), 0.0f);
    EXPECT_NEAR(hinge.getTwistAxis()[1], 1.0f, 1e-6);
    float min = 0.0f, max = 0.0f;
    hinge.getTwistRange(min, max);
    EXPECT_EQ(min, -45.0f);
    EXPECT_EQ(max, 60.0f);

    EXPECT_FALSE(tree.hidden->areLimitsEnabled());
    EXPECT_TRUE(tree.hidden->isFkIgnored());

    // The same axis-3 record on the body's free joint (type 6): IK only.
    kgiKmdData::of(tree.knee)->setType(6);
    // FK is cleared first, so the check below shows the second setup set it for type 6.
    tree.knee->ignoreFk(false);
    table.setupJointLimits(root);
    EXPECT_TRUE(tree.knee->isFkIgnored());
    EXPECT_FALSE(tree.knee->isIkIgnored());
    EXPECT_FALSE(tree.knee->areLimitsEnabled());
}

TEST_F(JointAngles, ModelStructureIsRecordedThenCompared)
{
    kgiRobotJointTable fresh;
    // The first call on a fresh table records the tree and reports true; later calls compare names
    // and levels against that record.
    EXPECT_TRUE(fresh.matchModelStructure(root)) << "records";
    EXPECT_TRUE(fresh.matchModelStructure(root)) << "the same tree";
    tree.foot->setName("Toe");
    EXPECT_FALSE(fresh.matchModelStructure(root)) << "renamed";
    tree.foot->setName("Foot");
    EXPECT_TRUE(fresh.matchModelStructure(root));
    // Foot moved up beside the knee: same names, another level.
    tree.knee->detachChild(tree.foot);
    // Foot keeps its name but sits one level higher, which must count as a different structure.
    root->attachChild(tree.foot);
    EXPECT_FALSE(fresh.matchModelStructure(root)) << "moved";
}
