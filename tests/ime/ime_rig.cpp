#include "ime/ime_rig.h"

#include "kgiApp.h"
#include "platform/inputmethod.h"
#include "platform/methodwait.h"
#include "support/window/kgiTimeoutAction.h"
#include "support/xserver/kgiTestXServer.h"

#include <gtest/gtest-spi.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

pid_t server = -1;
std::string serverHome;

std::string traceFile() { return serverHome + "/xim_trace.txt"; }

// The input method starts a helper server of its own when it first needs
// one, which leaves its parent and lives on after it: every process whose
// HOME is the server's folder is the server's.
void endHelpers()
{
    if (serverHome.empty())
        return;
    const std::string mark = "HOME=" + serverHome;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const pid_t pid = pid_t(std::stol(name));
        if (pid == getpid())
            continue;
        std::ifstream environ(e.path() / "environ", std::ios::binary);
        std::string entry;
        while (std::getline(environ, entry, '\0')) {
            if (entry == mark) {
                kill(pid, SIGTERM);
                break;
            }
        }
    }
}

// The server and its helper, ended; the home folder stays.
void endServer()
{
    if (server > 0) {
        kill(server, SIGTERM);
        // A server held (kgiImeHoldServer) takes the signal once it runs.
        kill(server, SIGCONT);
        waitpid(server, nullptr, 0);
        server = -1;
    }
    endHelpers();
}

void stopServer()
{
    endServer();
    std::error_code ignored;
    if (!serverHome.empty())
        fs::remove_all(serverHome, ignored);
}

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Whether the server announces the input method "uim" on the display.
bool announced(Display* dpy)
{
    Atom servers = XInternAtom(dpy, "XIM_SERVERS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), servers, 0, 1024, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) {
            char* name = XGetAtomName(dpy, atoms[i]);
            found = name && std::string(name) == "@server=uim" && XGetSelectionOwner(dpy, atoms[i]) != None;
            if (name)
                XFree(name);
        }
    }
    if (data)
        XFree(data);
    return found;
}

