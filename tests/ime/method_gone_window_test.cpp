// The input method ends (killed, as a crash ends it) or stops answering
// (stopped, as Ctrl+Z in its terminal stops it) while keys typed into a
// field are on their way to it. Each case in a process of its own:
// - within a few seconds the program answers a click again, and the field
//   takes the keys typed meanwhile and after as plain keys;
// - once a method is there again (a new one started, or the stopped one let
//   go on) the field composes with it, and the text committed lands once;
//   so again each time the method goes, however soon after it came back;
// - a termination signal sent while keys are on their way to a stopped
//   method ends the program within a few seconds;
// - a method that runs but hangs whenever the program takes it up is not
//   taken up over and over: asked again only after a pause.
#include "kgiApp.h"
#include "platform/methodwait.h"

#include "core/child_process_test.h"
#include "ime/composition_checks.h"
#include "ime/ime_rig.h"
#include "support/window/kgiTimeoutAction.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

using namespace FX;
using namespace kgiImeChecks;

namespace {

using Clock = std::chrono::steady_clock;

enum class Gone {
    KILLED,               // the method's process killed
    STOPPED,              // the method's process stopped, and later let go on
    STOPPED_THEN_KILLED,  // stopped until the program let it go, then killed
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

// The field takes the method (its context), then composes `romaji` as
// `composed` behind `before`: true once it shows. Run again from the start
// when the program let a slow method go meanwhile (a busy machine).
bool composeBehind(Panel& panel, const std::string& before, const char* romaji, const std::u32string& composed)
{
    kgiApp* app = kgiTestApp();
    return kgiImeRetriedAfterLetGo([&] {
        panel.field->setText(before.c_str());
        panel.field->setCursorPos(panel.field->getText().length());
        return panel.win.runUntil([&] { return app->getImeTarget() == panel.field; }) &&
               panel.compose(romaji, composed);
    });
}

// As composeBehind, and the text committed with Return: true once the
// field holds `before` and it, once.
bool composeAndCommit(Panel& panel, const std::string& before, const char* romaji, const std::u32string& composed,
                      const std::string& committed)
{
    return kgiImeRetriedAfterLetGo([&] {
        if (!composeBehind(panel, before, romaji, composed))
            return false;
        kgiTestKey("Return");
        return panel.win.runUntil([&] { return textOf(panel.field) == before + committed; });
    });
}

// The window through which the input method is known on the display.
Window methodWindow(Display* dpy) {
    return XGetSelectionOwner(dpy, XInternAtom(dpy, "@server=uim", False));
}

// A click into the other text widget moves the focus there: the program
// answers it.
bool answersAClick(Panel& panel) {
    FXint x = 0, y = 0;
    panel.text->translateCoordinatesTo(x, y, panel.win.shell(), 20, 20);
    panel.win.click(x, y);
    return panel.win.runUntil([&] { return panel.text->hasFocus(); });
}

// The method goes while keys are on their way to it, once for each of
// `rounds` in turn: each time the program lets it go, the field takes plain
// keys, and once a method is there again (a new one started, or the
// stopped one let go on) it composes with it.
void methodGoesWhileKeysAreOnTheirWay(const std::vector<Gone>& rounds) {
    // A child that the method holds for good is ended, and the test sees
    // it; the method held by the test runs again and ends with it.
    std::signal(SIGALRM, [](int) {
        kgiImeHoldServer(false);
        _exit(2);
    });
    ::alarm(static_cast<unsigned>(10 * std::chrono::duration_cast<std::chrono::seconds>(KGI_TEST_WAIT).count()));
    kgiApp* app = kgiImeTestApp();
    std::string round = "before the first round";
    auto fail = [&round](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "check failed (%s): %s\n", round.c_str(), what);
            kgiImeHoldServer(false);
            kgiImeRemoveServer();
            std::_Exit(1);
        }
    };
    fail(app != nullptr, "the application with its input method");
    auto* panel = new Panel;
    panel->focus(panel->field, true);
    fail(composeBehind(*panel, "ab", "nihon", U"にほn"), "the method composing");

