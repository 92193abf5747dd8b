/*
 * Starts a private Xvfb server, optionally with an openbox window manager, and sets display only
 * once everything is up; otherwise failure holds the reason and display stays empty. close, also
 * run by the destructor, ends both processes and deletes the manager's home directory.
 */
#include "medialib/privateDisplay.h"
#include "support/kgiTestTemp.h"

#include "platform/screen.h"
#include "support/xserver/kgiTestXServer.h"
#include "support/kgiTestWait.h"

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

kgiPrivateDisplay::kgiPrivateDisplay(bool windowManager)
{
    const std::string name = kgiTestX::startServer(server);
    if (name.empty()) {
        failure = "Xvfb did not start";
        return;
    }
    if (windowManager) {
        // Drops the display name's first character, so ":7" gives kgi_wm_<pid>_7, one home per
        // process and display.
        home = (fs::temp_directory_path() / ("kgi_wm_" + std::to_string(kgiTestOwnerPid()) + "_" + name.substr(1))).string();
        manager = kgiTestX::startOpenbox(name, home);
        // Up once it frames a window mapped after its start-up.
        Display* d = XOpenDisplay(name.c_str());
        bool up = false;
        if (d) {
            up = kgiTestWaitUntil([d] { return platform::hasWindowManager(d); },
                                  [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); },
                                  std::chrono::seconds(30)) &&
                 kgiTestX::managerFramesNewWindows(
                     d, [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, 30000);
            XCloseDisplay(d);
        }
        // Returning leaves display empty while the started processes still run; the destructor's
        // close ends them.
        if (!up) {
            failure = "openbox did not start (is it installed?)";
            return;
        }
    }
    display = name;
}

kgiPrivateDisplay::~kgiPrivateDisplay()
{
    close();
}

void kgiPrivateDisplay::close()
{
    kgiTestX::end(manager);
    kgiTestX::end(server);
    // Removal errors land here instead of throwing a filesystem error during destruction.
    std::error_code ignored;
    if (!home.empty())
        fs::remove_all(home, ignored);
    home.clear();
    display.clear();
}
