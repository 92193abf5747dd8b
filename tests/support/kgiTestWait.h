#pragma once
// Waiting for the program in a test.
//
// A wait ends as soon as its condition holds, or once a limit in time has
// passed on the monotonic clock; it never counts passes. How many passes of
// the event loop, link steps or idle ticks a thing takes depends on how
// fast and how busy the machine is (the sanitizer build beside four other
// builds takes many times longer than a quiet normal build); what the
// program does at the end of them does not. So every wait of the suite goes
// through kgiTestWaitUntil, with the default limit or a longer one of its
// own, and asserts the condition it waited for: the helpers are
// [[nodiscard]], and so are the suites' own waits built on them.
//
//   ASSERT_TRUE(kgiTestWaitUntil([&] { return session->getDownloadRequest() == -1; },
//                                [&] { session->update(); }));
//
// A limit is a std::chrono duration (kgiTestWaitUntil(done, step,
// std::chrono::seconds(120))); a bare number does not convert, so a count
// of passes from older code fails to compile instead of becoming seconds.
//
// A check that something does NOT happen cannot wait for it: run the
// program to a point the test controls instead (the board holding its
// answer, the toolkit having taken in everything the X server sent), then
// look.
#include <chrono>
#include <functional>

using kgiTestWaitLimit = std::chrono::milliseconds;

// The limit of a wait that names none: generous for the sanitizer build on a
// slow machine busy with other work. The suite's ordinary waits (a window
// mapped, a click taken, the robot's information read at the link's own
// pace) take up to a few seconds there on a quiet machine; this is about
// ten times that. A quiet machine never waits it out: a wait returns when
// its condition holds.
constexpr kgiTestWaitLimit KGI_TEST_WAIT{30000};

// Calls step() and then done() in turns until done() holds or `limit` has
// passed; whether done() held. step() runs at least once, and done() is
// asked after every step, the last one too: a condition that came with the
// step that used up the time still counts.
[[nodiscard]] inline bool kgiTestWaitUntil(const std::function<bool()>& done, const std::function<void()>& step,
                                           kgiTestWaitLimit limit = KGI_TEST_WAIT)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
        step();
        if (done())
            return true;
        if (Clock::now() >= end)
            return false;
    }
}
