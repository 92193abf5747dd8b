#pragma once
// The rig of the input-method tests: the process's application (the
// program's kgiApp on its own X server, kgiWindowTest.h) made in a Japanese
// locale with XMODIFIERS naming uim, after a real input method, uim-xim
// with the Anthy engine, has started on that server with a home folder of
// its own. The locale comes compiled into the build folder.
//
// Anthy starts switched off in each new input context; Shift+space
// switches it on, and then romaji typed become hiragana being composed,
// Return commits them and Escape drops them.
#include "support/window/kgiWindowTest.h"

#include <fx.h>

#include <functional>
#include <string>
#include <vector>

class kgiApp;

// Whether the test locales were compiled (tests/ime/CMakeLists.txt).
bool kgiImeLocalesBuilt();

// The process's application with the input method running; null (after a
// failure under ./test, see kgiTestEnv.h) when the locales, the display or
// the input method are missing.
kgiApp* kgiImeTestApp();
#define KGI_REQUIRE_IME_APP()                                                         \
    do {                                                                              \
        if (kgiImeTestApp() == nullptr) {                                             \
            if (kgiTestEnvRequired()) FAIL() << "no input method for the tests";      \
            GTEST_SKIP() << "no input method (uim-xim, the locales or a display)";    \
        }                                                                             \
    } while (0)

// The process's application made while the input method's server was
// stopped (held), as a program started while the method does not answer:
// the toolkit's opening of the method gives up, and the program takes the
// method up once it runs (kgiImeHoldServer(false)). Null as kgiImeTestApp,
// also when the toolkit opened the method all the same. In a process that
// made no application yet.
kgiApp* kgiImeTestAppStartedWhileHeld();

// On a busy machine the input method may take longer than the program's
// three seconds to answer, and the program then lets it go, as it must for
// a user: what a case composed is dropped, and the case fails for no fault.
// These run a case again once the method is the program's again, when the
// program let a slow method go (platform::silentMethodsLetGo; one whose
// wait has given up and that is about to be let go counts) before the
// case's first failed check. A case that failed before any was let go
// stands as it came out, however many are let go afterwards, and so does
// one during which none was, and the last of KGI_IME_CASE_TRIES: a fault of
// the program's own is reported however often it shows. A case must be one
// that can be run again from its start.
constexpr int KGI_IME_CASE_TRIES = 5;
// For a check that tells whether it came through (in a child process): its
// first failed check is its answer false.
bool kgiImeRetriedAfterLetGo(const std::function<bool()>& attempt);
// For a GoogleTest case: its failures are held back while it runs, dropped
// when it is run again, and reported as they came otherwise.
void kgiImeCase(const std::function<void()>& body);

// Keys as a user types them: Shift+space (the input method on), each
// letter of a romaji text, a key by its keysym name.
void kgiImeSwitchOn();
void kgiImeType(const char* letters);

// The input method's server ended (with the helper it left running), and
// started again on the same display with the same home folder, while the
// application runs on; the start is true once the server announces itself.
// In a process whose application opened without the server (the program
// started before the method), the start makes the home folder first.
void kgiImeStopServer();
bool kgiImeStartServer();
// The server ended and its home folder removed, as at the process's normal
// end: for a process that ends without it (std::_Exit).
void kgiImeRemoveServer();
// The server killed (SIGKILL, as a crash ends it: stopped or not, it says
// nothing more), with its helper; kgiImeStartServer starts a new one.
void kgiImeKillServer();

// The server's trace of its conversation with the program since it last
// started, a line a message as it is handled: "<-: XIM_FORWARD_EVENT." came
// from the program, "->: XIM_SYNC_REPLY." went to it, "(->): XIM_COMMIT."
// went to it after being held back until the program had answered.
std::vector<std::string> kgiImeTrace();
// The server stopped (hold) or let go on: a method that gets no processor
// for a while, as on a busy machine. Returns once the kernel shows the
// server stopped, or running again.
void kgiImeHoldServer(bool hold);

// Runs steps from toolkit timeouts, for a modal loop that the test cannot
// drive from outside (the name box). Each step waits until its condition
// holds, then acts; a step that does not come within its time limit ends
// the script with a failure and cancels the modal window, so a test never
// hangs.
class kgiImeScript {
public:
    struct Step {
        std::string name;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    explicit kgiImeScript(std::vector<Step> steps, kgiTestWaitLimit perStep = KGI_TEST_WAIT);
    ~kgiImeScript();
    kgiImeScript(const kgiImeScript&) = delete;
    kgiImeScript& operator=(const kgiImeScript&) = delete;
    // Starts the first step on the next timeout.
    void start();
    // Empty when every step came; else the name of the first that did not
    // (in time, or before the modal loop ended), and the note.
    std::string failure() const;
    // What to say with a step that does not come in time, asked then,
    // while the modal window is still there (what its field holds, say):
    // once the script has cancelled it, its widgets are gone.
    std::function<std::string()> note;

private:
    void fire();
    std::vector<Step> steps;
    size_t next = 0;
    double limit;
    double stepStart = 0.0;
    std::string failed;
    class kgiTimeoutAction* timer;
};
