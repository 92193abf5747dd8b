#pragma once
// Helpers of the robot session's tests that need neither a fixture tree
// nor a board: the session's test clock and an open-device check.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "kgiSimBoard.h"
#include "support/kgiTestWait.h"

namespace kgiTestSession {

// How long a test waits for a whole write to the board (the base image with
// a motion: up to about 1,600 link steps) to end, written or given up: a
// guard against a hang only. Each step waits for the board's thread and
// the kernel (steppingClock), which a machine loaded far past its cores
// runs late: a write has been seen to take over two minutes there.
constexpr kgiTestWaitLimit WRITE_WAIT = std::chrono::minutes(5);

// The board's answers at a switch-on before its information read: it is
// asked twice whether it plays (B0 and its value, each answered).
inline constexpr int SWITCH_ON_ANSWERS = 4;

// A clock that moves on by more than one link step (0.015 s) at every
// reading, so every update and every turn of a wait loop steps the link
// once. The link gives up on a reply after 100 of its steps, as a real
// board's answer would take 1.5 s: at each reading the board's thread (a
// simulated board answering in its own thread) is let run a pass over the
// line first, so it answers within those steps however busy the machine
// is, and a few milliseconds go to whatever else answers the link.
inline double steppingClock()
{
    static double t = 1000.0;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    kgiSimBoard::keepPace();
    return t += 0.016;
}

// Whether this process holds the device open (a file descriptor names it).
inline bool deviceOpen(const std::string& device)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(e.path(), linkError);
        if (!linkError && target == device) return true;
    }
    return false;
}

} // namespace kgiTestSession
