// The Options window beside the real main window on the factory robot: a
// servo value typed into Joint Values is a pose edit as a drag is, and a
// motion begun or loaded (File > New, Open Motion..., Samples > Load) is
// shown on the time line from its start.
#include "robot/robot_files_window_fixture.h"

#include "kgiGLPlaybackBar.h"
#include "kgiGLScroller.h"
#include "kgiOptionsData.h"
#include "kgiOptionsDialog.h"

#include <fxkeys.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kgiRobotFilesTest;

namespace {

class OptionsOnMainWindow : public RobotFilesWindow {
protected:
    void SetUp() override
    {
        RobotFilesWindow::SetUp();
        if (app == nullptr || HasFatalFailure())
            return;
        kgiAppMakers makers = app->getMakers();
        makers.optionsDialog = &kgiOptionsDialog::make;
        app->setMakers(makers);
        // A saved motion with keys at 0 and 10 (the right shoulder as the
        // factory pose has it), opened: nothing is unsaved.
        send(W::ID_NEW);
        for (int f : {0, 10}) {
            world->setCurrentTime(float(f));
            ASSERT_TRUE(robot()->addKey(f));
        }
        sendWith(W::ID_SAVE_MDM_AS, dir / "a");
        motion = dir / "a.mdm";
        ASSERT_TRUE(fs::exists(motion));
        openMotion();
    }
    void TearDown() override
    {
        if (app)
            app->deleteOptionsDialog();
        RobotFilesWindow::TearDown();
    }

    // File > Open Motion... of the saved motion, any question answered yes:
    // the motion as just opened.
    void openMotion()
    {
        services->answers.clear();
        sendWith(W::ID_LOAD_MDM, motion);
        ASSERT_EQ(keys(), (Times{0, 10}));
        ASSERT_FALSE(robot()->hasUnsavedEdits());
        services->boxes.clear();
        dialogs.shown.clear();
    }
    // The Options window as the tool bar opens it (New and Open close it).
    kgiOptionsDialog* options()
    {
        app->showOptionsDialog(true);
        return dynamic_cast<kgiOptionsDialog*>(app->getOptionsDialog());
    }
    // The joint's value field, the text cleared, the text typed and Return
    // pressed, as the toolkit hands the keys to the field.
    void typeJointValue(const std::string& joint, const std::string& typed)
    {
        kgiOptionsDialog* d = options();
        ASSERT_NE(d, nullptr);
        int row = -1;
        for (int i = 0; i < d->getJointCount(); ++i)
            if (d->getJointName(i) == joint)
                row = i;
        ASSERT_GE(row, 0) << joint;
        FX::FXTextField* field = d->widgets().valueFields[static_cast<size_t>(row)];
        field->setText("");
        field->setCursorPos(0);
        std::vector<std::string> keysTyped;
        for (char c : typed)
            keysTyped.push_back(std::string(1, c));
        keysTyped.push_back("\r");
        for (const std::string& key : keysTyped) {
            FX::FXEvent event{};
            event.code = key == "\r" ? FX::FXuint(KEY_Return) : FX::FXuint(key[0]);
            event.text = key == "\r" ? FX::FXString() : FX::FXString(key.c_str());
            field->handle(field, FXSEL(FX::SEL_KEYPRESS, 0), &event);
            field->handle(field, FXSEL(FX::SEL_KEYRELEASE, 0), &event);
        }
    }
    // Options > Samples > Load of the sample named.
    void loadSample(const char* name)
    {
        kgiOptionsDialog* d = options();
        ASSERT_NE(d, nullptr);
        FX::FXList* samples = d->widgets().sampleList;
        const int i = samples->findItem(name);
        ASSERT_GE(i, 0) << name;
        samples->setCurrentItem(i);
        samples->selectItem(i);
        d->handle(samples, FXSEL(FX::SEL_COMMAND, kgiOptionsDialog::ID_SAMPLE_READ), nullptr);
    }
    // One of the commands that replace the motion: "New", "Open Motion..."
    // (of the saved motion) or "Samples > Load" (of a wave).
    void replaceMotion(const std::string& command)
    {
        if (command == "New")
            send(W::ID_NEW);
        else if (command == "Open Motion...")
            sendWith(W::ID_LOAD_MDM, motion);
        else
            loadSample("2_WaveRight");
    }
    float angle(const char* joint) const { return table.getJointAngleByName(robot(), joint); }
    // The joint value a servo value typed for the joint stands for.
    float angleOfServo(const char* joint, float servo) const
    {
        const kgiJointRecord r = table.findJoint(joint);
        return (servo - r.offset) / r.scale;
    }
    std::string text(const char* key) const { return services->text(key); }

