#pragma once
// What the application object asks of the robot session, the conversation
// with the robot's controller board over the serial link. The session lives
// with the robot tools and derives from this class; kgiApp makes it with the
// maker the program installs (kgiAppMakers) when communication is switched
// on and deletes it when communication is off again, once readyToClose has
// said so. Deleting it finishes the link's pending work and closes the port.
//
// All of it runs on the program's one thread: poll, update and readyToClose
// from the idle pass, the rest from command handlers (some wait while they
// step the link).

#include <cstdint>
#include <string>

class kgiRobotConnection {
public:
    // The pose-read request word when no read is wanted.
    static constexpr int NO_POSE_READ = -1;
    // The download request word when no download is wanted.
    static constexpr int NO_DOWNLOAD = -1;
    // Words of the robot information record that robotInfo answers.
    static constexpr int INFO_WORDS = 24;
    // How the robot information asked for with requestRobotInfo stands.
    enum InfoState {
        INFO_NONE = 0,      // not asked for
        INFO_READING = 1,   // waiting for the link, or being read
        INFO_READ = 2,      // robotInfo holds the board's record
        INFO_NOT_READ = 3   // the read could not run or failed (the status line says why)
    };

    virtual ~kgiRobotConnection() = default;

    // Opens the link on the COM port of the settings. On failure the session
    // has shown its own warning box ("Warning - 101") and returns false.
    virtual bool openLink() = 0;
    // Steps the link when its 15 ms step is due (called while playing).
    virtual void poll() = 0;
    // The periodic step: status texts and pending requests (called while
    // not playing).
    virtual void update() = 0;

    // What compileMotion made of the current character's keys. Play starts
    // the robot only on motions the board holds: after a write of
    // MOTION_NEW that ended written, or at once on MOTION_HELD. The three
    // refusals have told why in one box that also says the robot was not
    // started (none is 0, so none reads as a plain yes or no).
    enum MotionCompile {
        MOTION_NEW = 1,       // compiled; the board does not hold this image yet: a write is due
        MOTION_HELD = 2,      // compiled; the image is, value for value, the one Play last wrote
                              // whole to this board, nothing written to it since
        MOTION_NO_KEYS = 3,   // nothing to compile ("Warning - 150")
        MOTION_TOO_LONG = 4,  // the motion does not fit the board's image ("Error")
        MOTION_LINK_BUSY = 5  // another exchange holds the link: no image was built ("Error")
    };

    // Compiles the current character's keys over the span the time line
    // plays (kgiWorld::playSpan: from the pose it starts on to the one it
    // ends on, no key outside) into the board's motion 32 (toSlot18: only
    // the initial pose, into motion 18, and MOTION_NEW) and builds the
    // image a write sends.
    virtual MotionCompile compileMotion(int toSlot18) = 0;
    // Forgets the image kept from Play's last write (No to Play's
    // question): the next Play writes first.
    virtual void dropKeptImage() = 0;
    // Writes the compiled motions to the board, the write that Play makes
    // before the robot plays along; true when the board took them. On any
    // other end the session has told why in one box, which also says that
    // the robot was not started. It returns only when the write has ended,
    // but the windows stay drawn meanwhile: its status line shows how far
    // the write is, and keys and clicks are held back as under a progress
    // box.
    virtual bool downloadMotion() = 0;
    // After a write that ended written: waits until the robot stands in the
    // motion's first pose and tells the user that the transfer has ended
    // and the robot is about to play (the box, which also advances a
    // lesson); false, having said why, when the robot is not to be started.
    // playDownloadedMotion(false) then starts it: the telling can come
    // before a start signal, the start at its "go".
    virtual bool readyDownloadedMotion() = 0;
    // Plays the downloaded motion (readyDownloadedMotion first with
    // showMessage). It returns once the board has taken the play command,
    // or it has told why not.
    virtual bool playDownloadedMotion(bool showMessage) = 0;
    // Whether the board may still be playing the motion playDownloadedMotion
    // or playMotion started: from its play command until the motion's own
    // length (where the editor knows it) has passed and the board reports
    // that it no longer plays, or until the wait for that has been given
    // up (communication then goes off). Meanwhile
    // nothing is sent to the robot (no follow pose, no read, no write): the
    // board has no command that stops a motion, and a command that comes
    // in its middle may cut it short.
    virtual bool isMotionRunning() const { return false; }
    // Whether that motion is Play's, the span the time line plays: the
    // screen is held with it until it has ended. A motion the board holds
    // and plays on its own (Play on Robot, the remote-control entries)
    // holds only what goes to the robot.
    virtual bool isTimeLineMotionRunning() const { return false; }
    // Remote-control play of motion n + 1 (entry n). It counts as a motion
    // the board plays (isMotionRunning) as Play's does: nothing goes to the
    // robot until the board has said that it ended. Refused (false, nothing
    // sent) while a motion runs.
    virtual bool playMotion(int n) = 0;
    virtual bool sendCommand53() = 0;
    virtual bool onCommand106() = 0;
    virtual bool onCommand107(int n) = 0;
    virtual bool onCommand108(int n) = 0;
    virtual bool onCommand112(int n) = 0;
    virtual bool setMotionName(const std::string& name) = 0;
    virtual bool renameSlot(const std::string& name, int value) = 0;
    // Mode 0 stores the current motion as remote-control entry n under the
    // name; another mode empties the entry.
    virtual bool editRemoconList(int n, int mode, const std::string& name) = 0;
    // Loads the remote-control list; true when it held 31 entries or more.
    virtual bool loadRemoconList() = 0;
    // Ends a running pose read; true when one was running.
    virtual bool stopPoseRead() = 0;
    // Asks for a pose read of servo group mode (0 all, 1 upper, 2 lower);
    // the next update starts it.
    virtual void requestPoseRead(int mode) = 0;
    // Asks for the robot's information record and returns at once: the
    // updates read it (after an exchange that is running, or joining the
    // read that opening the link started). robotInfoState tells how it
    // stands; robotInfo holds the INFO_WORDS words once it is INFO_READ.
    virtual void requestRobotInfo() = 0;
    virtual int robotInfoState() const = 0;
    virtual const std::uint32_t* robotInfo() const = 0;
    // Why the robot's information was not read (code page 932), once
    // robotInfoState is INFO_NOT_READ; empty when there is nothing to say.
    virtual std::string robotInfoReason() const { return std::string(); }
    // Called by each idle pass once communication is to go off, in place of
    // update: a running write to the board is let end and its outcome told,
    // a pose read gives the servos back; true when nothing is left and the
    // session may be deleted.
    virtual bool readyToClose() = 0;

    // The download request word: NO_DOWNLOAD, or the request the next
    // update starts.
    virtual int getDownloadRequest() const = 0;
    virtual void setDownloadRequest(int request) = 0;
    // The pose-read request word: NO_POSE_READ, a servo group waiting to be
    // read, or the running read's mark.
    virtual int getPoseReadRequest() const = 0;
    // The robot-play flag: while set, each update sends the model's pose.
    virtual bool getSyncToRobot() const = 0;
    virtual void setSyncToRobot(bool on) = 0;
    // Puts a note (code page 932) on the status line after the status
    // word, where it stays until the next status text: the updates
    // rewrite the line on every pass, so a text written past the
    // connection would be gone at once. False when the connection keeps
    // no status line; the caller then writes the note itself.
    virtual bool showStatusNote(const std::string& note)
    {
        (void)note;
        return false;
    }
};
