// One fault inside a command of each exchange of the robot session, against
// the simulated board (in its own thread), and then what the user does
// next. The board model: a half command is kept until its last byte, so a
// fault that leaves the board waiting would make the user's next command
// supply the missing bytes.
//
// Each row: an exchange (the information read at switch-on, Robot
// Information, a pose sent, a pose read, a remote-control play) x a fault at
// a place inside a command (the answer held back past the reply wait and
// then sent, a stray byte right after an echo, a stray byte right after a
// value, an echo changed on the line) x the user's next act (communication
// switched off and on, a joint moved with "Robot follows the pose", Robot
// Information, a write). In every row the board sees no byte out of its
// place, every value shown as read is the board's, every motion played is
// the one asked for, each failure is told in one box, and the question
// whether the robot has been switched off and on comes at the next
// switch-on exactly when the box said to do so (the user then does).
//
// Where a fault leaves the board, by the row's outcome:
//  NOISE   the stray byte is noise: dropped after an echo, or the value
//          asked again after a value; the exchange ends as if nothing
//          happened, nothing is told.
//  LATE    the board took the byte (its answer came late): the link writes
//          the rest of the command and closes the sequence (a pose arrives
//          whole, a play plays, released servos are held again); the lost
//          link is told ("Warning - 102") as a late answer, naming the read
//          it ended, and communication goes off.
//  RESTART the link cannot know what the board took: nothing more is
//          written; the box says to switch the robot off and on.
#include "robot/session_fault_rig.h"

#include "kgiRobotGuard.h"
#include "platform/serial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

using kgiTestSession::RESTART;
using kgiTestSession::STRAY_BYTE;
using kgiTestSession::SWITCH_ON_ANSWERS;
using kgiTestSession::SessionFaultRig;
using kgiTestSession::WRITE_WAIT;
using kgiTestSession::imageWritten;

enum class Exchange { INFO_AT_SWITCH_ON, INFO_WINDOW, POSE_SEND, POSE_READ, REMOTE_PLAY };
enum class Fault { LATE, STRAY_AFTER_ECHO, STRAY_AFTER_VALUE, CHANGED_ECHO };
enum class Outcome { NOISE, LATE, RESTART };
enum class NextAct { SWITCH_ON, FOLLOW_POSE, ROBOT_INFO, WRITE };

struct Row {
    const char* name;
    Exchange exchange;
    Fault fault;
    int answer;  // which of the board's answers in the exchange (0: the first)
    Outcome outcome;
};

