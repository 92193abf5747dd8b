// Appending a motion to the user's keys, by File > Append Motion... and by
// the Options window's Samples > Append, on the real main window with the
// factory robot: every key the user made stays, the appended motion starts
// one frame past the last of them (a key at frame 0 is a key), and one
// Keys > Undo gives back the motion before it, play range and all. Samples >
// Load replaces the motion, a lone key at frame 0 too, and one Keys > Undo
// gives it back. The range tools' undo gives back keys and range alike.
#include "robot/robot_files_window_fixture.h"

#include "kgiGLPlaybackBar.h"
#include "kgiOptionsDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kgiRobotFilesTest;

namespace {

using Range = std::pair<float, float>;

class MotionAppend : public RobotFilesWindow {
protected:
    void TearDown() override
    {
        if (app) app->deleteOptionsDialog();
        RobotFilesWindow::TearDown();
    }
    // A new motion with a key at each frame, the right knee turned by the
    // frame so that every key differs, the range over every key.
    void keyNew(const std::vector<int>& frames)
    {
        send(W::ID_NEW);
        for (int f : frames) {
            world->setCurrentTime(float(f));
            turn("RKnee", 20.0f + float(f));
            ASSERT_TRUE(robot()->addKey(f));
        }
        app->updateTimeline(false);
    }
    // The play range, checked against the green bar that shows it.
    Range range() const
    {
        const kgiGLPlaybackBar* bar = window->getCanvas()->getManager()->getPlaybackBar();
        const Range shown{float(bar->getValue()), float(bar->getValue() + bar->getLength() - 1)};
        const Range kept{world->getStartFrame(), world->getEndFrame()};
        EXPECT_EQ(shown, kept) << "the green bar shows another range than the one that plays";
        return kept;
    }
    // Every joint at every key.
    std::vector<Values> keyedValues() const
    {
        std::vector<Values> v;
        for (float t : keys()) v.push_back(valuesAt(t));
        return v;
    }
    // The motion as it stands: its keys, every joint at each, the range.
    struct Motion {
        Times keys;
        std::vector<Values> values;
        Range range;
    };
    Motion motion() const { return {keys(), keyedValues(), range()}; }
    // The motion is `want` again after `step` (one undo, one redo).
    void expectMotion(const Motion& want, const std::string& step) const
    {
        EXPECT_EQ(keys(), want.keys) << step;
        for (size_t i = 0; i < want.keys.size() && i < keys().size(); ++i)
            expectSame(want.values[i], valuesAt(want.keys[i]), step + ", the key at " + std::to_string(want.keys[i]));
        EXPECT_EQ(range(), want.range) << step;
    }
};

TEST_F(MotionAppend, TheUsersKeysStayTheAppendLandsPastTheLastAndOneUndoGivesBackTheMotionBefore)
{
    // The motion File > Append Motion... brings in: keys at 0, 10 and 20.
    keyNew({0, 10, 20});
    sendWith(W::ID_SAVE_MDM_AS, dir / "three");
    const fs::path three = dir / "three.mdm";
    ASSERT_TRUE(fs::exists(three));
    // The sample's own key frames, as Samples > Append brings them in on
    // no keys at all.
    keyNew({});
    sendSampleCommand("1_Bow", kgiOptionsDialog::ID_SAMPLE_ADD);
    const Times bow = keys();
    ASSERT_GE(bow.size(), 2u);
    ASSERT_EQ(bow.front(), 0.0f);

    const struct {
        const char* what;
        std::function<void()> append;
        Times appended;
    } appends[] = {
        {"File > Append Motion...", [&] { sendWith(W::ID_ADD_MDM, three); }, {0, 10, 20}},
        {"Samples > Append", [&] { sendSampleCommand("1_Bow", kgiOptionsDialog::ID_SAMPLE_ADD); }, bow},
    };
    const struct {
        const char* what;
        std::vector<int> frames;
        int at;
    } starts[] = {
        {"no key", {}, 0},
        {"a lone key at 0", {0}, 1},
        {"a lone key at 5", {5}, 6},
        {"keys at 0 and 24", {0, 24}, 25},
    };
    for (const auto& a : appends) {
        for (const auto& s : starts) {
            SCOPED_TRACE(std::string(a.what) + " on " + s.what);
            keyNew(s.frames);
            const Motion start = motion();
            const Times& before = start.keys;
            services->boxes.clear();

            a.append();
            EXPECT_TRUE(services->boxes.empty()) << services->boxes.front();
            Times expected = before;
            for (float t : a.appended) expected.push_back(float(s.at) + t);
            ASSERT_EQ(keys(), expected);
            for (size_t i = 0; i < before.size(); ++i)
                expectSame(start.values[i], valuesAt(before[i]), "the user's key at " + std::to_string(before[i]));
            const Motion appended = motion();

            send(W::ID_KEYS_UNDO);
            expectMotion(start, "one undo");
            send(W::ID_KEYS_REDO);
            expectMotion(appended, "one redo");
        }
    }
}

TEST_F(MotionAppend, SamplesLoadReplacesTheMotionAndOneUndoGivesItBackAndOneRedoTheSample)
{
    // The sample as Samples > Load brings it in on no keys at all.
    keyNew({});
    sendSampleCommand("1_Bow", kgiOptionsDialog::ID_SAMPLE_READ);
    const Motion sample = motion();
    const Times& bow = sample.keys;
    ASSERT_GE(bow.size(), 2u);
    ASSERT_EQ(bow.front(), 0.0f);

    const struct {
        const char* what;
        std::vector<int> frames;
    } starts[] = {
        // A lone key where the sample has one too.
        {"a lone key at 0", {0}},
        {"a lone key at 5", {5}},
        {"keys at 0, 10 and 24", {0, 10, 24}},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(std::string("Samples > Load on ") + s.what);
        keyNew(s.frames);
        const Motion start = motion();

        sendSampleCommand("1_Bow", kgiOptionsDialog::ID_SAMPLE_READ);
        ASSERT_EQ(keys(), bow) << "the sample replaces the motion";
        for (size_t i = 0; i < bow.size(); ++i)
            expectSame(sample.values[i], valuesAt(bow[i]), "the sample's key at " + std::to_string(bow[i]));
        EXPECT_EQ(range(), sample.range);

        send(W::ID_KEYS_UNDO);
        expectMotion(start, "one undo");
        send(W::ID_KEYS_REDO);
        expectMotion(sample, "one redo");
    }
}

TEST_F(MotionAppend, UndoOfARangeToolGivesBackTheKeysAndTheRange)
{
    const struct {
        const char* what;
        int command;
    } tools[] = {
        {"Copy Range", W::ID_KEYS_COPY_RANGE},
        {"Delete Range", W::ID_KEYS_DELETE_RANGE},
        {"Mirror Range", W::ID_KEYS_FLIP_RANGE},
    };
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.what);
        keyNew({0, 15, 30, 45});
        // The middle keys, as a drag of the green bar's ends sets them.
        ASSERT_TRUE(world->setFrameRange(15.0f, 30.0f));
        window->getCanvas()->updateWidgets();
        world->setCurrentTime(40.0f);
        const Times before = keys();
        const std::vector<Values> valuesBefore = keyedValues();
        const Range rangeBefore = range();

        send(tool.command);
        const Times after = keys();
        const std::vector<Values> valuesAfter = keyedValues();
        const Range rangeAfter = range();
        send(W::ID_KEYS_UNDO);
        ASSERT_EQ(keys(), before);
        for (size_t i = 0; i < before.size(); ++i)
            expectSame(valuesBefore[i], valuesAt(before[i]), "undone, the key at " + std::to_string(before[i]));
        EXPECT_EQ(range(), rangeBefore);
        send(W::ID_KEYS_REDO);
        ASSERT_EQ(keys(), after);
        for (size_t i = 0; i < after.size(); ++i)
            expectSame(valuesAfter[i], valuesAt(after[i]), "redone, the key at " + std::to_string(after[i]));
        EXPECT_EQ(range(), rangeAfter);
    }
}

} // namespace
