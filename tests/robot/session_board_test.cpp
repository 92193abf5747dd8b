// The robot session against the simulated board: pose sends, the update
// steps (status words, pose reads, downloads, skipped commands, a board that
// falls silent), download results, and the bounded waits.
#include "robot/session_fixture_test.h"

#include "kgiRobotGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using kgiTestSession::SessionFixture;
using kgiTestSession::WRITE_WAIT;
using kgiTestSession::SessionOnBoard;

std::vector<int> boardPose(kgiSimBoard& board)
{
    const std::vector<uint8_t> p = board.pose();
    return std::vector<int>(p.begin(), p.end());
}

// The servo values the fixture's pose gives: J0..J5 as set, the rest 100.
std::vector<int> expectedPose(const std::vector<int>& first6)
{
    std::vector<int> v(24, 100);
    for (size_t i = 0; i < first6.size(); ++i) v[i] = first6[i];
    return v;
}

TEST_F(SessionOnBoard, PoseGoesOutOnlyWhenServosChangedAtTheSpeedTheirNumberGives)
{
    // The first send after construction changes every servo.
    session->sendCurrentPose();
    ASSERT_TRUE(updateUntil([this] { return idle() && boardPose(board) == expectedPose({100, 100, 100, 100, 100, 180}); }));
    EXPECT_EQ(lastPoseSpeed(), 3);

    const struct {
        int joints;          // J0..J(n-1) turned by 5 degrees more
        const char* line;    // the standard-error line, empty: none
        int speed;           // -1: nothing sent
    } cases[] = {{0, "", -1}, {5, "speed=15 \n", 15}, {6, "speed=3 \n", 3}};
    float turn = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.joints);
        turn += 5.0f;
        for (int j = 0; j < c.joints; ++j) setJoint(j, turn);
        board.clearReceived();
        testing::internal::CaptureStderr();
        session->sendCurrentPose();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(session->getChangedServoCount(), c.joints);
        if (c.speed < 0) {
            EXPECT_EQ(err, "");
            EXPECT_TRUE(updateUntil([this] { return idle(); }));
            EXPECT_TRUE(board.received().empty());
            continue;
        }
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        EXPECT_EQ(session->getStatusDetail(), "Pose Request");
        std::vector<int> first6(6, 100);
        first6[5] = 180;
        for (int j = 0; j < c.joints; ++j) first6[j] = std::min(first6[j] + int(turn), 190);
        EXPECT_TRUE(updateUntil([&] { return idle() && boardPose(board) == expectedPose(first6); }));
        EXPECT_EQ(lastPoseSpeed(), c.speed);
    }
}

