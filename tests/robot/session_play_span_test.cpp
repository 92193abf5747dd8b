// Play's write plays on the robot what the time line plays: the motion the
// simulated board receives, decoded from its image, against the poses the
// world's own playback shows for the same range and current time.
#include "robot/motion_image_test.h"
#include "robot/session_fixture_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using kgiTestSession::SessionOnBoard;
using kgiTestSession::WRITE_WAIT;

using kgiTestImage32::Motion;
using kgiTestImage32::Pose;
using kgiTestImage32::motion32;

class SessionPlaySpan : public SessionOnBoard {
protected:
    void TearDown() override
    {
        world->setPlaying(false);
        SessionOnBoard::TearDown();
    }

    // The 24 servo values the model shows at frame t: the model put there
    // as the time line puts it, each servo read as Joint Values reads it
    // (not through the compile's own look-up).
    Pose poseAt(float t)
    {
        world->setCurrentTime(t);
        Pose p;
        for (int s = 0; s < kgiRobotSession::SERVOS; ++s) p.push_back(table().servoValue(character, s));
        return p;
    }
};

TEST_F(SessionPlaySpan, TheRobotPlaysOnlyTheSpanTheTimeLinePlays)
{
    session->setRemoconFolder(folder.path, folder.path + "/list.txt");
    // Keys a second apart from 1 s to 5 s, each a pose of its own, each
    // moving servos 0 and 1: the time line never stands still between them.
    // Every row starts from them.
    const std::vector<float> keys = {10, 20, 30, 40, 50};
    const auto freshKeys = [&] {
        character->deleteKeys(0, 1000);
        ASSERT_TRUE(character->getKeyTimes().empty());
        keyMotion(keys, {{10, 20, 30, 40, 50}, {0, -20, 20, -40, 40}});
    };
    world->setLoop(false);
    world->setAutoReturn(false);
    // The range edits as the Keys menu makes them: over the play range, its
    // first frame and its frame count, a copy placed at `at`.
    const auto rangeCount = [this] { return int(world->getEndFrame() - world->getStartFrame() + 1.0f); };
    const auto deleteRange = [&] { ASSERT_TRUE(character->deleteKeys(int(world->getStartFrame()), rangeCount())); };
    const auto copyRangeTo = [&](int at) {
        return [&, at] { ASSERT_TRUE(character->duplicateKeys(int(world->getStartFrame()), rangeCount(), at)); };
    };

    const struct Row {
        const char* what;
        float start, end;  // the play range
        float time;        // the current time when Play is pressed
        std::function<void()> edit = {};  // on the range, before Play
    } rows[] = {
        {"the range's end before the last key", 10, 30, 10},
        {"the time before the range's start", 30, 50, 0},
        {"the range ending between two keys", 10, 35, 20},
        {"the full range, every key, from the ruler's start", 10, 50, 0},
        {"the time past the range's end", 10, 30, 45},
        // The range keeps no key: the time line plays between the keys
        // around it, the robot only the range's own stretch.
        {"Delete Range", 20, 40, 20, deleteRange},
        // Copies of the range's keys at 40, 50 and 60, the keys from 40 on
        // moved behind them: none of it is played.
        {"Copy Range placed after the range", 10, 30, 10, copyRangeTo(40)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_NO_FATAL_FAILURE(freshKeys());
        ASSERT_TRUE(world->setFrameRange(r.start, r.end));
        if (r.edit) {
            ASSERT_NO_FATAL_FAILURE(r.edit());
        }
        world->setCurrentTime(r.time);
        ASSERT_TRUE(updateUntil([this] { return idle(); }));
        ASSERT_EQ(session->compileMotion(0), kgiRobotConnection::MOTION_NEW);
        ASSERT_TRUE(session->downloadMotion());
        // The robot has been sent the pose it is to start from.
        ASSERT_TRUE(updateUntil([this] { return idle(); }));
        const std::vector<uint8_t> held = board.pose();
        const Pose robotBefore(held.begin(), held.end());

        // The time line plays from here: the frames it shows.
        world->setPlaying(true);
        world->advancePlaybackBy(0.0f, false);
        std::vector<float> shown = {world->getCurrentTime()};
        for (int step = 0; step < 1000 && world->isPlaying(); ++step) {
            world->advancePlaybackBy(0.1f, false);
            shown.push_back(world->getCurrentTime());
        }
        ASSERT_FALSE(world->isPlaying());
        const float from = shown.front(), to = shown.back();

        const Motion m = motion32(board.image());
        ASSERT_TRUE(m.whole) << "motion 32 not found whole in the board's image";
        EXPECT_EQ(m.poses.front(), poseAt(from)) << "the first pose: the time line's at " << from;
        EXPECT_EQ(m.poses.back(), poseAt(to)) << "the last pose: the time line's at " << to;
        EXPECT_EQ(robotBefore, poseAt(from)) << "the pose the robot takes before it plays";
        // Pose by pose: where the time line starts, each key it passes, and
        // where it ends.
        const std::vector<float> now = character->getKeyTimes();
        std::vector<Pose> played = {poseAt(from)};
        for (float k : now)
            if (k > from && k <= to) played.push_back(poseAt(k));
        if (to > from && std::find(now.begin(), now.end(), to) == now.end()) played.push_back(poseAt(to));
        EXPECT_EQ(m.poses, played);
        for (float k : now) {
            if (k >= from && k <= to) continue;
            // A copy of a key the time line plays has that key's pose.
            const Pose outside = poseAt(k);
            if (std::count(played.begin(), played.end(), outside) > 0) continue;
            EXPECT_EQ(std::count(m.poses.begin(), m.poses.end(), outside), 0)
                << "the pose of the key at " << k << ", which the time line does not play";
        }
        EXPECT_TRUE(m.pauses.empty()) << "the robot stands still " << m.pauses.front()
                                      << " ms where the time line moves";
        world->setPlaying(false);
    }
}

} // namespace