// Answers counted from the exchange's first byte (at the switch-on, from
// the first after the board's two answers that it plays nothing, B0 and its
// value twice):
//  information read: FA, F0, the chain's six values (#2..#7), then F7 F2 04
//    and its value (#8..#11), F7 F3 04 (#12..#15), then F2 k 00 and the
//    value of image byte k, k = 0.. (#16..#19 for k = 0);
//  pose: FA B2 speed EB 00 18, the 24 positions (#6..#29), FB;
//  pose read: FA and E8 s for its 16 servos (#0..#32), D7 (#33) and the
//    positions of servos 0..5 (#34..#39), D8 ...;
//  remote-control play: F8 40 01 n.
const Row ROWS[] = {
    // A chain value late but alone: the link finishes the chain with it.
    {"InformationAtSwitchOn_Late", Exchange::INFO_AT_SWITCH_ON, Fault::LATE, 4, Outcome::LATE},
    {"InformationAtSwitchOn_StrayAfterEcho", Exchange::INFO_AT_SWITCH_ON, Fault::STRAY_AFTER_ECHO, 1, Outcome::NOISE},
    // A chain value with another byte beside it: which one the board
    // answered cannot be known, and the chain's next query would send it.
    {"InformationAtSwitchOn_StrayAfterValue", Exchange::INFO_AT_SWITCH_ON, Fault::STRAY_AFTER_VALUE, 4, Outcome::RESTART},
    // The chain's last value is sent on by nothing: the chain is read again.
    {"InformationAtSwitchOn_StrayAfterLastValue", Exchange::INFO_AT_SWITCH_ON, Fault::STRAY_AFTER_VALUE, 7,
     Outcome::NOISE},
    {"InformationAtSwitchOn_ChangedEcho", Exchange::INFO_AT_SWITCH_ON, Fault::CHANGED_ECHO, 1, Outcome::RESTART},
    {"RobotInformation_Late", Exchange::INFO_WINDOW, Fault::LATE, 5, Outcome::LATE},
    {"RobotInformation_StrayAfterEcho", Exchange::INFO_WINDOW, Fault::STRAY_AFTER_ECHO, 9, Outcome::NOISE},
    // Image byte 0: asked again (F2 00 00 00).
    {"RobotInformation_StrayAfterValue", Exchange::INFO_WINDOW, Fault::STRAY_AFTER_VALUE, 19, Outcome::NOISE},
    {"RobotInformation_ChangedEcho", Exchange::INFO_WINDOW, Fault::CHANGED_ECHO, 9, Outcome::RESTART},
    {"PoseSend_Late", Exchange::POSE_SEND, Fault::LATE, 10, Outcome::LATE},
    {"PoseSend_StrayAfterEcho", Exchange::POSE_SEND, Fault::STRAY_AFTER_ECHO, 10, Outcome::NOISE},
    {"PoseSend_ChangedEcho", Exchange::POSE_SEND, Fault::CHANGED_ECHO, 10, Outcome::RESTART},
    // Servo 2's position: the bank is finished, its servos held again.
    {"PoseRead_Late", Exchange::POSE_READ, Fault::LATE, 36, Outcome::LATE},
    {"PoseRead_StrayAfterEcho", Exchange::POSE_READ, Fault::STRAY_AFTER_ECHO, 4, Outcome::NOISE},
    // Asked again alone: D2 02 00.
    {"PoseRead_StrayAfterValue", Exchange::POSE_READ, Fault::STRAY_AFTER_VALUE, 36, Outcome::NOISE},
    {"PoseRead_ChangedEcho", Exchange::POSE_READ, Fault::CHANGED_ECHO, 4, Outcome::RESTART},
    {"RemoteControlPlay_Late", Exchange::REMOTE_PLAY, Fault::LATE, 2, Outcome::LATE},
    {"RemoteControlPlay_StrayAfterEcho", Exchange::REMOTE_PLAY, Fault::STRAY_AFTER_ECHO, 2, Outcome::NOISE},
    {"RemoteControlPlay_ChangedEcho", Exchange::REMOTE_PLAY, Fault::CHANGED_ECHO, 2, Outcome::RESTART},
};

const NextAct NEXT_ACTS[] = {NextAct::SWITCH_ON, NextAct::FOLLOW_POSE, NextAct::ROBOT_INFO, NextAct::WRITE};

const int PLAYED = 2;  // playMotion(2) asks the board for motion 3
// Steps after the held answer is first seen before it is sent: past the
// reply wait (100 steps), inside the wait for a late answer.
const int LATE_STEPS = 140;

class SessionFault : public SessionFaultRig, public ::testing::WithParamInterface<std::tuple<Row, NextAct>> {
protected:
    // What the exchange was to do: the pose sent, the pose read's values.
    std::vector<uint8_t> poseSent;
    bool poseReadWhole = false;

    // Sets the row's fault for the answers from now on; start() begins the
    // exchange. A late answer is held back until the link has waited past
    // its reply wait, then sent.
    void inject(const Row& row, const std::function<void()>& start)
    {
        kgiSimBoard::Faults f;
        const int answer = row.answer + (row.exchange == Exchange::INFO_AT_SWITCH_ON ? SWITCH_ON_ANSWERS : 0);
        switch (row.fault) {
        case Fault::CHANGED_ECHO: f.changeAnswer = answer; break;
        case Fault::STRAY_AFTER_ECHO:
        case Fault::STRAY_AFTER_VALUE:
            f.strayAfter = answer;
            f.strayByte = STRAY_BYTE;
            break;
        case Fault::LATE: f.holdAnswer = answer; break;
        }
        board.setFaults(f);
        start();
        if (row.fault != Fault::LATE) return;
        ASSERT_TRUE(updateUntil([this] { return board.holding(); }));
        updates(LATE_STEPS);
        board.releaseHeld();
    }

    void runExchange(const Row& row);
    void expectOutcome(const Row& row);
    void runNextAct(const Row& row, NextAct act);
};

