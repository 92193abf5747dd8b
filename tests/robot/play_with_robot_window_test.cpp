// Play with "Robot follows the pose" as a person meets it: the real main
// window on the factory robot, the options window, the application's own
// robot session at its real pace (one link step per 15 ms), and the
// simulated board in its own thread on COM1 (named in the staged base
// directory's comports.txt). The play button is clicked through the X
// server, with and without a window manager.
//  - The robot is started only on the motions of the time line: after a
//    write that ended written, or at once (no question, no write) when the
//    board holds them, every value, from the last one. Without keys, with a motion too
//    long for the board's image, and after a refused, a failed or a cut
//    write one box says why and that the robot was not started, no play
//    command reaches the board, and the time line plays alone.
//  - The robot plays the span the time line plays (the board holds that
//    span's code). In a lesson too, only Play starts the robot, once: the
//    lesson's own start of playback sends the board nothing. In a course
//    it starts at the start signal, between "set" and "go".
//  - The write keeps the windows drawn: while the board holds an answer in
//    the middle of it, the question has gone, the status line says how far
//    the write is and the time line has been drawn again.
#include "kgiApp.h"
#include "kgiAppServices.h"
#include "kgiCharacter.h"
#include "kgiGLTsMgr.h"
#include "kgiLangKeys.h"
#include "kgiLessonManager.h"
#include "kgiMessageBox.h"
#include "kgiOptionsDialog.h"
#include "kgiRobotJointTable.h"
#include "kgiRobotLink.h"
#include "kgiRobotSession.h"
#include "kgiSimBoard.h"
#include "kgiSoundOutput.h"
#include "kgiTimesheetCanvas.h"
#include "kgiTimesheetWindow.h"
#include "kgiWorld.h"

#include "motion_image_test.h"
#include "play_window_rig.h"
#include "support/app/kgiAnsweringServices.h"
#include "support/kgiTestTemp.h"
#include "support/window/kgiTimeoutAction.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

const uint32_t CH = kgiRobotSession::CHANNEL;

// Boxes kept as "caption|text"; every question answered Yes (Play's, and
// whether the robot was switched off and on after a box that asked for it).
class YesToEveryQuestion : public kgiAnsweringServices {
public:
    using kgiAnsweringServices::kgiAnsweringServices;
    bool askYesNo(const std::string& caption, const std::string& text) override
    {
        kgiAnsweringServices::askYesNo(caption, text);
        return true;
    }
};

// The program's sound player as a course meets it without a sound device:
// each sound has ended as soon as it began. Every sound played is handed
// to the listener; the application keeps the player to its end, so a test
// listens only for its own run.
class ListeningSound : public kgiSoundOutput {
public:
    static std::function<void(int id)>& listener()
    {
        static std::function<void(int id)> l;
        return l;
    }
    bool init() override { return true; }
    int load(const std::string&) override { return loaded++; }
    bool play(int id, bool) override
    {
        if (listener()) listener()(id);
        return true;
    }
    bool isPlaying(int) override { return false; }

private:
    int loaded = 0;
};

class PlayWithRobotWindow : public kgiPlayWindowRig {
protected:
    void SetUp() override
    {
        fs::create_directories(entries);
        services.reset(new YesToEveryQuestion(*kgiTestApp()));
        // The remote-control entries and their list lie in a folder of the
        // test's own.
        const std::string folder = entries.string();
        setUpRig(services.get(), [folder]() -> kgiRobotConnection* {
            auto* s = new kgiRobotSession;
            s->setRemoconFolder(folder, folder + "/list.txt");
            return s;
        });
    }

    void TearDown() override
    {
        tearDownRig();
        fs::remove_all(entries);
    }

    std::string text(const char* key) const { return app->languageText(key).text(); }
    std::string status() const { return options()->widgets().status->getText().text(); }

