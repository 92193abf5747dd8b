// The motion compiler of the robot session: golden code for small motions in
// both forms (the download's, over the span from a start frame to an end,
// and the entry file's, from the first key), the speed rule, and what is
// stored in the link.
#include "robot/session_fixture_test.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using kgiTestSession::SessionFixture;

// Servo values 0..5 of a pose; servos 6..23 drive nothing (100).
using Six = std::array<int, 6>;

// The expected code, written step by step as the board reads it.
struct Code {
    std::vector<int> v;
    Code()
    {
        v = {0xC1, 0xA6, 0xB8, 0xF1, 0xBE, 0xF8, 0xC0, 0xBD, 0x07, 0x0C, 0x07, 0x07, 0x2F, 0x1F, 0, 0,
             0xDA, 0x10, 0xDA, 0x11, 0xDA, 0x12, 0x02};
        for (int n = 3; n <= 23; ++n) v.insert(v.end(), {0xDA, 0x12, n});
        v.insert(v.end(), {0xB6, 0x06});
    }
    Code& pose(const Six& s, bool step)
    {
        v.insert(v.end(), {0xB0, 0x00, 0x18});
        v.insert(v.end(), s.begin(), s.end());
        v.insert(v.end(), 18, 100);
        if (step) v.push_back(0xE9);
        return *this;
    }
    Code& initial(const Six& s) { return pose(s, false); }
    Code& step(const Six& s) { return pose(s, true); }
    Code& speed(int level)
    {
        v.insert(v.end(), {0xDD, 0x12, level});
        return *this;
    }
    Code& delay(int ms)
    {
        v.insert(v.end(), {0xD4, 0x13, ms & 0xFF, ms >> 8, 0xE9});
        return *this;
    }
    std::vector<int> done() const
    {
        std::vector<int> out = v;
        const int before = int(out.size()) + 3;
        out.insert(out.end(), {0xB6, 0x05, 0xC4, before & 0xFF, before >> 8});
        out[14] = int(out.size()) & 0xFF;
        out[15] = int(out.size()) >> 8;
        return out;
    }
};

const Six REST = {100, 100, 100, 100, 100, 180};
// The walk below: J0 0, 20, 20, 40 degrees and J5 0, 0, 0, 20 at frames 0,
// 10, 20, 30; J5's last value (200) is past the board's range.
const Six AT0 = REST;
const Six AT10 = {120, 100, 100, 100, 100, 180};
const Six AT30 = {140, 100, 100, 100, 100, 190};
// Halfway between the keys at 20 and 30.
const Six AT25 = {130, 100, 100, 100, 100, 190};

struct Case {
    const char* what;
    std::vector<float> frames;
    std::vector<float> j0;
    std::vector<float> j5;
    bool fromFirstKey;
    int start;
    bool initialOnly;
    std::vector<int> expected;
    // The download form's end (frames); none: every key from the start on.
    float end = std::numeric_limits<float>::infinity();
};

class SessionCode : public SessionFixture {};