    fs::path motion;
};

class TypedJointValue : public OptionsOnMainWindow {};

// The arm moved by a value typed is a pose edit: New, Open Motion... and
// Samples > Load ask before it goes, No keeps it, and Pose > Undo Pose
// puts the arm back where it was before the typing.
TEST_F(TypedJointValue, IsAPoseEditThatTheMotionCommandsAskAboutAndUndoPoseTakesBack)
{
    const std::string question = text(kgiLangKey::Me_NewCheck);
    struct Case {
        const char* command;
        std::string caption;  // of its question
    } cases[] = {
        {"New", "New"},
        {"Open Motion...", "Open Motion..."},
        {"Samples > Load", text(kgiLangKey::Spl_Read)},
    };
    const float before = angle("RShoulder");
    const float typed = angleOfServo("RShoulder", 160.0f);
    ASSERT_GT(std::abs(typed - before), 1.0f) << "160 must move the arm";
    // After a pose edit recorded as a drag records it, Undo Pose steps
    // back over the typing alone, then over the drag.
    robot()->addPoseUndo();
    ASSERT_TRUE(table.setJointAngleByName(robot(), "RShoulder", (before + typed) / 2.0f));
    const float dragged = angle("RShoulder");
    typeJointValue("RShoulder", "160");
    ASSERT_NEAR(angle("RShoulder"), typed, 1e-3f) << "the value was not taken";
    send(W::ID_POSE_UNDO);
    EXPECT_EQ(angle("RShoulder"), dragged) << "Undo Pose did not restore the pose before the typing";
    send(W::ID_POSE_UNDO);
    EXPECT_EQ(angle("RShoulder"), before);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        openMotion();
        ASSERT_EQ(angle("RShoulder"), before);
        typeJointValue("RShoulder", "160");
        ASSERT_NEAR(angle("RShoulder"), typed, 1e-3f) << "the value was not taken";
        EXPECT_TRUE(services->boxes.empty()) << services->boxes.front();
        kgiCharacter* edited = robot();

        services->answers = {false};
        replaceMotion(c.command);
        EXPECT_EQ(services->boxes, std::vector<std::string>{c.caption + "|" + question});
        EXPECT_TRUE(dialogs.shown.empty()) << "asked after the file was chosen";
        EXPECT_EQ(robot(), edited);
        EXPECT_EQ(keys(), (Times{0, 10}));
        EXPECT_NEAR(angle("RShoulder"), typed, 1e-3f) << "No lost the typed pose";

        send(W::ID_POSE_UNDO);
        EXPECT_EQ(angle("RShoulder"), before) << "Undo Pose did not restore the pose before the typing";
        // The edit undone is still a change since the motion was opened.
        EXPECT_TRUE(robot()->hasUnsavedEdits());
    }
}