    // The remote-control list: entry 1 names `entry`, or is empty.
    void listEntry(const std::string& entry)
    {
        std::ofstream(entries / "list.txt") << "1: " << entry << "\n";
    }
    // An entry file that leaves the board's image room for 20 values of
    // motion 32: with it, no motion of keys fits.
    void bigEntry(const std::string& entry)
    {
        // The image holds 65,535 values, 555 of them beside its motions; the
        // file's count is 89 beside its motion's values.
        const int values = 65535 - 555 - 20 + 89;
        std::ofstream out(entries / (entry + ".obc"));
        for (int i = 0; i < values; i += 8) {
            for (int k = i; k < i + 8; ++k)
                out << (k == 14 ? (values & 0xFF) : k == 15 ? (values >> 8) : k % 200) << ",";
            out << "\n";
        }
    }
    // Options > Samples > Load of the sample `name`, answered Yes where
    // it asks; the robot is made to follow the pose again, which the load
    // has unticked.
    void loadSample(const char* name)
    {
        FX::FXList* list = options()->widgets().sampleList;
        const int i = list->findItem(name);
        ASSERT_GE(i, 0) << name;
        list->setCurrentItem(i);
        list->selectItem(i);
        options()->handle(list, FXSEL(FX::SEL_COMMAND, kgiOptionsDialog::ID_SAMPLE_READ), nullptr);
        ASSERT_FALSE(kgiWorld::instance()->getCurrentCharacter()->getKeyTimes().empty()) << name;
        EXPECT_FALSE(app->getRobotSyncFlag()) << "the load unticks Robot follows the pose";
        EXPECT_FALSE(options()->widgets().poseReflection->getCheck());
        click(options()->widgets().poseReflection);
        ASSERT_TRUE(app->getRobotSyncFlag());
    }
    // The key at `frame` with each servo's value moved by its amount, as
    // the Joint Values tab sets one.
    void shiftServos(int frame, const std::vector<std::pair<int, int>>& moves)
    {
        kgiCharacter* robot = kgiWorld::instance()->getCurrentCharacter();
        kgiRobotJointTable* joints = kgiRobotJointTable::instance();
        for (const auto& m : moves) {
            const int value = joints->servoValueAt(robot, m.first, float(frame)) + m.second;
            ASSERT_TRUE(joints->addJointKeyByName(robot, joints->jointNameByServo(m.first), float(frame),
                                                  joints->jointValueOfServo(m.first, value)));
            ASSERT_EQ(joints->servoValueAt(robot, m.first, float(frame)), value) << "servo " << m.first;
        }
        app->updateTimeline(false);
    }
    // The image the link built last, as long as its header says.
    std::vector<uint8_t> imageBuilt() const
    {
        const kgiRobotLink& l = session()->getLink();
        const uint32_t length = l.Remo_File_Tbl[CH][14] | (l.Remo_File_Tbl[CH][15] << 8);
        std::vector<uint8_t> v;
        for (uint32_t i = 0; i < length; ++i) v.push_back(static_cast<uint8_t>(l.Remo_File_Tbl[CH][i]));
        return v;
    }
    // An image with its time stamp (values 8 to 13) left out.
    static std::vector<uint8_t> withoutStamp(std::vector<uint8_t> image)
    {
        if (image.size() >= 14) image.erase(image.begin() + 8, image.begin() + 14);
        return image;
    }
    // Where the board received the play command of motion 32 (F8 40 01 20)
    // in `got`; got.size() when it did not.
    static size_t playCommandAt(const std::vector<kgiSimBoard::Received>& got)
    {
        const uint8_t play[4] = {0xF8, 0x40, 0x01, 0x20};
        for (size_t i = 0; i + 4 <= got.size(); ++i) {
            size_t k = 0;
            while (k < 4 && got[i + k].byte == play[k] && got[i + k].baud == 9600) ++k;
            if (k == 4) return i;
        }
        return got.size();
    }

    std::unique_ptr<YesToEveryQuestion> services;
    const fs::path entries = fs::temp_directory_path() / ("kgi_play_robot_" + std::to_string(kgiTestOwnerPid()));
};