    for (size_t r = 0; r < rounds.size(); ++r) {
        const Gone how = rounds[r];
        round = "round " + std::to_string(r + 1);
        // A method that ends here is followed by one in its place at the X
        // server, with its window ids, as on a desktop where nothing else
        // connects meanwhile: the test's own connection is made before.
        Display* look = how == Gone::STOPPED_THEN_KILLED ? XOpenDisplay(nullptr) : nullptr;
        fail(how != Gone::STOPPED_THEN_KILLED || look != nullptr, "a connection of the test's own");
        const Window wentWindow = look ? methodWindow(look) : None;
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
        switch (how) {
        case Gone::KILLED: break;
        case Gone::STOPPED: kgiImeHoldServer(false); break;
        case Gone::STOPPED_THEN_KILLED: kgiImeKillServer(); break;
        }
        if (how != Gone::STOPPED)
            fail(kgiImeStartServer(), "a new method started");
        if (look) {
            fail(methodWindow(look) == wentWindow, "the new method's window with the old one's id");
            XCloseDisplay(look);
        }
        fail(panel->win.runUntil([&] { return app->hasInputMethod() && app->getImeTarget() == panel->field; }),
             "the field taking the method again");
        fail(composeAndCommit(*panel, "xyz", "aruku", U"あるく", "あるく"),
             "the method composing again, its text committed once");
    }
    round = "after the rounds";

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

// A method whose process runs but whose protocol hangs: it takes the
// real method's place (its selection, its announcement) and answers the X
// server's questions about itself (its locales, its transports) as the
// real one answered them, but never a program's connection to it. What it
// was asked, in order: 'L' its locales, 'T' its transports, 'C' a
// connection.
class DeafMethod {
public:
    DeafMethod() = default;
    ~DeafMethod() { stop(); }
    DeafMethod(const DeafMethod&) = delete;
    DeafMethod& operator=(const DeafMethod&) = delete;

    // Asks the real method, which runs, its answers.
    bool learn() {
        Display* dpy = XOpenDisplay(nullptr);
        if (dpy == nullptr) return false;
        const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
        const Atom selection = XInternAtom(dpy, SELECTION, False);
        bool ok = true;
        for (const char* name : {"LOCALES", "TRANSPORT"}) {
            const Atom target = XInternAtom(dpy, name, False);
            XConvertSelection(dpy, selection, target, target, w, CurrentTime);
            XEvent ev{};
            bool got = false;
            ok = ok && kgiTestWaitUntil([&] { return got; },
                                        [&] {
                                            XSync(dpy, False);
                                            got = XCheckTypedWindowEvent(dpy, w, SelectionNotify, &ev);
                                            if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                        });
            Answer a;
            unsigned char* data = nullptr;
            unsigned long count = 0, after = 0;
            ok = ok && ev.xselection.property == target &&
                 XGetWindowProperty(dpy, w, target, 0, 4096, True, AnyPropertyType, &a.type, &a.format, &count,
                                    &after, &data) == Success &&
                 data != nullptr && a.format == 8 && count > 0;
            if (ok) a.bytes.assign(data, data + count);
            if (data) XFree(data);
            answers[name] = a;
        }
        XCloseDisplay(dpy);
        return ok;
    }

    // Takes the method's place and announces itself, as a method that
    // starts does; true once it has.
    bool start() {
        thread = std::thread([this] { serve(); });
        return kgiTestWaitUntil([&] { return ready || failed; },
                                [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }) &&
               ready;
    }

    void stop() {
        running = false;
        if (thread.joinable()) thread.join();
    }

    // What it was asked so far, all that the X server had sent it before
    // this call among it.
    std::string asked() {
        const int before = synced;
        syncWanted = true;
        if (!kgiTestWaitUntil([&] { return synced != before; },
                              [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }))
            return "(no answer)";
        std::lock_guard<std::mutex> lock(mutex);
        return log;
    }

private:
    static constexpr const char* SELECTION = "@server=uim";
    struct Answer {
        Atom type = None;
        int format = 8;
        std::vector<unsigned char> bytes;
    };

