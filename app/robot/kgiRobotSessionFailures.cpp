// How the robot session tells a failure: the lost link's one box and
// status line (what was not done, where the fault left the robot, why), the
// causes of each fault in the user's words, and a read or a write that
// failed while the link stayed.
#include "kgiRobotSession.h"

#include "kgiApp.h"
#include "kgiLangKeys.h"
#include "kgiNarrowString.h"
#include "kgiRobotLink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace {

constexpr uint32_t CH = kgiRobotSession::CHANNEL;

// Every "%n" of a language text replaced by its value (the text comes from
// a file: it is never a format string).
void replaceAll(std::string& text, const std::string& mark, const std::string& value)
{
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
}

} // namespace

void kgiRobotSession::handleLostLink(bool playStopped)
{
    // Told once: later passes find nothing new.
    if (linkFailed) return;
    linkFailed = 1;
    // Nothing more goes to the board: Play's motion is not waited for.
    leaveMotion();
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
    // Nor are the lengths of its motions known.
    std::fill(std::begin(boardSeconds), std::end(boardSeconds), 0.0);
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

std::string kgiRobotSession::cutDownloadLine() const
{
    // The board keeps an image only once its last block is in: before any
    // block went out it surely holds its old motions.
    return languageText(link->blockSent[CH] ? kgiLangKey::ROBOT_COM_Wr_MayBeWritten : kgiLangKey::ROBOT_COM_Wr_NotWritten);
}

void kgiRobotSession::tellFailedPackets()
{
    if (link->faultCount[CH] == faultsTold) return;
    faultsTold = link->faultCount[CH];
    // A pose in doubt: the robot may hold it, or the one before.
    robotPoseKnown = false;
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
