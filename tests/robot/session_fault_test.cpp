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
#include "robot/session_fixture_test.h"

#include "core/child_process_test.h"
#include "kgiRobotGuard.h"
#include "platform/serial.h"
#include "support/kgiTestTemp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using kgiTestSession::SessionFixture;
using kgiTestSession::WRITE_WAIT;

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

// Answers counted from the exchange's first byte:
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

const uint8_t STRAY_BYTE = 0x3C;
const int PLAYED = 2;  // playMotion(2) asks the board for motion 3
// Steps after the held answer is first seen before it is sent: past the
// reply wait (100 steps), inside the wait for a late answer.
const int LATE_STEPS = 140;
const char* const RESTART = "ROBOT_COM_Restart_Robot";

// The first n bytes of the image the link wrote on channel ch.
std::vector<uint8_t> imageWritten(const kgiRobotLink& link, uint32_t ch, size_t n)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < link.imageLength[ch] && bytes.size() < n; ++i)
        bytes.push_back(static_cast<uint8_t>(link.Remo_File_Tbl[ch][i]));
    return bytes;
}

// XDG_STATE_HOME, where the restart record goes when the base directory
// does not take it, set for a test and put back after it.
class StateHome {
public:
    explicit StateHome(const std::string& path)
    {
        const char* old = std::getenv("XDG_STATE_HOME");
        had = old != nullptr;
        if (had) before = old;
        ::setenv("XDG_STATE_HOME", path.c_str(), 1);
    }
    ~StateHome()
    {
        if (had)
            ::setenv("XDG_STATE_HOME", before.c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;

private:
    bool had = false;
    std::string before;
};

// Questions are recorded and answered Yes: the user has done as the box said.
struct AskingServices : kgiTestJoints::QuietServices {
    std::vector<std::string> questions;
    bool answer = true;
    bool askYesNo(const std::string& caption, const std::string& text) override
    {
        questions.push_back(caption + ": " + text);
        return answer;
    }
};

// The board in its own thread, sessions made as switching on makes them,
// the restart record in the fixture's folder, questions answered Yes.
class SessionFaultRig : public SessionFixture {
protected:
    static constexpr uint32_t CH = kgiRobotSession::CHANNEL;

    void SetUp() override
    {
        SessionFixture::SetUp();
        kgiCharacterServices::install(&asking);
        ASSERT_TRUE(board.ok());
        for (int s = 0; s < 24; ++s) board.servo[s] = static_cast<uint8_t>(boardServo(s));
        const uint8_t info[6] = {11, 1, 7, 42, 9, 0x2C};
        std::copy(info, info + 6, board.info);
        board.start();
        guardFile = folder.path + "/robotrestart.txt";
    }

    void TearDown() override
    {
        session.reset();
        board.stop();
        kgiRobotGuard::clear(guardFile);
        kgiCharacterServices::install(&services);
        SessionFixture::TearDown();
    }

    kgiRobotLink& link() { return session->getLink(); }
    // The positions the board starts with (J5's offset is 180: servo 5 at
    // 165 is -15 degrees, inside the joint's limits).
    static int boardServo(int s) { return s == 5 ? 165 : 60 + s; }

    // Communication switched on: a new session (the application makes one
    // at every switch-on) opens the link; false when it stayed off.
    bool switchOn()
    {
        session.reset();
        session = newSession();
        if (!kgiPointPortAt(link(), 1, board.devicePath())) return false;
        link().guardFile = guardFile;
        return session->openLink();
    }
    // Switched on, and the information read that opening starts ended.
    void switchOnAndRead()
    {
        ASSERT_TRUE(switchOn());
        ASSERT_TRUE(updateUntil([this] { return idle() && !session->isInfoReading(); }));
    }
    bool idle()
    {
        return link().machinesIdle(CH) && link().poseWait[CH] == 0 && link().Q_Read[CH] == link().Q_Write[CH] &&
               !link().inFlight[CH] && !link().linkBusy[CH];
    }
    // The exchange is over: ended, or the link is lost.
    bool over() { return (session->isLinkFailed() || idle()) && !board.holding(); }
    [[nodiscard]] bool updateUntil(const std::function<bool()>& done, kgiTestWaitLimit limit = KGI_TEST_WAIT)
    {
        return done() || kgiTestWaitUntil(done,
                                          [this] {
                                              session->update();
                                              watch();
                                          },
                                          limit);
    }
    void updates(int n)
    {
        for (int i = 0; i < n; ++i) {
            session->update();
            watch();
        }
    }
    // After every step of a pose read: the read servos hold the board's
    // positions or the ones they had; never another value.
    void watch()
    {
        if (!readServos) return;
        for (int s = 0; s < 6; ++s) {
            const int v = link().servo8[CH][s];
            if (v != boardServo(s) && v != kgiRobotSession::DEFAULT_POSE[s]) foreignServoValue = true;
        }
    }

    // Sets the row's fault for the answers from now on; start() begins the
    // exchange. A late answer is held back until the link has waited past
    // its reply wait, then sent.
    void inject(const Row& row, const std::function<void()>& start)
    {
        kgiSimBoard::Faults f;
        switch (row.fault) {
        case Fault::CHANGED_ECHO: f.changeAnswer = row.answer; break;
        case Fault::STRAY_AFTER_ECHO:
        case Fault::STRAY_AFTER_VALUE:
            f.strayAfter = row.answer;
            f.strayByte = STRAY_BYTE;
            break;
        case Fault::LATE: f.holdAnswer = row.answer; break;
        }
        board.setFaults(f);
        start();
        if (row.fault != Fault::LATE) return;
        ASSERT_TRUE(updateUntil([this] { return board.holding(); }));
        updates(LATE_STEPS);
        board.releaseHeld();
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

    // The pose the model gives the robot (joints J0..J5 drive servos 0..5).
    std::vector<uint8_t> modelPose()
    {
        std::vector<uint8_t> p(24);
        for (int i = 0; i < 24; ++i) p[size_t(i)] = static_cast<uint8_t>(session->servoValue(i));
        return p;
    }

    void runExchange(const Row& row);
    void expectOutcome(const Row& row);
    void runNextAct(const Row& row, NextAct act);
    // What the board has been written since byte `from` (bytes only).
    std::vector<uint8_t> writtenSince(size_t from)
    {
        std::vector<uint8_t> bytes;
        const std::vector<kgiSimBoard::Received> got = board.received();
        for (size_t i = from; i < got.size(); ++i) bytes.push_back(got[i].byte);
        return bytes;
    }

    AskingServices asking;
    kgiSimBoard board;
    std::unique_ptr<kgiRobotSession> session;
    std::string guardFile;
    bool readServos = false;
    bool foreignServoValue = false;
    // What the exchange was to do: the pose sent, the pose read's values.
    std::vector<uint8_t> poseSent;
    bool poseReadWhole = false;
};

class SessionFault : public SessionFaultRig, public ::testing::WithParamInterface<std::tuple<Row, NextAct>> {};

void SessionFaultRig::runExchange(const Row& row)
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

void SessionFaultRig::expectOutcome(const Row& row)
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

void SessionFaultRig::runNextAct(const Row& row, NextAct act)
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

TEST_F(SessionFaultRig, ARestartRecordThatCouldNotBeSavedStillKeepsTheNextSwitchOnShut)
{
    // The record's folder is not there, so its file cannot be written, and
    // neither can the user's state folder take it: the record holds for
    // the rest of the run all the same, and the box says that it could not
    // be saved, and where.
    guardFile = folder.path + "/gone/robotrestart.txt";
    folder.write("plain", "a file, no folder");
    const StateHome state(folder.path + "/plain/state");
    ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
    setJoint(0, 20.0f);
    kgiSimBoard::Faults f;
    f.changeAnswer = 10;  // the pose's 11th echo
    board.setFaults(f);
    session->sendCurrentPose();
    ASSERT_TRUE(updateUntil([this] { return session->isLinkFailed(); }));
    EXPECT_EQ(asking.captions, std::vector<std::string>{"Warning - 103"});
    EXPECT_EQ(asking.texts, std::vector<std::string>{"ROBOT_COM_Pose_NotSent\nROBOT_COM_Line_Disturbed\n" + std::string(RESTART) +
                                                     "\nROBOT_COM_Restart_NotSaved\n" + guardFile + " (" +
                                                     std::strerror(ENOENT) + ")"});
    EXPECT_FALSE(std::filesystem::exists(guardFile));

    // Switched on again, the robot not restarted: the question comes, and
    // No keeps every byte from the board.
    const size_t before = board.received().size();
    asking.answer = false;
    EXPECT_FALSE(switchOn());
    for (int i = 0; i < 20; ++i) session->update();
    EXPECT_EQ(asking.questions, std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"});
    EXPECT_EQ(writtenSince(before), std::vector<uint8_t>{});
    EXPECT_EQ(session->statusText(), "[Fail ] : ROBOT_COM_Restart_NotDone");
    // A link asked to open without the session's question refuses too.
    std::unique_ptr<kgiRobotLink> other(new kgiRobotLink);
    other->guardFile = guardFile;
    ASSERT_TRUE(kgiPointPortAt(*other, 1, board.devicePath()));
    EXPECT_EQ(3, other->openChannel(CH, 1, kgiRobotLink::BOARD_TLD8150, kgiRobotLink::BUFFER_FIFO,
                                    kgiRobotLink::ROBOT_DORUZAVO1, 9600, 1));
    for (int i = 0; i < 20; ++i) other->tick();
    other.reset();
    EXPECT_EQ(writtenSince(before), std::vector<uint8_t>{});

    // The robot switched off and on, then Yes: the board's information.
    board.powerCycle();
    asking.answer = true;
    asking.captions.clear();
    asking.texts.clear();
    ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
    EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
    EXPECT_EQ(linkRecord(), boardRecord());
    EXPECT_TRUE(asking.texts.empty()) << ::testing::PrintToString(asking.texts);
    EXPECT_FALSE(kgiRobotGuard::isSet(guardFile));
    EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
}

TEST_F(SessionFaultRig, ARestartRecordThatCannotBeRemovedIsToldAndCommunicationStaysOff)
{
    // A folder with a file in it stands where the record is: it counts as
    // set, and after Yes it cannot be removed. One box names the path, the
    // system's reason and what to do; nothing reaches the board.
    guardFile = folder.path + "/robotrestart.txt";
    folder.write("robotrestart.txt/kept", "x");
    asking.answer = true;
    EXPECT_FALSE(switchOn());
    for (int i = 0; i < 20; ++i) session->update();
    EXPECT_EQ(asking.questions, std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"});
    EXPECT_EQ(asking.captions, std::vector<std::string>{"Error"});
    EXPECT_EQ(asking.texts, std::vector<std::string>{"ROBOT_COM_Restart_NotCleared\n" + guardFile + " (" +
                                                     std::strerror(ENOTEMPTY) + ")\nROBOT_COM_Restart_RemoveFile"});
    EXPECT_EQ(session->statusText(), "[Fail ] : ROBOT_COM_Restart_NotCleared");
    EXPECT_TRUE(board.received().empty());
    EXPECT_TRUE(kgiRobotGuard::isSet(guardFile));
    std::filesystem::remove_all(guardFile);
}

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

} // namespace

namespace {

// A lightly noisy line: a stray byte right after about one answer in 7, or
// in 3, at places drawn from a fixed seed, or after every 7th answer, or
// just ahead of the answer. The noise starts once communication is on (the
// switch-on on a noisy line: SessionNoiseAtSwitchOn below).
struct NoisyLine {
    const char* name;
    int every;
    int oneIn;
    unsigned seed;
    bool ahead;  // the stray byte comes just ahead of the answer
};

const NoisyLine NOISY_LINES[] = {
    {"OneIn7Seed1", 0, 7, 1, false},
    {"OneIn7Seed2", 0, 7, 2, false},
    {"OneIn7Seed3", 0, 7, 3, false},
    {"OneIn3Seed1", 0, 3, 1, false},
    {"OneIn3Seed2", 0, 3, 2, false},
    {"Every7th", 7, 0, 1, false},
    {"AheadOneIn7Seed1", 0, 7, 1, true},
    {"AheadOneIn3Seed1", 0, 3, 1, true},
};

class SessionNoise : public SessionFixture, public ::testing::WithParamInterface<NoisyLine> {
protected:
    static constexpr uint32_t CH = kgiRobotSession::CHANNEL;

    void SetUp() override
    {
        SessionFixture::SetUp();
        ASSERT_TRUE(board.ok());
        for (int s = 0; s < 24; ++s) board.servo[s] = static_cast<uint8_t>(s == 5 ? 165 : 60 + s);
        board.start();
        session = newSession();
        ASSERT_TRUE(kgiPointPortAt(link(), 1, board.devicePath()));
        ASSERT_TRUE(session->openLink());
        ASSERT_TRUE(updateUntil([this] { return idle() && !session->isInfoReading(); }));
        kgiSimBoard::Faults f;
        f.noiseEvery = GetParam().every;
        f.noiseOneIn = GetParam().oneIn;
        f.noiseSeed = GetParam().seed;
        f.noiseAhead = GetParam().ahead;
        board.setFaults(f);
    }

    void TearDown() override
    {
        session.reset();
        board.stop();
        SessionFixture::TearDown();
    }

    kgiRobotLink& link() { return session->getLink(); }
    bool idle()
    {
        return link().machinesIdle(CH) && link().poseWait[CH] == 0 && link().Q_Read[CH] == link().Q_Write[CH] &&
               !link().inFlight[CH];
    }
    [[nodiscard]] bool updateUntil(const std::function<bool()>& done, kgiTestWaitLimit limit = KGI_TEST_WAIT)
    {
        return done() || kgiTestWaitUntil(done, [this] { session->update(); }, limit);
    }

    kgiSimBoard board;
    std::unique_ptr<kgiRobotSession> session;
};

TEST_P(SessionNoise, APoseSentAndAPoseReadGiveTheBoardsValuesAndAWriteEndsWrittenOrTold)
{
    // A pose sent: it arrives whole.
    setJoint(0, 20.0f);
    setJoint(3, -10.0f);
    session->sendCurrentPose();
    ASSERT_TRUE(updateUntil([this] { return idle(); }));
    std::vector<uint8_t> sent(24);
    for (int i = 0; i < 24; ++i) sent[size_t(i)] = static_cast<uint8_t>(session->servoValue(i));
    EXPECT_EQ(board.pose(), sent);
    EXPECT_NE(session->getStatusWord(), "Fail ") << session->statusText();

    // A pose read of the servos the model drives: the board's positions,
    // each time a reading is put on the model.
    for (int s = 0; s < 6; ++s) board.servo[s] = static_cast<uint8_t>(s == 5 ? 170 : 70 + 3 * s);
    session->requestPoseRead(0);
    bool foreign = false;
    ASSERT_TRUE(updateUntil([&] {
        for (int s = 0; s < 6; ++s) {
            const int v = link().servo8[CH][s];
            if (v != board.servo[s] && v != sent[size_t(s)]) foreign = true;
        }
        return link().poseReadRounds[CH] >= 3 || session->isLinkFailed();
    }, WRITE_WAIT));
    EXPECT_FALSE(foreign) << "a value the board does not hold was read";
    EXPECT_FALSE(session->isLinkFailed());
    for (int s = 0; s < 6; ++s) EXPECT_EQ(session->servoValue(s), board.servo[s]) << "servo " << s;
    session->stopPoseRead();
    ASSERT_TRUE(updateUntil([this] { return idle(); }));
    EXPECT_TRUE(board.releasedServos().empty());

    // A write: it ends written, or the user is told it did not.
    services.captions.clear();
    session->setDownloadRequest(1);
    ASSERT_TRUE(updateUntil([this] { return session->getDownloadRequest() == -1 && (idle() || session->isLinkFailed()); },
                            WRITE_WAIT));
    if (session->getStatusDetail() == "Motion Download Complete !") {
        const std::vector<uint8_t> image = board.image();
        EXPECT_FALSE(image.empty());
        EXPECT_EQ(image, imageWritten(link(), CH, image.size()));
    } else {
        EXPECT_EQ(session->getStatusWord(), "Fail ");
        EXPECT_EQ(services.captions.size(), 1u);
    }
    EXPECT_GT(board.noiseSent(), 0u);
    EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
}

INSTANTIATE_TEST_SUITE_P(Noise, SessionNoise, ::testing::ValuesIn(NOISY_LINES),
                         [](const ::testing::TestParamInfo<NoisyLine>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A lightly noisy line from the first reply of the switch-on: a stray byte
// right after about one answer in 7 (or in 3), or just ahead of it, from
// fixed seeds. A value of the table is asked again, and so is the
// information chain's last value (the chain is read again whole); the
// switch-on then gives the board's information, asks nothing and tells
// nothing. A stray byte beside any other value of the chain, which the
// chain's next query would send back, stops the read: the board is given
// up, the box says so and that the robot is to be switched off and on,
// and the next switch-on asks. The board never receives a byte out of its
// place.
struct NoiseAtSwitchOn {
    std::string name;
    int oneIn;
    unsigned seed;
    bool ahead;
};

std::vector<NoiseAtSwitchOn> noiseAtSwitchOn()
{
    std::vector<NoiseAtSwitchOn> rows;
    for (unsigned seed = 1; seed <= 20; ++seed) rows.push_back({"OneIn7Seed" + std::to_string(seed), 7, seed, false});
    for (unsigned seed = 1; seed <= 4; ++seed) rows.push_back({"OneIn3Seed" + std::to_string(seed), 3, seed, false});
    for (unsigned seed = 1; seed <= 4; ++seed) rows.push_back({"AheadOneIn7Seed" + std::to_string(seed), 7, seed, true});
    return rows;
}

class SessionNoiseAtSwitchOn : public SessionFaultRig, public ::testing::WithParamInterface<NoiseAtSwitchOn> {};

TEST_P(SessionNoiseAtSwitchOn, TheInformationReadGivesTheBoardsValues)
{
    guardFile = folder.path + "/robotrestart.txt";
    kgiSimBoard::Faults f;
    f.noiseOneIn = GetParam().oneIn;
    f.noiseSeed = GetParam().seed;
    f.noiseAhead = GetParam().ahead;
    board.setFaults(f);
    ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
    EXPECT_GT(board.noiseSent(), 0u);
    EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
    if (!session->isLinkFailed()) {
        EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
        EXPECT_EQ(linkRecord(), boardRecord());
        EXPECT_TRUE(asking.texts.empty()) << ::testing::PrintToString(asking.texts);
        EXPECT_FALSE(kgiRobotGuard::isSet(guardFile));
        return;
    }
    EXPECT_EQ(asking.captions, std::vector<std::string>{"Warning - 103"});
    EXPECT_EQ(asking.texts, std::vector<std::string>{"ROBOT_COM_Info_NotRead\nROBOT_COM_Line_Disturbed\n" +
                                                     std::string(RESTART)});
    EXPECT_EQ(session->statusText(), "[Fail ] : ROBOT_COM_Info_NotRead ROBOT_COM_Line_Disturbed");
    EXPECT_TRUE(kgiRobotGuard::isSet(guardFile));
    // The robot switched off and on, the question answered Yes: the
    // board's information, on a quiet line.
    board.setFaults(kgiSimBoard::Faults());
    board.powerCycle();
    ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
    EXPECT_EQ(asking.questions, std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"});
    EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
    EXPECT_EQ(linkRecord(), boardRecord());
    EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
}

INSTANTIATE_TEST_SUITE_P(Noise, SessionNoiseAtSwitchOn, ::testing::ValuesIn(noiseAtSwitchOn()),
                         [](const ::testing::TestParamInfo<NoiseAtSwitchOn>& info) { return info.param.name; });

} // namespace

namespace {

// A stray byte just ahead of one value of the information chain that
// switching on reads. Each query of the chain sends back the value the
// board answered last, so a value in doubt must never be sent: the stray
// byte and the value come either in one block (the link finds both
// waiting at once) or one by one (the link has taken the stray byte alone
// as the answer when the value comes). A stray byte that is the value
// itself leaves no doubt: the board's values. Beside a value the chain
// still sends on, the read ends told as failed and the board is given up
// behind the restart record (the next switch-on asks); beside the chain's
// last value, the chain is read again and gives the board's values. The
// board never receives a byte out of its place.
struct StrayAhead {
    int value;      // 0..5, the chain's value the stray byte comes ahead of
    int stray;      // the stray byte; -1: the value itself
    bool oneBlock;  // stray byte and value read together
};

std::vector<StrayAhead> straysAhead()
{
    std::vector<StrayAhead> rows;
    for (int value = 0; value < 6; ++value)
        for (int stray : {0x55, 0x00, -1})
            for (bool oneBlock : {true, false}) rows.push_back({value, stray, oneBlock});
    return rows;
}

std::string strayAheadName(const ::testing::TestParamInfo<StrayAhead>& info)
{
    const StrayAhead& c = info.param;
    char name[64];
    if (c.stray < 0)
        std::snprintf(name, sizeof name, "Value%d_Same_%s", c.value, c.oneBlock ? "OneBlock" : "ByteByByte");
    else
        std::snprintf(name, sizeof name, "Value%d_Stray%02X_%s", c.value, c.stray, c.oneBlock ? "OneBlock" : "ByteByByte");
    return name;
}

class SessionStrayAheadOfAChainValue : public SessionFaultRig, public ::testing::WithParamInterface<StrayAhead> {};

TEST_P(SessionStrayAheadOfAChainValue, NoByteIsOutOfPlaceAndTheReadGivesTheBoardsValuesOrIsTold)
{
    const StrayAhead& c = GetParam();
    const uint8_t value = board.info[c.value];
    const uint8_t stray = c.stray < 0 ? value : static_cast<uint8_t>(c.stray);
    kgiSimBoard::Faults f;
    f.holdAnswer = 2 + c.value;  // FA, F0, then the chain's values
    board.setFaults(f);
    ASSERT_TRUE(switchOn());
    ASSERT_TRUE(updateUntil([this] { return board.holding(); }));
    if (c.oneBlock) {
        board.releaseHeldBehind(stray);
    } else {
        const uint64_t before = link().wireIn[CH];
        board.sendStray(stray);
        ASSERT_TRUE(updateUntil([&] { return link().wireIn[CH] > before && !link().inFlight[CH]; }))
            << "the stray byte is taken alone";
        board.releaseHeld();
    }
    // Both at the link's end of the line before its next step.
    const int port = link().portHandle[CH];
    ASSERT_TRUE(kgiTestWaitUntil([&] { return platform::serialBytesWaiting(port) >= (c.oneBlock ? 2 : 1); }, [] {}));
    ASSERT_TRUE(updateUntil([this] { return over() && !session->isInfoReading(); }));
    updates(20);
    EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());

    if (stray == value || c.value == 5) {
        EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
        EXPECT_EQ(linkRecord(), boardRecord());
        EXPECT_TRUE(asking.texts.empty()) << ::testing::PrintToString(asking.texts);
        EXPECT_FALSE(kgiRobotGuard::isSet(guardFile));
        return;
    }
    EXPECT_TRUE(session->isLinkFailed());
    EXPECT_EQ(asking.captions, std::vector<std::string>{"Warning - 103"});
    EXPECT_EQ(asking.texts, std::vector<std::string>{"ROBOT_COM_Info_NotRead\nROBOT_COM_Line_Disturbed\n" +
                                                     std::string(RESTART)});
    EXPECT_EQ(session->statusText(), "[Fail ] : ROBOT_COM_Info_NotRead ROBOT_COM_Line_Disturbed");
    EXPECT_TRUE(kgiRobotGuard::isSet(guardFile));
    // Switched on again with the robot not restarted: the question, and No
    // keeps every byte from the board.
    const size_t before = board.received().size();
    asking.answer = false;
    EXPECT_FALSE(switchOn());
    updates(20);
    EXPECT_EQ(asking.questions, std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"});
    EXPECT_EQ(writtenSince(before), std::vector<uint8_t>{});
}

INSTANTIATE_TEST_SUITE_P(SwitchOn, SessionStrayAheadOfAChainValue, ::testing::ValuesIn(straysAhead()), strayAheadName);

// A stray byte right after every K-th answer of the board (a noisy line at
// a fixed rate, the stray byte in one write with the answer), counted from
// the switch-on, and again from a Robot Information after a write. Which
// answer a stray byte follows decides the read, and each row names it.
// Answers counted from 0, as the fault rows above count them: FA, F0, the
// chain's six values (#2..#7), F7 F2 04 and its value (#8..#11), F7 F3 04
// and its value (#12..#15), then F2 k 00 and image byte k's value, four
// answers for each k = 0..15 (#16..#79), then the values asked again.
enum class NoiseEnd {
    READ,      // the board's words, nothing told
    RESTART,   // beside a chain value the next query sends on: given up, box, restart record
};

struct EveryKth {
    int k;
    NoiseEnd atSwitchOn;
    NoiseEnd robotInformation;
};

const EveryKth EVERY_KTH[] = {
    // #2, #5, #8...: beside the chain's first value.
    {3, NoiseEnd::RESTART, NoiseEnd::RESTART},
    // #4: beside the chain's third value.
    {5, NoiseEnd::RESTART, NoiseEnd::RESTART},
    // #6: beside the chain's fifth value.
    {7, NoiseEnd::RESTART, NoiseEnd::RESTART},
    // #7: beside the chain's last value, which no query sends on: the chain
    // is read again whole (F0 #8, values #9..#14), then every stray byte
    // follows an echo (F7 #15, the F2 of k = 0, 2, 4, ...: #23, #31, ...)
    // and is dropped.
    {8, NoiseEnd::READ, NoiseEnd::READ},
    // Echoes (#10, #21, #32, #54, #65, #76) and image byte 6's value (#43),
    // which is asked again once the table is through (#80..#83).
    {11, NoiseEnd::READ, NoiseEnd::READ},
    // Values of the table (F7 F2 04's at #11, image bytes 1, 4, 7, 10 and
    // 13 at #23 ... #71), asked again from #80 on, four answers each: F7 F2
    // 04's comes with noise again at #83 and #107 and reads at #115, image
    // byte 7's again at #95 and reads at #111; FB is #116.
    {12, NoiseEnd::READ, NoiseEnd::READ},
};

class SessionNoiseEveryKth : public SessionFaultRig, public ::testing::WithParamInterface<EveryKth> {
protected:
    void expectEnd(NoiseEnd end, bool robotInformation)
    {
        EXPECT_GT(board.noiseSent(), 0u);
        EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
        switch (end) {
        case NoiseEnd::READ:
            EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
            EXPECT_EQ(linkRecord(), boardRecord());
            if (robotInformation) {
                EXPECT_NE(session->robotInfo(), nullptr);
            }
            EXPECT_TRUE(asking.texts.empty()) << ::testing::PrintToString(asking.texts);
            EXPECT_FALSE(session->isLinkFailed());
            EXPECT_FALSE(kgiRobotGuard::isSet(guardFile));
            break;
        case NoiseEnd::RESTART:
            EXPECT_EQ(session->statusText(), "[Fail ] : ROBOT_COM_Info_NotRead ROBOT_COM_Line_Disturbed");
            EXPECT_EQ(session->robotInfo(), nullptr);
            EXPECT_EQ(asking.captions, std::vector<std::string>{"Warning - 103"});
            EXPECT_EQ(asking.texts, std::vector<std::string>{"ROBOT_COM_Info_NotRead\nROBOT_COM_Line_Disturbed\n" +
                                                             std::string(RESTART)});
            EXPECT_TRUE(session->isLinkFailed());
            EXPECT_TRUE(kgiRobotGuard::isSet(guardFile));
            break;
        }
    }
};

TEST_P(SessionNoiseEveryKth, TheReadGivesTheBoardsWordsOrIsToldAsTheRowSays)
{
    const EveryKth& row = GetParam();
    kgiSimBoard::Faults noisy;
    noisy.noiseEvery = row.k;
    noisy.strayByte = STRAY_BYTE;
    board.setFaults(noisy);
    ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
    {
        SCOPED_TRACE("at switch-on");
        expectEnd(row.atSwitchOn, false);
    }
    // A write on a quiet line (the robot restarted first when the box said
    // so), then Robot Information on the noisy one: the record now holds
    // the image's bytes too.
    board.setFaults(kgiSimBoard::Faults());
    if (session->isLinkFailed()) {
        board.powerCycle();
        ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
    }
    asking.captions.clear();
    asking.texts.clear();
    session->setDownloadRequest(1);
    ASSERT_TRUE(updateUntil([this] { return session->getDownloadRequest() == -1 && idle(); }, WRITE_WAIT));
    ASSERT_FALSE(board.image().empty());
    asking.captions.clear();
    asking.texts.clear();
    board.setFaults(noisy);
    session->requestRobotInfo();
    ASSERT_TRUE(updateUntil([this] { return over() && session->robotInfoState() != kgiRobotSession::INFO_READING; }));
    SCOPED_TRACE("Robot Information after a write");
    expectEnd(row.robotInformation, true);
    if (session->robotInfo() != nullptr) {
        EXPECT_EQ(std::vector<uint32_t>(session->robotInfo(), session->robotInfo() + 24), boardRecord());
    }
}

INSTANTIATE_TEST_SUITE_P(Noise, SessionNoiseEveryKth, ::testing::ValuesIn(EVERY_KTH),
                         [](const ::testing::TestParamInfo<EveryKth>& info) {
                             return "Every" + std::to_string(info.param.k);
                         });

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

TEST_F(SessionFaultRig, ASecondProgramOnThePortIsRefusedAndTheFirstGoesOn)
{
    // Two editors on one board: the second one's switch-on, while the
    // first reads the robot's information, is refused with the port and
    // that another program uses it. No byte of it reaches the board, no
    // restart record is written, and the first one's read ends with the
    // board's values.
    ASSERT_TRUE(switchOn());
    std::unique_ptr<kgiRobotSession> second = newSession();
    ASSERT_TRUE(kgiPointPortAt(second->getLink(), 1, board.devicePath()));
    second->getLink().guardFile = guardFile;
    EXPECT_FALSE(second->openLink());
    EXPECT_EQ(second->getLink().portError[CH], EBUSY);
    EXPECT_EQ(asking.captions, std::vector<std::string>{"Warning - 101"});
    EXPECT_EQ(asking.texts, std::vector<std::string>{"ROBOT_COM_Port_InUse [COM No = 1]\n" + board.devicePath()});
    EXPECT_EQ(second->statusText(), "[Open Fail] : ROBOT_COM_Port_InUse");
    EXPECT_EQ(second->getLink().wireOut[CH], 0u);
    second.reset();
    asking.captions.clear();
    asking.texts.clear();
    ASSERT_TRUE(updateUntil([this] { return idle() && !session->isInfoReading(); }));
    EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
    EXPECT_EQ(linkRecord(), boardRecord());
    EXPECT_EQ(board.bytesIn(), link().wireOut[CH]) << "every byte the board took came from the first";
    EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
    EXPECT_TRUE(asking.texts.empty()) << ::testing::PrintToString(asking.texts);
    EXPECT_FALSE(kgiRobotGuard::isSet(guardFile));
}

TEST_F(SessionFaultRig, ARestartRecordTheBaseDirectoryCannotTakeHoldsForANewSessionAndANewProcess)
{
    // The base directory lies under a file, so nothing can be written there
    // whoever runs the editor. A fault gives the board up: the record goes
    // to the user's state folder, and the box names both files. A new
    // session in the same process, and a new process, both ask at the next
    // switch-on. (The folder's name is the same in the child process that
    // has the fault and in this one: kgiTestOwnerPid.)
    const std::string shared =
        (std::filesystem::temp_directory_path() / ("kgi_restart_" + std::to_string(kgiTestOwnerPid()))).string();
    std::filesystem::create_directories(shared);
    std::ofstream(shared + "/plain") << "a file, no folder";
    const StateHome state(shared + "/state");
    guardFile = shared + "/plain/base/robotrestart.txt";
    const std::string copy = kgiRobotGuard::userCopy(guardFile);
    ASSERT_EQ(copy.rfind(shared + "/state/", 0), 0u) << copy;

    EXPECT_IN_CHILD([&] {
        // The fault, in a process of its own.
        CHILD_CHECK(switchOn());
        CHILD_CHECK(updateUntil([this] { return idle() && !session->isInfoReading(); }));
        setJoint(0, 20.0f);
        kgiSimBoard::Faults f;
        f.changeAnswer = 10;  // the pose's 11th echo
        board.setFaults(f);
        session->sendCurrentPose();
        CHILD_CHECK(updateUntil([this] { return session->isLinkFailed(); }));
        CHILD_CHECK(asking.texts.size() == 1);
        CHILD_CHECK(asking.texts[0] == "ROBOT_COM_Pose_NotSent\nROBOT_COM_Line_Disturbed\n" + std::string(RESTART) +
                                           "\nROBOT_COM_Restart_KeptElsewhere\n" + guardFile + " (" +
                                           std::strerror(ENOTDIR) + ")\n" + copy);
        CHILD_CHECK(std::filesystem::is_regular_file(copy));
        // A new session object in this process: the question, and No
        // keeps every byte from the board.
        const size_t before = board.received().size();
        asking.answer = false;
        CHILD_CHECK(!switchOn());
        CHILD_CHECK(asking.questions == std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"});
        CHILD_CHECK(writtenSince(before).empty());
    });
    // This process never had the fault: the file in the user's folder
    // alone keeps the switch-on shut.
    ASSERT_TRUE(std::filesystem::is_regular_file(copy));
    asking.answer = false;
    EXPECT_FALSE(switchOn());
    updates(20);
    EXPECT_EQ(asking.questions, std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"});
    EXPECT_TRUE(board.received().empty());
    // The robot restarted, then Yes: the record goes, from the user's
    // folder too, and the board's information is read.
    asking.answer = true;
    asking.questions.clear();
    ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
    EXPECT_EQ(asking.questions, std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"});
    EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_FALSE(kgiRobotGuard::isSet(guardFile));
    std::filesystem::remove_all(shared);
}

} // namespace
