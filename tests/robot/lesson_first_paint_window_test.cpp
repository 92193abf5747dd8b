// A lesson started as "Zodarovu0 <n>" starts it: the main window "Time
// Line" and its "3DView" made and mapped, then start-up with the lesson's
// number, then the event loop. Its windows are drawn in the first passes of
// the loop, while the introduction waits its 2 s before the first words;
// the lesson a failed connection restarts the program into (2) starts the
// same way.
//
// Time is the lesson manager's clock, moved on by every reading: a wait
// that held the event loop reads it over and over before a window could
// paint, one run by the idle passes reads it once a pass. So "within 0.5 s"
// counts readings, whatever the load on the machine.
#include "kgi3dCanvas.h"
#include "kgi3dWindow.h"
#include "kgiTimesheetCanvas.h"
#include "kgiTimesheetWindow.h"

#include "kgiApp.h"
#include "kgiLessonManager.h"
#include "kgiRobotJointTable.h"

#include "support/app/kgiAppStandIns.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Seconds the manager's clock moves at each reading.
constexpr float CLOCK_STEP = 0.001f;
constexpr float DRAWN_WITHIN = 0.5f;
constexpr float INTRO_WAIT = 2.0f;

// Black, as a mapped window is before the program has drawn into it.
bool black(const kgiTestImage::Rgb& p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

// Drawn: a picture of the window's size of which at most a tenth is black
// (the robot's dark parts and the figures are some).
::testing::AssertionResult drawn(const kgiTestImage& shot, const FX::FXWindow* window) {
    if (shot.empty()) return ::testing::AssertionFailure() << "no picture";
    if (shot.width != window->getWidth() || shot.height != window->getHeight())
        return ::testing::AssertionFailure() << shot.width << " x " << shot.height << " of " << window->getWidth()
                                             << " x " << window->getHeight();
    int dark = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) dark += black(shot.at(x, y));
    if (dark * 10 > shot.width * shot.height)
        return ::testing::AssertionFailure() << dark << " of " << shot.width * shot.height << " pixels black";
    return ::testing::AssertionSuccess();
}

// The message host's stand-in, keeping the clock of every text shown.
struct ClockedMessage : kgiStandInMessage {
    ClockedMessage(kgiStandInMessageState& s, std::vector<float>& shownAt, const float& clock)
        : kgiStandInMessage(s), shownAt(shownAt), clock(clock) {}
    void showText(const std::string& text, const std::string& speech, int x, int y, int colorMode) override {
        shownAt.push_back(clock);
        kgiStandInMessage::showText(text, speech, x, y, colorMode);
    }
    std::vector<float>& shownAt;
    const float& clock;
};

kgi3dWindow* firstView(kgiTimesheetWindow* main) {
    for (FX::FXWindow* w = main->getApp()->getRootWindow()->getFirst(); w; w = w->getNext())
        if (w->getOwner() == main && w->isMemberOf(FXMETACLASS(kgi3dWindow))) return static_cast<kgi3dWindow*>(w);
    return nullptr;
}

class LessonFirstPaint : public ::testing::TestWithParam<kgiTestWm> {};

TEST_P(LessonFirstPaint, TheWindowsAreDrawnAtOnceAndTheFirstWordsComeAfterTwoSeconds) {
    KGI_REQUIRE_WINDOW_MANAGER(GetParam());
    kgiApp& app = *kgiTestApp();
    kgiRobotJointTable::instance();
    kgiLessonManager* manager = kgiLessonManager::instance();
    float clock = 0.0f;
    manager->setClock([&] { return clock += CLOCK_STEP; });
    app.setLessonManager(manager);
    std::vector<float> shownAt;
    kgiStandInMessageState messages;
    kgiStandInSoundState sounds;
    kgiAppMakers makers;
    makers.soundPlayer = [&]() -> kgiSoundOutput* { return new kgiStandInSound(sounds); };
    makers.msgWindowHost = [&]() -> kgiMessageHost* { return new ClockedMessage(messages, shownAt, clock); };
    app.setMakers(makers);

    for (const char* lesson : {"1", "2"}) {
        const std::string name = kgiTestWmName(GetParam()) + "_lesson" + lesson;
        SCOPED_TRACE(name);
        kgiTestRemoveCharacters();
        shownAt.clear();

        // As the program's main: the windows made and mapped, start-up with
        // the lesson's number, then the loop.
        auto* main = new kgiTimesheetWindow(&app);
        main->create();
        app.setMainWindow(main);
        app.setTimelineCanvas(main->getCanvas());
        kgi3dWindow* view = firstView(main);
        ASSERT_NE(view, nullptr);
        kgiTimesheetCanvas* timeline = main->getCanvas();
        kgi3dCanvas* scene = view->getCanvas();
        char program[] = "Zodarovu0";
        std::string mode = lesson;
        char* argv[] = {program, mode.data(), nullptr};
        const float startedAt = clock;
        app.startUp(2, argv);
        ASSERT_TRUE(app.isLessonMode());

        // Each window's picture as soon as it has painted once, with the
        // clock then.
        kgiTestImage lineShot, sceneShot;
        float lineAt = -1.0f, sceneAt = -1.0f;
        ASSERT_TRUE(kgiTestRunUntil([&] {
            if (lineShot.empty() && timeline->getPaintCount() > 0) {
                lineShot = kgiTestGrab(timeline);
                lineAt = clock;
            }
            if (sceneShot.empty() && scene->getPaintCount() > 0) {
                sceneShot = kgiTestGrab(scene);
                sceneAt = clock;
            }
            return !lineShot.empty() && !sceneShot.empty();
        })) << "both windows painted";
        lineShot.save("first_paint_timeline_" + name);
        sceneShot.save("first_paint_3dview_" + name);
        EXPECT_LT(lineAt - startedAt, DRAWN_WITHIN) << "Time Line drawn";
        EXPECT_LT(sceneAt - startedAt, DRAWN_WITHIN) << "3DView drawn";
        EXPECT_TRUE(drawn(lineShot, timeline)) << "Time Line";
        EXPECT_TRUE(drawn(sceneShot, scene)) << "3DView";

        // The first words after the 2 s, from the pass that finds them over
        // (the clock put near their end, so that the test need not pass
        // the whole wait a reading at a time).
        EXPECT_TRUE(shownAt.empty()) << "words while the windows were drawn";
        clock = startedAt + INTRO_WAIT - 0.05f;
        ASSERT_TRUE(kgiTestRunUntil([&] { return !shownAt.empty(); })) << "the introduction spoke";
        EXPECT_GT(shownAt.front() - startedAt, INTRO_WAIT);
        EXPECT_LT(shownAt.front() - startedAt, INTRO_WAIT + DRAWN_WITHIN);
        EXPECT_EQ(manager->getStep(), 0);
        EXPECT_TRUE(manager->isWaiting());

        manager->reset();
        app.resetMessageWindow();
        delete main;
        app.flush(true);
    }
    kgiTestRemoveCharacters();
}

KGI_BOTH_WAYS(LessonFirstPaint);

} // namespace