TEST_P(PlayWithRobotWindow, TheRobotStartsOnlyOnTheMotionsOfTheTimeLine)
{
    ASSERT_NO_FATAL_FAILURE(switchOn());
    kgiWorld* world = kgiWorld::instance();
    ASSERT_TRUE(world->getCurrentCharacter()->getKeyTimes().empty()) << "the factory robot comes without keys";
    const std::string question = text(kgiLangKey::ROBOT_COM_Wr_FallDown);

    struct Case {
        const char* what;
        std::function<void(kgiSimBoard::Faults&)> before;
        bool asked;          // the question whether the robot is held
        const char* caption; // the one box after it (a language key where the robot played), or none
        // The box's lines, each the language texts of its keys (sentences,
        // one blank between them).
        std::vector<std::vector<const char*>> lines;
        bool played;         // the board heard "play motion 32"
    } cases[] = {
        {"no keys", [](kgiSimBoard::Faults&) {}, false, "Warning - 150",
         {{kgiLangKey::Wr_No_Data}, {kgiLangKey::ROBOT_COM_Wr_NotStarted}}, false},
        // Entries stored for the remote control fill the board's image.
        {"too long",
         [&](kgiSimBoard::Faults&) {
             keyAt(0, 0.0f);
             keyAt(60, 30.0f);
             bigEntry("big");
             listEntry("big");
         },
         false, "Error", {{kgiLangKey::Wr_Motion_TooLong}, {kgiLangKey::ROBOT_COM_Wr_NotStarted}}, false},
        {"written", [&](kgiSimBoard::Faults&) { listEntry(""); }, true, kgiLangKey::ROBOT_COM_Me_TransferFinish,
         {{kgiLangKey::ROBOT_COM_Me_PlayStart}}, true},
        // The same motions again: the board holds them.
        {"unchanged", [](kgiSimBoard::Faults&) {}, false, nullptr, {}, true},
        {"refused",
         [&](kgiSimBoard::Faults& f) {
             keyAt(90, 40.0f);
             f.rejectBlock = 0;
         },
         true, "Error",
         {{kgiLangKey::ROBOT_COM_Wr_TransferFail}, {kgiLangKey::ROBOT_COM_Wr_NotWritten},
          {kgiLangKey::ROBOT_COM_Wr_NotStarted}},
         false},
        // The echo of the FA that opens the write comes back changed: what
        // the board took cannot be known.
        {"failed", [](kgiSimBoard::Faults& f) { f.changeAnswer = 0; }, true, "Warning - 103",
         {{kgiLangKey::ROBOT_COM_Wr_TransferBroken}, {kgiLangKey::ROBOT_COM_Line_Disturbed},
          {kgiLangKey::ROBOT_COM_Wr_NotWritten}, {kgiLangKey::ROBOT_COM_Wr_NotStarted},
          {kgiLangKey::ROBOT_COM_Restart_Robot}},
         false},
        // The board falls silent at its first block, at the transfer speed.
        {"cut", [&](kgiSimBoard::Faults& f) { f.silentAfterBlocks = int(board.blocksReceived()) + 1; }, true,
         "Warning - 102",
         {{kgiLangKey::ROBOT_COM_Wr_TransferBroken}, {kgiLangKey::ROBOT_COM_No_Reply}, {kgiLangKey::ROBOT_COM_Wr_MayBeWritten},
          {kgiLangKey::ROBOT_COM_Wr_NotStarted}, {kgiLangKey::ROBOT_COM_Restart_Robot}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->setPlaying(false);
        if (!app->isRobotCom()) {
            // As the last box said: the robot switched off and on, then
            // communication.
            board.setFaults(kgiSimBoard::Faults());
            board.powerCycle();
            ASSERT_NO_FATAL_FAILURE(switchOn());
        }
        kgiSimBoard::Faults f;
        c.before(f);
        world->setCurrentTime(0.0f);
        ASSERT_NO_FATAL_FAILURE(waitForQuietLink());
        services->clear();
        board.clearReceived();
        board.setFaults(f);
        const size_t playsBefore = board.played().size();

        clickPlay();
        // Where the keys give a range to play, the time line plays (with
        // the robot or alone), and may have played to its end already;
        // without keys it has nothing to play.
        const auto timeLinePlayed = [&] { return world->isPlaying() || world->getCurrentTime() > 0.0f; };
        ASSERT_TRUE(kgiTestRunUntil([&] { return timeLinePlayed() || !services->boxes.empty(); }));
        if (!world->getCurrentCharacter()->getKeyTimes().empty()) {
            EXPECT_TRUE(timeLinePlayed());
        }

        std::vector<std::string> expected;
        if (c.asked) expected.push_back(question + "|" + text(kgiLangKey::ROBOT_COM_Wr_HoldRobot) + "\n" +
                                        text(kgiLangKey::ROBOT_COM_Wr_Memory) + "\n" +
                                        text(kgiLangKey::ROBOT_COM_Wr_Nonstop));
        if (c.caption) {
            std::string lines;
            for (const std::vector<const char*>& line : c.lines) {
                if (!lines.empty()) lines += "\n";
                for (size_t k = 0; k < line.size(); ++k) lines += (k ? " " : "") + text(line[k]);
            }
            expected.push_back((c.played ? text(c.caption) : c.caption) + "|" + lines);
        }
        EXPECT_EQ(services->boxes, expected);

        // What the board heard: the play command only where it holds the
        // time line's motions; a write only after the question. (The
        // board's thread takes the command's last byte in its own time.)
        if (c.played) {
            EXPECT_TRUE(kgiTestRunUntil([&] { return board.played().size() > playsBefore; }))
                << "the play command reached the board";
        }
        const std::vector<uint8_t> plays = board.played();
        EXPECT_EQ(std::vector<uint8_t>(plays.begin() + long(playsBefore), plays.end()),
                  c.played ? std::vector<uint8_t>{32} : std::vector<uint8_t>{});
        const std::vector<kgiSimBoard::Received> got = board.received();
        size_t lastFast = 0;
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i].baud == 115200) lastFast = i + 1;
        if (!c.asked) {
            EXPECT_EQ(lastFast, 0u) << "no write";
        }
        if (std::string(c.what) == "cut") {
            EXPECT_EQ(got.size(), lastFast) << "nothing after the cut";
        }
        if (c.played) {
            EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
        }
        // A board left where the program cannot know its state is written
        // nothing more: communication goes off.
        EXPECT_EQ(app->isRobotCom(), c.lines.empty() || c.lines.back()[0] != std::string(kgiLangKey::ROBOT_COM_Restart_Robot));
        world->setPlaying(false);
        ASSERT_NO_FATAL_FAILURE(waitForRobotMotionEnd());
        ASSERT_TRUE(kgiTestRunUntil([&] { return !session() || session()->getStatusWord() != "Busy "; }));
    }
}

