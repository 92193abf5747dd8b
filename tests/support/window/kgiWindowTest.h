#pragma once
// The helper every window test uses. A test process holds one kgiApp (the
// program has one), made on first use on a base directory that the data
// kit's staging step fills (font, icons, settings, the factory robot), so
// kgiApp::instance() sees it and windows behave as in the program. It is
// never destroyed, like the display it holds.
//
//   kgiTestWindow win(640, 450);
//   auto* canvas = new kgi3dCanvas(win.shell(), kgiTestWindow::glVisual());
//   win.show();
//   ASSERT_TRUE(win.runUntil([&] { return canvas->getPaintCount() > 0; }));
//   kgiTestImage shot = win.grab();
//   shot.save("canvas_robot");           // canvas_robot.png beside the test's output
//   EXPECT_EQ(shot.at(5, 5), (kgiTestImage::Rgb{222, 222, 222}));
//
// The application runs on an X server of the process's own (a private Xvfb
// started when a display is there to begin with, e.g. under xvfb-run), so
// tests running side by side neither cover each other's windows nor share
// the pointer and the focus. By default there is no window manager: the
// helper places the window at the screen's top-left corner and gives it the
// input focus itself. A test may put a window manager over that private
// display (kgiTestUseWindowManager), as on a user's desktop; then the
// manager frames, stacks and focuses the windows, and grabs the buttons
// for its click-to-focus. Pointer and key events go through the X server
// (XTest), so they arrive as a user's would, with the pointer grab and
// focus rules of X; each helper returns once the application has taken in
// what the server sent it (kgiTestSettle). Under a window manager a click
// may go to the manager first (its click-to-focus), which passes it on in
// its own time: wait for what the click does. Tests that use it need a
// display (label "gl"); without one they skip.
//
// A behaviour that must not depend on the window manager is one table
// with a row each way, kgiTestWm the parameter:
//
//   class Posing : public ::testing::TestWithParam<kgiTestWm> {};
//   TEST_P(Posing, ...) { KGI_REQUIRE_WINDOW_MANAGER(GetParam()); ... }
//   KGI_BOTH_WAYS(Posing);
#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/types.h>

#include <fx.h>
#include <fx3d.h>

#include <gtest/gtest.h>

#include "support/kgiTestEnv.h"
#include "support/kgiTestWait.h"

class kgiApp;

// The process's application, staged and created; null when no display can
// be opened or another toolkit application exists already (the plain one
// of kgiSharedFoxApp: do not mix the two in one test).
kgiApp* kgiTestApp();
// Without kgiTestApp() the calling test fails under ./test (a display is
// promised there, kgiTestEnv.h) and is skipped elsewhere.
#define KGI_REQUIRE_TEST_APP()                                                    \
    do {                                                                          \
        if (kgiTestApp() == nullptr) {                                            \
            if (kgiTestEnvRequired()) FAIL() << "no display for the window tests"; \
            GTEST_SKIP() << "no display for the window tests";                    \
        }                                                                         \
    } while (0)
// A function run once, after the process's own X server has started
// (DISPLAY names it) and the base directory is staged, before the
// application is made and opens the display: for a test that needs another
// client on that server first, an input-method server for instance. Install
// it before the first kgiTestApp().
void kgiTestBeforeDisplayOpens(std::function<void()> action);
// The window managers a test can run its windows under.
enum class kgiTestWm { NONE, OPENBOX, ICEWM };
// "NoWindowManager", "Openbox", "IceWM": the table rows' names.
std::string kgiTestWmName(kgiTestWm wm);
inline void PrintTo(kgiTestWm wm, std::ostream* os) { *os << kgiTestWmName(wm); }
// From now on `wm` runs on the process's private X server: a manager
// started before is stopped (its windows go back to the screen as they
// were), the new one started and waited for until it manages the windows
// already there. Never on a display shared with other tests. False when
// it cannot be had: no private server, the program not installed, or it
// did not come up.
[[nodiscard]] bool kgiTestUseWindowManager(kgiTestWm wm);
// The calling test runs under `wm`, else fails under ./test (which
// installs the window managers) and is skipped elsewhere.
#define KGI_REQUIRE_WINDOW_MANAGER(wm)                                                        \
    do {                                                                                      \
        KGI_REQUIRE_TEST_APP();                                                               \
        if (!kgiTestUseWindowManager(wm)) {                                                   \
            if (kgiTestEnvRequired()) FAIL() << "cannot run " << kgiTestWmName(wm);            \
            GTEST_SKIP() << "cannot run " << kgiTestWmName(wm);                               \
        }                                                                                     \
    } while (0)
