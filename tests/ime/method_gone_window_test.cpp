// The input method ends (killed, as a crash ends it) or stops answering
// (stopped, as Ctrl+Z in its terminal stops it) while keys typed into a
// field are on their way to it. Each case in a process of its own:
// - within a few seconds the program answers a click again, and the field
//   takes the keys typed meanwhile and after as plain keys;
// - once a method is there again (a new one started, or the stopped one let
//   go on) the field composes with it, and the text committed lands once;
// - a termination signal sent while keys are on their way to a stopped
//   method ends the program within a few seconds.
#include "kgiApp.h"

#include "core/child_process_test.h"
#include "ime/composition_checks.h"
#include "ime/ime_rig.h"
#include "support/window/kgiTimeoutAction.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <unistd.h>

using namespace FX;
using namespace kgiImeChecks;

namespace {

using Clock = std::chrono::steady_clock;

enum class Gone {
    KILLED,   // the method's process killed
    STOPPED,  // the method's process stopped, and later let go on
};

// Keys typed from a connection of their own at a fast typist's pace, 11 a
// second, whether or not the program keeps up with them. Once `stopAfter`
// keys are out, the method gets no processor any more; with `kill`, it is
// killed a few keys later, while the program still waits for it.
class Burst {
public:
    Burst(std::string letters, size_t stopAfter, bool kill)
        : letters(std::move(letters)), stopAfter(stopAfter), killToo(kill) {}
    ~Burst() { join(); }
    Burst(const Burst&) = delete;
    Burst& operator=(const Burst&) = delete;

    void start() { thread = std::thread([this] { type(); }); }
    void join() {
        if (thread.joinable()) thread.join();
    }
    bool done() const { return finished; }
    bool stopped() const { return held; }

private:
    void type() {
        Display* dpy = XOpenDisplay(nullptr);
        if (dpy != nullptr) {
            const auto gap = std::chrono::milliseconds(1000 / 11);
            auto next = Clock::now();
            for (size_t i = 0; i < letters.size(); ++i) {
                const char name[2] = {letters[i], '\0'};
                const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(name));
                XTestFakeKeyEvent(dpy, code, True, CurrentTime);
                XTestFakeKeyEvent(dpy, code, False, CurrentTime);
                XFlush(dpy);
                if (i == stopAfter) {
                    kgiImeHoldServer(true);
                    held = true;
                }
                if (killToo && i == stopAfter + 3) kgiImeKillServer();
                next += gap;
                std::this_thread::sleep_until(next);
            }
            XCloseDisplay(dpy);
        }
        finished = true;
    }

    std::string letters;
    size_t stopAfter;
    bool killToo;
    std::thread thread;
    std::atomic<bool> finished{false};
    std::atomic<bool> held{false};
};

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// A click into the other text widget moves the focus there: the program
// answers it.
bool answersAClick(Panel& panel) {
    FXint x = 0, y = 0;
    panel.text->translateCoordinatesTo(x, y, panel.win.shell(), 20, 20);
    panel.win.click(x, y);
    return panel.win.runUntil([&] { return panel.text->hasFocus(); });
}

void methodGoesWhileKeysAreOnTheirWay(Gone how) {
    // A child that the method holds for good is ended, and the test sees
    // it; the method held by the test runs again and ends with it.
    std::signal(SIGALRM, [](int) {
        kgiImeHoldServer(false);
        _exit(2);
    });
    ::alarm(static_cast<unsigned>(10 * std::chrono::duration_cast<std::chrono::seconds>(KGI_TEST_WAIT).count()));
    kgiApp* app = kgiImeTestApp();
    auto fail = [](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "check failed: %s\n", what);
            kgiImeHoldServer(false);
            kgiImeRemoveServer();
            std::_Exit(1);
        }
    };
    fail(app != nullptr, "the application with its input method");
    auto* panel = new Panel;
    panel->focus(panel->field, true);
    fail(panel->compose("nihon", U"にほn"), "the method composing");

    // The method goes while keys are on their way to it.
    {
        Burst burst("kakikukekokakikukekokakikukeko", 6, how == Gone::KILLED);
        burst.start();
        fail(panel->win.runUntil([&] { return burst.stopped(); }), "the method stopped");
        fail(answersAClick(*panel), "a click answered while the method is gone");
        fail(panel->win.runUntil([&] { return burst.done(); }), "the keys typed");
        burst.join();
    }
    fail(panel->win.runUntil([&] { return !app->hasInputMethod(); }), "the method let go");
    panel->field->setFocus();
    panel->field->setText("");
    kgiImeType("xyz");
    fail(panel->win.runUntil([&] { return textOf(panel->field) == "xyz"; }), "plain keys typed into the field");

    // A method there again: a new one, or the stopped one let go on.
    if (how == Gone::KILLED)
        fail(kgiImeStartServer(), "a new method started");
    else
        kgiImeHoldServer(false);
    fail(panel->win.runUntil([&] { return app->hasInputMethod() && app->getImeTarget() == panel->field; }),
         "the field taking the method again");
    fail(panel->compose("aruku", U"あるく"), "the method composing again");
    kgiTestKey("Return");
    fail(panel->win.runUntil([&] { return textOf(panel->field) == "xyzあるく"; }), "the text committed");
    fail(count(textOf(panel->field), "あるく") == 1, "the text committed once");

    // A termination signal while keys are on their way to a stopped method.
    {
        Burst burst("kakikukekokakikukeko", 4, false);
        std::atomic<bool> looping{false};
        std::atomic<Clock::rep> sentAt{0};
        std::thread sender([&] {
            while (!looping) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            burst.start();
            while (!burst.stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // A few more keys, which wait for the method.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            sentAt = Clock::now().time_since_epoch().count();
            ::kill(::getpid(), SIGTERM);
        });
        kgiTimeoutAction running;
        running.action = [&] { looping = true; };
        app->addTimeout(&running, kgiTimeoutAction::ID_FIRE, 10);
        app->run();
        const Clock::time_point endedAt = Clock::now();
        sender.join();
        burst.join();
        fail(endedAt - Clock::time_point(Clock::duration(sentAt.load())) < KGI_TEST_WAIT,
             "the program ended on the termination signal");
    }
    kgiImeHoldServer(false);
    kgiImeRemoveServer();
}

} // namespace

TEST(ImeGone, AMethodKilledWhileKeysAreOnTheirWayCostsAFewSecondsAndANewOneIsTaken)
{
    if (!kgiImeLocalesBuilt() || !hasDisplay()) {
        if (kgiTestEnvRequired()) FAIL() << "no test locales or display";
        GTEST_SKIP() << "no test locales or display";
    }
    EXPECT_IN_CHILD([] { methodGoesWhileKeysAreOnTheirWay(Gone::KILLED); });
}

TEST(ImeGone, AMethodStoppedWhileKeysAreOnTheirWayCostsAFewSecondsAndIsTakenAgainWhenItRuns)
{
    if (!kgiImeLocalesBuilt() || !hasDisplay()) {
        if (kgiTestEnvRequired()) FAIL() << "no test locales or display";
        GTEST_SKIP() << "no test locales or display";
    }
    EXPECT_IN_CHILD([] { methodGoesWhileKeysAreOnTheirWay(Gone::STOPPED); });
}
