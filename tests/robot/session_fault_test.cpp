// One late answer, one stray byte or one answer changed on the line inside
// each exchange of the robot session, against the simulated board (in its
// own thread): the session ends with the board's own values or tells the
// user that the exchange failed (a changed answer always), and the board
// never receives a byte out of its place in the protocol.
//
// How a failure is told, one table for all: the status line's word is
// "[Fail ]" and stays so, its detail says what was not done and why, and
// every box says the same why: a board that does not answer (a late answer)
// or a disturbed line (a stray or changed byte).
//
// A late answer is held back by the board until the link has given up
// waiting for it (past the reply wait of 100 steps), and then sent. A stray
// byte is written by the board after the link has read a reply and written
// the next packet, before the board's answer to that packet: together with
// the answer (STRAY), or a byte time ahead of it (STRAY_AHEAD), so that a
// link that takes it for the answer writes its next packet before the
// board has answered (in a pose or a play, whose echoes carry no value, the
// board would see nothing else amiss). A changed answer is one the board
// sends with its bits flipped, or as another byte: an echo, or a servo
// position outside the board's 10..190.
#include "robot/session_fixture_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using kgiTestSession::SessionFixture;

enum class Exchange { INFO_AT_SWITCH_ON, INFO_WINDOW, POSE_SEND, POSE_READ, DOWNLOAD, REMOTE_PLAY };
enum class Fault { LATE, STRAY, STRAY_AHEAD, CHANGED };

struct Row {
    const char* name;
    Exchange exchange;
    Fault fault;
    int answer;        // which of the board's answers in the exchange (0: the first)
    const char* what;  // what was not done, as the status line begins
    const char* why;   // the cause, in the status line and in every box
    int changedTo;     // CHANGED: the byte sent instead (-1: the answer's bits flipped)
};

