// Play's motion on the board and what else goes to the robot: nothing, from
// Play's compile to the end of the motion the board plays. The board has no
// command that stops a motion, and one that comes in its middle may cut it
// short; the motion has ended once its own length has passed and the board
// says that it no longer plays (its status).
#include "robot/session_fixture_test.h"

#include "kgiLangKeys.h"
#include "kgiRobotGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace {

using kgiTestSession::SessionOnBoard;
using Received = std::vector<kgiSimBoard::Received>;

// Where in `got` the board took the last byte of the first command that
// starts with `command` at or after `from` (at 9600 baud); got.size() when
// none.
size_t commandAt(const Received& got, const std::vector<uint8_t>& command, size_t from = 0)
{
    for (size_t i = from; i + command.size() <= got.size(); ++i) {
        size_t k = 0;
        while (k < command.size() && got[i + k].byte == command[k] && got[i + k].baud == 9600) ++k;
        if (k == command.size()) return i + k - 1;
    }
    return got.size();
}

const std::vector<uint8_t> PLAY_32 = {0xF8, 0x40, 0x01, 0x20};

// The session's clock as steppingClock makes it (every reading a link
// step), with the time readable by the test.
double clockNow = 5000.0;
double readableClock()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    kgiSimBoard::keepPace();
    return clockNow += 0.016;
}

class SessionPlayEnd : public SessionOnBoard {
protected:
    void TearDown() override
    {
        board.setFaults(kgiSimBoard::Faults());
        SessionOnBoard::TearDown();
    }

    // Play as the play button makes it (the question answered yes): the
    // compile, a write when the board does not hold the motion, the play
    // command.
    void play()
    {
        const kgiRobotConnection::MotionCompile compiled = session->compileMotion(0);
        ASSERT_TRUE(compiled == kgiRobotConnection::MOTION_NEW || compiled == kgiRobotConnection::MOTION_HELD);
        if (compiled == kgiRobotConnection::MOTION_NEW) {
            ASSERT_TRUE(session->downloadMotion());
        }
        ASSERT_TRUE(session->playDownloadedMotion(false));
    }
};

