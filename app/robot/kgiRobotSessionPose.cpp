// The robot session's pose: the character's joints as the board's servo
// values and back, and the pose sent while the robot follows the model.
#include "kgiRobotSession.h"

#include "kgiCharacter.h"
#include "kgiRobotJointTable.h"
#include "kgiRobotLink.h"
#include "kgiWorld.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t CH = kgiRobotSession::CHANNEL;

} // namespace

int kgiRobotSession::boardByte(int value, int servo)
{
    if (value >= SERVO_MIN && value <= SERVO_MAX) return value;
    std::fprintf(stderr, "servo %d: value %d held to %d..%d\n", servo, value, SERVO_MIN, SERVO_MAX);
    return std::clamp(value, SERVO_MIN, SERVO_MAX);
}

void kgiRobotSession::sendCurrentPose()
{
    if (!currentCharacter()) return;
    int32_t values[SERVOS];
    for (int i = 0; i < SERVOS; ++i) values[i] = servoFromCurrentPose(i);
    const int speed = poseSpeed(values);
    if (changedServoCount == 0) return;
    beginCommand();
    lastPlain = PLAIN_POSE;
    for (int i = 0; i < SERVOS; ++i) link->servo8[CH][i] = static_cast<uint8_t>(boardByte(values[i], i));
    const bool queued = link->sendPose(static_cast<uint8_t>(speed), 0, CH) == 1;
    std::fprintf(stderr, "speed=%d \n", speed);
    // The pose that follows a motion's end leaves what was said of the end
    // in view.
    if (!endShown) setStatus("", "Pose Request");
    endShown = false;
    // A refused pose is sent again by the next update.
    if (!queued) return;
    std::copy(std::begin(values), std::end(values), std::begin(robotPose));
    robotPoseKnown = true;
}

int kgiRobotSession::poseSpeed(const int32_t values[SERVOS])
{
    // Changed against what the robot holds: every servo when that is not
    // known.
    changedServoCount = 0;
    for (int i = 0; i < SERVOS; ++i)
        if (!robotPoseKnown || values[i] != robotPose[i]) ++changedServoCount;
    // The fast speed only for a small step from a pose the robot is known
    // to hold.
    return robotPoseKnown && changedServoCount <= 5 ? 15 : 3;
}

int kgiRobotSession::servoFromCurrentPose(int i)
{
    const kgiRobotJointTable& table = *kgiRobotJointTable::instance();
    const int value = table.servoValue(currentCharacter(), i);
    if (value != servoValues[i]) ++changedServoCount;
    servoValues[i] = value;
    return value;
}

int kgiRobotSession::servoValueAtTime(int i, float frame)
{
    const kgiRobotJointTable& table = *kgiRobotJointTable::instance();
    const int value = table.servoValueAt(currentCharacter(), i, frame);
    const int old = servoValues[i];
    if (value != old) {
        ++changedServoCount;
        maxServoDelta = std::max(maxServoDelta, std::abs(old - value));
    }
    servoValues[i] = value;
    return value;
}

void kgiRobotSession::applyServoToJoint(int i)
{
    kgiRobotJointTable& table = *kgiRobotJointTable::instance();
    const std::string name = table.jointNameByServo(i);
    if (name == kgiRobotJointTable::NO_JOINT) return;
    servoValues[i] = link->servo8[CH][i];
    const kgiJointRecord record = table.findJointByServo(i);
    table.setJointAngleWithRecord(currentCharacter(), name, kgiRobotJointTable::fromServo(servoValues[i], record),
                                  record);
}

int kgiRobotSession::computeSpeed(int maxDelta, float frames)
{
    const double ms = double(frames) / double(kgiWorld::instance()->getFps()) * 1000.0 / double(maxDelta);
    std::fprintf(stderr, "dTime= %g\n", ms);
    const double level = 60.0 / ms + 1.0;
    // Held to the board's levels before it becomes an integer: a move of
    // no time at all is the fastest level, not an undefined conversion.
    if (!(level >= 1.0)) return 1;
    if (level >= 15.0) return 15;
    return static_cast<int>(level);
}

// --- operations nothing calls -----------------------------------------------------

bool kgiRobotSession::sendPoseAtTime()
{
    const int frame = static_cast<int>(playTime);
    maxServoDelta = 0;
    for (int i = 0; i < SERVOS; ++i)
        link->servo8[CH][i] = static_cast<uint8_t>(boardByte(servoValueAtTime(i, float(frame)), i));
    const int speed = computeSpeed(maxServoDelta, playTime - kgiWorld::instance()->getCurrentTime());
    return link->sendPose(static_cast<uint8_t>(speed), 0, CH) == 1;
}

void kgiRobotSession::setServoFromAngle(int i, float angle)
{
    if (i < 0 || i >= SERVOS) return;
    const kgiJointRecord record = kgiRobotJointTable::instance()->findJointByServo(i);
    const int value = static_cast<int>(angle * record.scale + record.offset);
    if (value != servoValues[i]) ++changedServoCount;
    servoValues[i] = value;
}

void kgiRobotSession::fillPoseAtTime(int values[SERVOS], int frame)
{
    maxServoDelta = 0;
    for (int i = 0; i < SERVOS; ++i) values[i] = servoValueAtTime(i, float(frame));
    computeSpeed(std::max(maxServoDelta, 1), float(frame) - kgiWorld::instance()->getCurrentTime());
}

bool kgiRobotSession::addZeroRootKey(int frame)
{
    kgiCharacter* c = currentCharacter();
    return c && kgiRobotJointTable::addNodePoseKey(c->getRoot(), float(frame), 0, 0, 0, 0, 0, 0);
}