TEST_F(SessionOnBoard, AfterTheRobotMovedWithoutAPoseOfTheEditorsTheScreensPoseGoesWholeThenSmallEditsGoFast)
{
    // The robot holds the last pose the editor sent, or a pose the editor
    // does not know: after a motion it played, a Play of the time line it
    // did not follow, Servo Release. The screen's pose then goes whole at
    // the speed for a large change, even where it is the pose sent last;
    // once the robot holds it, a change of one joint goes at speed 15.
    session->setSyncToRobot(true);
    setJoint(1, 10.0f);
    ASSERT_TRUE(updateUntil([this] { return idle() && boardPose(board) == expectedPose({100, 110, 100, 100, 100, 180}); }));
    ASSERT_TRUE(session->isRobotPoseKnown());

    const struct Row {
        const char* what;
        std::function<void()> act;  // leaves the robot where the editor does not know
    } rows[] = {
        {"a motion the board holds (Play on Robot), idle at first, then busy",
         [&] {
             board.playIdlePolls = 3;
             board.playPolls = 5;
             ASSERT_TRUE(session->playMotion(0));
             ASSERT_TRUE(updateUntil([this] { return !session->isMotionRunning(); }));
         }},
        {"a Play of the time line the robot did not follow, then the tick",
         [&] {
             session->setSyncToRobot(false);
             for (int i = 0; i < 10; ++i) session->poll();
             ASSERT_TRUE(updateUntil([this] { return idle(); }));
             session->setSyncToRobot(true);
         }},
        {"Servo Release, then the tick",
         [&] {
             session->setSyncToRobot(false);
             session->requestPoseRead(0);
             ASSERT_TRUE(updateUntil([this] { return link().poseRead[CH] == 12; }));
             ASSERT_TRUE(session->stopPoseRead());
             ASSERT_TRUE(updateUntil([this] { return link().poseRead[CH] == 0 && idle(); }));
             // The model took the read pose: the screen's is set again.
             setJoint(0, 0.0f);
             setJoint(1, 10.0f);
             session->setSyncToRobot(true);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(updateUntil([this] { return idle(); }));
        board.clearReceived();
        ASSERT_NO_FATAL_FAILURE(r.act());
        ASSERT_TRUE(updateUntil([this] { return idle() && lastPoseSpeed() >= 0; }));
        EXPECT_EQ(lastPoseSpeed(), 3) << "the pose went as a small change";
        EXPECT_EQ(boardPose(board), expectedPose({100, 110, 100, 100, 100, 180}));
        EXPECT_TRUE(session->isRobotPoseKnown());

        board.clearReceived();
        setJoint(1, 12.0f);
        ASSERT_TRUE(updateUntil([this] { return idle() && lastPoseSpeed() >= 0; }));
        EXPECT_EQ(lastPoseSpeed(), 15);
        EXPECT_EQ(boardPose(board), expectedPose({100, 112, 100, 100, 100, 180}));
        setJoint(1, 10.0f);
        ASSERT_TRUE(updateUntil([this] { return idle() && boardPose(board)[1] == 110; }));
    }
    EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
}

TEST_F(SessionOnBoard, PlaysWriteSendsItsFirstPoseByTheOneSpeedRule)
{
    // Play's write ends with the motion's first pose, and it goes as every
    // pose goes: fast only for a change of at most five servos from a pose
    // the robot is known to hold, else whole at the slow speed.
    keyMotion({0, 10}, {{0, 20}, {10, 10}});
    world->setFrameRange(0.0f, 10.0f);
    world->setCurrentTime(0.0f);
    session->setRemoconFolder(folder.path, folder.path + "/list.txt");
    const struct Row {
        const char* what;
        std::function<void()> before;
        int speed;
    } rows[] = {
        {"right after a switch-on",
         [&] {
             ASSERT_TRUE(session->openLink());
             ASSERT_TRUE(updateUntil([this] { return !session->isInfoReading() && idle(); }));
         },
         3},
        {"after Play on Robot and an edit",
         [&] {
             ASSERT_TRUE(session->playMotion(0));
             ASSERT_TRUE(updateUntil([this] { return idle() && !session->isMotionRunning(); }));
             ASSERT_TRUE(table().addJointKeyByName(character, jointName(2), 10.0f, 15.0f));
         },
         3},
        {"after the robot followed the pose the motion starts from",
         [&] {
             session->setSyncToRobot(true);
             ASSERT_TRUE(updateUntil([this] { return idle() && lastPoseSpeed() >= 0; }));
             session->setSyncToRobot(false);
             ASSERT_TRUE(table().addJointKeyByName(character, jointName(2), 10.0f, 25.0f));
         },
         15},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_NO_FATAL_FAILURE(r.before());
        ASSERT_TRUE(updateUntil([this] { return idle(); }));
        board.clearReceived();
        ASSERT_EQ(session->compileMotion(0), kgiRobotConnection::MOTION_NEW);
        ASSERT_TRUE(session->downloadMotion());
        ASSERT_TRUE(updateUntil([this] { return idle() && lastPoseSpeed() >= 0; }));
        EXPECT_EQ(lastPoseSpeed(), r.speed);
        EXPECT_EQ(boardPose(board), expectedPose({100, 110, 100, 100, 100, 180})) << "the motion's first pose";
        ASSERT_TRUE(session->readyDownloadedMotion());
    }
    EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
}

TEST_F(SessionOnBoard, AServoPastTheBoardRangeIsSentAsTheBoundAndNamed)
{
    setJoint(5, 20.0f);   // 200
    setJoint(1, -89.0f);  // 11
    table().applyJointAngle(character->findNode("J2"), -95.0f, table().findJoint("J2"), 10.0f);  // 5
    testing::internal::CaptureStderr();
    session->sendCurrentPose();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(updateUntil([&] { return idle() && boardPose(board) == expectedPose({100, 11, 10, 100, 100, 190}); }));
    EXPECT_NE(err.find("servo 5"), std::string::npos) << err;
    EXPECT_NE(err.find("servo 2"), std::string::npos) << err;
    EXPECT_EQ(err.find("servo 1"), std::string::npos) << err;
}

class SessionDuringInfoRead : public SessionOnBoard {
protected:
    SessionDuringInfoRead() { readInfoFirst = false; }
    // Once the board has said that it plays nothing, the switch-on's
    // information read runs.
    void SetUp() override
    {
        SessionOnBoard::SetUp();
        ASSERT_TRUE(updateUntil([this] { return link().infoRead[CH] != 0; }));
    }
};

TEST_F(SessionDuringInfoRead, APoseRefusedDuringTheInformationReadReachesTheBoardAfterIt)
{
    setJoint(0, 30.0f);
    ASSERT_NE(link().infoRead[CH], 0u);
    session->sendCurrentPose();
    EXPECT_GT(link().Cmd_Skip[CH], 0u) << "the link refused the pose";
    session->setSyncToRobot(true);
    EXPECT_TRUE(updateUntil([&] { return idle() && boardPose(board) == expectedPose({130, 100, 100, 100, 100, 180}); }));
}

TEST_F(SessionDuringInfoRead, UpdateShowsBusyAndReadyAndTheInformationRead)
{
    std::set<std::string> words, details;
    EXPECT_TRUE(updateUntil([&] {
        words.insert(session->getStatusWord());
        details.insert(session->getStatusDetail());
        return !session->isInfoReading() && idle();
    }));
    EXPECT_TRUE(words.count("Busy ") && words.count("Ready"));
    EXPECT_TRUE(details.count("ROBO Info Reading..."));
    EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !");
    EXPECT_TRUE(updateUntil([this] { return session->getStatusWord() == "Ready"; }));
    EXPECT_EQ(session->statusText(), "[Ready] : ROBO Info Read Complete !");
}

class SessionPoseRead : public SessionDuringInfoRead {
protected:
    void prepareBoard() override { board.servo[0] = 130; board.servo[1] = 85; }
};

TEST_F(SessionPoseRead, APoseReadRefusedDuringTheInformationReadStartsAfterItThenStops)
{
    session->requestPoseRead(0);
    session->update();
    EXPECT_EQ(session->getPoseReadRequest(), 0) << "refused: still pending";
    ASSERT_TRUE(updateUntil([this] { return session->getPoseReadRequest() == 10; }));
    // Running: every update copies the board's servos into the model.
    ASSERT_TRUE(updateUntil([this] {
        return std::abs(table().getJointAngleByName(character, "J0") - 30.0f) < 1e-3f &&
               std::abs(table().getJointAngleByName(character, "J1") + 15.0f) < 1e-3f;
    }));
    EXPECT_EQ(session->getStatusDetail(), "Pose Read Complete !");
    EXPECT_TRUE(updateUntil([this] { return link().poseRead[CH] == 12; }));
    EXPECT_TRUE(session->stopPoseRead());
    EXPECT_EQ(session->getPoseReadRequest(), -1);
    EXPECT_TRUE(updateUntil([this] { return link().poseRead[CH] == 0 && idle(); }));
    EXPECT_FALSE(session->stopPoseRead());
}

TEST_F(SessionOnBoard, APoseReadPosesTheModelOnlyWithValuesTheBoardSent)
{
    // The model takes a read pose only once a whole reading of the board's
    // values is in, and only for the servos read (a read of the upper body
    // reads banks 1 and 2, not bank 0 where J0..J5 are): a read that fails
    // before, or values it did not read, leave the user's pose as it was.
    struct Case {
        const char* what;
        int mode;
        int silentFrom;  // the board's answer it holds back for good (-1: none)
        const char* detail;
    } cases[] = {
        {"reads the upper body", 1, -1, "Pose Read Complete !"},
        // Answers #0..#32 release the servos; #33 asks for bank 0, #34 is
        // servo 0's position. The link is lost then: the last case.
        {"falls silent before the first value", 0, 34, "ROBOT_COM_Pose_ReadFailed ROBOT_COM_No_Reply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(updateUntil([this] { return idle(); }));
        setJoint(0, 20.0f);
        setJoint(1, -10.0f);
        kgiSimBoard::Faults f;
        f.holdAnswer = c.silentFrom;
        board.setFaults(f);
        session->setStatus("", "-");
        session->requestPoseRead(c.mode);
        std::set<std::string> details;
        EXPECT_TRUE(updateUntil([&] {
            details.insert(session->getStatusDetail());
            return session->isLinkFailed() || (session->getPoseReadRequest() == 10 && link().poseReadRounds[CH] >= 2);
        }));
        details.insert(session->getStatusDetail());
        EXPECT_EQ(session->getStatusDetail(), c.detail);
        if (c.silentFrom >= 0) {
            EXPECT_EQ(details.count("Pose Read Complete !"), 0u) << "never complete";
        }
        EXPECT_FLOAT_EQ(table().getJointAngleByName(character, "J0"), 20.0f);
        EXPECT_FLOAT_EQ(table().getJointAngleByName(character, "J1"), -10.0f);
        session->stopPoseRead();
    }
}

TEST_F(SessionDuringInfoRead, AWriteThatCommunicationOffKeptFromBeginningIsTold)
{
    // Asked for while the switch-on read runs, the write waits; switched
    // off before it could begin, it is dropped, and the user hears so.
    session->setDownloadRequest(1);
    session->update();
    ASSERT_EQ(session->getDownloadRequest(), 1);
    const uint64_t before = board.bytesIn();
    EXPECT_TRUE(kgiTestWaitUntil([this] { return session->readyToClose(); }, [] {}));
    EXPECT_EQ(session->getDownloadRequest(), -1);
    EXPECT_EQ(services.captions, std::vector<std::string>{"Error"});
    EXPECT_EQ(services.texts, std::vector<std::string>{"ROBOT_COM_Wr_NotBegun\nROBOT_COM_Wr_NotWritten"});
    EXPECT_EQ(link().download[CH], 0u);
    EXPECT_LT(board.bytesIn() - before, 60u) << "the read ends, no write begins";
    EXPECT_TRUE(board.image().empty());
}

TEST_F(SessionDuringInfoRead, ADownloadRefusedDuringTheInformationReadIsRetriedAndReported)
{
    session->setDownloadRequest(1);
    session->update();
    EXPECT_EQ(session->getDownloadRequest(), 1) << "refused: retried by the next update";
    EXPECT_TRUE(updateUntil([this] { return session->getDownloadRequest() == -2; }));
    EXPECT_TRUE(updateUntil([this] { return session->getDownloadRequest() == -1; }, WRITE_WAIT));
    EXPECT_EQ(session->getStatusDetail(), "Motion Download Complete !");
    EXPECT_EQ(services.captions, std::vector<std::string>{"ROBOT_COM_Me_TransferFinish"});
    EXPECT_EQ(services.texts, std::vector<std::string>{"ROBOT_COM_Me_TransferFinish"});
    EXPECT_FALSE(board.image().empty());
}

TEST_F(SessionOnBoard, ARefusedTransferIsAFailureNotACompletionNorALostLink)
{
    // The board refuses a block with "X", or answers the "?" that opens the
    // transfer with anything but "!", and goes back to 9600 at once: the user
    // hears that the transfer failed (a refusal as a refusal) and that the
    // motions were not written, communication stays on, and the board hears
    // nothing more of the transfer than the closing byte, at 9600.
    const std::string refused = "ROBOT_COM_Wr_TransferFail";
    const std::string broken = "ROBOT_COM_Wr_TransferBroken ROBOT_COM_Line_Disturbed";
    struct Case {
        const char* what;
        int rejectBlock;  // from the last: -1 the last block, 0 none
        bool rejectFirst;
        uint8_t question;
        const std::string& detail;
    } cases[] = {
        {"the first block", 0, true, '!', refused},
        {"the last block", -1, false, '!', refused},
        {"\"X\" to the question", 0, false, 'X', refused},
        {"another answer to the question", 0, false, 'Y', broken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(updateUntil([this] { return idle(); }));
        services.captions.clear();
        services.texts.clear();
        board.clearReceived();
        kgiSimBoard::Faults f;
        f.rejectBlock = 1000;  // none until the image's size is known
        f.questionAnswer = c.question;
        board.setFaults(f);
        session->setDownloadRequest(1);
        ASSERT_TRUE(updateUntil([this] { return session->getDownloadRequest() == -2; }));
        const int blocks = (link().imageLength[CH] + 127) / 128;
        if (c.rejectFirst) f.rejectBlock = 0;
        if (c.rejectBlock < 0) f.rejectBlock = blocks - 1;
        board.setFaults(f);
        ASSERT_TRUE(updateUntil([this] { return session->getDownloadRequest() == -1; }, WRITE_WAIT));
        EXPECT_EQ(session->getStatusWord(), "Fail ");
        EXPECT_EQ(session->getStatusDetail(), c.detail);
        EXPECT_EQ(services.captions, std::vector<std::string>{"Error"});
        EXPECT_EQ(services.texts, std::vector<std::string>{c.detail + "\nROBOT_COM_Wr_NotWritten"});
        ASSERT_TRUE(updateUntil([this] { return idle(); }));
        EXPECT_FALSE(session->isLinkFailed());

        const std::vector<kgiSimBoard::Received> got = board.received();
        size_t lastFast = 0;
        size_t fast = 0;
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i].baud == 115200) lastFast = i, ++fast;
        std::vector<uint8_t> after;
        for (size_t i = lastFast + 1; i < got.size(); ++i) after.push_back(got[i].byte);
        EXPECT_EQ(after, std::vector<uint8_t>{0xFB}) << "only the closing byte, at 9600";
        if (c.question != '!') {
            EXPECT_EQ(fast, 3u) << "the length and one \"?\", no block";
        }
        EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
        EXPECT_TRUE(board.image().empty());
    }

    // downloadMotion (Play's write) says the same, that the robot was not
    // started, and names no entry.
    services.captions.clear();
    services.texts.clear();
    session->setRemoconFolder(folder.path, folder.path + "/list.txt");
    link().buildRemoteFile(1, 0, CH);
    kgiSimBoard::Faults f;
    f.rejectBlock = 0;
    board.setFaults(f);
    EXPECT_FALSE(session->downloadMotion());
    EXPECT_EQ(services.texts,
              std::vector<std::string>{refused + "\nROBOT_COM_Wr_NotWritten\nROBOT_COM_Wr_NotStarted"});
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/list.txt"));
}

TEST_F(SessionOnBoard, AGarbledAnswerInATransferIsNoRefusalAndTheRobotIsToBeRestarted)
{
    // A garbled answer is no refusal: the user hears that the transfer
    // failed on a disturbed line, and what the robot holds as far as the
    // program knows it: its old motions while no block has gone out, after
    // that perhaps the new ones. Where the board stands cannot be known (a
    // changed echo, or any fault at the transfer speed): nothing more is
    // written to it, communication goes off and the one box says to switch
    // the robot off and on.
    struct Case {
        const char* what;
        uint32_t blocksFirst;  // blocks written before the garbled answer (0: the opening FA's)
        const char* held;
    } cases[] = {
        {"the opening byte", 0, "ROBOT_COM_Wr_NotWritten"},
        {"a block's answer", 2, "ROBOT_COM_Wr_MayBeWritten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The robot switched off and on, and communication on again.
        session.reset();
        board.powerCycle();
        session = newSession();
        ASSERT_TRUE(kgiPointPortAt(link(), 1, board.devicePath()));
        ASSERT_TRUE(session->openLink());
        ASSERT_TRUE(updateUntil([this] { return idle(); }));
        services.captions.clear();
        services.texts.clear();
        const uint64_t written = board.bytesIn();
        kgiSimBoard::Faults f;
        f.wrongAnswers = 1;
        if (c.blocksFirst == 0) board.setFaults(f);
        session->setDownloadRequest(1);
        if (c.blocksFirst > 0) {
            ASSERT_TRUE(updateUntil([&] { return link().blockIndex[CH] == c.blocksFirst; }));
            board.setFaults(f);
        }
        ASSERT_TRUE(updateUntil([this] { return session->getDownloadRequest() == -1; }, WRITE_WAIT));
        EXPECT_EQ(session->getStatusWord(), "Fail ");
        EXPECT_EQ(session->getStatusDetail(), "ROBOT_COM_Wr_TransferBroken ROBOT_COM_Line_Disturbed");
        EXPECT_EQ(services.captions, std::vector<std::string>{"Warning - 103"});
        EXPECT_EQ(services.texts, std::vector<std::string>{std::string("ROBOT_COM_Wr_TransferBroken\nROBOT_COM_Line_Disturbed\n") +
                                                           c.held + "\nROBOT_COM_Restart_Robot"});
        EXPECT_TRUE(session->isLinkFailed());
        const uint64_t atFault = board.bytesIn();
        for (int i = 0; i < 50; ++i) session->update();
        EXPECT_EQ(board.bytesIn(), atFault) << "nothing more is written to the board";
        EXPECT_GT(atFault, written);
        EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
        EXPECT_TRUE(board.image().empty());
        board.setFaults(kgiSimBoard::Faults());
    }
}

TEST_F(SessionOnBoard, AWriteCutByTheBoardIsToldAsAFailedWriteThatWroteNothing)
{
    // The board stops answering in the middle of a write: it falls silent,
    // or it is reset (switched off and on: back at 9600, where the link's
    // bytes at the transfer speed reach it garbled). Either way the box
    // says first that the write failed, as every failed write does, then
    // why and what the robot holds.
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "silent");
        if (session->isLinkFailed()) {
            // As the box said: the robot switched off and on.
            session.reset();
            board.setFaults(kgiSimBoard::Faults());
            board.powerCycle();
            session = newSession();
            ASSERT_TRUE(kgiPointPortAt(link(), 1, board.devicePath()));
            ASSERT_TRUE(session->openLink());
            ASSERT_TRUE(updateUntil([this] { return !session->isInfoReading() && idle(); }));
            services.captions.clear();
            services.texts.clear();
        }
        session->setDownloadRequest(1);
        ASSERT_TRUE(updateUntil([this] { return link().download[CH] == 310; }));
        if (reset) {
            board.powerCycle();
        } else {
            kgiSimBoard::Faults f;
            f.silent = true;
            board.setFaults(f);
        }
        ASSERT_TRUE(updateUntil([this] { return session->isLinkFailed(); }, WRITE_WAIT));
        EXPECT_EQ(services.captions, std::vector<std::string>{"Warning - 102"});
        EXPECT_EQ(services.texts, std::vector<std::string>{"ROBOT_COM_Wr_TransferBroken\nROBOT_COM_No_Reply\n"
                                                           "ROBOT_COM_Wr_NotWritten\nROBOT_COM_Restart_Robot"});
        EXPECT_EQ(session->getDownloadRequest(), -1);
        EXPECT_EQ(session->statusText(), "[Fail ] : ROBOT_COM_Wr_TransferBroken ROBOT_COM_No_Reply");
    }
}

TEST_F(SessionOnBoard, ACableUnpluggedInATransferIsToldInTheOneBoxOfTheLostLink)
{
    // The board falls silent at the transfer speed and its port has gone:
    // the way back to 9600 cannot open it again. One box says all of it in
    // plain words, no "Error - 003" of the link's own.
    session->setDownloadRequest(1);
    ASSERT_TRUE(updateUntil([this] { return link().download[CH] == 310; }));
    kgiSimBoard::Faults f;
    f.silent = true;
    board.setFaults(f);
    ASSERT_TRUE(kgiPointPortAt(link(), 1, "/nonexistent/tty"));
    ASSERT_TRUE(updateUntil([this] { return session->isLinkFailed(); }, WRITE_WAIT));
    EXPECT_EQ(link().reopenFailed[CH], 9600u);
    EXPECT_EQ(services.captions, std::vector<std::string>{"Warning - 102"});
    EXPECT_EQ(services.texts,
              std::vector<std::string>{"ROBOT_COM_Wr_TransferBroken\nROBOT_COM_No_Reply\nROBOT_COM_Port_NotReopened\n"
                                       "ROBOT_COM_Wr_NotWritten\nROBOT_COM_Restart_Robot"});
    EXPECT_EQ(session->statusText(),
              "[Fail ] : ROBOT_COM_Wr_TransferBroken ROBOT_COM_No_Reply ROBOT_COM_Port_NotReopened");
}

TEST_F(SessionOnBoard, ALateAnswerAtTheTransferSpeedIsToldAsLateAndTheRobotToBeRestarted)
{
    // A block's "!" or the last "E" comes after the link has given up
    // waiting for it: the board answered, late. Where it stands at the
    // transfer speed the link cannot bring back, so it is given up: one
    // box, a robot that answered late, never a disturbed line.
    link().guardFile = folder.path + "/robotrestart.txt";
    link().buildRemoteFile(1, 0, CH);
    const int blocks = (link().imageLength[CH] + 127) / 128;
    ASSERT_GE(blocks, 2);
    // Answers: FA, EC, the two length bytes, "!" to the "?" (#0..#4), then
    // one per block.
    const struct {
        const char* what;
        int answer;
    } cases[] = {{"the first block's \"!\"", 5}, {"the last block's \"E\"", 4 + blocks}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (session->isLinkFailed()) {
            // As the box said: the robot switched off and on.
            session.reset();
            board.powerCycle();
            kgiRobotGuard::clear(folder.path + "/robotrestart.txt");
            session = newSession();
            link().guardFile = folder.path + "/robotrestart.txt";
            ASSERT_TRUE(kgiPointPortAt(link(), 1, board.devicePath()));
            ASSERT_TRUE(session->openLink());
            ASSERT_TRUE(updateUntil([this] { return !session->isInfoReading() && idle(); }));
        }
        services.captions.clear();
        services.texts.clear();
        kgiSimBoard::Faults f;
        f.holdAnswer = c.answer;
        board.setFaults(f);
        session->setDownloadRequest(1);
        ASSERT_TRUE(updateUntil([this] { return link().ioState[CH] == kgiRobotLink::IO_WAITOUT; }, WRITE_WAIT));
        board.releaseHeld();
        ASSERT_TRUE(updateUntil([this] { return session->isLinkFailed(); }, WRITE_WAIT));
        EXPECT_EQ(services.captions, std::vector<std::string>{"Warning - 102"});
        EXPECT_EQ(services.texts, std::vector<std::string>{"ROBOT_COM_Wr_TransferBroken\nROBOT_COM_Late_Reply\n"
                                                           "ROBOT_COM_Wr_MayBeWritten\nROBOT_COM_Restart_Robot"});
        EXPECT_EQ(session->statusText(), "[Fail ] : ROBOT_COM_Wr_TransferBroken ROBOT_COM_Late_Reply");
        EXPECT_TRUE(kgiRobotGuard::isSet(link().guardFile));
        EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
    }
    kgiRobotGuard::clear(link().guardFile);
}

TEST_F(SessionOnBoard, APortThatCannotBeOpenedAtTheTransferSpeedGivesTheBoardUpWithTheCause)
{
    // The adapter cannot run at 115200: after the board took EC, the port
    // does not open at the transfer speed. The board waits at that speed,
    // so nothing more is written to it (nothing at 9600); the restart
    // record is set and the one box names the port, not a disturbed line.
    link().guardFile = folder.path + "/robotrestart.txt";
    const std::string slowOnly = board.slowOnlyPath();
    ASSERT_FALSE(slowOnly.empty());
    ASSERT_TRUE(kgiPointPortAt(link(), 1, slowOnly));
    board.clearReceived();
    session->setDownloadRequest(1);
    ASSERT_TRUE(updateUntil([this] { return session->isLinkFailed(); }, WRITE_WAIT));
    for (int i = 0; i < 20; ++i) session->update();
    EXPECT_EQ(services.captions, std::vector<std::string>{"Warning - 102"});
    EXPECT_EQ(services.texts, std::vector<std::string>{"ROBOT_COM_Wr_TransferBroken\nROBOT_COM_Port_NotOpenedFast\n"
                                                       "ROBOT_COM_Wr_NotWritten\nROBOT_COM_Restart_Robot"});
    EXPECT_EQ(session->statusText(), "[Fail ] : ROBOT_COM_Wr_TransferBroken ROBOT_COM_Port_NotOpenedFast");
    EXPECT_TRUE(kgiRobotGuard::isSet(link().guardFile));
    std::vector<uint8_t> got;
    for (const kgiSimBoard::Received& r : board.received()) got.push_back(r.byte);
    EXPECT_EQ(got, (std::vector<uint8_t>{0xFA, 0xEC})) << "nothing after the switch to the transfer speed";
    EXPECT_EQ(board.speed(), 115200u);
    kgiRobotGuard::clear(link().guardFile);
}

TEST_F(SessionOnBoard, DownloadMotionThatEndsWellNamesTheSystemEntry)
{
    session->setRemoconFolder(folder.path, folder.path + "/list.txt");
    link().buildRemoteFile(1, 0, CH);
    EXPECT_TRUE(session->downloadMotion());
    std::ifstream in(folder.path + "/list.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[31], "32: [SYSTEM DATA]");
    EXPECT_TRUE(services.captions.empty());
}

// The session whose status line a clock records while Play's waits run:
// the clock is read at every turn of a wait.
kgiRobotSession* statusWatched = nullptr;
std::vector<std::string> statusSeen;
double statusRecordingClock()
{
    if (statusWatched) statusSeen.push_back(statusWatched->statusText());
    return kgiTestSession::steppingClock();
}

TEST_F(SessionOnBoard, AfterPlaysWriteTheStatusLineSaysWhatTheEditorWaitsFor)
{
    // Play's write has ended; on a slow board the robot then takes the
    // motion's first pose for a while, during which the editor takes no
    // click. All that time the status line says so; then the robot starts.
    session->setRemoconFolder(folder.path, folder.path + "/list.txt");
    link().buildRemoteFile(1, 0, CH);
    kgiSimBoard::Faults slow;
    slow.busyPolls = 20;
    board.setFaults(slow);
    ASSERT_TRUE(session->downloadMotion());
    statusSeen.clear();
    statusWatched = session.get();
    session->setTimeSource(statusRecordingClock);
    const bool started = session->playDownloadedMotion(true);
    statusWatched = nullptr;
    session->setTimeSource(kgiTestSession::steppingClock);
    EXPECT_TRUE(started);
    const std::string waiting = "[Busy ] : ROBOT_COM_Wr_WaitingPose";
    EXPECT_GT(std::count(statusSeen.begin(), statusSeen.end(), waiting), 20) << ::testing::PrintToString(statusSeen);
    EXPECT_EQ(session->statusText(), "[Busy ] : Motion Download Complete !");
    EXPECT_EQ(services.captions, std::vector<std::string>{"ROBOT_COM_Me_TransferFinish"});
    ASSERT_TRUE(updateUntil([this] { return !board.played().empty(); }));
    EXPECT_EQ(board.played(), std::vector<uint8_t>{32});
}

TEST_F(SessionOnBoard, PlayAfterTheLinkWasClosedAndOpenedWritesAgainWhateverTheBoardHeld)
{
    // Play writes the motion; the same Play again starts the robot without
    // writing. The link is then closed and opened again, and meanwhile
    // another program writes the board: Play cannot know what the board
    // holds now, so it writes the motion again before the robot starts.
    session->setRemoconFolder(folder.path, folder.path + "/list.txt");
    keyMotion({0, 10, 20}, {{0, 20, 10}, {0, 0, 15}});
    // Play with the robot following, as the play button does it (the
    // question before a write answered Yes): whether it wrote.
    const auto play = [this] {
        const kgiRobotConnection::MotionCompile compiled = session->compileMotion(0);
        EXPECT_TRUE(compiled == kgiRobotConnection::MOTION_NEW || compiled == kgiRobotConnection::MOTION_HELD);
        const bool write = compiled == kgiRobotConnection::MOTION_NEW;
        if (write) {
            EXPECT_TRUE(session->downloadMotion());
        }
        EXPECT_TRUE(session->playDownloadedMotion(false));
        return write;
    };
    ASSERT_TRUE(play());
    const std::vector<uint8_t> written = board.image();
    ASSERT_FALSE(written.empty());
    ASSERT_FALSE(play()) << "the board holds what Play wrote";

    ASSERT_TRUE(updateUntil([this] { return idle(); }));
    ASSERT_TRUE(session->closeLink());
    std::vector<uint8_t> other = written;
    for (size_t i = 16; i < other.size(); ++i) other[i] = static_cast<uint8_t>(other[i] ^ 0x11);
    board.replaceImage(other);
    ASSERT_TRUE(session->openLink());
    ASSERT_TRUE(updateUntil([this] { return !session->isInfoReading() && idle(); }));

    EXPECT_TRUE(play()) << "Play writes first";
    ASSERT_TRUE(updateUntil([this] { return board.played().size() == 3; }));
    EXPECT_EQ(board.played(), (std::vector<uint8_t>{32, 32, 32}));
    // The board holds Play's motion again; only its time stamp (bytes
    // 8..13) may differ.
    const auto unstamped = [](std::vector<uint8_t> image) {
        if (image.size() > 13) std::fill(image.begin() + 8, image.begin() + 14, 0);
        return image;
    };
    EXPECT_EQ(unstamped(board.image()), unstamped(written));
    EXPECT_EQ(services.captions, std::vector<std::string>{}) << ::testing::PrintToString(services.texts);
}

TEST_F(SessionOnBoard, BaseImageRequestWithoutTheFileIsDroppedWithOneBox)
{
    ASSERT_TRUE(updateUntil([this] { return idle(); }));
    const uint64_t before = board.bytesIn();
    session->setDownloadRequest(9);
    session->update();
    EXPECT_EQ(session->getDownloadRequest(), -1);
    EXPECT_EQ(session->getStatusWord(), "Fail ");
    EXPECT_EQ(session->getStatusDetail(), "ROBOT_COM_Wr_NoBaseImage");
    for (int i = 0; i < 20; ++i) session->update();
    EXPECT_EQ(services.captions, std::vector<std::string>{"Error - 006"}) << "the link's box only";
    EXPECT_EQ(board.bytesIn(), before);
}

TEST_F(SessionOnBoard, SkippedCommandsAreShownOnceAndTheCountCleared)
{
    link().Cmd_Skip[CH] = 3;
    session->update();
    EXPECT_EQ(session->getStatusDetail(), "SomeCommand Skipped");
    EXPECT_EQ(link().Cmd_Skip[CH], 0u);
    session->setStatus("", "next");
    session->update();
    EXPECT_EQ(session->getStatusDetail(), "next");
}

// Runs an idle pass of the session while its box is "open", as the toolkit
// does inside a modal box.
struct ReenteringServices : kgiTestJoints::QuietServices {
    kgiRobotSession* session = nullptr;
    void showMessage(const std::string& caption, const std::string& text) override
    {
        QuietServices::showMessage(caption, text);
        if (session) session->update();
    }
};

TEST_F(SessionOnBoard, ABoardFallingSilentGivesOneWarning102)
{
    ReenteringServices boxes;
    boxes.session = session.get();
    kgiCharacterServices::install(&boxes);
    kgiSimBoard::Faults f;
    f.silent = true;
    board.setFaults(f);
    setJoint(0, 10.0f);
    session->setSyncToRobot(true);
    ASSERT_TRUE(updateUntil([this] { return session->isLinkFailed(); }));
    for (int i = 0; i < 10; ++i) session->update();
    EXPECT_EQ(session->getStatusWord(), "Fail ");
    EXPECT_EQ(boxes.captions, std::vector<std::string>{"Warning - 102"});
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"ROBOT_COM_No_Reply\nROBOT_COM_Restart_Robot"});
    kgiCharacterServices::install(&services);
}

