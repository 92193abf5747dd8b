#include "support/xserver/kgiTestXServer.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In the child: end with the parent, output to /dev/null, `keep` moved to
// descriptor 3 (when given).
void prepareChild(pid_t parent, int keep)
{
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
        _exit(127);
    kgiTestX::quietStandardStreams();
    if (keep >= 0 && keep != 3) {
        dup2(keep, 3);
        close(keep);
    }
}

} // namespace

namespace kgiTestX {

std::string startServer(pid_t& pid)
{
    // Xvfb writes the display number it took to descriptor 3 once it
    // accepts connections.
    int fds[2];
    pid = -1;
    if (pipe(fds) != 0)
        return std::string();
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        prepareChild(parent, fds[1]);
        const char* fonts = std::getenv("KGI_TEST_X_FONTS");
        const bool builtIns = fonts && std::string(fonts) == "built-ins";
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0",  "1280x1024x24", "-nolisten",
                              "tcp",  builtIns ? "-fp" : nullptr, "built-ins", nullptr};
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        end(pid);
        pid = -1;
        return std::string();
    }
    return ":" + number;
}

// A window manager on `display`: its own environment (name, value) on top
// of the test's, its arguments from argv[0].
static pid_t spawnManager(const std::string& display, const std::vector<std::pair<const char*, std::string>>& env,
                          const char* const* argv)
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid < 0 ? -1 : pid;
    prepareChild(parent, -1);
    setenv("DISPLAY", display.c_str(), 1);
    for (const auto& [name, value] : env)
        setenv(name, value.c_str(), 1);
    execvp(argv[0], const_cast<char* const*>(argv));
    _exit(127);
}

pid_t startOpenbox(const std::string& display, const std::string& home)
{
    std::error_code ignored;
    for (const char* sub : {"/config", "/cache", "/data"})
        std::filesystem::create_directories(home + sub, ignored);
    const char* argv[] = {"openbox", "--sm-disable", nullptr};
    return spawnManager(display,
                        {{"XDG_CONFIG_HOME", home + "/config"},
                         {"XDG_CACHE_HOME", home + "/cache"},
                         {"XDG_DATA_HOME", home + "/data"}},
                        argv);
}

pid_t startIcewm(const std::string& display, const std::string& home)
{
    std::error_code ignored;
    const std::string own = home + "/icewm";
    std::filesystem::create_directories(own, ignored);
    {
        std::ofstream preferences(own + "/preferences");
        preferences << "ShowTaskBar=0\n";
    }
    const char* argv[] = {"icewm", nullptr};
    return spawnManager(
        display, {{"HOME", home}, {"ICEWM_PRIVCFG", own}, {"XDG_CONFIG_HOME", home + "/config"}}, argv);
}

bool managerFramesNewWindows(void* display, const std::function<void()>& pass, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    Display* d = static_cast<Display*>(display);
    const Window rootWindow = DefaultRootWindow(d);
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // A probe not framed within half a second may be one the manager left
    // behind while it started up, or only one it has not come to yet on a
    // busy machine: a new probe is mapped beside it, and every probe still
    // counts when it is framed.
    std::vector<Window> probes;
    Clock::time_point mapped;
    bool framed = false;
    while (!framed && Clock::now() < end) {
        if (probes.empty() || Clock::now() - mapped >= std::chrono::milliseconds(500)) {
            const Window probe = XCreateSimpleWindow(d, rootWindow, 0, 0, 10, 10, 0, 0, 0);
            XMapWindow(d, probe);
            XFlush(d);
            probes.push_back(probe);
            mapped = Clock::now();
        }
        for (const Window probe : probes) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned n = 0;
            if (XQueryTree(d, probe, &root, &parent, &children, &n)) {
                if (children)
                    XFree(children);
                framed = framed || parent != root;
            }
        }
        if (!framed)
            pass();
    }
    for (const Window probe : probes)
        XDestroyWindow(d, probe);
    XFlush(d);
    return framed;
}

void quietStandardStreams()
{
    const int quiet = open("/dev/null", O_RDWR);
    if (quiet < 0)
        return;
    dup2(quiet, 0);
    dup2(quiet, 1);
    dup2(quiet, 2);
    if (quiet > 2)
        close(quiet);
}

void end(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

} // namespace kgiTestX