    void serve() {
        Display* dpy = XOpenDisplay(nullptr);
        if (dpy == nullptr) {
            failed = true;
            return;
        }
        const Window root = DefaultRootWindow(dpy);
        const Window w = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
        const Atom selection = XInternAtom(dpy, SELECTION, False);
        const Atom locales = XInternAtom(dpy, "LOCALES", False);
        const Atom transport = XInternAtom(dpy, "TRANSPORT", False);
        const Atom connect = XInternAtom(dpy, "_XIM_XCONNECT", False);
        XSetSelectionOwner(dpy, selection, w, CurrentTime);
        if (XGetSelectionOwner(dpy, selection) != w) {
            failed = true;
            XCloseDisplay(dpy);
            return;
        }
        // The announcement: the list of methods on the root window changes.
        XChangeProperty(dpy, root, XInternAtom(dpy, "XIM_SERVERS", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&selection), 1);
        XSync(dpy, False);
        ready = true;
        while (running) {
            const bool syncing = syncWanted.exchange(false);
            if (syncing) XSync(dpy, False);
            while (XPending(dpy) > 0) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                if (ev.type == SelectionRequest) {
                    const XSelectionRequestEvent& r = ev.xselectionrequest;
                    const Answer* a = r.target == locales     ? &answers.at("LOCALES")
                                      : r.target == transport ? &answers.at("TRANSPORT")
                                                              : nullptr;
                    note(r.target == locales ? 'L' : r.target == transport ? 'T' : '?');
                    XEvent reply{};
                    reply.xselection.type = SelectionNotify;
                    reply.xselection.display = dpy;
                    reply.xselection.requestor = r.requestor;
                    reply.xselection.selection = r.selection;
                    reply.xselection.target = r.target;
                    reply.xselection.property = a ? r.property : None;
                    reply.xselection.time = r.time;
                    if (a)
                        XChangeProperty(dpy, r.requestor, r.property, a->type, a->format, PropModeReplace,
                                        a->bytes.data(), static_cast<int>(a->bytes.size()));
                    XSendEvent(dpy, r.requestor, False, NoEventMask, &reply);
                    XFlush(dpy);
                } else if (ev.type == ClientMessage && ev.xclient.message_type == connect) {
                    note('C');
                }
            }
            if (syncing) ++synced;
            pollfd connection{ConnectionNumber(dpy), POLLIN, 0};
            poll(&connection, 1, 10);
        }
        XDestroyWindow(dpy, w);
        XCloseDisplay(dpy);
    }

    void note(char c) {
        std::lock_guard<std::mutex> lock(mutex);
        log += c;
    }

