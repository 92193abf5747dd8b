// The robot session's requests that the idle pass carries out: a write
// asked for by number (its start and its end), the pose read, the robot
// information read; and the name and command words the application passes
// on.
#include "kgiRobotSession.h"

#include "kgiApp.h"
#include "kgiLangKeys.h"
#include "kgiRobotLink.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr uint32_t CH = kgiRobotSession::CHANNEL;

} // namespace

void kgiRobotSession::setDownloadRequest(int request)
{
    if (request > NO_DOWNLOAD) beginCommand();
    downloadRequest = request;
}

int kgiRobotSession::startMotionDownload(int request)
{
    setStatus("", "Motion Downloading...");
    if (request < 6) {
        link->buildRemoteFile(static_cast<uint32_t>(request), 0, CH);
        noteBuiltImage();
        return link->startDownload(request, 0, CH);
    }
    // The base image replaces every motion the board held: the next Play
    // writes its motions again, and their lengths are not known.
    forgetWrittenImage();
    std::fill(std::begin(builtSeconds), std::end(builtSeconds), 0.0);
    return link->startBaseImageDownload(1, 0, CH);
}

void kgiRobotSession::reportDownloadEnd()
{
    const uint32_t result = link->downloadResult[CH];
    downloadRequest = NO_DOWNLOAD;
    switch (result) {
    case kgiRobotLink::DOWNLOAD_DONE: {
        noteImageOnBoard();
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
    // The servos go free: the person moves the robot by hand.
    robotPoseKnown = false;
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
    // A motion the robot plays is waited for as long as the session waits
    // for its end (which gives up on a board that never ends it, and ends
    // this request with it): only another exchange counts against the limit.
    if (stepped && (infoStarted || motionPhase == MOTION_NONE)) ++infoSteps;
    if (!infoStarted) {
        // Not into a motion the robot plays either: the read waits for its
        // end.
        if (link->machinesIdle(CH) && motionPhase == MOTION_NONE && link->startInfoRead(1, CH) == kgiRobotLink::START_OK) {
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
