// Play's write plays on the robot what the time line plays: the motion the
// simulated board receives, decoded from its image, against the poses the
// world's own playback shows for the same range and current time.
#include "robot/session_fixture_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using kgiTestSession::SessionOnBoard;
using kgiTestSession::WRITE_WAIT;

using Pose = std::vector<int>;

// Motion 32 as the board holds it: its poses in order (the initial pose
// first) and its pauses (ms). whole: the motion's end was reached with
// every step read.
struct Motion {
    std::vector<Pose> poses;
    std::vector<int> pauses;
    bool whole = false;
};

// Motion 32 is the image's last motion; a motion opens with B6 06 and its
// initial pose (B0 00 18 and 24 positions, none of them below 10).
Motion motion32(const std::vector<uint8_t>& image)
{
    Motion m;
    const size_t n = image.size();
    size_t i = n;
    for (size_t k = 0; k + 5 <= n; ++k)
        if (image[k] == 0xB6 && image[k + 1] == 0x06 && image[k + 2] == 0xB0 && image[k + 3] == 0x00 &&
            image[k + 4] == 0x18)
            i = k + 2;
    const auto pose = [&] {
        if (i + 27 > n) return false;
        m.poses.emplace_back(image.begin() + long(i) + 3, image.begin() + long(i) + 27);
        i += 27;
        return true;
    };
    if (i >= n || !pose()) return m;
    while (i + 3 <= n) {
        if (image[i] == 0xB6 && image[i + 1] == 0x05 && image[i + 2] == 0xC4) {
            m.whole = true;
            break;
        }
        if (image[i] == 0xDD && image[i + 1] == 0x12) {
            i += 3;
        } else if (image[i] == 0xB0 && image[i + 1] == 0x00 && image[i + 2] == 0x18) {
            if (!pose() || i >= n || image[i] != 0xE9) break;
            ++i;
        } else if (image[i] == 0xD4 && image[i + 1] == 0x13 && i + 5 <= n && image[i + 4] == 0xE9) {
            m.pauses.push_back(image[i + 2] | image[i + 3] << 8);
            i += 5;
        } else {
            break;
        }
    }
    return m;
}

class SessionPlaySpan : public SessionOnBoard {
protected:
    void TearDown() override
    {
        world->setPlaying(false);
        SessionOnBoard::TearDown();
    }

    // The 24 servo values the model shows at frame t.
    Pose poseAt(float t)
    {
        Pose p;
        for (int s = 0; s < kgiRobotSession::SERVOS; ++s) p.push_back(table().servoValueAt(character, s, t));
        return p;
    }
};

TEST_F(SessionPlaySpan, TheRobotPlaysOnlyTheSpanTheTimeLinePlays)
{
    session->setRemoconFolder(folder.path, folder.path + "/list.txt");
    // Keys a second apart from 1 s to 5 s, each a pose of its own, each
    // moving servos 0 and 1: the time line never stands still between them.
    const std::vector<float> keys = {10, 20, 30, 40, 50};
    keyMotion(keys, {{10, 20, 30, 40, 50}, {0, -20, 20, -40, 40}});
    world->setLoop(false);
    world->setAutoReturn(false);

    const struct Row {
        const char* what;
        float start, end;  // the play range
        float time;        // the current time when Play is pressed
    } rows[] = {
        {"the range's end before the last key", 10, 30, 10},
        {"the time before the range's start", 30, 50, 0},
        {"the range ending between two keys", 10, 35, 20},
        {"the full range, every key, from the ruler's start", 10, 50, 0},
        {"the time past the range's end", 10, 30, 45},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(world->setFrameRange(r.start, r.end));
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
        for (float k : keys) {
            if (k >= from && k <= to) continue;
            EXPECT_EQ(std::count(m.poses.begin(), m.poses.end(), poseAt(k)), 0)
                << "the pose of the key at " << k << ", which the time line does not play";
        }
        EXPECT_TRUE(m.pauses.empty()) << "the robot stands still " << m.pauses.front()
                                      << " ms where the time line moves";
        world->setPlaying(false);
    }
}

} // namespace
