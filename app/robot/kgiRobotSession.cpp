// The robot session's lifetime, its pacing and waits, its status line, its
// idle-pass steps and the commands that wait for the link. Beside it: how a
// failure is told (kgiRobotSessionFailures.cpp), the requests the idle pass
// carries out (kgiRobotSessionRequests.cpp), the pose
// (kgiRobotSessionPose.cpp) and the motion code (kgiRobotSessionCode.cpp).
#include "kgiRobotSession.h"

#include "kgiApp.h"
#include "kgiCharacterServices.h"
#include "kgiLangKeys.h"
#include "kgiLinkMessages.h"
#include "kgiNarrowString.h"
#include "kgiRobotGuard.h"
#include "kgiRobotLink.h"
#include "kgiWorld.h"
#include "kutPath.h"
#include "kutTime.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>

namespace {

constexpr uint32_t CH = kgiRobotSession::CHANNEL;

// Serial faults of the link go to the user as message boxes.
class kgiSessionLinkMessages : public kgiLinkMessages {
public:
    void showMessage(const char* title, const char* text) override
    {
        kgiCharacterServices::current().showMessage(title ? title : "", text ? text : "");
    }
};

double kutClockSeconds()
{
    return kutGetTime();
}

const char MOTION_HEADER[] =
    "The robot's board was told to play a motion, and the editor has not heard it end.\n"
    "At the next switch-on the editor asks the board whether it still plays, and removes this file once it "
    "has said that it does not.\n";

} // namespace

const int kgiRobotSession::DEFAULT_POSE[SERVOS] = {100, 76,  145, 93,  100, 100, 100, 30,
                                                   80,  100, 100, 100, 100, 30,  80,  100,
                                                   100, 100, 100, 76,  145, 93,  100, 100};

// --- lifetime -------------------------------------------------------------------

kgiRobotSession::kgiRobotSession() : timeSource(kutClockSeconds)
{
    init();
}

void kgiRobotSession::init()
{
    link = kgiRobotLink::create().release();  // deleted with the session
    messages = new kgiSessionLinkMessages;
    link->setMessages(messages);
    // A port that cannot be opened again is told in the lost link's box,
    // and a board that never says its motion ended in the session's own.
    link->reopenBoxes = false;
    link->busyTimeoutBoxes = false;
    if (kgiApp* app = kgiApp::instance()) {
        link->portMapFile = kutAppendPath(app->getBaseDir(), "comports.txt");
        link->baseImageFile = kutAppendPath(app->getBaseDir(), "baseimage.bin");
        link->guardFile = kutAppendPath(app->getBaseDir(), GUARD_FILE);
        motionFile = kutAppendPath(app->getBaseDir(), MOTION_FILE);
    }
    downloadRequest = NO_DOWNLOAD;
    playTime = -1.0f;
    poseResetPending = 0;
    poseReadRequest = NO_POSE_READ;
    syncToRobot = 0;
    setDefaultPose();
    std::fill(std::begin(servoValues), std::end(servoValues), 0);
    maxServoDelta = 0;
    changedServoCount = 0;
    infoReading = 0;
    linkFailed = 0;
    lastStepTime = now();
}

kgiRobotSession::~kgiRobotSession()
{
    CallGuard guard(*this);
    closing = true;
    // A pose read holds the robot's servos released; it must be stopped (it
    // only ends through stopPoseRead) before the port goes. A board that is
    // still asked whether it plays is asked no more (the close would wait
    // for it as long as it answers busy).
    poseReadRequest = NO_POSE_READ;
    link->endStatusPoll(CH);
    leaveMotion();
    const bool ended = waitWhile(
        [this] {
            if (link->poseRead[CH] == 12) link->stopPoseRead(CH);
            return link->poseRead[CH] != 0;
        },
        waitLimits.poseReadEnd);
    if (!ended) waitFailed();
    closeLink();
    // A failure told stays in view, its reason too, until the next command
    // (the application's "Closing Communication..." has been over it).
    if (failHeld)
        setStatus("", "");
    else
        setStatus("Close", "");
    link->closeAll();
    delete link;
    link = nullptr;
    delete messages;
}

kgiRobotSession& kgiRobotSession::instance()
{
    static kgiRobotSession session;
    return session;
}

void kgiRobotSession::setTimeSource(TimeSource source)
{
    timeSource = source ? source : kutClockSeconds;
    lastStepTime = now();
}