// Answers counted from the exchange's first byte:
//  information read: FA, F0, then info[0..5] (#2..#7);
//  pose: FA B2 speed EB 00 18, then the 24 positions (#6..#29), FB;
//  pose read: FA and E8 s for its 16 servos (#0..#32), then D7 and the
//    positions of servos 0..5 (#34..#39), D8 ...;
//  download (of 555 values): FA, EC, the two length bytes (#2, #3), "!" to
//    the "?" (#4), and the answers to its five blocks (#5..#9, the last "E");
//  remote-control play: F8 40 01 n.
// A late answer is the board not answering in time: the lost link's box,
// "Warning - 102", the one box of those rows.
const char* const LOST = "Warning - 102";
const char* const SILENT = "ROBOT_COM_No_Reply";
const char* const DISTURBED = "ROBOT_COM_Line_Disturbed";
const char* const INFO = "ROBOT_COM_Info_NotRead";
const char* const POSE = "ROBOT_COM_Pose_NotSent";
const char* const READ = "ROBOT_COM_Pose_ReadFailed";
const char* const WRITE = "ROBOT_COM_Wr_TransferBroken";
const char* const PLAY = "ROBOT_COM_Play_Failed";
const Row ROWS[] = {
    {"InformationAtSwitchOn/Late", Exchange::INFO_AT_SWITCH_ON, Fault::LATE, 4, INFO, SILENT, -1},
    {"InformationAtSwitchOn/Stray", Exchange::INFO_AT_SWITCH_ON, Fault::STRAY, 4, INFO, DISTURBED, -1},
    // The echo of F0, which asks for the information.
    {"InformationAtSwitchOn/ChangedEcho", Exchange::INFO_AT_SWITCH_ON, Fault::CHANGED, 1, INFO, DISTURBED, -1},
    {"RobotInformationWindow/Late", Exchange::INFO_WINDOW, Fault::LATE, 5, INFO, SILENT, -1},
    {"RobotInformationWindow/Stray", Exchange::INFO_WINDOW, Fault::STRAY, 5, INFO, DISTURBED, -1},
    {"PoseSend/Late", Exchange::POSE_SEND, Fault::LATE, 10, POSE, SILENT, -1},
    {"PoseSend/StrayAhead", Exchange::POSE_SEND, Fault::STRAY_AHEAD, 10, POSE, DISTURBED, -1},
    // Inside the pose: B2's echo, and the echo of a position.
    {"PoseSend/ChangedCommandEcho", Exchange::POSE_SEND, Fault::CHANGED, 1, POSE, DISTURBED, -1},
    {"PoseSend/ChangedPositionEcho", Exchange::POSE_SEND, Fault::CHANGED, 10, POSE, DISTURBED, -1},
    {"PoseRead/Late", Exchange::POSE_READ, Fault::LATE, 36, READ, SILENT, -1},
    {"PoseRead/Stray", Exchange::POSE_READ, Fault::STRAY, 36, READ, DISTURBED, -1},
    // The servo release: the echo of a servo number after E8.
    {"PoseRead/ChangedReleaseEcho", Exchange::POSE_READ, Fault::CHANGED, 4, READ, DISTURBED, -1},
    // A position the board cannot hold (servo 2's, as 200 and as 5).
    {"PoseRead/PositionAbove190", Exchange::POSE_READ, Fault::CHANGED, 36, READ, DISTURBED, 200},
    {"PoseRead/PositionBelow10", Exchange::POSE_READ, Fault::CHANGED, 36, READ, DISTURBED, 5},
    {"Download/Late", Exchange::DOWNLOAD, Fault::LATE, 4, WRITE, SILENT, -1},
    {"Download/Stray", Exchange::DOWNLOAD, Fault::STRAY, 9, WRITE, DISTURBED, -1},
    // The echo of a length byte, at the transfer speed.
    {"Download/ChangedEchoAtTransferSpeed", Exchange::DOWNLOAD, Fault::CHANGED, 3, WRITE, DISTURBED, -1},
    {"RemoteControlPlay/Late", Exchange::REMOTE_PLAY, Fault::LATE, 2, PLAY, SILENT, -1},
    {"RemoteControlPlay/StrayAhead", Exchange::REMOTE_PLAY, Fault::STRAY_AHEAD, 2, PLAY, DISTURBED, -1},
    // Inside the play: the echo of F8 and of its 01.
    {"RemoteControlPlay/ChangedCommandEcho", Exchange::REMOTE_PLAY, Fault::CHANGED, 0, PLAY, DISTURBED, -1},
    {"RemoteControlPlay/ChangedArgumentEcho", Exchange::REMOTE_PLAY, Fault::CHANGED, 2, PLAY, DISTURBED, -1},
};

const uint8_t STRAY_BYTE = 0x3C;
const int PLAYED = 2;  // playMotion(2) asks the board for motion 3

// Link steps a third of a millisecond apart: the link looks at the line
// several times within a byte time at 9600, as it does right after it has
// read an answer. (The replies still have 100 steps, over 30 ms, to come.)
double quickClock()
{
    static double t = 5000.0;
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    return t += 0.016;
}

class SessionFault : public SessionFixture, public ::testing::WithParamInterface<Row> {
protected:
    static constexpr uint32_t CH = kgiRobotSession::CHANNEL;

    void SetUp() override
    {
        SessionFixture::SetUp();
        ASSERT_TRUE(board.ok());
        for (int s = 0; s < 24; ++s) board.servo[s] = static_cast<uint8_t>(60 + s);
        const uint8_t info[6] = {11, 1, 7, 42, 9, 0x2C};
        std::copy(info, info + 6, board.info);
        board.start();
        session = newSession();
        ASSERT_TRUE(kgiPointPortAt(link(), 1, board.devicePath()));
    }

    void TearDown() override
    {
        session.reset();
        board.stop();
        SessionFixture::TearDown();
    }

