// The video window full screen on an X server without a window manager, in
// the program's application (its focus keeper stands in for the manager):
// the program makes the window override-redirect there, yet a click into
// it gives it the keys as a click into a managed window does, so Escape
// makes it a window again. Pointer clicks and keys only.
#include "kgiApp.h"
#include "kgiMediaLib.h"
#include "kgiMediaWindowImpl.h"
#include "kgiMovieDlg.h"

#include "support/window/kgiTimeoutAction.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A double click of button 1 in the middle of the window, as a user makes it.
void doubleClickMiddle(const FX::FXWindow* w) {
    kgiTestMovePointer(w, w->getWidth() / 2, w->getHeight() / 2);
    for (int i = 0; i < 2; ++i) {
        kgiTestPressButton(1);
        kgiTestReleaseButton(1);
    }
}

// A box owned by `owner` shown while the test runs `inside` (which does not
// wait) in its modal loop, once it is on the screen; a box still open once
// the wait for it to show has had its time, and that time once more, is
// closed. Whether it showed.
[[nodiscard]] bool showBoxAndWorkIn(kgiApp* app, FX::FXWindow* owner, const std::function<void()>& inside) {
    FX::FXMessageBox box(owner, "Warning", "The robot does not answer.", nullptr, FX::MBOX_OK);
    bool shown = false;
    kgiTimeoutAction act, rescue;
    act.action = [&] {
        if (app->getModalWindow() != &box) {
            app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
            return;
        }
        shown = kgiTestRunUntil([&] { return !kgiTestGrab(&box).empty(); });
        if (shown) inside();
    };
    rescue.action = [&] { box.handle(nullptr, FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_CANCEL), nullptr); };
    app->addTimeout(&act, kgiTimeoutAction::ID_FIRE, 20);
    app->addTimeout(&rescue, kgiTimeoutAction::ID_FIRE, static_cast<FX::FXuint>(2 * KGI_TEST_WAIT.count()));
    box.execute(FX::PLACEMENT_OWNER);
    app->removeTimeout(&act, kgiTimeoutAction::ID_FIRE);
    app->removeTimeout(&rescue, kgiTimeoutAction::ID_FIRE);
    return shown;
}

TEST(VideoWindowFocus, FullScreenWithoutAWindowManagerAClickGivesItTheKeysBack) {
    KGI_REQUIRE_WINDOW_MANAGER(kgiTestWm::NONE);
    kgiApp* app = kgiTestApp();
    // The program's main window, and the video window beside it.
    std::unique_ptr<FX::FXMainWindow> main(
        new FX::FXMainWindow(app, "Time Line", nullptr, nullptr, FX::DECOR_ALL, 0, 0, 400, 200));
    main->create();
    main->show();
    ASSERT_NE(CreateMediaWindow(nullptr, 450, 300, 320, 240), nullptr);
    kgi::kgiMovieDlg* video = kgi::kgiMediaWindowImpl::current()->dialog();
    ASSERT_NE(video, nullptr);
    video->show();
    ASSERT_TRUE(kgiTestRunUntil([&] { return !kgiTestGrab(main.get()).empty() && !kgiTestGrab(video).empty(); }));

    // Full screen by a double click, then a box of the program over it,
    // answered with Return: as it closes, the toolkit gives the keys to the
    // window that owns it, hidden behind the video. A click into the video
    // takes them back, as a click into a managed window would.
    doubleClickMiddle(video);
    ASSERT_TRUE(kgiTestRunUntil([&] { return video->isBorderlessSettled(); })) << "full screen";
    ASSERT_TRUE(showBoxAndWorkIn(app, main.get(), [] { kgiTestKey("Return"); }));
    kgiTestMovePointer(video, 20, 20);
    kgiTestPressButton(1);
    kgiTestReleaseButton(1);
    EXPECT_TRUE(kgiTestRunUntil([&] { return kgiTestFocusWindow() == video->id(); })) << "the click";
    kgiTestKey("Escape");
    EXPECT_TRUE(kgiTestRunUntil([&] { return !video->isBorderless(); })) << "Escape";

    DestroyMediaWindow();
    main.reset();
    app->flush(true);
}

} // namespace