    std::map<std::string, Answer> answers;
    std::thread thread;
    std::atomic<bool> running{true};
    std::atomic<bool> ready{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> syncWanted{false};
    std::atomic<int> synced{0};
    std::mutex mutex;
    std::string log;
};

// Keys typed from a connection of their own, one a second, as a person
// types on while waiting for the method.
class SlowTypist {
public:
    SlowTypist() : thread([this] { type(); }) {}
    ~SlowTypist() {
        running = false;
        thread.join();
    }
    SlowTypist(const SlowTypist&) = delete;
    SlowTypist& operator=(const SlowTypist&) = delete;

private:
    void type() {
        Display* dpy = XOpenDisplay(nullptr);
        if (dpy == nullptr) return;
        const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym("a"));
        while (running) {
            XTestFakeKeyEvent(dpy, code, True, CurrentTime);
            XTestFakeKeyEvent(dpy, code, False, CurrentTime);
            XFlush(dpy);
            for (int i = 0; i < 20 && running; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        XCloseDisplay(dpy);
    }

    std::atomic<bool> running{true};
    std::thread thread;
};

void aMethodThatHangsWhileTakenUpIsNotAskedAgainAtOnce() {
    std::signal(SIGALRM, [](int) { _exit(2); });
    ::alarm(static_cast<unsigned>(10 * std::chrono::duration_cast<std::chrono::seconds>(KGI_TEST_WAIT).count()));
    kgiApp* app = kgiImeTestApp();
    auto fail = [](bool ok, const std::string& what) {
        if (!ok) {
            std::fprintf(stderr, "check failed: %s\n", what.c_str());
            kgiImeRemoveServer();
            std::_Exit(1);
        }
    };
    fail(app != nullptr, "the application with its input method");
    auto* panel = new Panel;
    panel->focus(panel->field, true);
    DeafMethod deaf;
    fail(deaf.learn(), "the method's answers about itself");
    kgiImeKillServer();
    fail(panel->win.runUntil([&] { return !app->hasInputMethod(); }), "the method gone");

    // The toolkit opens the method that announced itself (it stalls; while
    // the program waits, it asks whether the method answers the X server at
    // all, and it does: the 'T' after each 'C'), the program asks whether it
    // answers again (it does at once) and takes it up (it stalls again).
    fail(deaf.start(), "the deaf method announced");
    fail(panel->win.runUntil([&] { return count(deaf.asked(), "C") == 2; }),
         "opened, and taken up once: " + deaf.asked());
    // Once the program has let it go again, it takes typed keys plain, and
    // has not asked the method again.
    panel->field->setText("");
    kgiImeType("xyz");
    fail(panel->win.runUntil([&] { return textOf(panel->field) == "xyz"; }), "plain keys typed into the field");
    fail(deaf.asked() == "LTCT" "T" "LTCT", "asked nothing more at once: " + deaf.asked());

    // After half a minute the program asks again, with the next key typed,
    // and takes it up once more.
    {
        SlowTypist typist;
        fail(panel->win.runUntil([&] { return count(deaf.asked(), "C") == 3; },
                                 std::chrono::seconds(30) + KGI_TEST_WAIT),
             "asked and taken up again later: " + deaf.asked());
        fail(deaf.asked() == "LTCT" "T" "LTCT" "T" "LTCT", "asked and taken up again later: " + deaf.asked());
    }
    deaf.stop();
    kgiImeRemoveServer();
}

// --- stopped again while the program takes it up ---------------------------

// The program's waits for the method since a cycle began; at the one the
// cycle names (1 the first) the method is stopped before the program looks
// for its answer, and keys are typed from then on. The program waits in one
// thread, the test's.
int waitsSeen = 0;
int stopAtWait = 0;
bool stoppedAtWait = false;
Burst* typingOnceStopped = nullptr;

void stopAtTheNamedWait()
{
    if (++waitsSeen != stopAtWait)
        return;
    kgiImeHoldServer(true);
    stoppedAtWait = true;
    if (typingOnceStopped)
        typingOnceStopped->start();
}

enum class StartedWith { METHOD_STOPPED, METHOD_RUNNING };

// The method, stopped and let go, runs again and is stopped again at the
// program's `wait`-th wait for it (keys typed from then on), or `seconds`
// after it ran again (keys typed all along): wherever its take-up then
// stands (asked whether it answers, opened, its contexts being made, a key
// on its way). The program lets it go again, and the keys typed meanwhile
// land once, in their order. False when the take-up ran its course before
// that wait came: the method is the field's again, and keys typed then
// land through it.
template <class Fail>
bool stallAgain(Panel& panel, kgiApp* app, int wait, double seconds, std::string& typed, const Fail& fail)
{
    const std::string letters = "sasisusesotatitutetoha";
    Burst typing(letters, letters.size(), false);
    waitsSeen = 0;
    stoppedAtWait = false;
    std::atomic<bool> stoppedLater{false};
    std::thread later;
    if (seconds > 0) {
        typing.start();
        kgiImeHoldServer(false);
        later = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            kgiImeHoldServer(true);
            stoppedLater = true;
        });
    } else {
        typingOnceStopped = &typing;
        stopAtWait = wait;
        kgiImeHoldServer(false);
        const auto takenUp = [&] { return app->hasInputMethod() && app->getImeTarget() == panel.field; };
        fail(panel.win.runUntil([&] { return stoppedAtWait || takenUp(); }), "taken up, or stopped again");
        // What the take-up still asks of the method comes in.
        panel.win.settle();
        stopAtWait = 0;
        typingOnceStopped = nullptr;
        if (!stoppedAtWait)
            typing.start();
    }
    fail(panel.win.runUntil([&] { return typing.done(); }), "the keys typed");
    typing.join();
    if (later.joinable())
        later.join();
    typed += letters;
    const bool stopped = stoppedAtWait || stoppedLater;
    if (stopped)
        fail(panel.win.runUntil([&] { return !app->hasInputMethod(); }), "the method let go again");
    fail(panel.win.runUntil([&] { return textOf(panel.field) == typed; }),
         ("every key typed landed once, in order: " + textOf(panel.field)).c_str());
    return stopped;
}