double kgiRobotSession::now() const
{
    return timeSource();
}

// --- pacing and waits ---------------------------------------------------------

bool kgiRobotSession::stepLink()
{
    const double t = now();
    if (t - lastStepTime <= STEP_SECONDS) return false;
    link->tick();
    lastStepTime = t;
    // A motion is counted from the step that finds its play command written
    // whole: the board starts it on the last byte.
    if (motionPhase == MOTION_SENT && link->Q_Read[CH] == link->Q_Write[CH] && !link->inFlight[CH]) {
        motionPhase = MOTION_PLAYING;
        motionStart = t;
    }
    return true;
}

template <class Busy> bool kgiRobotSession::waitWhile(Busy busy, int limit, bool drawn)
{
    int steps = 0;
    kgiApp* app = drawn ? kgiApp::instance() : nullptr;
    while (busy()) {
        if (steps >= limit) return false;
        if (stepLink()) {
            ++steps;
            continue;
        }
        // Not due yet: the windows are drawn, then the core is given away
        // rather than spun.
        if (app) app->drawWhileRobotWaits();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void kgiRobotSession::stepFor(double seconds, bool drawn)
{
    const double start = now();
    waitWhile([&] { return now() - start < seconds; }, std::numeric_limits<int>::max(), drawn);
}

bool kgiRobotSession::stepMotion(bool mayTell)
{
    if (motionPhase != MOTION_PLAYING) return motionPhase != MOTION_NONE;
    if (motionGiveUpDue) {
        if (mayTell) giveUpMotion();
        return true;
    }
    if (motionPollOut) {
        // The link asks again by itself while the board answers busy (or
        // with a byte that is neither answer): its "busy" is heard at the
        // first such answer, and the poll is over once nothing of it is
        // outstanding.
        if (link->statusBusyHeard[CH]) motionBusyHeard = true;
        if (link->Q_Read[CH] != link->Q_Write[CH] || link->inFlight[CH]) return true;
        motionPollOut = false;
        if (link->boardStatus[CH] == kgiRobotLink::STATUS_IDLE) {
            motionPollFailures = 0;
            // "Idle" after a "busy" of the same poll is the first of the two.
            motionIdlePolls = link->statusBusyHeard[CH] ? 1 : motionIdlePolls + 1;
        } else if (link->statusWaitEnded[CH] != 0 && now() - motionStart < motionSeconds) {
            // The link's bound on busy answers counts from the play
            // command: a motion known to run longer is asked on.
            motionPollFailures = 0;
            motionIdlePolls = 0;
        } else if (link->statusWaitEnded[CH] == 0 && ++motionPollFailures < 4) {
            // A poll the line spoilt: asked again; the "idle" before it
            // and the one after are not in a row.
            motionIdlePolls = 0;
        } else {
            // The link's give-up on a board that kept answering "busy", or
            // a poll spoilt a few times in a row, is no end the robot said.
            motionGiveUpDue = true;
            if (mayTell) giveUpMotion();
            return true;
        }
    }
    if (motionIdlePolls >= 2) {
        // The board has said twice that it does not play. After its "busy"
        // that is the end; before any, the motion has not begun, until the
        // start window has passed. Where the editor knows the motion's
        // length, it has not ended before that has passed either: the
        // board is asked on meanwhile, and a "busy" then starts the wait
        // for "idle" again.
        const double elapsed = now() - motionStart;
        if (elapsed >= motionSeconds && (motionBusyHeard || elapsed >= motionWindow)) {
            endMotion();
            return false;
        }
    }
    // Status questions are the one thing that may go to a moving robot.
    if (link->pollBoardStatus(CH) == 1) {
        lastPlain = PLAIN_OTHER;
        motionPollOut = true;
    }
    return true;
}

void kgiRobotSession::hearMotion(MotionPhase phase, MotionKind kind, double seconds, double window)
{
    motionPhase = phase;
    motionKind = kind;
    motionSeconds = seconds;
    motionWindow = window;
    motionStart = now();
    motionPollFailures = 0;
    motionPollOut = false;
    motionBusyHeard = false;
    motionIdlePolls = 0;
    motionGiveUpDue = false;
}

void kgiRobotSession::beginMotion(MotionKind kind, double seconds)
{
    hearMotion(MOTION_SENT, kind, seconds, START_SECONDS);
    // Whatever the time line plays meanwhile, the robot stands where its
    // motion leaves it.
    poseResetPending = 0;
    robotPoseKnown = false;
    // Kept before the board can begin, so that an editor ended any way
    // at all (killed too) leaves it for its next switch-on.
    if (!motionFile.empty()) {
        char why[96];
        std::snprintf(why, sizeof why, "COM%u: a motion was started; the board has not said that it ended",
                      unsigned(link->channel[CH].PORT));
        if (!kgiRobotGuard::set(motionFile, why, nullptr, nullptr, MOTION_HEADER))
            std::fprintf(stderr, "%s: could not be written; the record holds for this run only\n",
                         motionFile.c_str());
    }
}

void kgiRobotSession::beginSwitchOnWait()
{
    // The board has no command of ours to take: it is asked at once.
    const bool unheard = !motionFile.empty() && kgiRobotGuard::isSet(motionFile);
    hearMotion(MOTION_PLAYING, MOTION_EARLIER, 0.0, unheard ? START_SECONDS : 0.0);
    setStatus("Busy ", motionStatusText());
    stepMotion();
}

void kgiRobotSession::endMotion()
{
    motionPhase = MOTION_NONE;
    motionPollFailures = 0;
    // Wherever the motion left the robot (a motion the board holds ends where
    // it ends, one cut short anywhere), the pose on screen goes to it whole.
    robotPoseKnown = false;
    int error = 0;
    std::string left;
    if (!motionFile.empty() && !kgiRobotGuard::clear(motionFile, &error, &left))
        std::fprintf(stderr, "%s: could not be removed (%s)\n", left.c_str(), std::strerror(error));
    if (motionKind == MOTION_EARLIER) {
        // The switch-on's wait: the robot's information is read now, the
        // read a request meanwhile waits for among it.
        if (motionBusyHeard && !failHeld) setStatus("", "Motion Play Complete !");
        if (link->startInfoRead(1, CH) == kgiRobotLink::START_OK && infoState == INFO_READING && !infoStarted) {
            infoStarted = true;
            infoSteps = 0;
        }
        return;
    }
    if (motionBusyHeard) {
        if (failHeld) return;
        setStatus("", "Motion Play Complete !");
    } else {
        // Never told as played: the board said nothing but "idle".
        failStatus(languageText(kgiLangKey::ROBOT_COM_Play_NotSeen));
    }
    endShown = true;
}

void kgiRobotSession::leaveMotion()
{
    if (motionPhase != MOTION_NONE && motionKind == MOTION_EARLIER && motionBusyHeard && !motionFile.empty()) {
        char why[96];
        std::snprintf(why, sizeof why, "COM%u: the board was playing a motion at the switch-on",
                      unsigned(link->channel[CH].PORT));
        kgiRobotGuard::set(motionFile, why, nullptr, nullptr, MOTION_HEADER);
    }
    motionPhase = MOTION_NONE;
}

std::string kgiRobotSession::motionStatusText() const
{
    // At the switch-on, until the board has said that it plays, the editor
    // only asks.
    if (motionKind == MOTION_EARLIER && !motionBusyHeard) return "ROBO Status Reading...";
    return "Motion Playing...";
}

void kgiRobotSession::giveUpMotion()
{
    motionPhase = MOTION_GIVEN_UP;
    motionGiveUpDue = false;
    motionPollFailures = 0;
    robotPoseKnown = false;
    // The board may still play, or be stuck in it: the robot is to be
    // switched off and on, and the next switch-on asks whether it was, as
    // after a board the link gave up. Nothing more goes to it, a follow
    // pose neither.
    link->keepRestartRecord(CH, "the board kept answering that it plays");
    const std::string why = languageText(kgiLangKey::ROBOT_COM_Play_NoEnd);
    const std::string todo = languageText(kgiLangKey::ROBOT_COM_Play_NoEndTodo);
    failStatus(sentences(why, todo));
    // The robot information asked for meanwhile was not read, for the same
    // reason.
    if (infoState == INFO_READING && !infoStarted) {
        endInfoRequest(INFO_NOT_READ, "", "");
        infoReason = sentences(why, todo);
    }
    if (closing) return;
    kgiApp* app = kgiApp::instance();
    std::string text = why + "\n" + todo;
    if (link->guardNotSaved)
        text += "\n" + guardNotSavedLines();
    else if (!link->guardKeptAt.empty() && link->guardKeptAt != link->guardFile)
        text += "\n" + guardKeptElsewhereLines();
    showBox("Error - 005", text);
    if (app) app->setRobotCommunication(false);
}

void kgiRobotSession::waitFailed(bool playStopped)
{
    // Whatever the board still owes will not come: the link closes a
    // channel marked lost at once instead of waiting for its answers, and a
    // board left inside an exchange is given up.
    link->abandonExchange(CH);
    handleLostLink(playStopped);
}

void kgiRobotSession::beginCommand()
{
    if (!failHeld) return;
    failHeld = false;
    setStatus("Busy ", "");
}

// --- status and texts ---------------------------------------------------------

void kgiRobotSession::setStatus(const std::string& word, const std::string& detail)
{
    if (!word.empty()) statusWord = word;
    if (!detail.empty()) {
        statusDetail = detail;
        endShown = false;
    }
    if (kgiApp* app = kgiApp::instance()) app->setRobotStatus(kgiNarrowString::toWideText(statusText()));
}

bool kgiRobotSession::showStatusNote(const std::string& note)
{
    setStatus("", note);
    return true;
}

void kgiRobotSession::failStatus(const std::string& detail)
{
    setStatus("Fail ", detail);
    failHeld = true;
}

std::string kgiRobotSession::statusText() const
{
    return "[" + statusWord + "] : " + statusDetail;
}

void kgiRobotSession::showBox(const std::string& caption, const std::string& text)
{
    kgiCharacterServices::current().showMessage(caption, text);
}

std::string kgiRobotSession::languageText(const char* key) const
{
    return kgiCharacterServices::current().text(key);
}

kgiCharacter* kgiRobotSession::currentCharacter() const
{
    return kgiWorld::instance()->getCurrentCharacter();
}

void kgiRobotSession::setDefaultPose()
{
    std::copy(std::begin(DEFAULT_POSE), std::end(DEFAULT_POSE), std::begin(servoValues));
}

// --- idle-pass steps ------------------------------------------------------------

void kgiRobotSession::poll()
{
    if (callDepth > 0) return;
    CallGuard guard(*this);
    // The time line plays without the robot (Play's own motion aside):
    // whatever the robot holds, the editor no longer counts on it.
    if (!(motionPhase != MOTION_NONE && motionKind == MOTION_OF_PLAY)) poseResetPending = 1;
    stepLink();
    // The time line plays with the robot: update does not run meanwhile,
    // so the status line says here what the robot does.
    if (stepMotion(false) && !failHeld && statusDetail != motionStatusText()) setStatus("Busy ", motionStatusText());
}

void kgiRobotSession::update()
{
    if (callDepth > 0) return;
    CallGuard guard(*this);
    kgiApp* app = kgiApp::instance();

    const bool stepped = stepLink();

    if (link->linkLost[CH] == 1) {
        handleLostLink();
        return;
    }
    tellFailedPackets();
    // While Play's motion runs the robot is sent nothing: the requests
    // below wait for its end.
    const bool motionRuns = stepMotion();
    // A pose read the link ended as failed copies nothing more.
    if (poseReadRequest == 10 && link->poseRead[CH] == 0 &&
        link->poseReadResult[CH] == kgiRobotLink::EXCHANGE_FAILED) {
        poseReadRequest = NO_POSE_READ;
        infoNotice.clear();
        failRead(languageText(kgiLangKey::ROBOT_COM_Pose_ReadFailed));
    }
    if (poseReadEnding && link->poseRead[CH] == 0) tellStoppedPoseRead();
    // A failure stays in view until the next command.
    if (link->linkBusy[CH] == 1) {
        // (While a motion runs, the link is mostly busy asking whether it
        // still plays.)
        if (!failHeld) setStatus("Busy ", motionRuns ? motionStatusText() : "");
    } else {
        if (!failHeld) setStatus("Ready", "");
        if (poseResetPending) {
            playTime = -1.0f;
            setDefaultPose();
            robotPoseKnown = false;
            poseResetPending = 0;
        }
        if (motionRuns && !failHeld) setStatus("Busy ", motionStatusText());
        const bool pressed = app && app->isAnyCanvasPressed();
        if (!pressed && poseReadRequest == NO_POSE_READ && downloadRequest == NO_DOWNLOAD && syncToRobot &&
            !(app && app->isCollisionStop()) && !motionRuns)
            sendCurrentPose();
        if (poseReadRequest > NO_POSE_READ) {
            if (poseReadRequest < 3 && !motionRuns) startPendingPoseRead();
            // The model takes the board's values once a whole reading of
            // them is in, and again after each further one; until the
            // first, the read is only running.
            if (poseReadRequest == 10 && link->poseReadRounds[CH] != poseRoundsApplied) {
                poseRoundsApplied = link->poseReadRounds[CH];
                applyReadPose();
            } else if (poseRoundsApplied == 0) {
                setStatus("", "Pose Reading...");
            }
            // Why the robot information was not read stays in view while
            // the pose read that kept it from running goes on.
            if (!infoNotice.empty()) setStatus("", infoNotice);
        }
        if (downloadRequest > NO_DOWNLOAD && !motionRuns) {
            const int started = startMotionDownload(downloadRequest);
            if (started == kgiRobotLink::START_OK) {
                downloadRequest = -2;
            } else if (started == kgiRobotLink::START_NO_BASE_IMAGE) {
                // The link has shown its own box; retrying cannot help.
                downloadRequest = NO_DOWNLOAD;
                failStatus(languageText(kgiLangKey::ROBOT_COM_Wr_NoBaseImage));
            }
        }
        if (downloadRequest == -2 && link->download[CH] == 0) reportDownloadEnd();
    }

    if (link->infoRead[CH] != 0) {
        setStatus("", "ROBO Info Reading...");
        infoReading = 1;
    } else if (infoReading) {
        infoReading = 0;
        if (link->infoResult[CH] == kgiRobotLink::EXCHANGE_DONE)
            setStatus("", "ROBO Info Read Complete !");
        else
            failRead(languageText(kgiLangKey::ROBOT_COM_Info_NotRead));
    }
    stepInfoRequest(stepped);
    if (link->Cmd_Skip[CH] > 0) {
        setStatus("", "SomeCommand Skipped");
        link->Cmd_Skip[CH] = 0;
    }
}

bool kgiRobotSession::isWriting() const
{
    return downloadRequest == -2 || link->download[CH] != 0;
}

bool kgiRobotSession::readyToClose()
{
    // A box of the session is open: its answer comes first.
    if (callDepth > 0) return false;
    if (!closeStarted) {
        closeStarted = true;
        closeSteps = 0;
        // Nothing new starts: a write not begun yet is dropped (and the
        // user told, who asked for it), the robot stops following the
        // model, and a pose read gives the servos back.
        const bool writeDropped = downloadRequest >= 0;
        if (writeDropped) downloadRequest = NO_DOWNLOAD;
        // The motion is not waited for (the board plays it to its end on
        // its own), and the board is asked no more whether it plays: the
        // question under way ends with its answer. A board that keeps
        // answering busy would hold the close for as long.
        link->endStatusPoll(CH);
        leaveMotion();
        syncToRobot = 0;
        infoState = infoState == INFO_READING ? INFO_NOT_READ : infoState;
        stopPoseRead();
        if (writeDropped) {
            CallGuard guard(*this);
            const std::string what = languageText(kgiLangKey::ROBOT_COM_Wr_NotBegun);
            failStatus(what);
            showBox("Error", what + "\n" + languageText(kgiLangKey::ROBOT_COM_Wr_NotWritten));
        }
    }
    const double before = lastStepTime;
    update();
    if (lastStepTime != before) ++closeSteps;
    if (linkFailed || link->linkLost[CH] == 1) return true;
    if (isWriting()) {
        if (closeSteps > waitLimits.download) {
            downloadCut = true;
            waitFailed();
            return true;
        }
        setStatus("Busy ", languageText(kgiLangKey::ROBOT_COM_Wr_Finishing));
        return false;
    }
    if (link->poseRead[CH] != 0) {
        if (closeSteps > waitLimits.poseReadEnd) return true;  // the destructor's own wait ends it
        if (link->poseRead[CH] == 12) link->stopPoseRead(CH);
        setStatus("Busy ", languageText(kgiLangKey::ROBOT_COM_Me_HoldingServos));
        return false;
    }
    // A box of the update (the outcome of the write) has just been shown.
    return callDepth == 0;
}

// --- commands -------------------------------------------------------------------

bool kgiRobotSession::openLink()
{
    CallGuard guard(*this);
    closeLink();
    // Whatever the board held at the last switch-on, the robot may have
    // been written by another program since: the first Play writes.
    forgetWrittenImage();
    kgiApp* app = kgiApp::instance();
    if (kgiRobotGuard::isSet(link->guardFile)) {
        // The robot was left where the link could not know its state: only
        // a robot switched off and on since may be written to. No (the
        // default) keeps communication off.
        const bool restarted = kgiCharacterServices::current().askYesNo(
            "Warning - 104", languageText(kgiLangKey::ROBOT_COM_Restart_Ask));
        if (!restarted) {
            failStatus(languageText(kgiLangKey::ROBOT_COM_Restart_NotDone));
            return false;
        }
        int error = 0;
        std::string left;
        // A robot switched off and on plays nothing either.
        if (!motionFile.empty()) kgiRobotGuard::clear(motionFile);
        if (!kgiRobotGuard::clear(link->guardFile, &error, &left)) {
            // The robot has been restarted, but the record stays: the file,
            // why it could not be removed, and what to do.
            const std::string what = languageText(kgiLangKey::ROBOT_COM_Restart_NotCleared);
            failStatus(what);
            showBox("Error", what + "\n" + shownPath(left.empty() ? link->guardFile : left) + " (" +
                                 std::strerror(error ? error : EIO) + ")\n" +
                                 languageText(kgiLangKey::ROBOT_COM_Restart_RemoveFile));
            return false;
        }
    }
    const int port = app ? app->getSettings().robotComId : 1;
    // The robot's information is read once the board has said that it
    // plays nothing (beginSwitchOnWait).
    const int opened = link->openChannel(static_cast<uint8_t>(CH), static_cast<uint8_t>(port),
                                         kgiRobotLink::BOARD_TLD8150, kgiRobotLink::BUFFER_FIFO,
                                         kgiRobotLink::ROBOT_DORUZAVO1, 9600, 0);
    if (opened == 0) {
        beginSwitchOnWait();
        return true;
    }
    if (app) app->showLessonText(19);
    char number[32];
    std::snprintf(number, sizeof number, " [COM No = %d]", port);
    // Why stays in view after the box, as a failure does.
    failHeld = true;
    const std::string device = shownPath(link->portDevice[CH]);
    if (opened == kgiRobotLink::OPEN_PORT_BUSY) {
        // Another program (another editor) holds the port: nothing was
        // written to it, and its exchange goes on undisturbed. A lock file
        // that refused it is named, with the process it names, or as one
        // that names none, which the person removes once nothing uses the
        // port.
        const std::string& lockFile = link->portLockFile[CH];
        const long keeper = link->portLockKeeper[CH];
        // A lock file that names no program says only that the port is
        // locked, not that a program uses it.
        const bool unnamed = !lockFile.empty() && keeper <= 0;
        const std::string inUse =
            languageText(unnamed ? kgiLangKey::ROBOT_COM_Port_Locked : kgiLangKey::ROBOT_COM_Port_InUse);
        std::string text = inUse + number + "\n" + device;
        if (!lockFile.empty() && keeper > 0)
            text += "\n" + languageText(kgiLangKey::ROBOT_COM_Port_LockKept) + "\n" + shownPath(lockFile) +
                    " (PID " + std::to_string(keeper) + ")";
        else if (unnamed)
            text += "\n" + languageText(kgiLangKey::ROBOT_COM_Port_LockUnnamed) + "\n" + shownPath(lockFile);
        setStatus("Open Fail", lockFile.empty() ? inUse : inUse + " (" + shownPath(lockFile) + ")");
        showBox("Warning - 101", text);
    } else {
        // The system's reason with the device: a device that is not there
        // (unplugged, a wrong port number) reads otherwise than one this
        // user may not open.
        const int error = link->portError[CH] ? link->portError[CH] : EIO;
        const std::string reason = std::strerror(error);
        const std::string noOpen = languageText(kgiLangKey::ROBOT_COM_No_Open);
        std::string text = noOpen + number + "\n" + (device.empty() ? reason : device + " (" + reason + ")");
        if (error == EACCES || error == EPERM) text += "\n" + languageText(kgiLangKey::ROBOT_COM_Port_NoAccess);
        setStatus("Open Fail", noOpen + " (" + (device.empty() ? reason : device + ": " + reason) + ")");
        showBox("Warning - 101", text);
    }
    if (app) app->lessonRestart();
    return false;
}

bool kgiRobotSession::closeLink()
{
    CallGuard guard(*this);
    // linkBusy is taken before the tick's worker runs, so it misses a packet
    // that worker has just written: wait for that one's answer too, or the
    // link keeps the channel open for it.
    const bool settled = waitWhile(
        [this] {
            return (link->linkBusy[CH] != 0 || link->inFlight[CH] != 0) && link->linkLost[CH] != 1 && !linkFailed;
        },
        waitLimits.close);
    if (!settled) waitFailed();
    if (link->closeChannel(static_cast<uint8_t>(CH)) != 0) return false;
    if (!failHeld) setStatus("Close", "   ");
    return true;
}

void kgiRobotSession::dropKeptImage()
{
    link->dropKeptImage(CH);
}

bool kgiRobotSession::downloadMotion()
{
    CallGuard guard(*this);
    beginCommand();
    // Every end but a written one is told in one box that also says the
    // robot stays still: Play then runs the time line alone.
    if (link->linkLost[CH] == 1 || linkFailed) {
        handleLostLink(true);
        return false;
    }
    if (link->startDownload(1, 0, CH) != kgiRobotLink::START_OK) {
        // Another exchange holds the link (the information read, a servo
        // release): nothing was written.
        forgetWrittenImage();
        const std::string what = languageText(kgiLangKey::ROBOT_COM_Wr_LinkBusy);
        failStatus(what);
        showBox("Error", what + "\n" + languageText(kgiLangKey::ROBOT_COM_Wr_NotWritten) + "\n" +
                             languageText(kgiLangKey::ROBOT_COM_Wr_NotStarted));
        return false;
    }
    writePercent = -1;
    const auto writing = [this] {
        showWriteProgress();
        return link->linkBusy[CH] != 0 || link->download[CH] != 0;
    };
    if (!waitWhile(writing, waitLimits.download, true)) {
        downloadCut = true;
        waitFailed(true);
        return false;
    }
    if (link->linkLost[CH] == 1) {
        // The link gave the board up (a fault at the transfer speed): one
        // box, which says to switch the robot off and on.
        downloadCut = true;
        handleLostLink(true);
        return false;
    }
    switch (link->downloadResult[CH]) {
    case kgiRobotLink::DOWNLOAD_DONE:
        break;
    case kgiRobotLink::DOWNLOAD_LOST:
        // Told now, before the time line plays: while it plays no update
        // runs. Nothing more goes to a board left at the transfer speed.
        downloadCut = true;
        handleLostLink(true);
        return false;
    default:
        reportFailedDownload(link->downloadResult[CH], true);
        return false;
    }
    faultsAtWrite = link->faultCount[CH];
    // The board holds this image now: the next Play with the same motions
    // starts the robot without writing them again.
    link->keepWrittenImage(CH);
    noteImageOnBoard();
    setStatus("", "Motion Download Complete !");
    // The robot takes the motion's first pose: where the time line starts.
    if (currentCharacter()) {
        const int frame = static_cast<int>(kgiWorld::instance()->playSpan().from);
        int32_t first[SERVOS];
        for (int i = 0; i < SERVOS; ++i) {
            first[i] = servoValueAtTime(i, float(frame));
            link->servo8[CH][i] = static_cast<uint8_t>(boardByte(first[i], i));
        }
        lastPlain = PLAIN_POSE;
        if (link->sendPose(static_cast<uint8_t>(poseSpeed(first)), 1, CH) == 1) {
            std::copy(std::begin(first), std::end(first), std::begin(robotPose));
            robotPoseKnown = true;
        }
        stepLink();
    }
    if (kgiApp* app = kgiApp::instance()) app->showRobotData(FX::FXString(SYSTEM_DATA_NAME), SYSTEM_ENTRY);
    writeRemoconListEntry(SYSTEM_ENTRY, SYSTEM_DATA_NAME, 0);
    return true;
}

bool kgiRobotSession::readyDownloadedMotion()
{
    CallGuard guard(*this);
    beginCommand();
    return awaitFirstPose(true);
}

bool kgiRobotSession::awaitFirstPose(bool showMessage)
{
    // After Play's write the robot takes its first pose (seconds, at the
    // slow speed): the windows stay drawn meanwhile, as during the write,
    // and the status line says what the editor waits for while it takes
    // no click.
    const auto waiting = [this] { return link->linkBusy[CH] != 0 || link->poseWait[CH] != 0; };
    const bool waitShown = showMessage && waiting();
    if (waitShown) setStatus("Busy ", languageText(kgiLangKey::ROBOT_COM_Wr_WaitingPose));
    if (!waitWhile(waiting, waitLimits.play, showMessage)) {
        waitFailed(showMessage);
        return false;
    }
    if (waitShown && !failHeld) setStatus("", "Motion Download Complete !");
    if (link->linkLost[CH] == 1 || linkFailed) {
        handleLostLink(showMessage);
        return false;
    }
    kgiApp* app = kgiApp::instance();
    if (showMessage) {
        if (link->faultCount[CH] != faultsAtWrite) {
            // The pose the robot was to take first did not go through, and
            // the board may be waiting for the rest of it: no play command
            // follows.
            faultsTold = link->faultCount[CH];
            const std::string what = sentences(plainFailure(), faultCause(link->linkFault[CH]));
            failStatus(what);
            showBox("Error", what + "\n" + languageText(kgiLangKey::ROBOT_COM_Wr_NotStarted));
            return false;
        }
        showBox(languageText(kgiLangKey::ROBOT_COM_Me_TransferFinish),
                languageText(kgiLangKey::ROBOT_COM_Me_PlayStart));
        if (app) app->lessonActionDone();
    }
    return true;
}

bool kgiRobotSession::playDownloadedMotion(bool showMessage)
{
    CallGuard guard(*this);
    beginCommand();
    if (!awaitFirstPose(showMessage)) return false;
    lastPlain = PLAIN_PLAY;
    const bool queued = link->sendRemoteControl(32, CH) == 1;
    // The board plays the span compiled for this Play: nothing more is sent
    // to it until that has ended (isMotionRunning). Its length is counted
    // from the step that finds the command written whole.
    if (queued) beginMotion(MOTION_OF_PLAY, compiledSeconds);
    // The robot starts now, not at some later pass of the link: the board
    // has taken the command (each byte is answered) before the caller goes
    // on to the time line, or in a course to the signal's "go".
    const auto sending = [this] {
        return link->linkLost[CH] != 1 && (link->Q_Read[CH] != link->Q_Write[CH] || link->inFlight[CH] != 0);
    };
    if (queued && !waitWhile(sending, waitLimits.play, showMessage)) {
        waitFailed(showMessage);
        return false;
    }
    kgiApp* app = kgiApp::instance();
    if (!(app && app->isCourseTimerOn())) stepFor(0.2, showMessage);
    return queued;
}

bool kgiRobotSession::playMotion(int n)
{
    CallGuard guard(*this);
    // A motion the board plays is not cut by another.
    if (motionPhase != MOTION_NONE) return false;
    beginCommand();
    lastPlain = PLAIN_PLAY;
    const bool queued = link->sendRemoteControl(static_cast<uint32_t>(n + 1), CH) == 1;
    // The board plays a motion it holds: nothing else goes to it until it
    // has said that the motion ended, and where the editor wrote it, not
    // before the motion's length has passed since the command's last byte.
    if (queued) beginMotion(MOTION_STORED, heldMotionSeconds(n + 1));
    setStatus("", "Remote-control Request");
    kgiApp* app = kgiApp::instance();
    if (app && app->isCourseTimerOn()) stepFor(0.2);
    return queued;
}

bool kgiRobotSession::sendCommand53()
{
    CallGuard guard(*this);
    beginCommand();
    lastPlain = PLAIN_OTHER;
    const bool queued = link->queueCommand53(CH) == 1;
    for (int steps = 0; steps < 5;)
        if (stepLink())
            ++steps;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return queued;
}

void kgiRobotSession::showWriteProgress()
{
    // The link counts the blocks of the running transfer once its first
    // has gone out; before, the count is the last transfer's.
    const int32_t blocks = (link->imageLength[CH] + kgiRobotLink::BLOCK_VALUES - 1) / kgiRobotLink::BLOCK_VALUES;
    const int32_t done = link->blockSent[CH] ? std::min<int32_t>(int32_t(link->blockIndex[CH]), blocks) : 0;
    const int percent = blocks > 0 ? int(done * 100 / blocks) : 0;
    if (percent == writePercent) return;
    writePercent = percent;
    setStatus("Busy ", "Motion Downloading... " + std::to_string(percent) + "%");
}