// The board holds a motion only as it was written, every value: Play
// writes each edit first, also those that leave a sum of the image's
// values as it was (twin servos trading their values, the last key's last
// servos, values moved up and down by the same amount), and starts the
// robot at once only on the motion written last, unchanged.
TEST_P(PlayWithRobotWindow, EveryEditIsWrittenBeforeTheRobotPlaysIt)
{
    ASSERT_NO_FATAL_FAILURE(switchOn());
    ASSERT_NO_FATAL_FAILURE(loadSample("2_WaveRight"));
    kgiWorld* world = kgiWorld::instance();
    kgiCharacter* robot = world->getCurrentCharacter();
    const std::vector<float> keys = robot->getKeyTimes();
    ASSERT_GE(keys.size(), 3u);
    const int first = int(keys.front()), middle = int(keys[keys.size() / 2]), last = int(keys.back());
    // Servo channels: the waist 5, the head 23; hip, knee and ankle forward
    // 1, 2, 3 on the right leg and 19, 20, 21 on the left.
    const int WAIST = 5, HEAD = 23;
    const std::string question = text(kgiLangKey::ROBOT_COM_Wr_FallDown) + "|" +
                                 text(kgiLangKey::ROBOT_COM_Wr_HoldRobot) + "\n" +
                                 text(kgiLangKey::ROBOT_COM_Wr_Memory) + "\n" +
                                 text(kgiLangKey::ROBOT_COM_Wr_Nonstop);
    const std::string written =
        text(kgiLangKey::ROBOT_COM_Me_TransferFinish) + "|" + text(kgiLangKey::ROBOT_COM_Me_PlayStart);

    struct Case {
        const char* what;
        std::function<void()> edit;
        bool write;  // a transfer before the play command, after the question
    } cases[] = {
        {"the sample, first written", [] {}, true},
        {"Keys > Mirror Range over every key",
         [&] { window->handle(nullptr, FXSEL(FX::SEL_COMMAND, kgiTimesheetWindow::ID_KEYS_FLIP_RANGE), nullptr); },
         true},
        {"the last key's head turned", [&] { shiftServos(last, {{HEAD, 30}}); }, true},
        // The ready crouch the motion starts in, deeper, the feet flat.
        {"the first key's crouch deeper",
         [&] { shiftServos(first, {{1, -10}, {2, 20}, {3, -10}, {19, -10}, {20, 20}, {21, -10}}); }, true},
        {"waist and head turned opposite ways", [&] { shiftServos(middle, {{WAIST, 15}, {HEAD, -15}}); }, true},
        {"unchanged", [] {}, false},
    };
    std::vector<uint8_t> before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->setPlaying(false);
        ASSERT_NO_FATAL_FAILURE(c.edit());
        world->setCurrentTime(0.0f);
        ASSERT_NO_FATAL_FAILURE(waitForQuietLink());
        services->clear();
        board.clearReceived();
        const size_t playsBefore = board.played().size();
        const kgiWorld::PlaySpan span = world->playSpan();

        clickPlay();
        ASSERT_TRUE(kgiTestRunUntil([&] {
            return board.played().size() > playsBefore && (world->isPlaying() || world->getCurrentTime() > 0.0f);
        }));
        const std::vector<std::string> boxes = c.write ? std::vector<std::string>{question, written}
                                                       : std::vector<std::string>();
        EXPECT_EQ(services->boxes, boxes);
        const std::vector<uint8_t> plays = board.played();
        EXPECT_EQ(std::vector<uint8_t>(plays.begin() + long(playsBefore), plays.end()), std::vector<uint8_t>{32});
        const std::vector<kgiSimBoard::Received> got = board.received();
        size_t lastFast = 0;
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i].baud == 115200) lastFast = i + 1;
        const size_t play = playCommandAt(got);
        ASSERT_LT(play, got.size()) << "no play command";
        if (c.write) {
            EXPECT_GT(lastFast, 0u) << "no transfer";
            EXPECT_GT(play, lastFast) << "the play command came before the transfer's end";
        } else {
            EXPECT_EQ(lastFast, 0u) << "a transfer of the motions the board holds";
        }
        EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());

        // What the robot plays is the time line's motion: the board holds,
        // every value, the image built from the time line for this Play,
        // whose motion 32 is the time line's code. (The code's last three
        // values are the entry file's, not the image's; the image's last
        // six are its trailer.)
        const std::vector<uint8_t> image = board.image();
        EXPECT_EQ(image, imageBuilt());
        const std::vector<int> code =
            session()->compileCode(robot->getKeyTimes(), false, int(span.from), false, span.to);
        ASSERT_GT(code.size(), 89u);
        const size_t count = code.size() - 89;
        ASSERT_GT(image.size(), count + 6);
        EXPECT_EQ(std::vector<int>(image.end() - long(count + 6), image.end() - 6),
                  std::vector<int>(code.begin() + 86, code.begin() + 86 + long(count)));
        // Each edit changed the motion; nothing else did.
        if (!before.empty()) {
            EXPECT_EQ(withoutStamp(image) != withoutStamp(before), c.write);
        }
        before = image;
        world->setPlaying(false);
        ASSERT_NO_FATAL_FAILURE(waitForRobotMotionEnd());
        ASSERT_TRUE(kgiTestRunUntil([&] { return session()->getStatusWord() != "Busy "; }));
    }
}