TEST_F(SessionPlayEnd, NothingGoesToTheRobotUntilTheBoardNoLongerPlays)
{
    // Two seconds of motion; Play from its start.
    keyMotion({0, 20}, {{0, 30}});
    world->setFrameRange(0.0f, 20.0f);
    world->setCurrentTime(0.0f);
    session->setRemoconFolder(folder.path, folder.path + "/list.txt");

    const struct Row {
        const char* what;
        std::function<void()> request;  // made once the robot plays
        std::vector<uint8_t> command;   // what the request sends the board first
        std::function<void()> after;    // puts things back for the next row
    } rows[] = {
        {"the pose the robot follows",
         [&] {
             session->setSyncToRobot(true);
             setJoint(1, 25.0f);
         },
         {0xB2},
         [&] { session->setSyncToRobot(false); }},
        // Servo Release: the board lets every servo go.
        {"a pose read", [&] { session->requestPoseRead(0); }, {0xE8},
         [&] {
             session->stopPoseRead();
             EXPECT_TRUE(updateUntil([&] { return link().poseRead[CH] == 0 && idle(); }));
         }},
        {"the robot information", [&] { session->requestRobotInfo(); }, {0xF0},
         [&] { EXPECT_TRUE(updateUntil([&] { return session->robotInfoState() != kgiRobotSession::INFO_READING; })); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(updateUntil([this] { return idle(); }));
        board.clearReceived();
        ASSERT_NO_FATAL_FAILURE(play());
        // The board still plays, whenever it is asked.
        kgiSimBoard::Faults busy;
        busy.busyPolls = -1;
        board.setFaults(busy);
        r.request();
        const unsigned pollsBefore = board.statusPolls();
        const auto sent = [&] {
            const Received got = board.received();
            return commandAt(got, r.command, commandAt(got, PLAY_32)) < got.size();
        };
        // Until the board has said five times more that it plays.
        ASSERT_TRUE(updateUntil([&] { return board.statusPolls() >= pollsBefore + 5 || sent(); }));
        EXPECT_FALSE(sent()) << "sent while the board plays";
        EXPECT_TRUE(session->isMotionRunning());

        board.setFaults(kgiSimBoard::Faults());
        EXPECT_TRUE(updateUntil(sent)) << "not sent once the board no longer plays";
        EXPECT_FALSE(session->isMotionRunning());
        r.after();
        EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
    }
}

TEST_F(SessionPlayEnd, PlaysCompileSendsTheRobotNothing)
{
    // The robot follows the pose at 0 s, before the range: Play is to
    // start it from the range's start, 1 s. While Play's question is open
    // the updates go on; they send the robot nothing.
    keyMotion({0, 10, 20}, {{20, 0, 10}});
    world->setFrameRange(10.0f, 20.0f);
    world->setCurrentTime(0.0f);
    session->setSyncToRobot(true);
    session->setRemoconFolder(folder.path, folder.path + "/list.txt");
    ASSERT_TRUE(updateUntil([this] { return idle() && board.pose()[0] == 120; }));
    board.clearReceived();

    ASSERT_EQ(session->compileMotion(0), kgiRobotConnection::MOTION_NEW);
    // Long enough for a pose to be sent whole (31 bytes, one a step).
    int updates = 0;
    ASSERT_TRUE(updateUntil([&] { return ++updates > 100 && idle(); }));
    EXPECT_EQ(board.received().size(), 0u) << "the robot was sent something";
}

TEST_F(SessionPlayEnd, AMotionHasEndedOnlyOnceTheBoardHasSaidItPlaysAndThenThatItNoLongerDoes)
{
    // A board that has not begun a motion answers "idle" as one that has
    // ended it: the motion has ended once the board has said "busy" and then
    // "idle" (twice), or, when it never says "busy" within its start window,
    // has played nothing, which is told so. It is asked from the play
    // command on; where the editor knows the motion's length, the motion has
    // not ended before that. Five seconds of motion: J0 turns in the first
    // second, then holds.
    keyMotion({0, 10, 50}, {{0, 30, 30}});
    world->setFrameRange(0.0f, 50.0f);
    world->setCurrentTime(0.0f);
    session->setRemoconFolder(folder.path, folder.path + "/list.txt");
    session->setTimeSource(readableClock);
    // The same motion stored as entry 1 and written to the board, as
    // Write Motions to Robot writes it.
    ASSERT_TRUE(session->saveRemoconMotion(0, "walk"));
    session->loadRemoconList();
    session->setDownloadRequest(1);
    ASSERT_TRUE(updateUntil([&] { return session->getDownloadRequest() == kgiRobotSession::NO_DOWNLOAD; },
                            kgiTestSession::WRITE_WAIT));
    ASSERT_EQ(link().downloadResult[CH], uint32_t(kgiRobotLink::DOWNLOAD_DONE));
    // Entry 1 as its code times it: the turn of 30 units at level 2 (at
    // least 30 ms a unit), then the hold, a frame short (3.9 s).
    EXPECT_NEAR(session->heldMotionSeconds(1), 0.9 + 3.9, 1e-9);
    EXPECT_EQ(session->heldMotionSeconds(2), 0.0) << "an empty entry";

    const struct Board {
        const char* what;
        int idlePolls;  // "idle" answers before the motion begins
        int busyPolls;  // then "busy" answers
    } boards[] = {
        {"a board busy at once", 0, 4},
        {"a board idle first, then busy", 6, 4},
        {"a board that never says busy", 0, 0},
    };
    const struct Motion {
        const char* what;
        std::function<void()> start;
        double seconds;  // the least time from the start to the end (0: not known)
    } motions[] = {
        // Play returns a few steps after its command went whole (0.2 s).
        {"Play's motion", [&] { ASSERT_NO_FATAL_FAILURE(play()); }, 5.0 - 0.3},
        {"entry 1 by Play on Robot", [&] { ASSERT_TRUE(session->playMotion(0)); }, 4.8},
        // Switched off and on, the editor no longer knows what it wrote.
        {"entry 1 by Play on Robot after communication off and on",
         [&] {
             ASSERT_TRUE(session->openLink());
             ASSERT_TRUE(updateUntil([this] { return !session->isInfoReading() && idle(); }));
             ASSERT_EQ(session->heldMotionSeconds(1), 0.0);
             ASSERT_TRUE(session->playMotion(0));
         },
         0.0},
    };
    for (const Motion& m : motions) {
        for (const Board& b : boards) {
            SCOPED_TRACE(std::string(m.what) + ", " + b.what);
            ASSERT_TRUE(updateUntil([this] { return idle() && !session->isMotionRunning(); }));
            board.playIdlePolls = b.idlePolls;
            board.playPolls = b.busyPolls;
            board.clearReceived();
            const double started = clockNow;
            m.start();
            ASSERT_TRUE(session->isMotionRunning());
            // Status questions from the play command on: Play's write asks
            // the board too, whether it stands in the first pose, so they
            // are counted from the play command.
            // (commandAt finds the 01 before the motion's number.)
            size_t command = 0;
            ASSERT_TRUE(updateUntil([&] {
                const Received got = board.received();
                command = commandAt(got, {0xF8, 0x40, 0x01}) + 1;
                return command < got.size();
            }));
            const double played = clockNow;
            const auto polls = [&] {
                const Received got = board.received();
                size_t n = 0;
                for (size_t i = command + 1; i < got.size(); ++i) n += got[i].byte == 0xB0;
                return n;
            };
            double asked = 0.0;
            ASSERT_TRUE(updateUntil([&] {
                if (polls() == 0) return false;
                asked = clockNow;
                return true;
            }));
            EXPECT_LT(asked - played, 0.5) << "not asked from the play command on";
            ASSERT_TRUE(updateUntil([this] { return !session->isMotionRunning(); }));
            const double ended = clockNow;
            // Every answer the board had to give was heard: its "idle" ones,
            // its "busy" ones and the two "idle" after them.
            if (b.busyPolls > 0) {
                EXPECT_GE(polls(), size_t(b.idlePolls + b.busyPolls + 2));
                EXPECT_EQ(session->getStatusDetail(), "Motion Play Complete !");
            } else {
                // A board that never said it plays had the start window, and
                // is not told as having played.
                EXPECT_GE(ended - played, kgiRobotSession::START_SECONDS);
                EXPECT_EQ(session->statusText(), std::string("[Fail ] : ") + kgiLangKey::ROBOT_COM_Play_NotSeen);
            }
            EXPECT_GE(ended - started, m.seconds) << "ended before the motion's length had passed";
            // Nothing but status questions went to the moving robot.
            const Received got = board.received();
            for (size_t i = command + 1; i < got.size(); ++i)
                EXPECT_TRUE(got[i].byte == 0xB0 || got[i].byte == 0x00) << "byte " << i << ": " << int(got[i].byte);
        }
    }
    EXPECT_EQ(board.played(), (std::vector<uint8_t>{32, 32, 32, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
}

// Every byte the board took after `from` up to the moment of its last
// "busy" answer is a status question (B0, then the 00 its answer comes on).
::testing::AssertionResult onlyQuestionsWhileBusy(kgiSimBoard& board, size_t from)
{
    const double lastBusy = board.lastBusyAnswerAt();
    const Received got = board.received();
    for (size_t i = from; i < got.size() && got[i].at <= lastBusy; ++i)
        if (got[i].byte != 0xB0 && got[i].byte != 0x00)
            return ::testing::AssertionFailure() << "byte " << i << " (" << int(got[i].byte)
                                                 << ") went to the board before its last busy answer";
    return ::testing::AssertionSuccess();
}

// The board's motion has ended by its own count, and every byte it took
// after `from` until then is a status question.
::testing::AssertionResult onlyQuestionsUntilItsEnd(kgiSimBoard& board, size_t from)
{
    const double end = board.motionEndedAt();
    if (end <= 0.0) return ::testing::AssertionFailure() << "the board's motion has not ended";
    const Received got = board.received();
    for (size_t i = from; i < got.size() && got[i].at <= end; ++i)
        if (got[i].byte != 0xB0 && got[i].byte != 0x00)
            return ::testing::AssertionFailure() << "byte " << i << " (" << int(got[i].byte)
                                                 << ") went to the board before its motion ended";
    return ::testing::AssertionSuccess();
}

TEST_F(SessionPlayEnd, ALateStartAndAChangedStatusByteEndNoMotionBeforeTheBoardsOwnEnd)
{
    // The board begins its motion some time after the play command (it
    // answers "idle" until then) and plays six polls long; its status
    // answers may come changed on the line. The robot follows the pose, and
    // the pose on screen changes during the motion: it goes only once the
    // board has said that the motion ended, whole at the slow speed.
    keyMotion({0, 10, 50}, {{0, 30, 30}});
    world->setFrameRange(0.0f, 50.0f);
    session->setRemoconFolder(folder.path, folder.path + "/list.txt");
    session->setTimeSource(readableClock);
    ASSERT_TRUE(session->saveRemoconMotion(0, "walk"));
    session->loadRemoconList();

    const struct Motion {
        const char* what;
        bool written;  // written this session: its length is known (4.8 s)
    } motions[] = {{"entry 1 written this session", true}, {"entry 1 from before", false}};
    const double begins[] = {0.0, 1.0, 2.2};  // seconds after the play command
    const struct Line {
        const char* what;
        int changed;     // which status answer comes changed (-1: none)
        uint8_t as;      // into what
        bool inMotion;   // counted from the motion's begin, else from the play command
    } lines[] = {
        {"a clean line", -1, 0, false},
        {"01 for the first answer", 0, 0x01, false},
        {"5A for the second answer", 1, 0x5A, false},
        {"the second busy answer as idle", 1, 0x00, true},
    };
    float angle = 10.0f;
    for (const Motion& m : motions) {
        // Written since this switch-on, or not (switched off and on).
        ASSERT_TRUE(updateUntil([this] { return idle() && !session->isMotionRunning(); }));
        if (m.written) {
            session->setDownloadRequest(1);
            ASSERT_TRUE(updateUntil([&] { return session->getDownloadRequest() == kgiRobotSession::NO_DOWNLOAD; },
                                    kgiTestSession::WRITE_WAIT));
            ASSERT_NEAR(session->heldMotionSeconds(1), 4.8, 1e-9);
        } else {
            ASSERT_TRUE(session->openLink());
            ASSERT_TRUE(updateUntil([this] { return !session->isInfoReading() && idle(); }));
            ASSERT_EQ(session->heldMotionSeconds(1), 0.0);
        }
        for (double begin : begins) {
            for (const Line& l : lines) {
                SCOPED_TRACE(std::string(m.what) + ", begins at " + std::to_string(begin) + " s, " + l.what);
                session->setSyncToRobot(true);
                ASSERT_TRUE(updateUntil([this] { return idle() && !session->isMotionRunning(); }));
                board.playIdlePolls = 1 << 30;  // until the test begins it
                board.playPolls = 6;
                kgiSimBoard::Faults changed;
                changed.changeStatus = l.changed;
                changed.statusAs = l.as;
                if (!l.inMotion) board.setFaults(changed);
                board.clearReceived();
                const size_t plays = board.played().size();
                ASSERT_TRUE(session->playMotion(0));
                const double played = clockNow;
                // The screen's pose changes while the robot plays.
                angle = angle == 10.0f ? 12.0f : 10.0f;
                setJoint(1, angle);
                ASSERT_TRUE(updateUntil([&] { return clockNow - played >= begin && board.played().size() > plays; }));
                board.beginMotion();
                if (l.inMotion) board.setFaults(changed);
                ASSERT_TRUE(updateUntil([this] { return !session->isMotionRunning(); }));
                EXPECT_EQ(session->getStatusDetail(), "Motion Play Complete !");
                if (m.written) {
                    EXPECT_GE(clockNow - played, 4.8) << "ended before the motion's length had passed";
                }
                ASSERT_TRUE(updateUntil([this] { return idle() && lastPoseSpeed() >= 0; }));
                // From the byte after the play command's motion number.
                EXPECT_TRUE(onlyQuestionsUntilItsEnd(board, commandAt(board.received(), {0xF8, 0x40, 0x01}) + 2));
                EXPECT_EQ(lastPoseSpeed(), 3) << "the pose after a motion goes whole, gently";
                EXPECT_EQ(board.pose()[1], 100 + int(angle));
                // What was said of the end stays in view over the pose that
                // follows it.
                EXPECT_EQ(session->getStatusDetail(), "Motion Play Complete !");
                board.setFaults(kgiSimBoard::Faults());
            }
        }
    }
    EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
}

class SessionSwitchOn : public SessionPlayEnd {
protected:
    // Communication switched on: a new session, as the application makes
    // one at every switch-on, with the motion record in the fixture's
    // folder; the board is at once asked whether it plays.
    void switchOn()
    {
        session.reset();
        session = newSession();
        session->setTimeSource(readableClock);
        session->setMotionFile(record());
        session->setRemoconFolder(folder.path, folder.path + "/list.txt");
        link().baseImageFile = folder.path + "/baseimage.bin";
        ASSERT_TRUE(kgiPointPortAt(link(), 1, board.devicePath()));
        ASSERT_TRUE(session->openLink());
    }
    std::string record() const { return folder.path + "/robotmotion.txt"; }
    void TearDown() override
    {
        session.reset();
        kgiRobotGuard::clear(record());
        SessionPlayEnd::TearDown();
    }
};

TEST_F(SessionSwitchOn, DuringOrAfterAMotionTheBoardIsAskedOnlyWhetherItPlaysUntilItsEnd)
{
    // A motion whose end the editor did not hear (communication switched
    // off, the editor ended) may still run at the next switch-on, or not
    // have begun yet; a board may also play a motion the editor never
    // started. The switch-on asks only whether the board plays until it
    // has said that it does not, then reads its information; the pose
    // goes after that, whole and gently.
    keyMotion({0, 10, 20}, {{0, 30, 30}});
    world->setFrameRange(0.0f, 20.0f);
    world->setCurrentTime(0.0f);
    enum class Ending { OFF_AND_ON, QUIT };
    const struct Row {
        const char* what;
        bool playsOwn;    // Play's own motion, else Play on Robot
        Ending ending;
        double beginAfterSwitchOn;  // the board begins its motion only then (-1: 0.3 s after the command)
        bool started;     // the editor started the motion
    } rows[] = {
        {"Play on Robot, communication off and on", false, Ending::OFF_AND_ON, -1, true},
        {"Play's motion, communication off and on", true, Ending::OFF_AND_ON, -1, true},
        {"Play on Robot, Quit and a new editor", false, Ending::QUIT, -1, true},
        {"Play's motion, Quit and a new editor", true, Ending::QUIT, -1, true},
        {"Play on Robot, off before the board began; it begins 1 s after the switch-on", false,
         Ending::OFF_AND_ON, 1.0, true},
        {"a motion the editor did not start", false, Ending::OFF_AND_ON, 0.0, false},
    };
    float angle = 10.0f;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_NO_FATAL_FAILURE(switchOn());
        ASSERT_TRUE(updateUntil([this] { return !session->isInfoReading() && idle(); }));
        ASSERT_FALSE(kgiRobotGuard::isSet(record()));
        session->setSyncToRobot(true);
        ASSERT_TRUE(updateUntil([this] { return idle() && lastPoseSpeed() >= 0; }));
        board.playIdlePolls = 1 << 30;  // until the test begins it
        board.playPolls = 1 << 30;      // until the test ends it
        if (r.started) {
            if (r.playsOwn) {
                ASSERT_NO_FATAL_FAILURE(play());
            } else {
                ASSERT_TRUE(session->playMotion(0));
            }
            ASSERT_TRUE(kgiRobotGuard::isSet(record())) << "kept from the play command on";
            if (r.beginAfterSwitchOn < 0) {
                const double played = clockNow;
                ASSERT_TRUE(updateUntil([&] { return clockNow - played >= 0.3; }));
                board.beginMotion();
                const unsigned polls = board.statusPolls();
                ASSERT_TRUE(updateUntil([&] { return board.statusPolls() > polls + 2; }));
                ASSERT_GT(board.lastBusyAnswerAt(), 0.0);
            }
            if (r.ending == Ending::OFF_AND_ON) {
                ASSERT_TRUE(updateUntil([this] { return session->readyToClose(); }));
            }
            session.reset();
            EXPECT_TRUE(std::filesystem::exists(record())) << "the editor's next run finds the record";
        }
        // The screen's pose changes meanwhile.
        angle = angle == 10.0f ? 12.0f : 10.0f;
        setJoint(1, angle);
        kgiSimBoard::Faults playing;
        if (!r.started) playing.busyPolls = 1 << 30;
        board.setFaults(playing);
        const size_t from = board.received().size();
        ASSERT_NO_FATAL_FAILURE(switchOn());
        session->setSyncToRobot(true);
        const double switchedOn = clockNow;
        if (r.beginAfterSwitchOn > 0) {
            ASSERT_TRUE(updateUntil([&] { return clockNow - switchedOn >= r.beginAfterSwitchOn; }));
            board.beginMotion();
        }
        // The board plays on: it is asked, and asked only that.
        const unsigned polls = board.statusPolls();
        ASSERT_TRUE(updateUntil([&] { return board.statusPolls() > polls + 5; }));
        EXPECT_TRUE(session->isSwitchingOn());
        EXPECT_EQ(session->getStatusDetail(), "Motion Playing...");
        EXPECT_TRUE(onlyQuestionsWhileBusy(board, from));
        // Its end: then the information, then the pose.
        board.endMotion();
        board.setFaults(kgiSimBoard::Faults());
        ASSERT_TRUE(updateUntil([this] { return !session->isInfoReading() && idle() && lastPoseSpeed() >= 0; }));
        EXPECT_TRUE(onlyQuestionsWhileBusy(board, from));
        const Received got = board.received();
        const size_t info = commandAt(got, {0xF0}, from);
        const size_t pose = commandAt(got, {0xB2}, from);
        EXPECT_LT(info, got.size()) << "the information was read";
        EXPECT_LT(info, pose) << "the information is read first";
        EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !");
        EXPECT_EQ(lastPoseSpeed(), 3);
        EXPECT_EQ(board.pose()[1], 100 + int(angle));
        EXPECT_FALSE(kgiRobotGuard::isSet(record())) << "the end was heard";
        board.setFaults(kgiSimBoard::Faults());
    }
    EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
}

TEST_F(SessionSwitchOn, WithTheRecordTheBoardHasTheStartWindowToBeginOtherwiseItIsAskedTwice)
{
    // A motion whose end was not heard and that the board has ended since
    // (or never begun): the board answers "idle" from the first question,
    // and the switch-on gives it the start window before the information
    // is read. Without the record two "idle" answers are enough.
    ASSERT_NO_FATAL_FAILURE(switchOn());
    ASSERT_TRUE(updateUntil([this] { return !session->isInfoReading() && idle(); }));
    board.playIdlePolls = 0;
    board.playPolls = 0;  // a motion that never begins
    ASSERT_TRUE(session->playMotion(0));
    session.reset();  // Quit at once
    for (bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "the record kept" : "no record");
        ASSERT_EQ(kgiRobotGuard::isSet(record()), kept);
        const size_t from = board.received().size();
        const unsigned polls = board.statusPolls();
        ASSERT_NO_FATAL_FAILURE(switchOn());
        const double switchedOn = clockNow;
        ASSERT_TRUE(updateUntil([this] { return link().infoRead[CH] != 0; }));
        if (kept) {
            EXPECT_GE(clockNow - switchedOn, kgiRobotSession::START_SECONDS);
        } else {
            EXPECT_EQ(board.statusPolls(), polls + 2);
        }
        const Received got = board.received();
        for (size_t i = from; i < commandAt(got, {0xF0}, from); ++i)
            EXPECT_TRUE(got[i].byte == 0xB0 || got[i].byte == 0x00) << "byte " << i << ": " << int(got[i].byte);
        ASSERT_TRUE(updateUntil([this] { return !session->isInfoReading() && idle(); }));
        EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !");
        EXPECT_FALSE(kgiRobotGuard::isSet(record()));
    }
}

TEST_F(SessionPlayEnd, ABoardThatNeverSaysItsMotionEndedIsGivenUpAndSentNothingMore)
{
    keyMotion({0, 20}, {{0, 30}});
    world->setFrameRange(0.0f, 20.0f);
    world->setCurrentTime(0.0f);
    session->setRemoconFolder(folder.path, folder.path + "/list.txt");
    // The link stops asking after a few busy answers (far more in the
    // program).
    link().statusRepollLimit = 5;
    kgiSimBoard::Faults busy;
    busy.busyPolls = -1;
    board.setFaults(busy);
    board.clearReceived();
    ASSERT_NO_FATAL_FAILURE(play());
    session->setSyncToRobot(true);
    setJoint(1, 25.0f);

    ASSERT_TRUE(updateUntil([&] { return session->isFailShown(); }));
    // Told with why and what to do, never as an end.
    EXPECT_EQ(session->getStatusWord(), "Fail ");
    EXPECT_EQ(session->getStatusDetail(), std::string(kgiLangKey::ROBOT_COM_Play_NoEnd) + " " +
                                              kgiLangKey::ROBOT_COM_Play_NoEndTodo);
    ASSERT_EQ(services.captions, std::vector<std::string>{"Error - 005"});
    EXPECT_EQ(services.texts[0],
              std::string(kgiLangKey::ROBOT_COM_Play_NoEnd) + "\n" + kgiLangKey::ROBOT_COM_Play_NoEndTodo);
    // Nothing more goes to the board, the pose it is to follow neither.
    const size_t taken = board.received().size();
    int updates = 0;
    ASSERT_TRUE(updateUntil([&] { return ++updates > 200; }));
    EXPECT_EQ(board.received().size(), taken);
    const Received got = board.received();
    EXPECT_EQ(commandAt(got, {0xB2}, commandAt(got, PLAY_32)), got.size()) << "a pose went to a busy board";
    EXPECT_TRUE(session->isMotionRunning());
    EXPECT_NE(session->getStatusDetail(), "Motion Play Complete !");
    EXPECT_EQ(services.captions.size(), 1u) << "told once";
}

} // namespace