// In a program started while the method was stopped (the toolkit's opening
// gave up), or started with it running and then let go: the method runs
// again and stops again at every point of its take-up in turn (each of the
// program's waits for it), then 0.05 to 0.8 seconds after it ran again.
// The program survives each, the keys typed meanwhile land once, the method
// composes once it runs for good, and a termination signal ends the
// program with its settings written.
void stoppedAgainWhileTakenUp(StartedWith start)
{
    std::signal(SIGALRM, [](int) {
        kgiImeHoldServer(false);
        _exit(2);
    });
    ::alarm(static_cast<unsigned>(40 * std::chrono::duration_cast<std::chrono::seconds>(KGI_TEST_WAIT).count()));
    std::string round = "at the start";
    auto fail = [&round](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "check failed (%s): %s\n", round.c_str(), what);
            platform::setMethodWaitWatch(nullptr);
            kgiImeHoldServer(false);
            kgiImeRemoveServer();
            std::_Exit(1);
        }
    };
    kgiApp* app = start == StartedWith::METHOD_STOPPED ? kgiImeTestAppStartedWhileHeld() : kgiImeTestApp();
    fail(app != nullptr, "the application, its input method running or stopped");
    auto* panel = new Panel;
    if (start == StartedWith::METHOD_RUNNING) {
        panel->focus(panel->field, true);
        fail(composeBehind(*panel, "ab", "nihon", U"にほn"), "the method composing");
    } else {
        panel->field->setFocus();
        panel->win.settle();
    }
    panel->field->setText("");
    std::string typed;
    auto letGo = [&] {
        kgiImeHoldServer(true);
        kgiImeType("x");
        typed += "x";
        fail(panel->win.runUntil([&] { return !app->hasInputMethod(); }), "the method let go");
        fail(panel->win.runUntil([&] { return textOf(panel->field) == typed; }), "the key typed meanwhile");
    };
    if (start == StartedWith::METHOD_RUNNING)
        letGo();

    platform::setMethodWaitWatch(stopAtTheNamedWait);
    int wait = 1;
    for (;; ++wait) {
        round = "stopped at wait " + std::to_string(wait);
        if (!stallAgain(*panel, app, wait, 0, typed, fail))
            break;
    }
    platform::setMethodWaitWatch(nullptr);
    // The take-up ran its course without a stop: it had fewer waits.
    fail(wait > 10, "a take-up of more than ten waits");
    letGo();
    for (const double seconds : {0.05, 0.2, 0.4, 0.6, 0.8}) {
        round = "stopped " + std::to_string(seconds) + " s after it ran";
        stallAgain(*panel, app, 0, seconds, typed, fail);
    }

    round = "running for good";
    kgiImeHoldServer(false);
    fail(panel->win.runUntil([&] { return app->hasInputMethod() && app->getImeTarget() == panel->field; }),
         "the field taking the method again");
    fail(composeAndCommit(*panel, typed, "aruku", U"あるく", "あるく"),
         "the method composing again, its text committed once");

    // A termination signal ends the program, which writes its settings.
    app->getSettings().robotComId = 9;
    std::atomic<bool> looping{false};
    std::atomic<Clock::rep> sentAt{0};
    std::thread sender([&] {
        while (!looping)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sentAt = Clock::now().time_since_epoch().count();
        ::kill(::getpid(), SIGTERM);
    });
    kgiTimeoutAction running;
    running.action = [&] { looping = true; };
    app->addTimeout(&running, kgiTimeoutAction::ID_FIRE, 10);
    app->run();
    const Clock::time_point endedAt = Clock::now();
    sender.join();
    fail(endedAt - Clock::time_point(Clock::duration(sentAt.load())) < KGI_TEST_WAIT,
         "the program ended on the termination signal");
    const std::string settings = kgiTestBaseDir() + "/settings/settings.txt";
    std::filesystem::remove(settings);
    delete app;
    fail(readFile(settings).find("Robot_COM_ID=9\n") != std::string::npos, "the settings written");
    kgiImeRemoveServer();
}


