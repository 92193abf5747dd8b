#pragma once
// What the time line's widgets and canvas ask of the application, and
// nothing more: the lesson hooks and reports, the answer sound, the redraw
// requests, the time-line refresh, the frame buttons' permissions, the robot
// hooks of the play button and its yes/no question. The application's own
// host (kgiTimelineHost::application) forwards each call to kgiApp; tests
// hand the widget manager a recording one, so the widget set runs without
// a display or an application.
#include "kgiRobotConnection.h"

#include <functional>
#include <string>

class kgiTimelineHost {
public:
    virtual ~kgiTimelineHost() = default;

    // The host that forwards to kgiApp::instance(). Without an application
    // it answers as the program does outside a lesson with nothing
    // connected: no lesson, every permission given, no robot, every
    // question answered no, and requests do nothing.
    static kgiTimelineHost* application();

    // --- lessons ---
    virtual bool isLessonMode() = 0;
    // Good or not-good answer sound.
    virtual void playAnswerSound(bool good) = 0;
    // A key edit (frame, key index, kind) to check against the lesson step.
    virtual bool checkLessonKeyEdit(int frame, int keyIndex, int kind) = 0;
    // A key drag ended; whether the key is where the step wants it.
    virtual bool checkLessonKeyTime(bool exactOnly) = 0;
    virtual bool lessonActionDone() = 0;
    virtual bool lessonStepBack() = 0;
    // The lesson's step (0 outside one), and back to a step so taken after
    // an action that advanced the lesson came to nothing.
    virtual int lessonStep() = 0;
    virtual bool lessonStepBackTo(int step) = 0;
    // Playback starts. startRobot, when set, runs exactly once: at a
    // course's start signal between "set" and "go", else before this
    // returns.
    virtual bool lessonOnPlay(const std::function<void()>& startRobot) = 0;
    // Permissions of the play button (A) and the go-to-start button (B);
    // a refusal plays the not-good sound on the host's side.
    virtual bool canUseFrameButtonA() = 0;
    virtual bool canUseFrameButtonB() = 0;

    // --- redraws; requests only, carried out by the next idle pass ---
    virtual void redrawTimeline() = 0;
    // 3D views, time line and curve editor.
    virtual void redrawAll() = 0;
    // The main window resets the play range from the key list (subject to
    // its lesson lock when lessonCheck).
    virtual void updateTimeline(bool lessonCheck) = 0;

    // --- robot hooks of the play button ---
    virtual bool getRobotSyncFlag() = 0;
    virtual bool loadRemoconList() = 0;
    // Compiles the keys for the robot: whether the board holds them, needs
    // them written, or refused them (the session has told why in a box).
    virtual kgiRobotConnection::MotionCompile robotWriteMotions() = 0;
    virtual void robotLinkCommand() = 0;
    // Writes the compiled motions to the robot; true when it took them.
    // The windows stay drawn while it runs, their input held back.
    virtual bool robotWriteSystemData() = 0;
    // After a write that ended written: the robot stands in the motion's
    // first pose and the user has been told (the box); false when it is
    // not to be started (the session has said why).
    virtual bool robotReadyToStart() = 0;
    virtual bool robotStartCommand(bool showMessage) = 0;
    // While the robot plays Play's motion, a press that would stop the time
    // line or change what it plays is refused with a beep: true then
    // (kgiApp::refuseWhileRobotPlays). No robot here by default.
    virtual bool refuseWhileRobotPlays() { return false; }
    // While the board plays any motion (one Play on Robot started too),
    // Play with the robot is refused with a beep: true then
    // (kgiApp::refuseWhileRobotMotionRuns). No robot here by default.
    virtual bool refuseWhileRobotMotionRuns() { return false; }

    // --- texts and the question ---
    // The language table's text for a key, in code page 932.
    virtual std::string languageText(const char* key) = 0;
    // True only when the user answers yes; caption and text in code page 932.
    virtual bool askYesNo(const std::string& caption, const std::string& text) = 0;
    // The base directory the widgets' pictures lie under ("icons/3d").
    virtual std::string baseDir() = 0;
};
