// The idle task's timers: while communication is on or its close is
// pending, the next pass comes from a toolkit timeout of
// kgiApp::SHORT_PASS_MS at most; while a lesson is on without it, of
// kgiApp::LESSON_PASS_MS; otherwise the pacing stays the quiet one.
// And the pass's answer to the toolkit: a pass with nothing to do answers 0,
// so the toolkit does not walk every widget after it.
#include "kgiApp.h"
#include "kgiWorld.h"

#include "support/app/kgiAppRig.h"
#include "support/kgiTestWait.h"

#include "core/child_process_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace FX;

namespace {

// One pass as the event loop runs it: the pass, then the choice of the next.
void pass(kgiApp& app) {
    app.handle(&app, FXSEL(SEL_CHORE, kgiApp::ID_IDLE), nullptr);
}

// The longest wait for the next pass the pass just run asked for (ms).
FXuint nextPassWithin(kgiApp& app) {
    return app.hasTimeout(&app, kgiApp::ID_IDLE_TIMEOUT) ? app.remainingTimeout(&app, kgiApp::ID_IDLE_TIMEOUT)
                                                         : 0xffffffffu;
}

struct ShortTimerCase {
    const char* name;
    std::function<void(kgiAppRig&)> start;
    std::function<void(kgiAppRig&)> stop;
};

struct PaceCase {
    const char* name;
    std::function<void(kgiAppRig&)> start;
    std::function<void(kgiAppRig&)> stop;
    FXuint within;  // the pace while it is on
};

void paceCases() {
    const std::vector<PaceCase> cases = {
        {"lesson", [](kgiAppRig& r) { r.fakes.lesson.mode = 1; }, [](kgiAppRig& r) { r.fakes.lesson.mode = 0; },
         kgiApp::LESSON_PASS_MS},
        // Switching off leaves a close pending; the pass that deletes the
        // session is the last on the short timer.
        {"communication", [](kgiAppRig& r) { r.app->setRobotCommunication(true); },
         [](kgiAppRig& r) {
             r.app->setRobotCommunication(false);
             CHILD_CHECK(r.app->isCloseRequested());
             pass(*r.app);
             CHILD_CHECK(r.app->getRobotSession() == nullptr);
         },
         kgiApp::SHORT_PASS_MS},
        {"lesson with communication",
         [](kgiAppRig& r) {
             r.fakes.lesson.mode = 1;
             r.app->setRobotCommunication(true);
         },
         [](kgiAppRig& r) {
             r.app->setRobotCommunication(false);
             pass(*r.app);
             CHILD_CHECK(r.app->getRobotSession() == nullptr);
             CHILD_CHECK(nextPassWithin(*r.app) <= kgiApp::LESSON_PASS_MS);
             CHILD_CHECK(nextPassWithin(*r.app) > kgiApp::SHORT_PASS_MS);
             r.fakes.lesson.mode = 0;
         },
         kgiApp::SHORT_PASS_MS},
    };
    static_assert(kgiApp::SHORT_PASS_MS < kgiApp::LESSON_PASS_MS &&
                      kgiApp::LESSON_PASS_MS < kgiApp::IDLE_FALLBACK_MS,
                  "three paces");
    kgiAppRig rig;
    kgiApp& app = *rig.app;
    pass(app);
    CHILD_CHECK(nextPassWithin(app) > kgiApp::LESSON_PASS_MS);
    for (const PaceCase& c : cases) {
        c.start(rig);
        for (int i = 0; i < 3; ++i) {
            pass(app);
            // The pace of the case, not a faster one: a faster pass costs a
            // lesson waiting for the user its share of a core.
            const FXuint within = nextPassWithin(app);
            const FXuint faster = c.within == kgiApp::LESSON_PASS_MS ? kgiApp::SHORT_PASS_MS : 0;
            if (within > c.within || within <= faster) {
                std::fprintf(stderr, "%s: next pass within %u ms\n", c.name, within);
                std::_Exit(1);
            }
        }
        c.stop(rig);
        pass(app);
        if (nextPassWithin(app) <= kgiApp::LESSON_PASS_MS) {
            std::fprintf(stderr, "%s: a short pace after it ended\n", c.name);
            std::_Exit(1);
        }
    }
}

TEST(AppIdleShortTimer, CommunicationArmsTheShortTimerAndALessonAloneTheLessonPace) {
    EXPECT_IN_CHILD(paceCases);
}

// What a pass answers, from its handler's return value.
long passAnswer(kgiApp& app) {
    return app.handle(&app, FXSEL(SEL_CHORE, kgiApp::ID_IDLE), nullptr);
}

void quietPassesAnswerZero() {
    const std::vector<ShortTimerCase> cases = {
        {"redraw request",
         [](kgiAppRig& r) {
             r.app->createOptionsDialog();
             r.app->redrawCanvas(nullptr);  // marks the options dialog only
         },
         [](kgiAppRig&) {}},
        {"lesson", [](kgiAppRig& r) { r.fakes.lesson.mode = 1; }, [](kgiAppRig& r) { r.fakes.lesson.mode = 0; }},
        {"playback", [](kgiAppRig&) { kgiWorld::instance()->setPlaying(true); },
         [](kgiAppRig&) { kgiWorld::instance()->setPlaying(false); }},
    };
    kgiAppRig rig;
    kgiApp& app = *rig.app;
    pass(app);
    CHILD_CHECK(passAnswer(app) == 0);
    for (const ShortTimerCase& c : cases) {
        c.start(rig);
        if (passAnswer(app) != 1) {
            std::fprintf(stderr, "%s: the pass answered 0\n", c.name);
            std::_Exit(1);
        }
        c.stop(rig);
        if (passAnswer(app) != 0) {
            std::fprintf(stderr, "%s: the quiet pass after it answered 1\n", c.name);
            std::_Exit(1);
        }
    }
    // With communication on, a pass that only steps the robot link is
    // quiet: what it changes (the status line) draws itself. The pass that
    // deletes the session after switching off has work.
    app.setRobotCommunication(true);
    pass(app);
    CHILD_CHECK(passAnswer(app) == 0);
    app.setRobotCommunication(false);
    CHILD_CHECK(passAnswer(app) == 1);
    CHILD_CHECK(passAnswer(app) == 0);
}

TEST(AppIdleShortTimer, OnlyPassesWithWorkAskTheToolkitToUpdateItsWidgets) {
    EXPECT_IN_CHILD(quietPassesAnswerZero);
}

} // namespace

