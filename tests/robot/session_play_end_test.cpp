// Play's motion on the board and what else goes to the robot: nothing, from
// Play's compile to the end of the motion the board plays. The board has no
// command that stops a motion, and one that comes in its middle may cut it
// short; the motion has ended once its own length has passed and the board
// says that it no longer plays (its status).
#include "robot/session_fixture_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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

} // namespace