// The process of the window manager now running on the private display;
// -1 without one. For a test of these helpers that holds the manager back
// (SIGSTOP, then SIGCONT) to play one that is slow to answer.
pid_t kgiTestWindowManagerProcess();
// Instantiates the parameterised suite `suite` with a row each way.
#define KGI_BOTH_WAYS(suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(BothWays, suite, ::testing::Values(kgiTestWm::NONE, kgiTestWm::OPENBOX), \
                             [](const ::testing::TestParamInfo<kgiTestWm>& info) { return kgiTestWmName(info.param); })
// For a behaviour that window managers are known to take each their own
// way (which window they stack where, when they give a new one the focus):
// a row without a manager and one under each manager the tests run.
#define KGI_EVERY_MANAGER(suite)                                                                          \
    INSTANTIATE_TEST_SUITE_P(EveryManager, suite,                                                         \
                             ::testing::Values(kgiTestWm::NONE, kgiTestWm::OPENBOX, kgiTestWm::ICEWM),    \
                             [](const ::testing::TestParamInfo<kgiTestWm>& info) { return kgiTestWmName(info.param); })
// A row under each manager alone: for a test that holds the manager back.
#define KGI_EACH_MANAGER(suite)                                                                           \
    INSTANTIATE_TEST_SUITE_P(EachManager, suite, ::testing::Values(kgiTestWm::OPENBOX, kgiTestWm::ICEWM), \
                             [](const ::testing::TestParamInfo<kgiTestWm>& info) { return kgiTestWmName(info.param); })

// The top-level X window that holds `window` on the screen: the window
// manager's frame around it, or its own shell without a manager. Stacking
// is decided among these.
unsigned long kgiTestScreenWindow(const FX::FXWindow* window);
// Whether the screen window of `upper` is stacked above that of `lower`.
bool kgiTestStackedAbove(const FX::FXWindow* upper, const FX::FXWindow* lower);
// The X window that has the input focus now (0 for none).
unsigned long kgiTestFocusWindow();

// The staged base directory.
const std::string& kgiTestBaseDir();
// Loads the factory robot as start-up does (current, in the scene, views
// centred); false when it did not load.
bool kgiTestLoadFactoryRobot();
// Every character removed again (an empty scene).
void kgiTestRemoveCharacters();
// Runs pending events, idle passes and repaints of the application until
// done() is true; false when it still is not once `limit` has passed
// (kgiTestWait.h). For windows a test makes itself, as kgiTestWindow::
// runUntil does for its own. beforePass, when given, runs at the start of
// every pass, after the short pause between two: to restart the program's
// frame interval (kutResetTime), for one, so that playback moves by the
// pass's own time and not by the pauses or the test's looks.
[[nodiscard]] bool kgiTestRunUntil(const std::function<bool()>& done, kgiTestWaitLimit limit = KGI_TEST_WAIT,
                                   const std::function<void()>& beforePass = {});
// Idle passes, each with one turn of the toolkit's loop (a due timeout, an
// event), without a pause, until done() holds; false when it still does
// not once `limit` has passed. For a program a test clock paces (the robot
// session's stepping clock): each pass is a step of it.
[[nodiscard]] bool kgiTestIdleUntil(const std::function<bool()>& done, kgiTestWaitLimit limit = KGI_TEST_WAIT);
// Runs passes until the application has taken in everything the X server
// had for it: after a round trip to the server nothing is left to handle.
// What the test's own requests and input brought (an expose, a map, a key
// without an input method) is then handled; what another client does in
// answer (a window manager framing or focusing, an input method) comes when
// it comes: wait for it with kgiTestRunUntil.
void kgiTestSettle();