// A value refused for the joint's limits, and the value the field already
// shows typed again, change nothing: no pose history entry, nothing to ask
// about, and the joint stays exactly where it was (here between two servo
// steps, where the value shown is rounded).
TEST_F(TypedJointValue, ARefusedValueOrTheValueShownIsNoEdit)
{
    // Four tenths of a servo step past the opened motion's pose.
    const kgiJointRecord r = table.findJoint("RShoulder");
    const float between = angle("RShoulder") + 0.4f / r.scale;
    std::string shown;
    ASSERT_TRUE(kgiOptionsData::servoText(between, r, shown));
    struct Case {
        const char* what;
        std::string typed;
        const char* box;  // the start of the one box the value brings; null: none
    } cases[] = {
        {"past the limit", "9999", "Warning - 160|"},
        {"the value shown", shown, nullptr},
        {"the value shown, with decimals", shown + ".00", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openMotion();
        // Not an edit of the user's: no history entry either.
        ASSERT_TRUE(table.setJointAngleByName(robot(), "RShoulder", between));
        ASSERT_FALSE(robot()->hasUnsavedEdits());
        const float before = angle("RShoulder");
        const kutUndoEntry* last = robot()->getPoseUndo().getLast();
        const kutUndoEntry* current = robot()->getPoseUndo().getCurrent();

        typeJointValue("RShoulder", c.typed);
        EXPECT_EQ(angle("RShoulder"), before);
        if (c.box) {
            ASSERT_EQ(services->boxes.size(), 1u);
            EXPECT_EQ(services->boxes[0].rfind(c.box, 0), 0u) << services->boxes[0];
        } else {
            EXPECT_TRUE(services->boxes.empty()) << services->boxes.front();
        }
        EXPECT_EQ(robot()->getPoseUndo().getLast(), last);
        EXPECT_EQ(robot()->getPoseUndo().getCurrent(), current);
        EXPECT_FALSE(robot()->hasUnsavedEdits());

        services->boxes.clear();
        services->answers = {false};
        send(W::ID_NEW);
        EXPECT_TRUE(services->boxes.empty()) << services->boxes.front();
        EXPECT_TRUE(keys().empty()) << "New did not start a new motion";
    }
}

class RulersAfterLoad : public OptionsOnMainWindow {};

// However far the key ruler was scrolled, New, Open Motion... and Samples >
// Load show the motion from frame 0: its keys, play range and current time
// in sight, every row of the time line on the same window.
TEST_F(RulersAfterLoad, NewOpenAndSampleLoadShowTheMotionFromItsStart)
{
    kgiGLTsMgr* rows = window->getCanvas()->getManager();
    kgiGLScroller* scroller = rows->getScroller();
    kgiGLFrameline* line = rows->getFrameLine();
    struct Case {
        const char* command;
        const char* shot;  // the time line's picture, when the motion has a key at 0
    } cases[] = {{"New", nullptr}, {"Open Motion...", "rulers_after_open"}, {"Samples > Load", "rulers_after_sample"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A middle click far along the scroller takes the key ruler there.
        const int px = scroller->getX() + scroller->getWidth() - 20;
        const int py = scroller->getY() + scroller->getHeight() / 2;
        rows->onMouse(kgiGLWidget::BUTTON_MIDDLE, kgiGLWidget::ACTION_PRESS, -1, px, py);
        rows->onMouse(kgiGLWidget::BUTTON_MIDDLE, kgiGLWidget::ACTION_RELEASE, -1, px, py);
        ASSERT_GT(line->getFirst(), 100) << "the ruler did not scroll";
        // Paging moves the scroller's bar and the overview as well.
        window->getCanvas()->pageForward();
        ASSERT_GT(scroller->getFirst(), 0);

        replaceMotion(c.command);
        EXPECT_EQ(world->getCurrentTime(), 0.0f);
        EXPECT_EQ(line->getFirst(), 0);
        EXPECT_EQ(scroller->getValue(), 0);
        EXPECT_EQ(scroller->getFirst(), 0);
        EXPECT_EQ(rows->getPlaybackBar()->getFirst(), 0);
        EXPECT_EQ(rows->getOverviewLine()->getFirst(), 0);
        if (c.shot) {
            ASSERT_FALSE(keys().empty());
            EXPECT_EQ(keys().front(), 0.0f);
            const kgiTestImage shot = showTimeline(c.shot);
            EXPECT_GT(redInKeyCell(shot, 0), 80) << "the key at frame 0 is not on screen";
        }
    }
}

} // namespace