void SessionFault::runExchange(const Row& row)
{
    switch (row.exchange) {
    case Exchange::INFO_AT_SWITCH_ON:
        inject(row, [this] { ASSERT_TRUE(switchOn()); });
        ASSERT_TRUE(updateUntil([this] { return over() && !session->isInfoReading(); }));
        break;
    case Exchange::INFO_WINDOW:
        ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
        inject(row, [this] { session->requestRobotInfo(); });
        ASSERT_TRUE(updateUntil(
            [this] { return over() && session->robotInfoState() != kgiRobotSession::INFO_READING; }));
        break;
    case Exchange::POSE_SEND:
        ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
        setJoint(0, 20.0f);
        setJoint(3, -10.0f);
        inject(row, [this] { session->sendCurrentPose(); });
        poseSent = modelPose();
        ASSERT_TRUE(updateUntil([this] { return over(); }));
        break;
    case Exchange::POSE_READ:
        ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
        readServos = true;
        inject(row, [this] { session->requestPoseRead(0); });
        EXPECT_TRUE(updateUntil([this] { return session->isLinkFailed() || link().poseReadRounds[CH] >= 2; }));
        poseReadWhole = !session->isLinkFailed() && link().poseReadRounds[CH] >= 2;
        session->stopPoseRead();
        ASSERT_TRUE(updateUntil([this] { return over(); }));
        readServos = false;
        break;
    case Exchange::REMOTE_PLAY:
        ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
        inject(row, [this] { session->playMotion(PLAYED); });
        ASSERT_TRUE(updateUntil([this] { return over(); }));
        break;
    }
    updates(20);
}

void SessionFault::expectOutcome(const Row& row)
{
    const std::vector<std::string>& boxes = asking.texts;
    const bool infoShown = session->getStatusDetail() == "ROBO Info Read Complete !" ||
                           session->robotInfoState() == kgiRobotSession::INFO_READ;
    switch (row.outcome) {
    case Outcome::NOISE:
        EXPECT_TRUE(boxes.empty()) << "nothing to tell: " << ::testing::PrintToString(boxes);
        EXPECT_NE(session->getStatusWord(), "Fail ") << session->statusText();
        EXPECT_FALSE(session->isLinkFailed());
        switch (row.exchange) {
        case Exchange::INFO_AT_SWITCH_ON:
        case Exchange::INFO_WINDOW:
            EXPECT_TRUE(infoShown) << session->statusText();
            EXPECT_EQ(linkRecord(), boardRecord());
            break;
        case Exchange::POSE_SEND: EXPECT_EQ(board.pose(), poseSent) << "the pose arrives whole"; break;
        case Exchange::POSE_READ: EXPECT_TRUE(poseReadWhole) << "whole readings of the board's values"; break;
        case Exchange::REMOTE_PLAY: EXPECT_EQ(board.played(), std::vector<uint8_t>{PLAYED + 1}); break;
        }
        break;
    case Outcome::LATE: {
        EXPECT_EQ(asking.captions, std::vector<std::string>{"Warning - 102"});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].find(RESTART), std::string::npos) << "the board is back at the end of a command: " << boxes[0];
        EXPECT_TRUE(session->isLinkFailed());
        // Told as late, never as a robot that does not answer; a read is
        // named as the read, once, on the status line as in the box.
        std::string told;
        switch (row.exchange) {
        case Exchange::INFO_AT_SWITCH_ON:
        case Exchange::INFO_WINDOW:
            EXPECT_FALSE(infoShown);
            told = "ROBOT_COM_Info_NotRead\nROBOT_COM_Late_Reply";
            break;
        case Exchange::POSE_SEND:
            EXPECT_EQ(board.pose(), poseSent) << "the link finished the pose";
            told = "ROBOT_COM_Done_Pose";
            break;
        case Exchange::POSE_READ:
            EXPECT_TRUE(board.releasedServos().empty()) << "the servos are held again";
            told = "ROBOT_COM_Pose_ReadFailed\nROBOT_COM_Done_Held";
            break;
        case Exchange::REMOTE_PLAY:
            EXPECT_EQ(board.played(), std::vector<uint8_t>{PLAYED + 1}) << "the link finished the play";
            told = "ROBOT_COM_Done_Play";
            break;
        }
        EXPECT_EQ(boxes[0], told);
        std::string status = told;
        std::replace(status.begin(), status.end(), '\n', ' ');
        EXPECT_EQ(session->statusText(), "[Fail ] : " + status);
        break;
    }
    case Outcome::RESTART:
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(asking.captions);
        EXPECT_NE(boxes[0].find(RESTART), std::string::npos) << boxes[0];
        EXPECT_TRUE(session->isLinkFailed());
        EXPECT_TRUE(kgiRobotGuard::isSet(guardFile)) << "the record is written at once";
        EXPECT_FALSE(infoShown && (row.exchange == Exchange::INFO_AT_SWITCH_ON || row.exchange == Exchange::INFO_WINDOW));
        break;
    }
    EXPECT_FALSE(foreignServoValue) << "a servo value the board does not hold was read";
}