TEST_F(SessionOnBoard, RobotInformationComesBackFromTheBoard)
{
    const std::uint32_t* info = readInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(session->robotInfoState(), kgiRobotSession::INFO_READ);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(info[i], board.info[i]) << i;
    EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !");
}

TEST_F(SessionOnBoard, RobotInformationWithAnAnswerThatDoesNotReadIsNotShown)
{
    // The opening FA's echo comes back wrong: the read ends there, and the
    // user hears that the information could not be read on a disturbed
    // line, and that the robot is to be switched off and on (what the board
    // took cannot be known).
    kgiSimBoard::Faults f;
    f.wrongAnswers = 1;
    board.setFaults(f);
    EXPECT_EQ(readInfo(), nullptr);
    EXPECT_EQ(session->robotInfoState(), kgiRobotSession::INFO_NOT_READ);
    EXPECT_EQ(session->statusText(), "[Fail ] : ROBOT_COM_Info_NotRead ROBOT_COM_Line_Disturbed");
    EXPECT_TRUE(session->isLinkFailed());
    EXPECT_EQ(services.captions, std::vector<std::string>{"Warning - 103"});
    EXPECT_EQ(services.texts,
              std::vector<std::string>{"ROBOT_COM_Info_NotRead\nROBOT_COM_Line_Disturbed\nROBOT_COM_Restart_Robot"});
    EXPECT_EQ(board.outOfPlace(), 0u);
}