// In a lesson (the robot-connection lesson at its Play step), Play away
// from frame 0 starts the robot only as outside one: once after a write
// that ended written or on the motions the board holds, never after a
// write the board refused.
TEST_P(PlayWithRobotWindow, InALessonOnlyPlayStartsTheRobotOnce)
{
    ASSERT_NO_FATAL_FAILURE(switchOn());
    ASSERT_NO_FATAL_FAILURE(keyAt(0, 0.0f));
    ASSERT_NO_FATAL_FAILURE(keyAt(30, 20.0f));
    ASSERT_NO_FATAL_FAILURE(keyAt(60, 40.0f));
    kgiWorld* world = kgiWorld::instance();

    // The lesson stands at its Play step: it waits, Play allowed, its clock
    // still (no text comes back).
    kgiLessonManager lesson;
    lesson.setClock([] { return 0.0f; });
    lesson.setMode(kgiLessonManager::CONNECTION_LESSON);
    lesson.setStepValue(7);
    lesson.setWaiting(true);
    lesson.setAnswersActive(false);
    lesson.setPermission(2, true);
    struct Installed {
        kgiApp* app;
        kgiLessonControl* before;
        ~Installed() { app->setLessonManager(before); }
    } installed{app, app->getLessonManager()};
    app->setLessonManager(&lesson);
    ASSERT_TRUE(app->isLessonMode());

    const struct Case {
        const char* what;
        int rejectBlock;  // the download block the board refuses, or -1
        std::vector<uint8_t> plays;
    } cases[] = {
        {"refused", 0, {}},
        {"written", -1, {32}},
        {"unchanged", -1, {32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->setPlaying(false);
        world->setCurrentTime(30.0f);
        ASSERT_NO_FATAL_FAILURE(waitForQuietLink());
        services->clear();
        kgiSimBoard::Faults f;
        f.rejectBlock = c.rejectBlock;
        board.setFaults(f);
        const size_t playsBefore = board.played().size();

        clickPlay();
        // The time line plays to the range's end; then the link has sent
        // whatever it was given.
        ASSERT_TRUE(kgiTestRunUntil([&] { return world->isPlaying() || world->getCurrentTime() > 30.0f; }));
        ASSERT_TRUE(kgiTestRunUntil([&] { return !world->isPlaying(); }));
        if (!c.plays.empty()) {
            ASSERT_TRUE(kgiTestRunUntil([&] { return board.played().size() > playsBefore; }));
        }
        ASSERT_NO_FATAL_FAILURE(waitForRobotMotionEnd());
        ASSERT_NO_FATAL_FAILURE(waitForQuietLink());
        const std::vector<uint8_t> plays = board.played();
        EXPECT_EQ(std::vector<uint8_t>(plays.begin() + long(playsBefore), plays.end()), c.plays);
        EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
        ASSERT_TRUE(app->isRobotCom());
    }
    board.setFaults(kgiSimBoard::Faults());
}

// In a course the robot leaves at the start signal, as a runner does:
// after "ready" and "set", with "go" (the board has taken its play command
// before "go" sounds, and so before the time line and the stopwatch
// start), once per Play, and only on a motion the board holds. What the
// user is told comes before the signal, never between its sounds.
TEST_P(PlayWithRobotWindow, InACourseTheRobotStartsAfterSetWithGo)
{
    ASSERT_NO_FATAL_FAILURE(switchOn());
    // The course's start: the robot behind the start line at frame 0.
    ASSERT_NO_FATAL_FAILURE(loadSample("34_NormalStart"));
    kgiWorld* world = kgiWorld::instance();
    const std::vector<float> keys = world->getCurrentCharacter()->getKeyTimes();
    ASSERT_GE(keys.size(), 2u);

    // The normal course after its lesson's steps: the course stays, the
    // last step (Play) waits, the lesson's clock still.
    if (!app->getSoundPlayer()) {
        kgiAppMakers makers = app->getMakers();
        makers.soundPlayer = []() -> kgiSoundOutput* { return new ListeningSound; };
        app->setMakers(makers);
        // The answer sounds first, as a lesson's start loads them: the
        // course's own come after them.
        app->loadSound("se/qNG.wav");
        app->loadSound("se/qOK.wav");
    }
    kgiLessonManager lesson;
    lesson.setClock([] { return 0.0f; });
    lesson.setMode(kgiLessonManager::NORMAL_COURSE);
    lesson.setCourseKind(kgiLessonManager::NORMAL_COURSE);
    lesson.setStepValue(9);
    lesson.setWaiting(true);
    lesson.setAnswersActive(false);
    lesson.setPermission(2, true);
    struct Installed {
        kgiApp* app;
        kgiLessonControl* before;
        ~Installed()
        {
            ListeningSound::listener() = nullptr;
            app->setLessonManager(before);
        }
    } installed{app, app->getLessonManager()};
    app->setLessonManager(&lesson);
    lesson.registerCourseSounds();
    ASSERT_NE(dynamic_cast<ListeningSound*>(app->getSoundPlayer()), nullptr);
    const std::array<int, 4> ids = lesson.getCourseSounds();  // ready, set, go, goal
    ASSERT_GT(ids[0], kgiApp::GOOD_SOUND);
    ASSERT_TRUE(lesson.isStartLineClear()) << "the robot stands behind the start line";

    // As each sound of the signal began: the sound, the plays the board had
    // taken and the boxes the user had been shown.
    using Heard = std::tuple<int, size_t, size_t>;
    std::vector<Heard> heard;
    ListeningSound::listener() = [&](int id) {
        if (id == ids[0] || id == ids[1] || id == ids[2]) heard.push_back({id, board.played().size(), services->boxes.size()});
    };

    const struct Case {
        const char* what;
        std::function<void(kgiSimBoard::Faults&)> before;
        size_t boxes;  // the question and the box after the write, or none
        bool plays;
    } cases[] = {
        {"written", [](kgiSimBoard::Faults&) {}, 2, true},
        // The same motions again: the board holds them, nothing is asked.
        {"unchanged", [](kgiSimBoard::Faults&) {}, 0, true},
        {"refused",
         [&](kgiSimBoard::Faults& f) {
             shiftServos(int(keys[1]), {{23, 10}});  // the head turned
             f.rejectBlock = 0;
         },
         2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->setPlaying(false);
        kgiSimBoard::Faults f;
        ASSERT_NO_FATAL_FAILURE(c.before(f));
        world->setCurrentTime(0.0f);
        ASSERT_NO_FATAL_FAILURE(waitForQuietLink());
        services->clear();
        board.setFaults(f);
        heard.clear();
        const size_t before = board.played().size();

        clickPlay();
        ASSERT_TRUE(kgiTestRunUntil([&] { return heard.size() == 3; })) << "the start signal";
        // The time line plays to its end; then the link has sent whatever
        // it was given.
        ASSERT_TRUE(kgiTestRunUntil([&] { return !world->isPlaying() && world->getCurrentTime() > 0.0f; }));
        ASSERT_NO_FATAL_FAILURE(waitForQuietLink());
        const size_t started = before + (c.plays ? 1 : 0);
        EXPECT_EQ(heard, (std::vector<Heard>{{ids[0], before, c.boxes}, {ids[1], before, c.boxes},
                                             {ids[2], started, c.boxes}}));
        const std::vector<uint8_t> plays = board.played();
        EXPECT_EQ(std::vector<uint8_t>(plays.begin() + long(before), plays.end()),
                  c.plays ? std::vector<uint8_t>{32} : std::vector<uint8_t>{});
        EXPECT_EQ(services->boxes.size(), c.boxes);
        EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
        ASSERT_TRUE(app->isRobotCom());
    }
    board.setFaults(kgiSimBoard::Faults());
}

// The robot's first and last pose of a span are the poses the model shows
// at those times, each servo as Joint Values reads it and the robot
// following the pose is sent it: also where a joint stands half-way
// between two servo values, where the model's joint limits move the value
// a few ulps (2_WaveRight's right arm at 0.39 s and 0.45 s, frames 13 and
// 15 at its 33.3 frames a second, and at 0.81 s and 0.93 s).
TEST_P(PlayWithRobotWindow, TheRobotStartsAndEndsOnThePosesTheModelShows)
{
    ASSERT_NO_FATAL_FAILURE(switchOn());
    ASSERT_NO_FATAL_FAILURE(loadSample("2_WaveRight"));
    kgiWorld* world = kgiWorld::instance();
    kgiCharacter* robot = world->getCurrentCharacter();
    kgiRobotJointTable* joints = kgiRobotJointTable::instance();
    const int last = int(robot->getKeyTimes().back());
    // The model put at frame f as the ruler puts it, and its servos read.
    const auto shownAt = [&](int f) {
        world->setCurrentTime(float(f));
        std::vector<int> pose;
        for (int s = 0; s < kgiRobotSession::SERVOS; ++s) pose.push_back(joints->servoValue(robot, s));
        return pose;
    };

    const struct Row {
        int from, end;  // the current time when Play is pressed, the range's end
    } rows[] = {
        {13, last}, {15, last}, {0, 13}, {0, 15}, {13, 15}, {27, 31}, {0, last},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "frames " << r.from << " to " << r.end);
        world->setPlaying(false);
        ASSERT_TRUE(world->setFrameRange(0.0f, float(r.end)));
        const std::vector<int> first = shownAt(r.from), end = shownAt(r.end);
        world->setCurrentTime(float(r.from));
        ASSERT_NO_FATAL_FAILURE(waitForQuietLink());
        services->clear();
        const size_t playsBefore = board.played().size();

        clickPlay();
        ASSERT_TRUE(kgiTestRunUntil([&] { return board.played().size() > playsBefore; })) << "the robot played";
        const kgiTestImage32::Motion m = kgiTestImage32::motion32(board.image());
        ASSERT_TRUE(m.whole) << "motion 32 not found whole in the board's image";
        EXPECT_EQ(m.poses.front(), first);
        EXPECT_EQ(m.poses.back(), end);
        world->setPlaying(false);
        ASSERT_TRUE(kgiTestRunUntil([&] { return session()->getStatusWord() != "Busy "; }));
    }
}

TEST_P(PlayWithRobotWindow, TheWriteKeepsTheWindowsDrawn)
{
    ASSERT_NO_FATAL_FAILURE(switchOn());
    ASSERT_NO_FATAL_FAILURE(keyAt(0, 0.0f));
    ASSERT_NO_FATAL_FAILURE(keyAt(60, 30.0f));
    kgiWorld* world = kgiWorld::instance();
    world->setCurrentTime(0.0f);
    ASSERT_NO_FATAL_FAILURE(waitForQuietLink());
    board.clearReceived();
    const kgiTimesheetCanvas* canvas = window->getCanvas();

    // The program's own boxes, each answered once it has the keys: a
    // question with a click on Yes (No is its default), a box with Return.
    // Once the write runs the board holds an answer back until the
    // test has seen the windows as they are then: the write cannot go on
    // without that answer, nor end before the link's own time-out, which
    // counts link steps, not time.
    kgiAppServices realBoxes(*app);
    kgiCharacterServices::install(&realBoxes);
    std::vector<std::string> titles;
    FX::FXID answered = 0;
    long paintsAtAnswer = -1;
    bool holding = false, seen = false;
    bool boxOpen = true;
    std::string statusSeen;
    long paintsSeen = -1;
    kgiTimeoutAction person;
    person.action = [&] {
        auto* box = dynamic_cast<kgiMessageBox*>(app->getModalWindow());
        if (box && box->shown() && box->id() != answered && kgiTestFocusWindow() == box->id()) {
            answered = box->id();
            titles.push_back(box->getTitle().text());
            if (titles.size() == 1) paintsAtAnswer = canvas->getPaintCount();
            if (const FX::FXButton* yes = box->findButton(FX::FXMessageBox::ID_CLICKED_YES)) {
                // The question comes while the play button is still held:
                // the person lets go of it first.
                kgiTestReleaseButton(1);
                kgiTestMovePointer(yes, yes->getWidth() / 2, yes->getHeight() / 2);
                kgiTestPressButton(1);
                kgiTestReleaseButton(1);
            } else {
                kgiTestKey("Return");
            }
        }
        kgiRobotSession* s = session();
        if (s && !holding && s->getLink().download[CH] != 0) {
            kgiSimBoard::Faults f;
            f.holdAnswer = 0;
            board.setFaults(f);
            holding = true;
        }
        if (holding && !seen && board.holding()) {
            seen = true;
            boxOpen = app->getModalWindow() != nullptr;
            for (FX::FXWindow* w = app->getRootWindow()->getFirst(); w; w = w->getNext())
                if (dynamic_cast<FX::FXMessageBox*>(w) && w->shown()) boxOpen = true;
            statusSeen = status();
            paintsSeen = canvas->getPaintCount();
            board.releaseHeld();
        }
        app->addTimeout(&person, kgiTimeoutAction::ID_FIRE, 10);
    };
    app->addTimeout(&person, kgiTimeoutAction::ID_FIRE, 10);

    clickPlay();
    // The robot plays, and so does the time line (to its end, perhaps,
    // before the test looks).
    const bool played = kgiTestRunUntil([&] {
        return !board.played().empty() && (world->isPlaying() || world->getCurrentTime() > 0.0f);
    });
    app->removeTimeout(&person, kgiTimeoutAction::ID_FIRE);
    kgiCharacterServices::install(services.get());
    if (board.holding()) board.releaseHeld();
    ASSERT_TRUE(played) << ::testing::PrintToString(titles) << " seen " << seen << " holding " << holding;

    EXPECT_TRUE(seen) << "the program took no turn of its own while the board was written";
    EXPECT_FALSE(boxOpen) << "the question was still open";
    EXPECT_NE(statusSeen.find("Motion Downloading..."), std::string::npos) << statusSeen;
    EXPECT_GT(paintsSeen, paintsAtAnswer) << "the time line was drawn again after the answer";
    // The write ended written and was told as before; the robot plays.
    EXPECT_EQ(titles, (std::vector<std::string>{text(kgiLangKey::ROBOT_COM_Wr_FallDown),
                                                text(kgiLangKey::ROBOT_COM_Me_TransferFinish)}));
    EXPECT_EQ(board.played(), std::vector<uint8_t>{32});
    EXPECT_EQ(board.outOfPlace(), 0u) << ::testing::PrintToString(board.outOfPlaceLog());
}

KGI_BOTH_WAYS(PlayWithRobotWindow);

} // namespace