// --- stopped after it used a key, before it said so -------------------------

// The X library forwards a typed key to the method and waits for the
// method's word that it has done with it. A method that hands the key back
// (it composes nothing with it) or commits text for it (Return) does so in
// a message of its own before that word; on a loaded machine it may stop,
// or get no processor for seconds, in between. Here it stops there: at the
// program's first wait for it (platform::setMethodWaitWatch) that finds
// what the method handed over for the key at the queue's head (the key
// handed back, or a commit's key press), the method is stopped, and its
// word, when it had sent it before it stopped, is taken out of the queue.
struct StopAfterUse {
    bool armed = false;
    bool stopped = false;
    unsigned keycode = 0;  // of the key typed
};
StopAfterUse afterUse;

// The XIM protocol's number of the word (XIM_SYNC_REPLY).
constexpr unsigned char SYNC_REPLY = 62;

void stopOnceTheKeyWasUsed()
{
    if (!afterUse.armed)
        return;
    Display* dpy = static_cast<Display*>(kgiTestApp()->getDisplay());
    XEvent ev;
    // The key typed is out of the queue while it is on its way: a press of
    // its key at the head is the one handed back.
    bool handedOver = false;
    XCheckIfEvent(
        dpy, &ev,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
            bool* found = reinterpret_cast<bool*>(arg);
            *found = *found ||
                     (e->type == KeyPress && (e->xkey.keycode == 0 || e->xkey.keycode == afterUse.keycode));
            return False;
        },
        reinterpret_cast<XPointer>(&handedOver));
    if (!handedOver)
        return;
    afterUse.armed = false;
    kgiImeHoldServer(true);
    // All that the method sent before it stopped is in the queue then.
    XSync(dpy, False);
    Atom protocol = XInternAtom(dpy, "_XIM_PROTOCOL", False);
    while (XCheckIfEvent(
        dpy, &ev,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
            return e->type == ClientMessage && e->xclient.message_type == *reinterpret_cast<Atom*>(arg) &&
                   e->xclient.format == 8 && static_cast<unsigned char>(e->xclient.data.b[0]) == SYNC_REPLY;
        },
        reinterpret_cast<XPointer>(&protocol))) {
    }
    afterUse.stopped = true;
}

} // namespace

// A method that stops after it has used a typed key and before it has said
// so: the program lets it go after its three seconds, and the key lands
// once all the same. A letter it handed back (switched off, it composes
// nothing) lands once, not once as the key and once as the key handed back;
// a Return it committed the composition with puts the composition into the
// field, and never acts on the window besides. The keys typed afterwards
// land plain, in their order, and once the method runs again the field
// composes with it. With the pointer over the field (the toolkit hands the
// key to the method itself) and elsewhere (the program does).
TEST(ImeStoppedMidKey, AKeyTheMethodUsedBeforeItStoppedLandsOnce)
{
    KGI_REQUIRE_IME_APP();
    kgiApp* app = kgiImeTestApp();
    struct Case {
        const char* name;
        bool pointerOverField;
        const char* composed;  // switched on and typed first; null: the method stays off
        const char* key;       // the key the method uses and then stops
        std::string landed;    // in the field once the method was let go
    };
    const Case cases[] = {
        {"a letter handed back, pointer elsewhere", false, nullptr, "a", "a"},
        {"a letter handed back, pointer over the field", true, nullptr, "a", "a"},
        {"Return committing, pointer elsewhere", false, "ka", "Return", "か"},
        {"Return committing, pointer over the field", true, "ka", "Return", "か"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel panel;
        panel.field->setText("");
        panel.focus(panel.field, c.pointerOverField);
        if (c.composed) {
            ASSERT_TRUE(panel.compose(c.composed, U"か"));
        }
        panel.keys.presses.clear();
        Display* dpy = static_cast<Display*>(app->getDisplay());
        afterUse = StopAfterUse{true, false, XKeysymToKeycode(dpy, XStringToKeysym(c.key))};
        platform::setMethodWaitWatch(stopOnceTheKeyWasUsed);
        kgiTestKey(c.key);
        const bool letGo = panel.win.runUntil([&] { return afterUse.stopped && !app->hasInputMethod(); });
        platform::setMethodWaitWatch(nullptr);
        afterUse.armed = false;
        kgiImeHoldServer(false);
        ASSERT_TRUE(letGo) << (afterUse.stopped ? "the method not let go" : "the method used no key");
        panel.win.settle();
        EXPECT_EQ(textOf(panel.field), c.landed);
        for (const KeyRecorder::Press& p : panel.keys.presses)
            EXPECT_NE(p.code, XK_Return) << "the Return the method committed with acted on the field";
        kgiImeType("xy");
        EXPECT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == c.landed + "xy"; }))
            << textOf(panel.field);
        // Taken up again: the field composes.
        ASSERT_TRUE(panel.win.runUntil(
            [&] { return app->hasInputMethod() && app->getImeTarget() == panel.field; }));
        const std::string before = textOf(panel.field);
        EXPECT_TRUE(panel.compose("aruku", U"あるく"));
        kgiTestKey("Return");
        EXPECT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == before + "あるく"; }))
            << textOf(panel.field);
    }
}

