// The robot session's lifetime, its idle-pass steps and its commands.
#include "kgiRobotSession.h"

#include "kgiApp.h"
#include "kgiCharacter.h"
#include "kgiCharacterServices.h"
#include "kgiLangKeys.h"
#include "kgiLinkMessages.h"
#include "kgiNarrowString.h"
#include "kgiRobotJointTable.h"
#include "kgiRobotGuard.h"
#include "kgiRobotLink.h"
#include "kgiWorld.h"
#include "kutPath.h"
#include "kutTime.h"
#include "platform/portmap.h"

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

// Every "%n" of a language text replaced by its value (the text comes from
// a file: it is never a format string).
void replaceAll(std::string& text, const std::string& mark, const std::string& value)
{
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
}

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
    // A port that cannot be opened again is told in the lost link's box.
    link->reopenBoxes = false;
    if (kgiApp* app = kgiApp::instance()) {
        link->portMapFile = kutAppendPath(app->getBaseDir(), "comports.txt");
        link->baseImageFile = kutAppendPath(app->getBaseDir(), "baseimage.bin");
        link->guardFile = kutAppendPath(app->getBaseDir(), GUARD_FILE);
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
    // only ends through stopPoseRead) before the port goes.
    poseReadRequest = NO_POSE_READ;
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

void kgiRobotSession::waitFailed(bool playStopped)
{
    // Whatever the board still owes will not come: the link closes a
    // channel marked lost at once instead of waiting for its answers, and a
    // board left inside an exchange is given up.
    link->abandonExchange(CH);
    handleLostLink(playStopped);
}

void kgiRobotSession::handleLostLink(bool playStopped)
{
    // Told once: later passes find nothing new.
    if (linkFailed) return;
    linkFailed = 1;
    // A download the board stopped answering in did not finish.
    if (downloadRequest == -2) downloadCut = true;
    downloadRequest = NO_DOWNLOAD;
    // What was going on is not done: the status line says what (a read, a
    // write, or else the last command of plain packets), and why as the box
    // does; never that a read is complete.
    std::string what = plainFailure();
    // A read the same fault has ended already (its failure is on the status
    // line) is what was not done.
    if (!failedRead.empty() && failedReadFaults == link->faultCount[CH]) what = failedRead;
    if (poseReadRequest == 10 || poseReadEnding) {
        poseReadRequest = NO_POSE_READ;
        poseReadEnding = false;
        what = languageText(kgiLangKey::ROBOT_COM_Pose_ReadFailed);
    }
    infoNotice.clear();
    if (infoReading || infoState == INFO_READING) {
        infoReading = 0;
        if (infoState == INFO_READING) infoState = INFO_NOT_READ;
        what = languageText(kgiLangKey::ROBOT_COM_Info_NotRead);
    }
    if (downloadCut) {
        what = languageText(kgiLangKey::ROBOT_COM_Wr_TransferBroken);
        forgetWrittenImage();
    }
    // Where the fault left the robot: the link either finished the command
    // the robot was in (what it did is said), or could not know its state
    // (the robot must be switched off and on).
    const bool unknown = link->boardUnknown[CH] != 0;
    std::string done;
    if (!unknown) {
        switch (link->repairDone[CH]) {
        case kgiRobotLink::REPAIR_POSE:
            if (lastPlain == PLAIN_POSE && what == plainFailure()) what.clear();
            done = languageText(kgiLangKey::ROBOT_COM_Done_Pose);
            break;
        case kgiRobotLink::REPAIR_PLAY:
            if (lastPlain == PLAIN_PLAY && what == plainFailure()) what.clear();
            done = languageText(kgiLangKey::ROBOT_COM_Done_Play);
            break;
        case kgiRobotLink::REPAIR_HELD: done = languageText(kgiLangKey::ROBOT_COM_Done_Held); break;
        default: break;
        }
    }
    faultsTold = link->faultCount[CH];
    failedRead.clear();
    // Why, from the fault that ended the exchange. What the link did after
    // a late answer says that the robot answered late already.
    const uint32_t fault = link->linkFault[CH];
    std::vector<std::string> causes = faultCauses(fault);
    if (fault == kgiRobotLink::FAULT_LATE && !done.empty()) causes.clear();
    failStatus(sentences(sentences(what, done), sentences(causes)));
    kgiApp* app = kgiApp::instance();
    if (closing) return;
    if (app) app->showLessonText(19);
    // Each on its own line (a box does not wrap its lines). A board that
    // did not answer says so first, as it always has; otherwise what was
    // not done comes first. A write comes first either way, as every
    // other failed write says it ("Motion Download Failed !"), a board
    // that fell silent in it or was reset included.
    std::string text;
    const auto line = [&text](const std::string& l) {
        if (!l.empty()) text += (text.empty() ? "" : "\n") + l;
    };
    if (fault != kgiRobotLink::FAULT_TIMEOUT || downloadCut) line(what);
    for (const std::string& c : causes) line(c);
    if (downloadCut) line(cutDownloadLine());
    line(done);
    if (playStopped) line(languageText(kgiLangKey::ROBOT_COM_Wr_NotStarted));
    if (unknown) {
        line(languageText(kgiLangKey::ROBOT_COM_Restart_Robot));
        if (link->guardNotSaved)
            line(guardNotSavedLines());
        else if (!link->guardKeptAt.empty() && link->guardKeptAt != link->guardFile)
            line(guardKeptElsewhereLines());
    }
    downloadCut = false;
    showBox(lineDisturbed(fault) ? "Warning - 103" : "Warning - 102", text);
    // Our box always answers OK, which asks the lesson to start over.
    if (app) {
        app->lessonRestart();
        app->setRobotCommunication(false);
    }
}

std::string kgiRobotSession::guardNotSavedLines() const
{
    // The file named as the user sees names (code page 932), and why.
    const int error = link->guardError ? link->guardError : EIO;
    return languageText(kgiLangKey::ROBOT_COM_Restart_NotSaved) + "\n" + shownPath(link->guardFile) + " (" +
           std::strerror(error) + ")";
}

std::string kgiRobotSession::guardKeptElsewhereLines() const
{
    // The base directory's file and why it could not be written, then the
    // user's copy that keeps the record instead.
    const int error = link->guardError ? link->guardError : EIO;
    return languageText(kgiLangKey::ROBOT_COM_Restart_KeptElsewhere) + "\n" + shownPath(link->guardFile) + " (" +
           std::strerror(error) + ")\n" + shownPath(link->guardKeptAt);
}

std::string kgiRobotSession::shownPath(const std::string& path)
{
    return kgiNarrowString::toNarrowText(FX::FXString(path.c_str()));
}

void kgiRobotSession::forgetWrittenImage()
{
    // The image kept from Play's last write tells Play whether the board
    // already holds these motions; after a write that did not end written
    // it holds them not, or not surely.
    link->dropKeptImage(CH);
}

bool kgiRobotSession::lineDisturbed(uint32_t fault) const
{
    switch (fault) {
    case kgiRobotLink::FAULT_BAD_REPLY:
    case kgiRobotLink::FAULT_STRAY:
        return true;
    case kgiRobotLink::FAULT_VALUE:
        // A servo out of its range is the robot's; noise each time is the line's.
        return !(link->badValueServo[CH] >= 0 && link->badValueOutOfRange[CH]);
    default:
        return false;
    }
}

std::vector<std::string> kgiRobotSession::faultCauses(uint32_t fault) const
{
    std::vector<std::string> causes;
    switch (fault) {
    case kgiRobotLink::FAULT_LATE: causes.push_back(languageText(kgiLangKey::ROBOT_COM_Late_Reply)); break;
    case kgiRobotLink::FAULT_PORT:
        // The port could not be opened to switch speed: that is the cause.
        causes.push_back(languageText(link->reopenFailed[CH] == 9600 ? kgiLangKey::ROBOT_COM_Port_NotReopened
                                                                     : kgiLangKey::ROBOT_COM_Port_NotOpenedFast));
        return causes;
    case kgiRobotLink::FAULT_VALUE:
        if (!lineDisturbed(fault)) {
            std::string text = languageText(kgiLangKey::ROBOT_COM_Servo_OutOfRange);
            replaceAll(text, "%1", std::to_string(link->badValueServo[CH]));
            replaceAll(text, "%2", std::to_string(link->badValue[CH]));
            causes.push_back(text);
            return causes;
        }
        causes.push_back(languageText(kgiLangKey::ROBOT_COM_Line_Disturbed));
        return causes;
    case kgiRobotLink::FAULT_BAD_REPLY:
    case kgiRobotLink::FAULT_STRAY: causes.push_back(languageText(kgiLangKey::ROBOT_COM_Line_Disturbed)); return causes;
    default: causes.push_back(languageText(kgiLangKey::ROBOT_COM_No_Reply)); break;
    }
    // After a fault at the transfer speed the way back to 9600 found no port.
    if (link->reopenFailed[CH] != 0) causes.push_back(languageText(kgiLangKey::ROBOT_COM_Port_NotReopened));
    return causes;
}

std::string kgiRobotSession::faultCause(uint32_t fault) const
{
    return sentences(faultCauses(fault));
}

std::string kgiRobotSession::sentences(const std::vector<std::string>& each)
{
    std::string all;
    for (const std::string& one : each) all = sentences(all, one);
    return all;
}

std::string kgiRobotSession::sentences(const std::string& first, const std::string& second)
{
    if (first.empty()) return second;
    if (second.empty()) return first;
    // Code page 932: the trail byte of a double-byte character may look like
    // ASCII ("！" is 81 49), so the text is walked from its start. Japanese
    // sentences (double-byte or half-width kana) run on without a blank.
    bool latin = false;
    for (size_t i = 0; i < first.size();) {
        const unsigned char c = static_cast<unsigned char>(first[i]);
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        latin = c < 0x80;
        i += lead ? 2 : 1;
    }
    return first + (latin ? " " : "") + second;
}

std::string kgiRobotSession::plainFailure() const
{
    switch (lastPlain) {
    case PLAIN_POSE: return languageText(kgiLangKey::ROBOT_COM_Pose_NotSent);
    case PLAIN_PLAY: return languageText(kgiLangKey::ROBOT_COM_Play_Failed);
    default: return languageText(kgiLangKey::ROBOT_COM_Me_CommandFailed);
    }
}

void kgiRobotSession::beginCommand()
{
    if (!failHeld) return;
    failHeld = false;
    setStatus("Busy ", "");
}

std::string kgiRobotSession::cutDownloadLine() const
{
    // The board keeps an image only once its last block is in: before any
    // block went out it surely holds its old motions.
    return languageText(link->blockSent[CH] ? kgiLangKey::ROBOT_COM_Wr_MayBeWritten : kgiLangKey::ROBOT_COM_Wr_NotWritten);
}

// --- status and texts ---------------------------------------------------------

void kgiRobotSession::setStatus(const std::string& word, const std::string& detail)
{
    if (!word.empty()) statusWord = word;
    if (!detail.empty()) statusDetail = detail;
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
    poseResetPending = 1;
    stepLink();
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
        if (!failHeld) setStatus("Busy ", "");
    } else {
        if (!failHeld) setStatus("Ready", "");
        if (poseResetPending) {
            playTime = -1.0f;
            setDefaultPose();
            poseResetPending = 0;
        }
        const bool pressed = app && app->isAnyCanvasPressed();
        if (!pressed && poseReadRequest == NO_POSE_READ && downloadRequest == NO_DOWNLOAD && syncToRobot &&
            !(app && app->isCollisionStop()))
            sendCurrentPose();
        if (poseReadRequest > NO_POSE_READ) {
            if (poseReadRequest < 3) startPendingPoseRead();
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
        if (downloadRequest > NO_DOWNLOAD) {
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

void kgiRobotSession::tellFailedPackets()
{
    if (link->faultCount[CH] == faultsTold) return;
    faultsTold = link->faultCount[CH];
    // The information read, the pose read and the download tell their own
    // end; a reply that did not come in time, and a port that could not be
    // opened, are the lost link's.
    const uint32_t fault = link->linkFault[CH];
    if (link->faultInMachine[CH] || fault == kgiRobotLink::FAULT_TIMEOUT || fault == kgiRobotLink::FAULT_LATE ||
        fault == kgiRobotLink::FAULT_PORT)
        return;
    failStatus(sentences(plainFailure(), faultCause(fault)));
}

void kgiRobotSession::failRead(const std::string& what)
{
    // Told once, with why: when the same fault then loses the link (a late
    // answer, once the link has finished the board's command), its words
    // name this read.
    failedRead = what;
    failedReadFaults = link->faultCount[CH];
    failStatus(sentences(what, faultCause(link->linkFault[CH])));
}

void kgiRobotSession::reportDownloadEnd()
{
    const uint32_t result = link->downloadResult[CH];
    downloadRequest = NO_DOWNLOAD;
    switch (result) {
    case kgiRobotLink::DOWNLOAD_DONE: {
        setStatus("", "Motion Download Complete !");
        const std::string finish = languageText(kgiLangKey::ROBOT_COM_Me_TransferFinish);
        showBox(finish, finish);
        if (kgiApp* app = kgiApp::instance()) app->lessonActionDone();
        break;
    }
    case kgiRobotLink::DOWNLOAD_LOST:
        // The link marked itself lost; the next update reports it.
        downloadCut = true;
        break;
    default:
        reportFailedDownload(result);
        break;
    }
}

void kgiRobotSession::reportFailedDownload(uint32_t result, bool playStopped)
{
    // The board is there, so this is no lost link. A refusal is told as
    // one; an answer that did not read (or one other than "!" to the "?")
    // as a disturbed line. What the robot holds now depends on how far the
    // transfer got.
    forgetWrittenImage();
    const std::string what =
        result == kgiRobotLink::DOWNLOAD_REJECTED
            ? languageText(kgiLangKey::ROBOT_COM_Wr_TransferFail)
            : sentences(languageText(kgiLangKey::ROBOT_COM_Wr_TransferBroken), faultCause(kgiRobotLink::FAULT_BAD_REPLY));
    const char* held =
        result == kgiRobotLink::DOWNLOAD_DROPPED ? kgiLangKey::ROBOT_COM_Wr_MayBeWritten : kgiLangKey::ROBOT_COM_Wr_NotWritten;
    failStatus(what);
    std::string text = what + "\n" + languageText(held);
    if (playStopped) text += "\n" + languageText(kgiLangKey::ROBOT_COM_Wr_NotStarted);
    showBox("Error", text);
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
    const int opened = link->openChannel(static_cast<uint8_t>(CH), static_cast<uint8_t>(port),
                                         kgiRobotLink::BOARD_TLD8150, kgiRobotLink::BUFFER_FIFO,
                                         kgiRobotLink::ROBOT_DORUZAVO1, 9600, 1);
    if (opened == 0) return true;
    if (app) app->showLessonText(19);
    char number[32];
    std::snprintf(number, sizeof number, " [COM No = %d]", port);
    // Why stays in view after the box, as a failure does.
    failHeld = true;
    if (opened == kgiRobotLink::OPEN_PORT_BUSY) {
        // Another program (another editor) holds the port: nothing was
        // written to it, and its exchange goes on undisturbed.
        const std::string inUse = languageText(kgiLangKey::ROBOT_COM_Port_InUse);
        setStatus("Open Fail", inUse);
        showBox("Warning - 101", inUse + number + "\n" +
                                     shownPath(platform::serialDevicePath(static_cast<unsigned>(port), link->portMapFile)));
    } else {
        const std::string noOpen = languageText(kgiLangKey::ROBOT_COM_No_Open);
        setStatus("Open Fail", noOpen);
        showBox("Warning - 101", noOpen + number);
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
    setStatus("", "Motion Download Complete !");
    // The robot takes the motion's first pose: where the time line starts.
    if (currentCharacter()) {
        const int frame = static_cast<int>(kgiWorld::instance()->playSpan().from);
        for (int i = 0; i < SERVOS; ++i)
            link->servo8[CH][i] = static_cast<uint8_t>(boardByte(servoValueAtTime(i, float(frame)), i));
        lastPlain = PLAIN_POSE;
        link->sendPose(15, 1, CH);
        stepLink();
    }
    if (kgiApp* app = kgiApp::instance()) app->showRobotData(FX::FXString(SYSTEM_DATA_NAME), SYSTEM_ENTRY);
    writeRemoconListEntry(SYSTEM_ENTRY, SYSTEM_DATA_NAME, 0);
    return true;
}

bool kgiRobotSession::playDownloadedMotion(bool showMessage)
{
    CallGuard guard(*this);
    beginCommand();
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
    lastPlain = PLAIN_PLAY;
    const bool queued = link->sendRemoteControl(32, CH) == 1;
    if (!(app && app->isCourseTimerOn())) stepFor(0.2, showMessage);
    return queued;
}

bool kgiRobotSession::playMotion(int n)
{
    CallGuard guard(*this);
    beginCommand();
    lastPlain = PLAIN_PLAY;
    const bool queued = link->sendRemoteControl(static_cast<uint32_t>(n + 1), CH) == 1;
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

void kgiRobotSession::setDownloadRequest(int request)
{
    if (request > NO_DOWNLOAD) beginCommand();
    downloadRequest = request;
}

void kgiRobotSession::requestPoseRead(int mode)
{
    beginCommand();
    poseReadRequest = mode;
}

bool kgiRobotSession::stopPoseRead()
{
    CallGuard guard(*this);
    const bool wasRunning = link->stopPoseRead(CH) != 0;
    if (wasRunning) beginCommand();
    poseReadEnding = poseReadEnding || wasRunning;
    poseReadRequest = NO_POSE_READ;
    infoNotice.clear();
    stepLink();
    return wasRunning;
}

bool kgiRobotSession::startPendingPoseRead()
{
    if (link->poseRead[CH] != 0) return false;
    if (link->startPoseRead(CH, poseReadRequest) != kgiRobotLink::START_OK) return false;
    poseReadRequest = 10;
    poseRoundsApplied = 0;
    stepLink();
    return true;
}

bool kgiRobotSession::applyReadPose()
{
    // Only the servos of the banks read hold the board's values; the others
    // hold what was last sent, which the model keeps.
    const int32_t mode = static_cast<int32_t>(link->poseReadMode[CH]);
    for (int i = 0; i < SERVOS; ++i)
        if (kgiRobotLink::poseReadReads(mode, i)) applyServoToJoint(i);
    setStatus("", "Pose Read Complete !");
    if (kgiApp* app = kgiApp::instance()) app->redrawAll();
    return true;
}

int kgiRobotSession::startMotionDownload(int request)
{
    setStatus("", "Motion Downloading...");
    if (request < 6) {
        link->buildRemoteFile(static_cast<uint32_t>(request), 0, CH);
        return link->startDownload(request, 0, CH);
    }
    // The base image replaces every motion the board held: the next Play
    // writes its motions again.
    forgetWrittenImage();
    return link->startBaseImageDownload(1, 0, CH);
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

void kgiRobotSession::requestRobotInfo()
{
    beginCommand();
    // A session made only for the remote-control entries has no open channel.
    if (link->channel[CH].BaudRate == 0) {
        endInfoRequest(INFO_NOT_READ, "", INFO_NOT_READ_CLOSED);
        return;
    }
    // A held pose read (the teach check) only ends when the user stops it.
    if (poseReadRequest != NO_POSE_READ) {
        infoNotice = INFO_NOT_READ_POSE;
        endInfoRequest(INFO_NOT_READ, "", infoNotice);
        infoReason = languageText(kgiLangKey::ROBOT_COM_Info_PoseReading);
        return;
    }
    setStatus("", "ROBO Info Reading...");
    infoState = INFO_READING;
    infoReason.clear();
    infoSteps = 0;
    // The read that opening the link starts is joined and its record shown.
    // Any other exchange (a download, a pose read being stopped) is waited
    // for, and then a read of our own runs.
    infoStarted = link->infoRead[CH] != 0 && link->infoReadFlag[CH] != 2;
}

void kgiRobotSession::stepInfoRequest(bool stepped)
{
    if (infoState != INFO_READING) return;
    if (stepped) ++infoSteps;
    if (!infoStarted) {
        if (link->machinesIdle(CH) && link->startInfoRead(1, CH) == kgiRobotLink::START_OK) {
            infoStarted = true;
            infoSteps = 0;
            setStatus("", "ROBO Info Reading...");
        } else if (infoSteps > waitLimits.infoRead) {
            // An exchange that outlasts the limit is busy, not lost: its own
            // time-outs judge the board.
            endInfoRequest(INFO_NOT_READ, "", INFO_NOT_READ_BUSY);
            infoReason = languageText(kgiLangKey::ROBOT_COM_Info_LinkBusy);
        }
        return;
    }
    if (link->infoRead[CH] == 0) {
        if (link->infoResult[CH] == kgiRobotLink::EXCHANGE_DONE) {
            endInfoRequest(INFO_READ, "", "ROBO Info Read Complete !");
        } else {
            endInfoRequest(INFO_NOT_READ, "", "");
            failRead(languageText(kgiLangKey::ROBOT_COM_Info_NotRead));
        }
    } else if (infoSteps > waitLimits.infoRead) {
        infoState = INFO_NOT_READ;
        waitFailed();
    }
}

void kgiRobotSession::endInfoRequest(int state, const std::string& word, const std::string& detail)
{
    infoState = state;
    infoStarted = false;
    setStatus(word, detail);
}

const std::uint32_t* kgiRobotSession::robotInfo() const
{
    return infoState == INFO_READ ? link->robotInfo[CH] : nullptr;
}

bool kgiRobotSession::setMotionName(const std::string& name)
{
    std::memset(motionName, 0, sizeof motionName);
    std::memcpy(motionName, name.data(), std::min(name.size(), sizeof motionName));
    return true;
}

bool kgiRobotSession::onCommand106()
{
    requestFlag106 = 1;
    return true;
}

bool kgiRobotSession::onCommand107(int)
{
    return true;
}

bool kgiRobotSession::onCommand108(int)
{
    return true;
}

bool kgiRobotSession::onCommand112(int n)
{
    return n == 0;
}

bool kgiRobotSession::renameSlot(const std::string&, int)
{
    return true;
}

// --- pose ---------------------------------------------------------------------

int kgiRobotSession::boardByte(int value, int servo)
{
    if (value >= SERVO_MIN && value <= SERVO_MAX) return value;
    std::fprintf(stderr, "servo %d: value %d held to %d..%d\n", servo, value, SERVO_MIN, SERVO_MAX);
    return std::clamp(value, SERVO_MIN, SERVO_MAX);
}

void kgiRobotSession::sendCurrentPose()
{
    if (!currentCharacter()) return;
    int32_t before[SERVOS];
    std::copy(std::begin(servoValues), std::end(servoValues), before);
    changedServoCount = 0;
    for (int i = 0; i < SERVOS; ++i) servoFromCurrentPose(i);
    if (changedServoCount == 0) return;
    beginCommand();
    lastPlain = PLAIN_POSE;
    for (int i = 0; i < SERVOS; ++i) link->servo8[CH][i] = static_cast<uint8_t>(boardByte(servoValues[i], i));
    const int speed = changedServoCount <= 5 ? 15 : 3;
    const bool queued = link->sendPose(static_cast<uint8_t>(speed), 0, CH) == 1;
    std::fprintf(stderr, "speed=%d \n", speed);
    setStatus("", "Pose Request");
    // A refused pose is sent again by the next update: it must still look
    // changed then.
    if (!queued) std::copy(std::begin(before), std::end(before), std::begin(servoValues));
}

int kgiRobotSession::servoFromCurrentPose(int i)
{
    const kgiRobotJointTable& table = *kgiRobotJointTable::instance();
    const int value = table.servoValue(currentCharacter(), i);
    if (value != servoValues[i]) ++changedServoCount;
    servoValues[i] = value;
    return value;
}

int kgiRobotSession::servoValueAtTime(int i, float frame)
{
    const kgiRobotJointTable& table = *kgiRobotJointTable::instance();
    const int value = table.servoValueAt(currentCharacter(), i, frame);
    const int old = servoValues[i];
    if (value != old) {
        ++changedServoCount;
        maxServoDelta = std::max(maxServoDelta, std::abs(old - value));
    }
    servoValues[i] = value;
    return value;
}

void kgiRobotSession::applyServoToJoint(int i)
{
    kgiRobotJointTable& table = *kgiRobotJointTable::instance();
    const std::string name = table.jointNameByServo(i);
    if (name == kgiRobotJointTable::NO_JOINT) return;
    servoValues[i] = link->servo8[CH][i];
    const kgiJointRecord record = table.findJointByServo(i);
    table.setJointAngleWithRecord(currentCharacter(), name, kgiRobotJointTable::fromServo(servoValues[i], record),
                                  record);
}

int kgiRobotSession::computeSpeed(int maxDelta, float frames)
{
    const double ms = double(frames) / double(kgiWorld::instance()->getFps()) * 1000.0 / double(maxDelta);
    std::fprintf(stderr, "dTime= %g\n", ms);
    const double level = 60.0 / ms + 1.0;
    // Held to the board's levels before it becomes an integer: a move of
    // no time at all is the fastest level, not an undefined conversion.
    if (!(level >= 1.0)) return 1;
    if (level >= 15.0) return 15;
    return static_cast<int>(level);
}

// --- operations nothing calls -----------------------------------------------------

bool kgiRobotSession::sendPoseAtTime()
{
    const int frame = static_cast<int>(playTime);
    maxServoDelta = 0;
    for (int i = 0; i < SERVOS; ++i)
        link->servo8[CH][i] = static_cast<uint8_t>(boardByte(servoValueAtTime(i, float(frame)), i));
    const int speed = computeSpeed(maxServoDelta, playTime - kgiWorld::instance()->getCurrentTime());
    return link->sendPose(static_cast<uint8_t>(speed), 0, CH) == 1;
}

void kgiRobotSession::setServoFromAngle(int i, float angle)
{
    if (i < 0 || i >= SERVOS) return;
    const kgiJointRecord record = kgiRobotJointTable::instance()->findJointByServo(i);
    const int value = static_cast<int>(angle * record.scale + record.offset);
    if (value != servoValues[i]) ++changedServoCount;
    servoValues[i] = value;
}

void kgiRobotSession::fillPoseAtTime(int values[SERVOS], int frame)
{
    maxServoDelta = 0;
    for (int i = 0; i < SERVOS; ++i) values[i] = servoValueAtTime(i, float(frame));
    computeSpeed(std::max(maxServoDelta, 1), float(frame) - kgiWorld::instance()->getCurrentTime());
}

bool kgiRobotSession::addZeroRootKey(int frame)
{
    kgiCharacter* c = currentCharacter();
    return c && kgiRobotJointTable::addNodePoseKey(c->getRoot(), float(frame), 0, 0, 0, 0, 0, 0);
}