TEST_F(SessionCode, CompilesGoldenCodeForBothForms)
{
    const std::vector<float> walkFrames = {0, 10, 20, 30};
    const std::vector<float> walkJ0 = {0, 20, 20, 40};
    const std::vector<float> walkJ5 = {0, 0, 0, 20};
    // Speed of 20 units over 10 frames: 50 ms a unit, 60 / 50 + 1 = 2.
    const Case cases[] = {
        {"download form from frame 0: a still key at t writes nothing, a still key later its pause, "
         "the second move at the same speed no speed step; J5 held to 190",
         walkFrames, walkJ0, walkJ5, false, 0, false,
         Code().initial(AT0).speed(2).step(AT10).delay(1000).step(AT30).done()},
        {"download form from frame 20: earlier keys left out", walkFrames, walkJ0, walkJ5, false, 20, false,
         Code().initial(AT10).speed(2).step(AT30).done()},
        {"download form for slot 18: initial pose only", walkFrames, walkJ0, walkJ5, false, 0, true,
         Code().initial(AT0).done()},
        {"download form to frame 20: the key past the end left out", walkFrames, walkJ0, walkJ5, false, 0, false,
         Code().initial(AT0).speed(2).step(AT10).delay(1000).done(), 20},
        {"download form from frame 10 to frame 25, between two keys: it ends on the pose there", walkFrames,
         walkJ0, walkJ5, false, 10, false, Code().initial(AT10).delay(1000).speed(2).step(AT25).done(), 25},
        {"download form past the last key: a pause to the end", walkFrames, walkJ0, walkJ5, false, 20, false,
         Code().initial(AT10).speed(2).step(AT30).delay(1000).done(), 40},
        {"download form from the end itself: the pose there alone", walkFrames, walkJ0, walkJ5, false, 30, false,
         Code().initial(AT30).done(), 30},
        {"download form: a 70 s pause split", {0, 700}, {0, 0}, {0, 0}, false, 0, false,
         Code().initial(REST).delay(65535).delay(4465).done()},
        {"entry form: steps from the key before, pause one frame short", walkFrames, walkJ0, walkJ5, true, 0, false,
         Code().initial(AT0).speed(2).step(AT10).delay(900).step(AT30).done()},
        {"entry form: keys half a frame apart pause 0, not a negative pause", {0, 0.5f}, {0, 0}, {0, 0}, true, 0,
         false, Code().initial(REST).delay(0).done()},
        {"entry form: a 70 s pause split", {0, 700}, {0, 0}, {0, 0}, true, 0, false,
         Code().initial(REST).delay(65535).delay(4365).done()},
        {"entry form: one key", {5}, {10}, {0}, true, 0, false, Code().initial({110, 100, 100, 100, 100, 180}).done()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<float>> values(JOINTS, std::vector<float>(c.frames.size(), 0.0f));
        values[0] = c.j0;
        values[5] = c.j5;
        // A fresh motion for each case: the tree's curves start over.
        SessionFixture::TearDown();
        SessionFixture::SetUp();
        keyMotion(c.frames, values);
        auto session = newSession();
        session->setDefaultPose();
        EXPECT_EQ(session->compileCode(c.frames, c.fromFirstKey, c.start, c.initialOnly, c.end), c.expected);
    }
}

TEST_F(SessionCode, SpeedIsHeldToTheBoardLevelsBeforeItBecomesAnInteger)
{
    // At 10 frames a second a frame is 100 ms: ms per unit = frames * 100 / delta.
    const struct {
        int delta;
        float frames;
        int speed;
    } cases[] = {
        {100, 1.0f, 15},   // 1 ms a unit: 61, held to 15
        {10, 3.0f, 3},     // 30 ms: 3
        {20, 10.0f, 2},    // 50 ms: 2.2
        {1, 1000.0f, 1},   // 100 s: just above 1
        {5, 0.0f, 15},     // no time at all
        {5, 1e-30f, 15},   // almost none
        {5, -4.0f, 1},     // keys out of order
    };
    auto session = newSession();
    for (const auto& c : cases)
        EXPECT_EQ(session->computeSpeed(c.delta, c.frames), c.speed) << c.delta << " over " << c.frames;
}

TEST_F(SessionCode, AMotionsLengthIsItsPausesAndItsMovesAtTheFastestPaceOfTheirLevels)
{
    // The motion as a slot holds it: from the code's setting before the
    // first pose up to the trailer's count.
    const auto slotSeconds = [](const Code& code) {
        const std::vector<int> all = code.done();
        const std::vector<int32_t> slot(all.begin() + 86, all.end() - 3);
        return kgiRobotSession::motionCodeSeconds(slot.data(), int(slot.size()));
    };
    const Six MOVED = {160, 100, 100, 100, 100, 180};  // 60 units from rest on J0
    const struct {
        const char* what;
        Code code;
        double seconds;
    } cases[] = {
        {"the first pose alone takes nothing", Code().initial(REST), 0.0},
        {"pauses whole", Code().initial(REST).delay(1000).delay(65535), 66.535},
        // Level l: more than 60 / l ms a unit.
        {"the largest move at its level: 60 units at level 2", Code().initial(REST).speed(2).step(MOVED), 1.8},
        {"level 1: 60 ms a unit", Code().initial(REST).speed(1).step(MOVED), 3.6},
        {"level 15 holds every quicker move: none", Code().initial(REST).speed(15).step(MOVED), 0.0},
        {"each step from the pose before, at the level set last",
         Code().initial(REST).speed(4).step(MOVED).delay(500).step(REST), 0.9 + 0.5 + 0.9},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(slotSeconds(c.code), c.seconds, 1e-9) << c.what;

    // A code cut short, or holding a value no step begins with, counts what
    // came before.
    std::vector<int32_t> cut = {0xB6, 0x06, 0xD4, 0x13, 0xE8, 0x03, 0xE9, 0xD4, 0x13};
    EXPECT_NEAR(kgiRobotSession::motionCodeSeconds(cut.data(), int(cut.size())), 1.0, 1e-9);
    cut = {0xD4, 0x13, 0xE8, 0x03, 0xE9, 0x77, 0xD4, 0x13, 0xE8, 0x03, 0xE9};
    EXPECT_NEAR(kgiRobotSession::motionCodeSeconds(cut.data(), int(cut.size())), 1.0, 1e-9);
    EXPECT_EQ(kgiRobotSession::motionCodeSeconds(cut.data(), 0), 0.0);
}

TEST_F(SessionCode, CompileMotionStoresSlot32AndAnswersWhetherTheBoardHoldsTheImage)
{
    keyMotion({0, 10, 20, 30}, {{0, 20, 20, 40}});
    // The time line plays every key.
    ASSERT_TRUE(world->setFrameRange(0.0f, 30.0f));
    auto session = newSession();
    kgiRobotLink& link = session->getLink();
    const int n = int(session->compileCode(character->getKeyTimes(), false, 0, false).size());
    // The image just built written whole, as Play's write ends.
    const auto written = [&] {
        link.downloadResult[1] = kgiRobotLink::DOWNLOAD_DONE;
        ASSERT_TRUE(link.keepWrittenImage(1));
    };

    EXPECT_EQ(session->compileMotion(0), kgiRobotConnection::MOTION_NEW);
    EXPECT_EQ(link.slotLength[1][31], n - 89);
    EXPECT_EQ(session->compileMotion(0), kgiRobotConnection::MOTION_NEW) << "built, never written";
    ASSERT_NO_FATAL_FAILURE(written());
    EXPECT_EQ(session->compileMotion(0), kgiRobotConnection::MOTION_HELD) << "the motion written last";
    session->dropKeptImage();
    EXPECT_EQ(session->compileMotion(0), kgiRobotConnection::MOTION_NEW) << "the image forgotten: written again";
    EXPECT_EQ(session->compileMotion(1), kgiRobotConnection::MOTION_NEW);
    EXPECT_EQ(link.slotLength[1][17], 88 + 27 + 5 - 89);
    EXPECT_TRUE(services.captions.empty());

    // A base image written replaces every motion the board held.
    EXPECT_EQ(session->compileMotion(0), kgiRobotConnection::MOTION_NEW) << "motion 18 joined the image";
    ASSERT_NO_FATAL_FAILURE(written());
    EXPECT_EQ(session->compileMotion(0), kgiRobotConnection::MOTION_HELD);
    session->startMotionDownload(9);
    EXPECT_EQ(session->compileMotion(0), kgiRobotConnection::MOTION_NEW);
    // So does a write of the Options window, whatever it writes.
    ASSERT_NO_FATAL_FAILURE(written());
    link.channel[1].HX = kgiRobotLink::BOARD_TLD8150;
    ASSERT_EQ(session->startMotionDownload(1), kgiRobotLink::START_OK);
    link.download[1] = 0;
    link.channel[1].HX = kgiRobotLink::BOARD_NONE;
    EXPECT_EQ(session->compileMotion(0), kgiRobotConnection::MOTION_NEW);
    services.captions.clear();
    services.texts.clear();

    // Another exchange holds the link: no image is built, so whether the
    // board holds the motions is not known; the box says the robot stays.
    link.infoRead[1] = 1;
    EXPECT_EQ(session->compileMotion(0), kgiRobotConnection::MOTION_LINK_BUSY);
    link.infoRead[1] = 0;
    EXPECT_EQ(services.captions, std::vector<std::string>{"Error"});
    EXPECT_EQ(services.texts, std::vector<std::string>{
                                  "ROBOT_COM_Wr_LinkBusy\nROBOT_COM_Wr_NotWritten\nROBOT_COM_Wr_NotStarted"});
}

TEST_F(SessionCode, NothingToCompileGivesWarning150)
{
    auto session = newSession();
    EXPECT_EQ(session->compileMotion(0), kgiRobotConnection::MOTION_NO_KEYS);
    world->setCurrentCharacter(-1);
    EXPECT_EQ(session->compileMotion(0), kgiRobotConnection::MOTION_NO_KEYS);
    EXPECT_EQ(services.captions, (std::vector<std::string>{"Warning - 150", "Warning - 150"}));
    const std::string text = "Wr_No_Data\nROBOT_COM_Wr_NotStarted";
    EXPECT_EQ(services.texts, (std::vector<std::string>{text, text}));
    EXPECT_EQ(session->getLink().slotLength[1][31], 0);
}

TEST_F(SessionCode, AMotionTooLongOrWithoutRoomIsRefusedBeforeAnythingIsStored)
{
    // 2,400 moving keys need some 67,000 values.
    for (int k = 0; k < 2400; ++k) {
        ASSERT_TRUE(table().addJointKeyByName(character, "J0", float(k), k % 2 ? 10.0f : 0.0f));
        character->editKeyTimes().push_back(float(k));
    }
    ASSERT_TRUE(world->setFrameRange(0.0f, 2399.0f));
    auto session = newSession();
    kgiRobotLink& link = session->getLink();
    EXPECT_TRUE(session->compileCode(character->getKeyTimes(), false, 0, false).empty());
    EXPECT_EQ(session->compileMotion(0), kgiRobotConnection::MOTION_TOO_LONG);
    EXPECT_EQ(link.slotLength[1][31], 0);
    EXPECT_EQ(link.imageLength[1], 0);

    // A short motion, but the other slots leave the image no room.
    character->editKeyTimes().resize(3);
    link.slotLength[1][0] = 65000;
    EXPECT_EQ(session->compileMotion(0), kgiRobotConnection::MOTION_TOO_LONG);
    EXPECT_EQ(link.slotLength[1][31], 0);
    EXPECT_EQ(services.captions, (std::vector<std::string>{"Error", "Error"}));
    const std::string text = "Wr_Motion_TooLong\nROBOT_COM_Wr_NotStarted";
    EXPECT_EQ(services.texts, (std::vector<std::string>{text, text}));
}

} // namespace

TEST(SessionTexts, SentencesRunOnAfterJapaneseAndTakeABlankAfterLatin)
{
    // Code page 932: "！" is 81 49 and "。" 81 42, trail bytes that look
    // like ASCII; "ｱ" (B1) is a half-width kana.
    const struct {
        const char* first;
        const char* second;
        const char* joined;
    } cases[] = {
        {"Failed !", "Check.", "Failed ! Check."},
        {"\x8e\xb8\x94\x73\x81\x49", "\x8a\x6d", "\x8e\xb8\x94\x73\x81\x49\x8a\x6d"},
        {"\x82\xa0\x81\x42", "A", "\x82\xa0\x81\x42" "A"},
        {"\xb1", "A", "\xb1" "A"},
        {"A\x82\xa0", "B", "A\x82\xa0" "B"},
        {"", "B", "B"},
        {"A.", "", "A."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kgiRobotSession::sentences(c.first, c.second), c.joined) << c.first;
}