namespace {

// --- the on/off key across a take-up ---------------------------------------

// Shift+space presses typed from a connection of the test's own at the
// program's first wait for the method once it runs again: while the
// program takes it up, before its fields have their contexts.
struct PressesDuringTakeUp {
    Display* typist = nullptr;
    int presses = 0;
    bool typed = false;
};
PressesDuringTakeUp onOff;

void typeOnOffPressesAtTheFirstWait()
{
    if (onOff.typed || onOff.typist == nullptr)
        return;
    onOff.typed = true;
    const KeyCode shift = XKeysymToKeycode(onOff.typist, XK_Shift_L);
    const KeyCode space = XKeysymToKeycode(onOff.typist, XK_space);
    for (int i = 0; i < onOff.presses; ++i) {
        XTestFakeKeyEvent(onOff.typist, shift, True, CurrentTime);
        XTestFakeKeyEvent(onOff.typist, space, True, CurrentTime);
        XTestFakeKeyEvent(onOff.typist, space, False, CurrentTime);
        XTestFakeKeyEvent(onOff.typist, shift, False, CurrentTime);
    }
    XFlush(onOff.typist);
}

} // namespace

// The method switched on, stopped and let go, and taken up again: each
// on/off press (Shift+space) typed while the program takes it up reaches the
// method once, in the fields' new contexts, and switches it once. The method
// offers the program no way to read or set whether it is on (uim-xim knows
// no pre-edit state), and a new context of it starts switched off, as at the
// program's start: after n presses it is on when n is odd, and the letters
// typed next are composed or land as they are.
TEST(ImeOnOff, EachPressTypedWhileTheMethodIsTakenUpSwitchesItOnce)
{
    KGI_REQUIRE_IME_APP();
    kgiApp* app = kgiImeTestApp();
    for (const int presses : {0, 1, 2, 3}) {
        SCOPED_TRACE(std::to_string(presses) + " presses");
        Panel panel;
        panel.field->setText("");
        panel.focus(panel.field, false);
        // On, as the person left it.
        ASSERT_TRUE(panel.compose("ka", U"か"));
        kgiTestKey("Escape");
        ASSERT_TRUE(panel.win.runUntil(compositionHidden));
        // Stopped: a key typed meanwhile lets it go, and lands plain.
        kgiImeHoldServer(true);
        kgiTestKey("x");
        const bool letGo = panel.win.runUntil([&] { return !app->hasInputMethod(); });
        onOff = PressesDuringTakeUp{XOpenDisplay(nullptr), presses, false};
        platform::setMethodWaitWatch(typeOnOffPressesAtTheFirstWait);
        kgiImeHoldServer(false);
        ASSERT_TRUE(letGo) << "the stopped method not let go";
        const bool takenUp =
            panel.win.runUntil([&] { return app->hasInputMethod() && app->getImeTarget() == panel.field; });
        platform::setMethodWaitWatch(nullptr);
        if (onOff.typist)
            XCloseDisplay(onOff.typist);
        onOff.typist = nullptr;
        ASSERT_TRUE(takenUp) << "the method not taken up again";
        ASSERT_TRUE(onOff.typed) << "the take-up waited for nothing";
        kgiImeType("ka");
        if (presses % 2) {
            EXPECT_TRUE(panel.win.runUntil([] { return showing(U"か"); })) << textOf(panel.field);
            EXPECT_EQ(textOf(panel.field), "x");
        } else {
            EXPECT_TRUE(panel.win.runUntil([&] { return textOf(panel.field) == "xka"; })) << textOf(panel.field);
            EXPECT_TRUE(compositionHidden());
        }
        kgiTestKey("Escape");
    }
}

