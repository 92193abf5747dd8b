#pragma once
// The programs behind a test's private display: an X server (Xvfb) and a
// window manager (openbox or icewm) on it. Each runs as a child that ends with the
// test process however that ends (a crashed test leaves no server holding
// the test runner's output open); their output goes to /dev/null.
#include <functional>
#include <string>
#include <sys/types.h>

namespace kgiTestX {

// Xvfb with one 1280 x 1024 screen of 24 bits, without TCP, on a display
// number it picks: ":N" once the server takes connections, with pid its
// process; empty when it did not start (pid then -1). With KGI_TEST_X_FONTS
// set to "built-ins" in the environment the server has only its built-in
// fonts (-fp built-ins), as a minimal or remote display may: a test run
// that way shows that nothing the program draws needs the server's fonts.
std::string startServer(pid_t& pid);

// openbox on `display`, its settings, cache and data under `home` (so a
// test never writes into the user's own): the process, -1 when it could
// not be started. It is up once it frames windows, which the caller waits
// for in its own way.
pid_t startOpenbox(const std::string& display, const std::string& home);

// icewm on `display`, its settings under `home` as for openbox: those of
// the distribution, but without the task bar (so the screen's work area is
// the whole screen, as with openbox and without a manager). The process,
// -1 when it could not be started.
pid_t startIcewm(const std::string& display, const std::string& home);

// Whether the window manager on `display` (an open Xlib Display*) frames a
// window mapped now: it is past its start-up and takes new windows. Owning
// its selection and framing the windows already there is not enough: openbox
// on a loaded machine was seen to leave a window mapped while it still
// started up unmapped for good. So a probe window is mapped and, while none
// is framed, another one every half second beside those before (a slow
// manager still frames the first), until one is framed or `timeoutMs` has
// passed. `pass` runs between looks (the caller's event pass, or a short
// sleep).
[[nodiscard]] bool managerFramesNewWindows(void* display, const std::function<void()>& pass, int timeoutMs);

// In a child about to run a program: standard input, output and error go
// to /dev/null, so that neither it nor a process it leaves behind holds the
// test runner's pipes open.
void quietStandardStreams();

// Ends the child (SIGTERM) and waits for it; pid becomes -1. Nothing for
// pid <= 0.
void end(pid_t& pid);

} // namespace kgiTestX