void SessionFault::runNextAct(const Row& row, NextAct act)
{
    const bool off = session->isLinkFailed();
    if (off || act == NextAct::SWITCH_ON) {
        // The user switches communication off and on; after a box that
        // said so, the robot is switched off and on first.
        if (row.outcome == Outcome::RESTART) board.powerCycle();
        asking.captions.clear();
        asking.texts.clear();
        ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
        const std::vector<std::string> asked =
            row.outcome == Outcome::RESTART ? std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"}
                                            : std::vector<std::string>{};
        EXPECT_EQ(asking.questions, asked) << "the question comes exactly when the box said to restart";
        EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
        EXPECT_EQ(linkRecord(), boardRecord());
    }
    asking.captions.clear();
    asking.texts.clear();
    switch (act) {
    case NextAct::SWITCH_ON: break;
    case NextAct::FOLLOW_POSE:
        setJoint(1, 25.0f);
        session->setSyncToRobot(true);
        ASSERT_TRUE(updateUntil([this] { return idle() && board.pose()[1] == 125; }));
        updates(10);
        EXPECT_EQ(board.pose(), modelPose()) << "the new pose arrives whole";
        break;
    case NextAct::ROBOT_INFO: {
        session->requestRobotInfo();
        ASSERT_TRUE(updateUntil([this] { return session->robotInfoState() != kgiRobotSession::INFO_READING; }));
        ASSERT_NE(session->robotInfo(), nullptr) << session->statusText();
        EXPECT_EQ(std::vector<uint32_t>(session->robotInfo(), session->robotInfo() + 24), boardRecord());
        break;
    }
    case NextAct::WRITE: {
        session->setDownloadRequest(1);
        ASSERT_TRUE(updateUntil([this] { return session->getDownloadRequest() == -1 && idle(); }, WRITE_WAIT));
        EXPECT_EQ(session->getStatusDetail(), "Motion Download Complete !") << session->statusText();
        const std::vector<uint8_t> image = board.image();
        EXPECT_FALSE(image.empty());
        EXPECT_EQ(image, imageWritten(link(), CH, image.size()));
        break;
    }
    }
    const std::vector<std::string> told = asking.captions;
    if (act == NextAct::WRITE)
        EXPECT_EQ(told, std::vector<std::string>{"ROBOT_COM_Me_TransferFinish"});
    else
        EXPECT_TRUE(told.empty()) << ::testing::PrintToString(asking.texts);
    EXPECT_FALSE(session->isLinkFailed());
}

TEST_P(SessionFault, TheBoardIsBroughtBackOrTheRobotRestartedAndTheNextActWorks)
{
    const Row& row = std::get<0>(GetParam());
    const NextAct act = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(runExchange(row));
    expectOutcome(row);
    ASSERT_NO_FATAL_FAILURE(runNextAct(row, act));
    const std::vector<std::string> misplaced = board.outOfPlaceLog();
    EXPECT_TRUE(misplaced.empty()) << "the board received bytes out of place: " << ::testing::PrintToString(misplaced);
    for (uint8_t n : board.played()) EXPECT_EQ(n, PLAYED + 1) << "only the motion asked for is played";
    EXPECT_TRUE(board.releasedServos().empty()) << ::testing::PrintToString(board.releasedServos());
}