TEST(ImeGone, AMethodKilledWhileKeysAreOnTheirWayCostsAFewSecondsAndANewOneIsTaken)
{
    if (!kgiImeLocalesBuilt() || !hasDisplay()) {
        if (kgiTestEnvRequired()) FAIL() << "no test locales or display";
        GTEST_SKIP() << "no test locales or display";
    }
    EXPECT_IN_CHILD([] { methodGoesWhileKeysAreOnTheirWay({Gone::KILLED}); });
}

TEST(ImeGone, AMethodStoppedWhileKeysAreOnTheirWayCostsAFewSecondsAndIsTakenAgainEachTimeItRuns)
{
    if (!kgiImeLocalesBuilt() || !hasDisplay()) {
        if (kgiTestEnvRequired()) FAIL() << "no test locales or display";
        GTEST_SKIP() << "no test locales or display";
    }
    // Three stalls in a row, each soon after the method was taken up again.
    EXPECT_IN_CHILD([] { methodGoesWhileKeysAreOnTheirWay({Gone::STOPPED, Gone::STOPPED, Gone::STOPPED}); });
}

TEST(ImeGone, AStoppedMethodKilledAfterItWasLetGoGivesWayToANewOneTakenAgainWhenItRuns)
{
    if (!kgiImeLocalesBuilt() || !hasDisplay()) {
        if (kgiTestEnvRequired()) FAIL() << "no test locales or display";
        GTEST_SKIP() << "no test locales or display";
    }
    // The first method ends while the program waits to hear from it again.
    EXPECT_IN_CHILD([] { methodGoesWhileKeysAreOnTheirWay({Gone::STOPPED_THEN_KILLED, Gone::STOPPED}); });
}

class ImeTakeUpStall : public ::testing::TestWithParam<StartedWith> {};

TEST_P(ImeTakeUpStall, AMethodStoppedAgainAnywhereInItsTakeUpCostsNoCrashAndNoKey)
{
    if (!kgiImeLocalesBuilt() || !hasDisplay()) {
        if (kgiTestEnvRequired()) FAIL() << "no test locales or display";
        GTEST_SKIP() << "no test locales or display";
    }
    const StartedWith start = GetParam();
    EXPECT_IN_CHILD([start] { stoppedAgainWhileTakenUp(start); });
}

INSTANTIATE_TEST_SUITE_P(, ImeTakeUpStall,
                         ::testing::Values(StartedWith::METHOD_STOPPED, StartedWith::METHOD_RUNNING),
                         [](const ::testing::TestParamInfo<StartedWith>& info) {
                             return info.param == StartedWith::METHOD_STOPPED ? "StartedWhileTheMethodWasStopped"
                                                                              : "StartedWhileTheMethodRan";
                         });

TEST(ImeGone, AMethodThatHangsWhileItIsTakenUpIsAskedAgainOnlyAfterAPause)
{
    if (!kgiImeLocalesBuilt() || !hasDisplay()) {
        if (kgiTestEnvRequired()) FAIL() << "no test locales or display";
        GTEST_SKIP() << "no test locales or display";
    }
    EXPECT_IN_CHILD([] { aMethodThatHangsWhileTakenUpIsNotAskedAgainAtOnce(); });
}