    kgiRobotLink& link() { return session->getLink(); }
    // The link opened, and the information read that opening starts ended.
    void open()
    {
        ASSERT_TRUE(session->openLink());
        ASSERT_TRUE(updateUntil([this] { return idle() && !session->isInfoReading(); }));
    }
    bool idle()
    {
        return link().machinesIdle(CH) && link().poseWait[CH] == 0 && link().Q_Read[CH] == link().Q_Write[CH] &&
               !link().inFlight[CH];
    }
    bool updateUntil(const std::function<bool()>& done, int max = 3000)
    {
        for (int i = 0; i < max; ++i) {
            if (done()) return true;
            session->update();
            watch();
        }
        return done();
    }
    void updates(int n)
    {
        for (int i = 0; i < n; ++i) {
            session->update();
            watch();
        }
    }
    // Called after every step: the pose read's servo values seen.
    virtual void watch()
    {
        if (!readServos) return;
        for (int s : {0, 1, 2, 3, 4, 6}) {
            const int v = link().servo8[CH][s];
            if (v != 60 + s && v != kgiRobotSession::DEFAULT_POSE[s]) foreignServoValue = true;
        }
    }

    // Holds back the row's answer of the exchange that start() begins, then
    // sends it late or puts a stray byte before it; or has the board send
    // it changed.
    void inject(const Row& row, const std::function<void()>& start)
    {
        kgiSimBoard::Faults f;
        if (row.fault == Fault::CHANGED) {
            f.changeAnswer = row.answer;
            f.changedTo = row.changedTo;
            board.setFaults(f);
            start();
            return;
        }
        if (row.fault == Fault::STRAY_AHEAD) {
            // The board sends it on its own; the link is stepped quickly
            // enough to see the stray byte before the answer.
            session->setTimeSource(quickClock);
            f.strayAhead = row.answer;
            f.strayByte = STRAY_BYTE;
            board.setFaults(f);
            start();
            return;
        }
        f.holdAnswer = row.answer;
        board.setFaults(f);
        start();
        if (row.fault == Fault::STRAY) {
            ASSERT_TRUE(updateUntil([this] { return board.holding(); }));
            board.sendStray(STRAY_BYTE);
            board.releaseHeld();
        } else {
            // Past the reply wait: the link has given up (and the session
            // has had a few steps after that), then the answer comes.
            ASSERT_TRUE(updateUntil([this] { return link().linkLost[CH] == 1 || session->isLinkFailed(); }));
            updates(5);
            board.releaseHeld();
        }
    }

    // The failure as told: "[Fail ]" still, what was not done and why in
    // the detail, the same why in every box; a board that did not answer
    // in its one box.
    void expectToldFailure(const Row& row) const
    {
        const std::string detail = session->getStatusDetail();
        EXPECT_EQ(session->getStatusWord(), "Fail ") << "the failure stays in view: " << session->statusText();
        EXPECT_EQ(detail.rfind(row.what, 0), 0u) << "what was not done: " << detail;
        EXPECT_NE(detail.find(row.why), std::string::npos) << "why: " << detail;
        for (const std::string& text : services.texts)
            EXPECT_NE(text.find(row.why), std::string::npos) << "the box names the status line's cause: " << text;
        if (row.why == std::string(SILENT)) {
            EXPECT_EQ(services.captions, std::vector<std::string>{LOST});
        }
    }

    // The information record as the board holds it.
    std::vector<uint32_t> boardRecord()
    {
        std::vector<uint32_t> r(24, 0);
        for (int i = 0; i < 6; ++i) r[size_t(i)] = board.info[i];
        r[6] = kgiSimBoard::tableValue(0xF2);
        r[7] = kgiSimBoard::tableValue(0xF3);
        const std::vector<uint8_t> image = board.image();
        for (size_t k = 8; k < 24; ++k) r[k] = k - 8 < image.size() ? image[k - 8] : 0;
        return r;
    }
    std::vector<uint32_t> linkRecord() { return std::vector<uint32_t>(link().robotInfo[CH], link().robotInfo[CH] + 24); }

    kgiSimBoard board;
    std::unique_ptr<kgiRobotSession> session;
    bool readServos = false;
    bool foreignServoValue = false;
};

