// The end of a pose read the user stopped (Servo Release unticked): once
// the link has held the servos again, the status line tells how the read
// went, and no longer what it said while it ran (why Robot Information
// could not be read meanwhile, say).
#include "kgiRobotSession.h"

#include "kgiLangKeys.h"
#include "kgiRobotLink.h"

void kgiRobotSession::tellStoppedPoseRead()
{
    poseReadEnding = false;
    if (link->poseReadResult[CHANNEL] == kgiRobotLink::EXCHANGE_FAILED) {
        // A value asked again in vain, or a fault while the servos were
        // held again: the read did not end well, whatever it showed.
        failRead(languageText(kgiLangKey::ROBOT_COM_Pose_ReadFailed));
        return;
    }
    // The model holds the last whole reading of the board's values, or,
    // stopped before the first, the pose it had.
    setStatus("", poseRoundsApplied > 0 ? "Pose Read Complete !" : "Pose Read Stopped");
}
