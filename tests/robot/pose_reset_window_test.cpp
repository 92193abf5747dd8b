// Reset to Initial Pose after a pose edit, as a person makes both: the
// edit a drag in the 3D view (IK or FK) or a value typed into the Options
// window's Joint Values, the reset 'h' in the 3D view, Pose > Reset to
// Initial Pose in the main window or the 3D view's initialization button.
// The reset is one step of the pose history, whichever way it came.
#include "robot/robot_files_window_fixture.h"

#include "kgiButtonBar.h"
#include "kgiButtonState.h"
#include "kgiCanvasToolBar.h"
#include "view3d/canvas_commands_fixture.h"
#include "view3d/window_3d_fixture.h"

#include <fxkeys.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace kgiRobotFilesTest;

namespace {

const int IK = 2;
const int FK = 3;

class PoseReset : public RobotFilesWindow {
protected:
    void SetUp() override
    {
        RobotFilesWindow::SetUp();
        if (app == nullptr || HasFatalFailure())
            return;
        kgiAppMakers makers = app->getMakers();
        makers.optionsDialog = &kgiOptionsDialog::make;
        app->setMakers(makers);
        // Below the main window, clear of it.
        view.reset(new kgiTest3dWindow(0, 260));
        canvas = view->window->getCanvas();
    }
    void TearDown() override
    {
        if (app)
            app->deleteOptionsDialog();
        view.reset();
        RobotFilesWindow::TearDown();
    }

    std::vector<kmlMatrix4> pose() const { return kgiTestPose(robot()->getRoot()); }

    std::pair<int, int> pixelOf(const char* joint) const
    {
        return kgiTestPixelOf(canvas, kgiTestJointPosition(robot(), joint));
    }
    void pointAt(std::pair<int, int> at) { kgiTestMovePointer(canvas, at.first, at.second); }
    // The scene's empty top-left corner.
    void pointAway() { pointAt({8, 8}); }
    void click(std::pair<int, int> at)
    {
        pointAt(at);
        kgiTestPressButton(1);
        kgiTestReleaseButton(1);
        pointAway();
    }
    // A left drag in the given mouse mode from the joint's origin, up and
    // to the side in steps.
    void drag(const char* joint, int mode)
    {
        canvas->setMouseMode(mode);
        const std::pair<int, int> from = pixelOf(joint);
        pointAt({from.first, from.second + 10});
        kgiTestPressButton(1);
        for (int i = 1; i <= 5; ++i)
            pointAt({from.first + 8 * i, from.second + 10 - 25 * i});
        kgiTestReleaseButton(1);
        pointAway();
        canvas->setMouseMode(IK);
    }
    // The text typed into the joint's value field and Return pressed, as
    // the toolkit hands the keys to the field; then the window hidden, off
    // the 3D view.
    void typeJointValue(const std::string& joint, const std::string& typed)
    {
        app->showOptionsDialog(true);
        auto* d = dynamic_cast<kgiOptionsDialog*>(app->getOptionsDialog());
        ASSERT_NE(d, nullptr);
        FX::FXTextField* field = nullptr;
        for (int i = 0; i < d->getJointCount(); ++i)
            if (d->getJointName(i) == joint)
                field = d->widgets().valueFields[static_cast<size_t>(i)];
        ASSERT_NE(field, nullptr) << joint;
        field->setText("");
        field->setCursorPos(0);
        for (char ch : typed + "\r") {
            FX::FXEvent event{};
            event.code = ch == '\r' ? FX::FXuint(KEY_Return) : FX::FXuint(ch);
            event.text = ch == '\r' ? FX::FXString() : FX::FXString(ch, 1);
            field->handle(field, FXSEL(FX::SEL_KEYPRESS, 0), &event);
            field->handle(field, FXSEL(FX::SEL_KEYRELEASE, 0), &event);
        }
        app->showOptionsDialog(false);
    }

    std::unique_ptr<kgiTest3dWindow> view;
    kgi3dCanvas* canvas = nullptr;
};

// One Pose > Undo Pose after the reset gives back the pose before it, every
// joint and the model's place, and one Redo Pose the reset: for each way to
// reset after each kind of edit, and on a motion with keys between two of
// them (where the reset shows until the time moves).
TEST_F(PoseReset, OneUndoPoseGivesBackThePoseBeforeAndOneRedoTheReset)
{
    const struct {
        const char* what;
        std::function<void()> edit;
    } edits[] = {
        {"an IK drag of the left hand", [&] { drag("L_GR1", IK); }},
        {"an FK drag of the right forearm", [&] { drag("RElbow", FK); }},
        {"a value typed for the right shoulder", [&] { typeJointValue("RShoulder", "160"); }},
    };
    const struct {
        const char* what;
        std::function<void()> reset;
    } resets[] = {
        {"h in the 3D view",
         [&] {
             kgiTestFocus(view->window);
             kgiTestKey("h");
         }},
        {"Pose > Reset to Initial Pose", [&] { send(W::ID_POSE_RESET); }},
        {"the initialization button",
         [&] {
             const kgiButtonState* b = canvas->getToolbar()->getState(kgi3dViewToolbar::INITIALIZATION);
             ASSERT_NE(b, nullptr);
             click({b->getX() + b->getWidth() / 2, canvas->getSceneHeight() + b->getY() + b->getHeight() / 2});
         }},
    };
    for (bool withKeys : {false, true}) {
        for (const auto& e : edits) {
            for (const auto& r : resets) {
                SCOPED_TRACE(std::string(e.what) + ", then " + r.what + (withKeys ? ", between two keys" : ""));
                send(W::ID_NEW);
                services->boxes.clear();
                if (withKeys) {
                    // Keys at 0 and 10 of poses of their own, the time between.
                    for (int f : {0, 10}) {
                        world->setCurrentTime(float(f));
                        turn("RKnee", 30.0f + float(f));
                        ASSERT_TRUE(robot()->addKey(f));
                    }
                    world->setCurrentTime(5.0f);
                    app->redrawAll();
                }
                const std::vector<kmlMatrix4> initial = pose();
                e.edit();
                const std::vector<kmlMatrix4> edited = pose();
                ASSERT_GT(kgiTestPoseDiff(edited, initial), 0.01f) << "the edit moved nothing";

                r.reset();
                const std::vector<kmlMatrix4> reset = pose();
                EXPECT_GT(kgiTestPoseDiff(reset, edited), 0.01f) << "the reset moved nothing";
                if (!withKeys) {
                    EXPECT_LT(kgiTestPoseDiff(reset, initial), 1e-3f) << "not the initial pose";
                }

                EXPECT_EQ(send(W::ID_POSE_UNDO), 1);
                EXPECT_LT(kgiTestPoseDiff(pose(), edited), 1e-5f) << "one Undo Pose";
                EXPECT_EQ(send(W::ID_POSE_REDO), 1);
                EXPECT_LT(kgiTestPoseDiff(pose(), reset), 1e-5f) << "one Redo Pose";
                EXPECT_EQ(keys(), withKeys ? (Times{0, 10}) : Times{}) << "a pose command keyed";
                EXPECT_TRUE(services->boxes.empty()) << services->boxes.front();
            }
        }
    }
}

} // namespace