TEST_P(SessionFault, EndsWithTheBoardsValuesOrAToldFailureAndNoByteOutOfPlace)
{
    const Row& row = GetParam();
    const std::string complete = "ROBO Info Read Complete !";
    // A changed answer is always a fault, never a done exchange.
    const bool mustFail = row.fault == Fault::CHANGED;
    switch (row.exchange) {
    case Exchange::INFO_AT_SWITCH_ON: {
        inject(row, [this] { ASSERT_TRUE(session->openLink()); });
        updateUntil([this] { return idle() && !session->isInfoReading() && !board.holding(); }, 1000);
        updates(20);
        if (!mustFail && session->getStatusDetail() == complete) {
            EXPECT_EQ(linkRecord(), boardRecord()) << "values shown as read are the board's";
        } else {
            expectToldFailure(row);
        }
        break;
    }
    case Exchange::INFO_WINDOW: {
        ASSERT_NO_FATAL_FAILURE(open());
        inject(row, [this] { session->requestRobotInfo(); });
        updateUntil([this] { return session->robotInfoState() != kgiRobotSession::INFO_READING && idle() &&
                                    !board.holding(); }, 1000);
        updates(20);
        if (!mustFail && session->robotInfoState() == kgiRobotSession::INFO_READ) {
            ASSERT_NE(session->robotInfo(), nullptr);
            EXPECT_EQ(std::vector<uint32_t>(session->robotInfo(), session->robotInfo() + 24), boardRecord());
        } else {
            EXPECT_EQ(session->robotInfo(), nullptr);
            expectToldFailure(row);
        }
        break;
    }
    case Exchange::POSE_SEND: {
        ASSERT_NO_FATAL_FAILURE(open());
        setJoint(0, 20.0f);
        setJoint(3, -10.0f);
        inject(row, [this] { session->sendCurrentPose(); });
        updateUntil([this] { return idle() && !board.holding(); }, 1000);
        updates(20);
        std::vector<uint8_t> expected(24, 100);
        expected[0] = 120;
        expected[3] = 90;
        expected[5] = 180;
        if (mustFail || board.pose() != expected) {
            expectToldFailure(row);
        }
        break;
    }
    case Exchange::POSE_READ: {
        ASSERT_NO_FATAL_FAILURE(open());
        readServos = true;
        inject(row, [this] { session->requestPoseRead(0); });
        updates(150);
        EXPECT_FALSE(foreignServoValue) << "a servo value the board does not hold was read";
        if (mustFail || link().poseRead[CH] != 12) {
            expectToldFailure(row);
        }
        session->stopPoseRead();
        updateUntil([this] { return idle(); }, 1000);
        break;
    }
    case Exchange::DOWNLOAD: {
        ASSERT_NO_FATAL_FAILURE(open());
        inject(row, [this] { session->setDownloadRequest(1); });
        updateUntil([this] { return session->getDownloadRequest() == -1 && idle() && !board.holding(); }, 3000);
        updates(20);
        const std::vector<uint8_t> image = board.image();
        if (!mustFail && session->getStatusDetail() == "Motion Download Complete !") {
            std::vector<uint8_t> sent;
            for (int i = 0; i < link().imageLength[CH] && sent.size() < image.size(); ++i)
                sent.push_back(static_cast<uint8_t>(link().Remo_File_Tbl[CH][i]));
            EXPECT_FALSE(image.empty());
            EXPECT_EQ(image, sent);
        } else {
            expectToldFailure(row);
        }
        break;
    }
    case Exchange::REMOTE_PLAY: {
        ASSERT_NO_FATAL_FAILURE(open());
        board.clearReceived();
        inject(row, [this] { session->playMotion(PLAYED); });
        updateUntil([this] { return idle() && !board.holding(); }, 1000);
        updates(20);
        std::vector<uint8_t> got;
        for (const kgiSimBoard::Received& r : board.received()) got.push_back(r.byte);
        const std::vector<uint8_t> request = {0xF8, 0x40, 0x01, PLAYED + 1};
        if (mustFail || got != request) {
            expectToldFailure(row);
        }
        break;
    }
    }
    const std::vector<std::string> misplaced = board.outOfPlaceLog();
    EXPECT_TRUE(misplaced.empty()) << "the board received bytes out of place: " << ::testing::PrintToString(misplaced);
}

INSTANTIATE_TEST_SUITE_P(OneFault, SessionFault, ::testing::ValuesIn(ROWS),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), '/', '_');
                             return n;
                         });

} // namespace