std::string rowName(const ::testing::TestParamInfo<std::tuple<Row, NextAct>>& info)
{
    static const char* const ACTS[] = {"SwitchOn", "FollowPose", "RobotInformation", "Write"};
    return std::string(std::get<0>(info.param).name) + "_" + ACTS[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(OneFault, SessionFault, ::testing::Combine(::testing::ValuesIn(ROWS), ::testing::ValuesIn(NEXT_ACTS)),
                         rowName);

TEST_F(SessionFaultRig, AServoStuckOutsideItsRangeEndsThePoseReadToldAndTheNextActsWork)
{
    // Servo 2 reports a position the servos cannot take, every time it is
    // read: the pose read asks a few times, then ends as a failure that
    // names the servo; the model keeps its pose, the servos are held again,
    // and the board, which answered every byte, is not given up.
    guardFile = folder.path + "/robotrestart.txt";
    for (const uint8_t stuckAt : {uint8_t(200), uint8_t(5)}) {
        SCOPED_TRACE(int(stuckAt));
        ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
        asking.captions.clear();
        asking.texts.clear();
        setJoint(0, 20.0f);
        setJoint(2, -10.0f);
        session->sendCurrentPose();
        ASSERT_TRUE(updateUntil([this] { return idle(); }));
        kgiSimBoard::Faults f;
        f.stuckServo = 2;
        f.stuckAt = stuckAt;
        board.setFaults(f);
        session->requestPoseRead(0);
        ASSERT_TRUE(updateUntil([this] { return session->getPoseReadRequest() == -1 && idle(); }))
            << "the read ends by itself";
        EXPECT_EQ(session->statusText(), "[Fail ] : ROBOT_COM_Pose_ReadFailed ROBOT_COM_Servo_OutOfRange");
        EXPECT_EQ(link().badValueServo[CH], 2);
        EXPECT_EQ(link().badValue[CH], stuckAt);
        EXPECT_TRUE(asking.texts.empty()) << ::testing::PrintToString(asking.texts);
        EXPECT_FALSE(session->isLinkFailed());
        EXPECT_FLOAT_EQ(table().getJointAngleByName(character, "J0"), 20.0f);
        EXPECT_FLOAT_EQ(table().getJointAngleByName(character, "J2"), -10.0f);
        EXPECT_TRUE(board.releasedServos().empty());

        // Robot Information, then a pose sent.
        session->requestRobotInfo();
        ASSERT_TRUE(updateUntil([this] { return session->robotInfoState() != kgiRobotSession::INFO_READING; }));
        ASSERT_NE(session->robotInfo(), nullptr) << session->statusText();
        EXPECT_EQ(linkRecord(), boardRecord());
        setJoint(1, 25.0f);
        session->sendCurrentPose();
        ASSERT_TRUE(updateUntil([this] { return idle() && board.pose()[1] == 125; }));
        EXPECT_EQ(board.pose(), modelPose());
        EXPECT_TRUE(asking.texts.empty()) << ::testing::PrintToString(asking.texts);
        EXPECT_TRUE(asking.questions.empty());
        EXPECT_FALSE(kgiRobotGuard::isSet(guardFile));
        EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
        board.setFaults(kgiSimBoard::Faults());
    }
}

TEST_F(SessionFaultRig, AStrayAcceptanceAheadOfARefusedBlockIsNoAcceptance)
{
    // The board refuses the first block of a write with "X" and goes back
    // to 9600; a stray "!" comes just ahead of the refusal, with it or on
    // its own. Whether the board took the block cannot be known: nothing
    // more of the transfer is sent (a block at 115200 would reach the board
    // garbled), the write is told as broken and the robot to be restarted.
    for (const bool oneBlock : {true, false}) {
        SCOPED_TRACE(oneBlock ? "in one block" : "byte by byte");
        ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
        asking.captions.clear();
        asking.texts.clear();
        const unsigned blocksBefore = board.blocksReceived();
        kgiSimBoard::Faults f;
        f.rejectBlock = 0;
        f.holdAnswer = 5;  // FA, EC, the two length bytes, "?", then the first block
        board.setFaults(f);
        session->setDownloadRequest(1);
        ASSERT_TRUE(updateUntil([this] { return board.holding(); }, WRITE_WAIT));
        ASSERT_GE(link().imageLength[CH], 2 * kgiRobotLink::BLOCK_VALUES) << "the first block is not the last";
        if (oneBlock) {
            board.releaseHeldBehind('!');
        } else {
            const uint64_t before = link().wireIn[CH];
            board.sendStray('!');
            ASSERT_TRUE(updateUntil([&] { return link().wireIn[CH] > before && !link().inFlight[CH]; }));
            board.releaseHeld();
        }
        const int port = link().portHandle[CH];
        ASSERT_TRUE(kgiTestWaitUntil([&] { return platform::serialBytesWaiting(port) >= (oneBlock ? 2 : 1); }, [] {}));
        ASSERT_TRUE(updateUntil([this] { return session->getDownloadRequest() == -1 && over(); }, WRITE_WAIT));
        updates(20);
        EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
        EXPECT_EQ(board.blocksReceived() - blocksBefore, 1u) << "no block after the refused one";
        EXPECT_TRUE(session->isLinkFailed());
        EXPECT_EQ(asking.captions, std::vector<std::string>{"Warning - 103"});
        EXPECT_EQ(asking.texts, std::vector<std::string>{"ROBOT_COM_Wr_TransferBroken\nROBOT_COM_Line_Disturbed\n"
                                                         "ROBOT_COM_Wr_MayBeWritten\n" + std::string(RESTART)});
        EXPECT_TRUE(kgiRobotGuard::isSet(guardFile));
        board.setFaults(kgiSimBoard::Faults());
        board.powerCycle();
        board.clearReceived();
        ASSERT_TRUE(kgiRobotGuard::clear(guardFile));
    }
}

} // namespace