// uim-xim on the display DISPLAY names, with the home folder serverHome
// (the input method keeps its settings and its learning there); true once
// it announces itself. It ends with the test process however that ends.
bool launchServer()
{
    // The runtime folder of the server's own (below), private as the
    // desktop's is.
    const fs::path runtime = fs::path(serverHome) / "run";
    std::error_code ignored;
    fs::create_directories(runtime, ignored);
    fs::permissions(runtime, fs::perms::owner_all, ignored);
    const pid_t parent = getpid();
    server = fork();
    if (server == 0) {
        // Killed outright: a server the test holds stopped (kgiImeHoldServer)
        // takes no other signal until it runs again.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
        setenv("HOME", serverHome.c_str(), 1);
        // The helper server through which the method's instances talk goes
        // by a socket in the user's runtime folder (or, without one, in the
        // user's home folder as the password file has it, whatever HOME
        // says): in one of the server's own, each test's method has a
        // helper to itself, which no other test's ends or starts meanwhile.
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // Neither it nor the helper it may leave running holds the test
        // runner's pipes open.
        kgiTestX::quietStandardStreams();
        // Its trace of the conversation, a line a message as it goes, and
        // its warnings among them.
        const int trace = open(traceFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (trace >= 0) {
            dup2(trace, 1);
            dup2(trace, 2);
            close(trace);
        }
        // Nor any other descriptor of the test process: the pipe through
        // which a test run in a child process reports, for one, which the
        // runner reads until every holder has closed it.
        close_range(3, ~0U, 0);
        const char* argv[] = {"stdbuf", "-oL", "uim-xim", "--engine=anthy-utf8", "--trace-xim", nullptr};
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    if (server < 0)
        return false;
    // One connection for every start, open for good. The X server gives a
    // new client the lowest free client slot, and with it the ids of its
    // windows: a connection opened between a server's end and the next
    // one's start would take the ended server's slot, and the new server
    // would never get the old one's window ids, as it does on a desktop
    // where nothing else connects meanwhile.
    static Display* const dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr)
        return false;
    bool up = false;
    bool ended = false;
    bool first = true;
    const bool over = kgiTestWaitUntil([&] { return up || ended; },
                                       [&] {
                                           if (!first)
                                               std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                           first = false;
                                           up = announced(dpy);
                                           // A server that ended (no fonts for
                                           // its text, say) never comes.
                                           if (!up && waitpid(server, nullptr, WNOHANG) == server) {
                                               server = -1;
                                               ended = true;
                                           }
                                       },
                                       std::chrono::seconds(60));
    if (!up)
        ADD_FAILURE() << "uim-xim " << (over ? "ended" : "did not start") << " on "
                      << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return up;
}

bool startServer()
{
    serverHome = (fs::current_path() / ("uim_home_" + std::to_string(getpid()))).string();
    std::error_code ignored;
    fs::remove_all(serverHome, ignored);
    fs::create_directories(serverHome);
    std::atexit(stopServer);
    return launchServer();
}

// The server's process state as the kernel reports it ('T' stopped).
char serverState()
{
    std::ifstream stat("/proc/" + std::to_string(server) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the command name in parentheses.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

kgiApp* makeImeApp(bool held)
{
    if (!kgiImeLocalesBuilt() || std::getenv("DISPLAY") == nullptr)
        return nullptr;
    // The user's language: Japanese text, the input method uim.
    for (const char* v : {"LC_ALL", "LC_CTYPE", "LANGUAGE"})
        unsetenv(v);
    setenv("LOCPATH", KGI_IME_LOCALE_DIR, 1);
    setenv("LANG", "ja_JP.UTF-8", 1);
    setenv("XMODIFIERS", "@im=uim", 1);
    bool serverUp = false;
    kgiTestBeforeDisplayOpens([&serverUp, held] {
        serverUp = startServer();
        if (serverUp && held)
            kgiImeHoldServer(true);
    });
    kgiApp* app = kgiTestApp();
    kgiTestBeforeDisplayOpens(nullptr);
    if (app == nullptr || !serverUp)
        return nullptr;
    // As the program does after the toolkit's start-up.
    platform::keepOnlyCharacterLocale();
    if (app->hasInputMethod() == held) {
        ADD_FAILURE() << (held ? "the toolkit opened a stopped input method" : "the toolkit opened no input method");
        return nullptr;
    }
    return app;
}

} // namespace

bool kgiImeLocalesBuilt()
{
    return fs::exists(fs::path(KGI_IME_LOCALE_DIR) / "ja_JP.UTF-8" / "LC_CTYPE");
}

kgiApp* kgiImeTestApp()
{
    static kgiApp* app = makeImeApp(false);
    return app;
}

kgiApp* kgiImeTestAppStartedWhileHeld()
{
    static kgiApp* app = makeImeApp(true);
    return app;
}

void kgiImeStopServer() { endServer(); }

bool kgiImeStartServer()
{
    if (serverHome.empty())
        return startServer();
    return server <= 0 && launchServer();
}

void kgiImeRemoveServer() { stopServer(); }

void kgiImeKillServer()
{
    if (server > 0) {
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
        server = -1;
    }
    endHelpers();
}

std::vector<std::string> kgiImeTrace()
{
    std::vector<std::string> lines;
    if (serverHome.empty())
        return lines;
    std::ifstream in(traceFile());
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

void kgiImeHoldServer(bool hold)
{
    if (server <= 0)
        return;
    kill(server, hold ? SIGSTOP : SIGCONT);
    // The signal takes effect in the kernel's time: until the state shows
    // it, the server may still answer (or not yet).
    const bool shown = kgiTestWaitUntil(
        [hold] {
            const char state = serverState();
            return state == '?' || state == 'Z' || (state == 'T' || state == 't') == hold;
        },
        [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
    EXPECT_TRUE(shown) << "uim-xim " << (hold ? "not stopped" : "not running again");
}

namespace {

// Slow methods the program has let go, one about to be let go (its wait
// gave up) among them.
unsigned long methodsLetGo()
{
    return platform::silentMethodsLetGo() + (platform::methodStoppedAnswering() ? 1 : 0);
}

// The count a case starts from: a method about to be let go is let go
// first.
unsigned long letGoMark()
{
    if (platform::methodStoppedAnswering()) {
        EXPECT_TRUE(kgiTestRunUntil([] { return !platform::methodStoppedAnswering(); }))
            << "the silent input method not let go";
    }
    return platform::silentMethodsLetGo();
}

// Whether the program had let a slow method go since `mark` when the case
// first failed (`atFailure`); if so, once it has taken one up again.
bool letGoBeforeFailure(unsigned long mark, unsigned long atFailure)
{
    if (atFailure == mark)
        return false;
    std::printf("The program let the input method go (it answered too slowly) before the case failed: the case "
                "again once the method is taken up again.\n");
    kgiApp* app = kgiTestApp();
    EXPECT_TRUE(kgiTestRunUntil([app] { return !platform::methodStoppedAnswering() && app->hasInputMethod(); }))
        << "the input method not taken up again";
    return true;
}

// Holds a case's results back, as GoogleTest's fake reporter does, and
// notes how many methods had been let go at its first failure.
class HeldResults : public ::testing::ScopedFakeTestPartResultReporter {
public:
    explicit HeldResults(::testing::TestPartResultArray* results)
        : ScopedFakeTestPartResultReporter(INTERCEPT_ONLY_CURRENT_THREAD, results)
    {
    }
    void ReportTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (result.failed() && !failed) {
            failed = true;
            letGoAtFailure = methodsLetGo();
        }
        ScopedFakeTestPartResultReporter::ReportTestPartResult(result);
    }
    bool failed = false;
    unsigned long letGoAtFailure = 0;
};

// Each run again is said in the test's output (the test log keeps it for a
// passed test too), so a run's log shows how often a slow method cost one.
void noteRunAgain(int run)
{
    std::printf("[ IME CASE ] run %d of %d: a method was let go before the first failed check\n", run,
                KGI_IME_CASE_TRIES);
    std::fflush(stdout);
}

} // namespace

bool kgiImeRetriedAfterLetGo(const std::function<bool()>& attempt)
{
    for (int tries = 1;; ++tries) {
        const unsigned long mark = letGoMark();
        if (attempt())
            return true;
        if (tries == KGI_IME_CASE_TRIES || !letGoBeforeFailure(mark, methodsLetGo()))
            return false;
        noteRunAgain(tries + 1);
    }
}

void kgiImeCase(const std::function<void()>& body)
{
    for (int tries = 1;; ++tries) {
        const unsigned long mark = letGoMark();
        ::testing::TestPartResultArray results;
        bool failed = false;
        unsigned long atFailure = mark;
        {
            HeldResults holding(&results);
            body();
            failed = holding.failed;
            atFailure = holding.letGoAtFailure;
        }
        if (!failed || tries == KGI_IME_CASE_TRIES || !letGoBeforeFailure(mark, atFailure)) {
            for (int i = 0; i < results.size(); ++i) {
                const ::testing::TestPartResult& r = results.GetTestPartResult(i);
                if (r.type() != ::testing::TestPartResult::kSuccess)
                    GTEST_MESSAGE_AT_(r.file_name() ? r.file_name() : "", r.line_number(), r.message(), r.type());
            }
            return;
        }
        noteRunAgain(tries + 1);
    }
}

void kgiImeSwitchOn()
{
    kgiTestKeyDown("Shift_L");
    kgiTestKey("space");
    kgiTestKeyUp("Shift_L");
}

void kgiImeType(const char* letters)
{
    for (const char* p = letters; *p; ++p) {
        const char name[2] = {*p, '\0'};
        kgiTestKey(name);
    }
}

// --- script ---------------------------------------------------------------------

kgiImeScript::kgiImeScript(std::vector<Step> s, kgiTestWaitLimit perStep)
    : steps(std::move(s)), limit(std::chrono::duration<double>(perStep).count()), timer(new kgiTimeoutAction)
{
    timer->action = [this] { fire(); };
}

kgiImeScript::~kgiImeScript()
{
    if (FX::FXApp* app = FX::FXApp::instance())
        app->removeTimeout(timer, kgiTimeoutAction::ID_FIRE);
    delete timer;
}

void kgiImeScript::start()
{
    next = 0;
    failed.clear();
    stepStart = now();
    FX::FXApp::instance()->addTimeout(timer, kgiTimeoutAction::ID_FIRE, 20);
}

std::string kgiImeScript::failure() const
{
    if (!failed.empty())
        return failed;
    if (next < steps.size())
        return steps[next].name + " (never reached)";
    return std::string();
}

void kgiImeScript::fire()
{
    FX::FXApp* app = FX::FXApp::instance();
    if (next >= steps.size())
        return;
    Step& step = steps[next];
    if (step.ready && !step.ready()) {
        if (now() - stepStart > limit) {
            failed = step.name;
            if (note) {
                const std::string said = note();
                if (!said.empty())
                    failed += "; " + said;
            }
            next = steps.size();
            // Whatever is modal is cancelled so that the test goes on.
            if (FX::FXWindow* modal = app->getModalWindow())
                modal->handle(nullptr, FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_CANCEL), nullptr);
            return;
        }
        app->addTimeout(timer, kgiTimeoutAction::ID_FIRE, 20);
        return;
    }
    ++next;
    stepStart = now();
    if (step.act)
        step.act();
    if (next < steps.size())
        app->addTimeout(timer, kgiTimeoutAction::ID_FIRE, 20);
}