// Counts the passes of the running event loop over three spans with no
// event: a lesson on, then off, then communication on. Each span lasts at
// least its time (500, 200 and 200 ms) and, where passes must keep coming,
// until they have (4 on the lesson's pace, 10 on the link's), however long
// a loaded machine takes; the spans' real lengths are kept, so that a test
// of a pace not exceeded holds on any machine. The probe looks again every
// 50 ms only while a span waits for its passes.
class kgiShortTimerProbe : public FXObject {
    FXDECLARE(kgiShortTimerProbe)
public:
    enum { ID_MARK = 1 };
    using Clock = std::chrono::steady_clock;
    struct Span {
        long passes = 0;
        double ms = 0.0;
    };
    long onMark(FXObject*, FXSelector, void*) {
        kgiApp* app = kgiApp::instance();
        const long passes = app->getIdlePasses() - spanPasses;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - spanStart).count();
        const long needed = spans.empty() ? 4 : spans.size() == 2 ? 10 : 0;
        if (passes < needed && Clock::now() < giveUp) {
            app->addTimeout(this, ID_MARK, 50);
            return 1;
        }
        spans.push_back({passes, ms});
        switch (spans.size()) {
        case 1:  // the lesson ends
            lesson->mode = 0;
            break;
        case 2:  // communication on
            app->setRobotCommunication(true);
            break;
        default:
            app->setRobotCommunication(false);
            app->exit(0);
            return 1;
        }
        begin(200);
        return 1;
    }
    // A span from now, looked at after `ms` first.
    void begin(FXuint ms) {
        spanStart = Clock::now();
        spanPasses = kgiApp::instance()->getIdlePasses();
        kgiApp::instance()->addTimeout(this, ID_MARK, ms);
    }
    kgiStandInLesson* lesson = nullptr;
    std::vector<Span> spans;
    Clock::time_point spanStart;
    long spanPasses = 0;
    // A pace that never brings its passes fails the test instead of
    // hanging it (kgiTestWait.h).
    Clock::time_point giveUp = Clock::now() + KGI_TEST_WAIT;
};

FXDEFMAP(kgiShortTimerProbe) kgiShortTimerProbeMap[] = {
    FXMAPFUNC(SEL_TIMEOUT, kgiShortTimerProbe::ID_MARK, kgiShortTimerProbe::onMark),
};
FXIMPLEMENT(kgiShortTimerProbe, FXObject, kgiShortTimerProbeMap, ARRAYNUMBER(kgiShortTimerProbeMap))

namespace {

// The most passes in a span of `ms` when no two come closer than
// `closest` ms on average, the first one at the span's start.
long atMost(double ms, double closest) { return static_cast<long>(ms / closest) + 1; }

void shortTimerInTheLoop() {
    kgiAppRig rig;
    kgiApp& app = *rig.app;
    int argc = 1;
    char arg0[] = "Zodarovu0";
    char* argv[] = {arg0, nullptr};
    app.init(argc, argv, true);
    app.create();
    rig.fakes.lesson.mode = 1;
    kgiShortTimerProbe probe;
    probe.lesson = &rig.fakes.lesson;
    probe.begin(500);
    CHILD_CHECK(app.run() == 0);
    CHILD_CHECK(probe.spans.size() == 3);
    const kgiShortTimerProbe::Span lesson = probe.spans[0], quiet = probe.spans[1], link = probe.spans[2];
    // Passes keep coming without events: on the lesson's 50 ms pace (no
    // more than 40 in 500 ms; a 5 ms one would bring about 100), then on
    // the quiet pacing's 100 ms fallback (no more than 6 in 200 ms), then
    // on the link's 5 ms timer, which steps the session. A slow machine
    // brings fewer in the same time, never more.
    if (lesson.passes < 4 || lesson.passes > atMost(lesson.ms, 12.5) || quiet.passes > atMost(quiet.ms, 33.0) ||
        link.passes < 10) {
        std::fprintf(stderr, "passes: lesson %ld in %.0f ms, quiet %ld in %.0f ms, link %ld in %.0f ms\n",
                     lesson.passes, lesson.ms, quiet.passes, quiet.ms, link.passes, link.ms);
        std::_Exit(1);
    }
    CHILD_CHECK(rig.fakes.session.polls + rig.fakes.session.updates >= 10);
}

TEST(AppIdleShortTimer, PassesKeepComingWithoutEventsWhileALessonOrTheLinkIsOn) {
    if (!hasDisplay()) GTEST_SKIP() << "no display";
    EXPECT_IN_CHILD(shortTimerInTheLoop);
}

} // namespace
