// The application's time-line host: every call goes to kgiApp::instance(),
// looked up anew each time, so the host outlives any application.
#include "kgiTimelineHost.h"

#include "kgiApp.h"
#include "kgiCharacterServices.h"
#include "kgiNarrowString.h"

namespace {

// Each method asks for the application again at call time and checks it for null. With none, the
// yes/no queries answer false, the frame-button permissions answer true, and requests are dropped.
class kgiAppTimelineHost : public kgiTimelineHost {
public:
    bool isLessonMode() override {
        kgiApp* a = kgiApp::instance();
        return a && a->isLessonMode();
    }
    void playAnswerSound(bool good) override {
        if (kgiApp* a = kgiApp::instance()) a->playAnswerSound(good);
    }
    bool checkLessonKeyEdit(int frame, int keyIndex, int kind) override {
        kgiApp* a = kgiApp::instance();
        return a && a->checkLessonKeyEdit(frame, keyIndex, kind);
    }
    bool checkLessonKeyTime(bool exactOnly) override {
        kgiApp* a = kgiApp::instance();
        return a && a->checkLessonKeyTime(exactOnly);
    }
    bool lessonActionDone() override {
        kgiApp* a = kgiApp::instance();
        return a && a->lessonActionDone();
    }
    bool lessonStepBack() override {
        kgiApp* a = kgiApp::instance();
        return a && a->lessonStepBack();
    }
    // With no application this answers step 0, the same value as outside a lesson, so a later
    // lessonStepBackTo(0) has nothing to undo.
    int lessonStep() override {
        kgiApp* a = kgiApp::instance();
        return a ? a->getLessonStep() : 0;
    }
    bool lessonStepBackTo(int step) override {
        kgiApp* a = kgiApp::instance();
        return a && a->lessonStepBackTo(step);
    }
    // Even with no application, startRobot still runs once before this returns false. That keeps
    // the interface's promise that a set callback runs exactly once, so a robot start is not lost.
    bool lessonOnPlay(const std::function<void()>& startRobot) override {
        if (kgiApp* a = kgiApp::instance()) return a->lessonOnPlay(startRobot);
        if (startRobot) startRobot();
        return false;
    }
    // The `!a ||` form grants the permission when there is no application, unlike the lesson
    // checks, which refuse. Without it, the play button would refuse every press.
    bool canUseFrameButtonA() override {
        kgiApp* a = kgiApp::instance();
        return !a || a->canUseFrameButtonA();
    }
    bool canUseFrameButtonB() override {
        kgiApp* a = kgiApp::instance();
        return !a || a->canUseFrameButtonB();
    }
    void redrawTimeline() override {
        if (kgiApp* a = kgiApp::instance()) a->redrawTimeline();
    }
    void redrawAll() override {
        if (kgiApp* a = kgiApp::instance()) a->redrawAll();
    }
    void updateTimeline(bool lessonCheck) override {
        if (kgiApp* a = kgiApp::instance()) a->updateTimeline(lessonCheck);
    }
    bool getRobotSyncFlag() override {
        kgiApp* a = kgiApp::instance();
        return a && a->getRobotSyncFlag();
    }
    bool loadRemoconList() override {
        kgiApp* a = kgiApp::instance();
        return a && a->loadRemoconList();
    }
    // With no application, the compile reports MOTION_LINK_BUSY rather than any written state, so
    // the play button's robot path goes no further.
    kgiRobotConnection::MotionCompile robotWriteMotions() override {
        kgiApp* a = kgiApp::instance();
        return a ? a->robotWriteMotions() : kgiRobotConnection::MOTION_LINK_BUSY;
    }
    void robotLinkCommand() override {
        if (kgiApp* a = kgiApp::instance()) a->robotLinkCommand();
    }
    bool robotWriteSystemData() override {
        kgiApp* a = kgiApp::instance();
        return a && a->robotWriteSystemData();
    }
    bool robotReadyToStart() override {
        kgiApp* a = kgiApp::instance();
        return a && a->robotReadyToStart();
    }
    bool robotStartCommand(bool showMessage) override {
        kgiApp* a = kgiApp::instance();
        return a && a->robotStartCommand(showMessage);
    }
    bool refuseWhileRobotPlays() override {
        kgiApp* a = kgiApp::instance();
        return a && a->refuseWhileRobotPlays();
    }
    bool refuseWhileRobotMotionRuns() override {
        kgiApp* a = kgiApp::instance();
        return a && a->refuseWhileRobotMotionRuns();
    }
    // With no application, the key itself comes back (an empty string for a null key), so labels
    // still show something. Otherwise the application's text is turned into a std::string by
    // kgiNarrowString::toNarrowText.
    std::string languageText(const char* key) override {
        kgiApp* a = kgiApp::instance();
        if (!a) return key ? std::string(key) : std::string();
        return kgiNarrowString::toNarrowText(a->languageText(key));
    }
    bool askYesNo(const std::string& caption, const std::string& text) override {
        // Without an application there is nobody to ask: no. The question
        // goes through the program's services, as every other box does.
        return kgiApp::instance() && kgiCharacterServices::current().askYesNo(caption, text);
    }
    // An empty base directory without an application: picture paths are then taken relative to the
    // working directory.
    std::string baseDir() override {
        kgiApp* a = kgiApp::instance();
        return a ? a->getBaseDir() : std::string();
    }
};

} // namespace

// A function-local static: it is built on the first call, and every call returns the same pointer
// until the program ends, so callers never own or delete it.
kgiTimelineHost* kgiTimelineHost::application() {
    static kgiAppTimelineHost host;
    return &host;
}