TEST_F(SessionOnBoard, AnInformationReadThatDoesNotEndInTimeEndsAtItsLimit)
{
    // The limit is shortened below the read itself (about 96 steps) to stand
    // for a read that never ends.
    kgiRobotSession::WaitLimits limits;
    limits.infoRead = 40;
    session->setWaitLimits(limits);
    const uint32_t ticks = link().tickCount;
    EXPECT_EQ(readInfo(), nullptr);
    EXPECT_LE(link().tickCount - ticks, 42u);
    EXPECT_TRUE(session->isLinkFailed());
    EXPECT_EQ(session->getStatusWord(), "Fail ");
    EXPECT_EQ(services.captions, std::vector<std::string>{"Warning - 102"});
}

TEST_F(SessionFixture, RobotInformationOfAnUnopenedSessionIsNull)
{
    auto session = newSession();
    session->requestRobotInfo();
    EXPECT_EQ(session->robotInfoState(), kgiRobotSession::INFO_NOT_READ);
    EXPECT_EQ(session->robotInfo(), nullptr);
    EXPECT_EQ(session->getStatusDetail(), kgiRobotSession::INFO_NOT_READ_CLOSED);
    EXPECT_TRUE(services.captions.empty());
}

TEST_F(SessionDuringInfoRead, RobotInformationWaitsForTheLinkOrSaysWhyItCannot)
{
    const std::vector<uint32_t> expected(board.info, board.info + 6);
    const auto first6 = [](const std::uint32_t* info) { return std::vector<uint32_t>(info, info + 6); };

    // Just after opening: the read the link started is joined.
    ASSERT_NE(link().infoRead[CH], 0u);
    const std::uint32_t* info = readInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(first6(info), expected);
    EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !");

    // A held pose read (the teach check) only ends when the user stops it.
    session->requestPoseRead(0);
    ASSERT_TRUE(updateUntil([this] { return link().poseRead[CH] == 12; }));
    std::fill(std::begin(link().robotInfo[CH]), std::end(link().robotInfo[CH]), 0u);
    EXPECT_EQ(readInfo(), nullptr);
    EXPECT_EQ(session->getStatusDetail(), kgiRobotSession::INFO_NOT_READ_POSE);
    for (int i = 0; i < 5; ++i) session->update();
    EXPECT_EQ(session->getStatusDetail(), kgiRobotSession::INFO_NOT_READ_POSE) << "it stays in view";
    // Stopped: the read waits for the servos to be held again.
    EXPECT_TRUE(session->stopPoseRead());
    ASSERT_NE(link().poseRead[CH], 0u);
    session->requestRobotInfo();
    session->update();
    EXPECT_EQ(session->robotInfoState(), kgiRobotSession::INFO_READING);
    EXPECT_NE(link().poseRead[CH], 0u) << "the servos are held first";
    info = readInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(link().poseRead[CH], 0u);
    EXPECT_EQ(first6(info), expected);

    // A download runs: waited for (its own box comes when it ends), then read.
    services.captions.clear();
    session->setDownloadRequest(1);
    ASSERT_TRUE(updateUntil([this] { return link().download[CH] != 0; }));
    session->requestRobotInfo();
    ASSERT_TRUE(updateUntil([this] { return session->robotInfoState() != kgiRobotSession::INFO_READING; }, WRITE_WAIT));
    ASSERT_NE(session->robotInfo(), nullptr);
    EXPECT_EQ(first6(session->robotInfo()), expected);
    EXPECT_EQ(session->getDownloadRequest(), -1);
    EXPECT_EQ(services.captions, std::vector<std::string>{"ROBOT_COM_Me_TransferFinish"}) << "the download's own box";

    // An exchange outlasting the wait is a busy link, not a lost one.
    kgiRobotSession::WaitLimits limits;
    limits.infoRead = 5;
    session->setWaitLimits(limits);
    session->setDownloadRequest(1);
    ASSERT_TRUE(updateUntil([this] { return link().download[CH] != 0; }));
    EXPECT_EQ(readInfo(), nullptr);
    EXPECT_EQ(session->getStatusDetail(), kgiRobotSession::INFO_NOT_READ_BUSY);
    EXPECT_FALSE(session->isLinkFailed());
    ASSERT_TRUE(updateUntil([this] { return session->getDownloadRequest() == -1; }, WRITE_WAIT));
    EXPECT_EQ(services.captions, (std::vector<std::string>{"ROBOT_COM_Me_TransferFinish", "ROBOT_COM_Me_TransferFinish"}));
}