// Window pixels, rows from the top.
struct kgiTestImage {
    using Rgb = std::array<int, 3>;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // 3 bytes per pixel

    Rgb at(int x, int y) const;
    bool empty() const { return width == 0 || height == 0; }
    // Pixels in the rectangle whose colour is within tolerance (per
    // channel) of c.
    int count(const Rgb& c, int tolerance = 0) const;
    int count(int x, int y, int w, int h, const Rgb& c, int tolerance = 0) const;
    // Writes <name>.png into the test's working folder (beside its output),
    // to be looked at; the path, or empty when it could not be written.
    std::string save(const std::string& name) const;
};

// The pixels of any created, mapped window (a dialog the application made,
// for instance); empty when it has none.
kgiTestImage kgiTestGrab(const FX::FXWindow* window);

// Whether `window` is on the screen: the X server shows it, and every
// window it lies in (what a test may click or look at). A window the
// program has just shown is not yet: a window manager frames, places and
// maps a new top-level window in its own time, later on a busy machine.
bool kgiTestOnScreen(const FX::FXWindow* window);

// Input for any created, mapped top-level window (a dialog the test made
// itself): the input focus, and pointer motion at its coordinates. Buttons
// and keys go to wherever the pointer and the focus are, as a user's do.
// A window the program shows is first waited for until it is on the
// screen (kgiTestOnScreen), as a person waits to see it before pointing at
// it: until then its place is unknown, and the focus cannot go to it.
void kgiTestFocus(const FX::FXWindow* window);
void kgiTestMovePointer(const FX::FXWindow* window, int x, int y);
void kgiTestPressButton(int button);
void kgiTestReleaseButton(int button);
// A key by its X keysym name pressed and released.
void kgiTestKey(const char* keysym);
// The press alone and the release alone, to hold a key (and let the
// server's auto-repeat run) or a modifier.
void kgiTestKeyDown(const char* keysym);
void kgiTestKeyUp(const char* keysym);
// A Space typed with `modifier` held, then settled; with letGoFirst the
// modifier is let go before the Space, whose release then comes without it.
void kgiTestModifiedSpace(const char* modifier, bool letGoFirst);
// Keys pressed and released one after the other, all of them before the
// application takes in the first: as a person types ahead of a program
// that is busy (the server has them all before the program's answer to
// the first).
void kgiTestTypeAhead(const std::vector<std::string>& keysyms);

class kgiTestWindow {
public:
    // A top-level window of that inner size at the screen's top-left
    // corner (under a window manager: its frame there); put the widget
    // under test into shell() before show().
    kgiTestWindow(int width, int height, const char* title = "kgi test");
    // Deletes the window with everything in it.
    ~kgiTestWindow();
    kgiTestWindow(const kgiTestWindow&) = delete;
    kgiTestWindow& operator=(const kgiTestWindow&) = delete;

    FX::FXMainWindow* shell() const { return window; }
    // A double-buffered visual for GL widgets, shared by all test windows.
    static FX::FXGLVisual* glVisual();

    // Creates and shows the window, gives it the input focus and runs the
    // toolkit until it is mapped.
    void show();
    // Runs pending events, idle passes and repaints until done() is true;
    // false when it still is not once `limit` has passed.
    [[nodiscard]] bool runUntil(const std::function<bool()>& done, kgiTestWaitLimit limit = KGI_TEST_WAIT);
    // Lets the window settle: kgiTestSettle.
    void settle();
    // The window's pixels now (XGetImage: works for GL and plain windows).
    kgiTestImage grab() const;

    // Real input at window coordinates: pointer motion, button 1..3 press
    // and release, a key by its X keysym name ("k", "space", "Escape").
    void movePointer(int x, int y);
    void pressButton(int button);
    void releaseButton(int button);
    void click(int x, int y, int button = 1);
    void key(const char* keysym);
    // Gives the window the input focus (without a window manager nothing
    // else does).
    void focus();

private:
    FX::FXMainWindow* window = nullptr;
};