TEST_F(SessionOnBoard, AStoppedPoseReadTellsItsOwnEndNotWhyRobotInformationWaited)
{
    // Robot Information asked for during a pose read is refused, and why
    // stays on the status line while the read goes on. Once the read has
    // been stopped and the servos are held again, the line tells the
    // read's own end: complete when a whole reading of the board's values
    // came in (the model holds it), stopped when none had (the board holds
    // back a position of the first reading until the stop).
    struct Case {
        const char* what;
        bool wholeReading;
        const char* detail;
    } cases[] = {
        {"after a whole reading", true, "Pose Read Complete !"},
        {"before the first reading", false, "Pose Read Stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kgiSimBoard::Faults f;
        if (!c.wholeReading) f.holdAnswer = 34;  // servo 0's position (answers #0..#32 release, #33 asks bank 0)
        board.setFaults(f);
        session->requestPoseRead(0);
        if (c.wholeReading) {
            ASSERT_TRUE(updateUntil([this] { return session->getStatusDetail() == "Pose Read Complete !"; }));
        } else {
            ASSERT_TRUE(updateUntil([this] { return board.holding(); }));
        }
        session->requestRobotInfo();
        session->update();
        EXPECT_EQ(session->getStatusDetail(), kgiRobotSession::INFO_NOT_READ_POSE);
        EXPECT_TRUE(session->stopPoseRead());
        board.releaseHeld();
        ASSERT_TRUE(updateUntil([this] { return link().poseRead[CH] == 0 && idle(); }));
        for (int i = 0; i < 5; ++i) session->update();
        EXPECT_EQ(session->statusText(), std::string("[Ready] : ") + c.detail);
        EXPECT_TRUE(board.releasedServos().empty()) << "the servos are held again";
        EXPECT_TRUE(services.captions.empty());
        board.setFaults(kgiSimBoard::Faults());
    }
}

class SessionEnding : public SessionOnBoard {};

TEST_F(SessionEnding, DeletingDuringAPoseReadStopsItAndClosesThePort)
{
    for (int limit : {2000, 3}) {
        SCOPED_TRACE(limit);
        if (!session) {
            session = newSession();
            ASSERT_TRUE(kgiPointPortAt(link(), 1, board.devicePath()));
            ASSERT_TRUE(session->openLink());
            ASSERT_TRUE(updateUntil([this] { return !session->isInfoReading() && idle(); }));
        }
        kgiRobotSession::WaitLimits limits;
        limits.poseReadEnd = limit;
        session->setWaitLimits(limits);
        session->requestPoseRead(0);
        ASSERT_TRUE(updateUntil([this] { return link().poseRead[CH] == 12; }));
        ASSERT_TRUE(kgiTestSession::deviceOpen(board.devicePath()));
        session.reset();
        EXPECT_FALSE(kgiTestSession::deviceOpen(board.devicePath()));
        EXPECT_TRUE(services.captions.empty()) << "closing shows no box";
    }
}

} // namespace
