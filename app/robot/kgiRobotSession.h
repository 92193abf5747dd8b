#pragma once
// The program's conversation with the robot: owns the serial link, steps it
// from the idle pass, turns the character's pose into the robot's 24 servo
// values and back, compiles key frames into the board's motion byte code,
// keeps the remote-control entries (".obc" files and their list), and shows
// every outcome as a two-part status text ("[word] : detail") in the options
// dialog.
//
// Only channel 1 of the link is used, always as a TL-D8150 board at 9600
// baud. There is no thread: everything runs on the GUI thread, and the
// commands that wait keep stepping the link while they do. Every wait is
// bounded in link steps (WaitLimits); a wait that reaches its limit is
// treated as a board that stopped answering.
//
// Pacing: the link is stepped at most once per STEP_SECONDS, measured from
// lastStepTime, by update, poll and every wait loop alike. The time comes
// from a replaceable source so tests can advance it without waiting.
//
// Re-entry: a modal box opened by the session runs idle passes, and so do
// the waits of Play's write, which keep the windows drawn; update and poll
// do nothing while any call into the session is still running, so a box is
// never opened a second time from inside itself.
#include "kgiRobotConnection.h"
#include "kgiRobotLink.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

class kgiCharacter;
class kgiLinkMessages;

class kgiRobotSession : public kgiRobotConnection {
public:
    static constexpr int SERVOS = 24;
    // The link channel the session talks on.
    static constexpr int CHANNEL = 1;
    // Seconds between two link steps.
    static constexpr double STEP_SECONDS = 0.015;
    // Servo positions the board accepts; every value that becomes a board
    // byte is held to this range.
    static constexpr int SERVO_MIN = 10;
    static constexpr int SERVO_MAX = 190;
    // The motion code keeps its length in 16 bits.
    static constexpr int MAX_CODE_VALUES = 65535;
    // A delay step holds at most this many milliseconds.
    static constexpr int MAX_DELAY_MS = 65535;
    // Remote-control entries (list lines and link motion slots 1..32).
    static constexpr int REMOCON_ENTRIES = 32;
    // The list line of the compiled system data (slot 32).
    static constexpr int SYSTEM_ENTRY = 31;
    static constexpr const char* SYSTEM_DATA_NAME = " [SYSTEM DATA]";
    // Values an entry file is read into at most (8,192 lines of eight).
    static constexpr int ENTRY_READ_VALUES = 65536;
    // A list or entry-file line holds at most this many bytes.
    static constexpr int LINE_BYTES = 255;
    // The robot's rest pose (the link's initial pose).
    static const int DEFAULT_POSE[SERVOS];
    // Status details of an information read that could not run: no open
    // channel, a held pose read (the teach check), the link still busy.
    static constexpr const char* INFO_NOT_READ_CLOSED = "ROBO Info Not Read (Communication Off)";
    static constexpr const char* INFO_NOT_READ_POSE = "ROBO Info Not Read (Pose Reading)";
    static constexpr const char* INFO_NOT_READ_BUSY = "ROBO Info Not Read (Link Busy)";
    // The robot's restart record (kgiRobotGuard), in the base directory.
    static constexpr const char* GUARD_FILE = "robotrestart.txt";
    // The record of a motion the board was told to play whose end the
    // editor has not heard (kept as the restart record is, in the base
    // directory): set at each play command, removed once the board has
    // said that the motion ended. While it is set, the next switch-on
    // gives the board the start window to begin it.
    static constexpr const char* MOTION_FILE = "robotmotion.txt";
    // Seconds from a play command within which a board begins its motion:
    // until then it may still answer "idle", as a board that has ended one
    // does.
    static constexpr double START_SECONDS = 4.0;

    // Link steps each wait may take before the board counts as lost (at 15
    // ms a step). Each is a generous multiple of the exchange on a healthy
    // board (information read about 96 steps, base-image download about 532,
    // a whole 64K image about 1,600); the play wait outlasts the link's own
    // bound on a board that keeps answering busy (STATUS_REPOLL_LIMIT polls,
    // each at least one step).
    struct WaitLimits {
        int infoRead = 2000;      // a requested information read: for the link, then the read, 30 s each
        int download = 20000;     // downloadMotion, and a write finished before closing, 5 min
        int play = 3 * int(kgiRobotLink::STATUS_REPOLL_LIMIT);  // playDownloadedMotion, 15 min
        int poseReadEnd = 2000;   // the destructor's wait for a stopped pose read, 30 s
        int close = 2000;         // closeLink's wait for unanswered packets, 30 s
    };

    // Seconds of a monotonic clock.
    using TimeSource = double (*)();

    kgiRobotSession();
    ~kgiRobotSession() override;
    kgiRobotSession(const kgiRobotSession&) = delete;
    kgiRobotSession& operator=(const kgiRobotSession&) = delete;

    // A process-wide session built on first use; nothing in the program uses
    // it (the application keeps its own).
    static kgiRobotSession& instance();

    // --- kgiRobotConnection ---
    bool openLink() override;
    void poll() override;
    void update() override;
    MotionCompile compileMotion(int toSlot18) override;
    void dropKeptImage() override;
    bool downloadMotion() override;
    bool readyDownloadedMotion() override;
    bool playDownloadedMotion(bool showMessage) override;
    bool isMotionRunning() const override { return motionPhase != MOTION_NONE; }
    bool isTimeLineMotionRunning() const override
    {
        return motionKind == MOTION_OF_PLAY && motionPhase != MOTION_NONE && motionPhase != MOTION_GIVEN_UP;
    }
    bool playMotion(int n) override;
    bool sendCommand53() override;
    bool onCommand106() override;
    bool onCommand107(int n) override;
    bool onCommand108(int n) override;
    bool onCommand112(int n) override;
    bool setMotionName(const std::string& name) override;
    bool renameSlot(const std::string& name, int value) override;
    bool editRemoconList(int n, int mode, const std::string& name) override;
    bool loadRemoconList() override;
    bool stopPoseRead() override;
    void requestPoseRead(int mode) override;
    void requestRobotInfo() override;
    int robotInfoState() const override { return infoState; }
    const std::uint32_t* robotInfo() const override;
    std::string robotInfoReason() const override { return infoState == INFO_NOT_READ ? infoReason : std::string(); }
    bool readyToClose() override;
    int getDownloadRequest() const override { return downloadRequest; }
    void setDownloadRequest(int request) override;
    int getPoseReadRequest() const override { return poseReadRequest; }
    bool getSyncToRobot() const override { return syncToRobot != 0; }
    void setSyncToRobot(bool on) override { syncToRobot = on ? 1 : 0; }
    bool showStatusNote(const std::string& note) override;

    // --- the rest of the session ---
    // Waits (bounded) until channel 1 has no packet unanswered, then closes
    // it; false when the link kept it open.
    bool closeLink();
    // Sends the current character's pose when servo values changed (update
    // calls it while the robot follows the model).
    void sendCurrentPose();
    // Starts a requested pose read; false when the link refused (the request
    // stays for the next update).
    bool startPendingPoseRead();
    // Copies the servo values the running read has brought from the board
    // (those of the banks it reads) into the model.
    bool applyReadPose();
    // The pose the robot holds as the editor counts it: the last one it
    // sent, or not known (after a motion the board played, a pose read, a
    // Play of the time line without the robot, a failed exchange, and at
    // every switch-on).
    bool isRobotPoseKnown() const { return robotPoseKnown; }
    int robotPoseValue(int i) const { return robotPose[i]; }
    // The speed a pose of these servo values goes at, every pose the
    // session sends alike: the fastest (15) only for a change of at most
    // five servos from a pose the robot is known to hold, else the slow
    // one (3). Counts the changed servos (getChangedServoCount).
    int poseSpeed(const int32_t values[SERVOS]);
    // Starts download request `request`: START_OK, START_BUSY or
    // START_NO_BASE_IMAGE.
    int startMotionDownload(int request);
    // "Motion Downloading... n%" on the status line, by the blocks of the
    // running transfer; set again only when n changes.
    void showWriteProgress();

    void setDefaultPose();
    // Replaces the word and the detail when not empty, then shows the text.
    void setStatus(const std::string& word, const std::string& detail);
    // "Fail " and what failed; the word stays (update shows no "Busy " or
    // "Ready" over it) until the user's next command.
    void failStatus(const std::string& detail);
    const std::string& getStatusWord() const { return statusWord; }
    const std::string& getStatusDetail() const { return statusDetail; }
    // "[word] : detail"
    std::string statusText() const;
    // Two sentences of the language texts (code page 932) as one: a blank
    // after a Latin one, none after a Japanese one; either may be empty.
    static std::string sentences(const std::string& first, const std::string& second);
    static std::string sentences(const std::vector<std::string>& each);

    // Servo conversions through the joint table's rule on the current
    // character. Each stores the value in servoValues and counts a change.
    int servoFromCurrentPose(int i);
    int servoValueAtTime(int i, float frame);
    void applyServoToJoint(int i);
    // Speed level 1..15 for a move of maxDelta servo units over frames.
    int computeSpeed(int maxDelta, float frames);

    // Operations nothing in the program calls.
    bool sendPoseAtTime();
    void setServoFromAngle(int i, float angle);
    void fillPoseAtTime(int values[SERVOS], int frame);
    bool addZeroRootKey(int frame);

    // --- remote-control entries ---
    // Compiles the whole motion into entry file `name`.obc and lists it as
    // entry i (0..31).
    bool saveRemoconMotion(int i, const std::string& name);
    // Sets list line i to name; mode 1 then deletes the file the line named
    // (only once the list is written). Modes 1 and 2 tell a failure.
    bool writeRemoconListEntry(int i, const std::string& name, int mode);
    // Reads entry file `name`.obc into link motion slot j + 1.
    bool loadRemoconFile(int j, const std::string& name);
    // The entry folder and list file: the application's, unless set here
    // (tests and tools). Empty: no folder, every file operation fails.
    void setRemoconFolder(const std::string& folder, const std::string& listPath);
    std::string remoconFolder() const;
    std::string remoconListPath() const;

    // The file name (UTF-8) of entry name `name` (code page 932), or empty
    // when the name cannot be a file name: empty, ".", "..", a slash or
    // backslash, or bytes that are not code page 932.
    static std::string entryFileName(const std::string& name);
    // The values of an entry file's text as they go to the link: eight per
    // line (positions a line lacks are 0), up to the first value above 255
    // or below 0, at most ENTRY_READ_VALUES.
    static std::vector<int> parseEntryValues(const std::string& text);
    // The names of a list file's text, one per accepted line (longer than 2
    // characters), at most REMOCON_ENTRIES; empty for a line without one.
    static std::vector<std::string> parseListNames(const std::string& text);
    // The motion code of the key times `keys` (frames). Remote-control form
    // (fromFirstKey): from the first key, every step measured from the key
    // before, the delay step always written. Otherwise from frame `start`
    // to frame `end`: keys outside left out, and where no key stands at
    // `end` a last step to the pose there, as a key there would make it;
    // with initialOnly only the initial pose. Empty when the code would
    // pass MAX_CODE_VALUES.
    std::vector<int> compileCode(const std::vector<float>& keys, bool fromFirstKey, int start,
                                 bool initialOnly, float end = std::numeric_limits<float>::infinity());
    // Seconds a motion of the board's code (a motion slot's values, from
    // the step before its first pose) takes at the least, as compileCode
    // times it: its pauses whole, and each pose step its largest servo
    // move at the fastest pace its speed level stands for. The first
    // pose, which the robot reaches from wherever it stands, counts
    // nothing; at a value the code does not hold there the count stops.
    static double motionCodeSeconds(const int32_t* values, int count);
    // The length in seconds of board motion `slot` (1..32) as the board
    // holds it from the editor's last write; 0 when not known (nothing
    // written since communication went on, or since a write that did not
    // end written).
    double heldMotionSeconds(int slot) const;

    // --- for tests ---
    kgiRobotLink& getLink() { return *link; }
    // The motion record's file (MOTION_FILE in the base directory, empty
    // without an application: none is kept).
    void setMotionFile(const std::string& path) { motionFile = path; }
    const std::string& getMotionFile() const { return motionFile; }
    void setTimeSource(TimeSource source);
    void setWaitLimits(const WaitLimits& limits) { waitLimits = limits; }
    const WaitLimits& getWaitLimits() const { return waitLimits; }
    int servoValue(int i) const { return servoValues[i]; }
    int getChangedServoCount() const { return changedServoCount; }
    bool isLinkFailed() const { return linkFailed != 0; }
    bool isFailShown() const { return failHeld; }
    // An information read runs, or the switch-on's is still to come: the
    // board is asked whether it plays first (isSwitchingOn).
    bool isInfoReading() const { return infoReading != 0 || isSwitchingOn(); }
    bool isSwitchingOn() const { return motionPhase == MOTION_PLAYING && motionKind == MOTION_EARLIER; }

private:
    // Counts a call into the session for update and poll's re-entry test.
    struct CallGuard {
        explicit CallGuard(kgiRobotSession& s) : session(s) { ++session.callDepth; }
        ~CallGuard() { --session.callDepth; }
        kgiRobotSession& session;
    };

    void init();
    double now() const;
    // One link step when STEP_SECONDS have passed since the last; whether it
    // stepped.
    bool stepLink();
    // Steps the link while busy() holds; false when `limit` steps did not
    // end it. drawn: between steps the windows are drawn, their input held
    // back (a wait of Play's, inside the button's handler).
    template <class Busy> bool waitWhile(Busy busy, int limit, bool drawn = false);
    // readyDownloadedMotion's wait for the first pose, and with showMessage
    // its check and its box; false when the robot is not to be started.
    bool awaitFirstPose(bool showMessage);
    // Steps the link for a time (drawn: as waitWhile).
    void stepFor(double seconds, bool drawn = false);
    // Moves the motion on the board on (motionPhase): from the step that
    // finds its play command written, the board is asked whether it plays,
    // and asked on until it has said that the motion ended: "idle" to two
    // polls in a row with no "busy" between them (a "busy" changed on the
    // line into an "idle" ends nothing), after a "busy". An "idle" before
    // any "busy" is a motion not begun yet, within the start window
    // (START_SECONDS from the play command); a board that has said "busy"
    // by none of its answers by then has played nothing (told so, never
    // as complete). Where the editor knows the motion's length, it has not
    // ended before that has passed either, and a "busy" heard within it
    // starts the wait for "idle" again. A board that the link has stopped
    // asking while it still answers busy is given up (giveUpMotion), but
    // only with mayTell (its box; poll passes false, and the next update
    // tells it). Whether it may still run.
    bool stepMotion(bool mayTell = true);
    // The board never said that its motion ended: "Fail ", why and what to
    // do, in the status line and a box; nothing more goes to it and
    // communication goes off.
    void giveUpMotion();
    // The image the link has just built (buildRemoteFile): the length of
    // each of its motions, and once a write of it has ended written (or
    // the board holds it already), what the board holds.
    void noteBuiltImage();
    void noteImageOnBoard();
    // The board stopped answering: "Fail ", "Warning - 102", communication
    // off. Quiet (no box, no lesson report) while the session is going.
    // playStopped: the box also says that the robot was not started (the
    // write before Play did not end written).
    void handleLostLink(bool playStopped = false);
    // A wait reached its limit: the link counts as lost, then as above.
    void waitFailed(bool playStopped = false);
    void reportDownloadEnd();
    // "Error": the transfer failed; what the robot holds now, by the result.
    void reportFailedDownload(uint32_t result, bool playStopped = false);
    // The line the lost-link box adds for a download it cut.
    std::string cutDownloadLine() const;
    // A write that did not end written: the next Play writes again.
    void forgetWrittenImage();
    // Why the link failed, as the status line and the box both give it: a
    // board that does not answer (and a port that could not be opened
    // again), or a line that brought a changed or stray byte.
    std::string faultCause(uint32_t fault) const;
    // The same, one sentence each (the box puts each on a line of its own).
    std::vector<std::string> faultCauses(uint32_t fault) const;
    // Whether the fault is the line's (a changed or stray byte), told as
    // "Warning - 103"; the others are the robot's or the port's (102).
    bool lineDisturbed(uint32_t fault) const;
    // The lines a lost link's box adds when the restart record could not
    // be written: what that means, the file and why.
    std::string guardNotSavedLines() const;
    // The lines it adds when the record was kept in the user's own folder
    // instead of the base directory: that, the base directory's file and
    // why, and the file that keeps it.
    std::string guardKeptElsewhereLines() const;
    // A file name (UTF-8) as the boxes show it (code page 932).
    static std::string shownPath(const std::string& path);
    // "Fail ": a read the link ended as failed (what), and why.
    void failRead(const std::string& what);
    // What failed in an exchange of plain packets, by the last command that
    // sent them.
    std::string plainFailure() const;
    // The user's next command: a "Fail " word shown is let go.
    void beginCommand();
    // A requested information read: waits for the link, starts the read,
    // follows it to its end.
    void stepInfoRequest(bool stepped);
    void endInfoRequest(int state, const std::string& word, const std::string& detail);
    // An exchange of plain packets (a pose, a play, servo changes) that the
    // link ended as failed: told once in the status line.
    void tellFailedPackets();
    // A download the board is being written by, or one that is to start.
    bool isWriting() const;
    // A pose read the user stopped has ended (the servos held again): the
    // status line says how it went, in place of what it said while it ran.
    void tellStoppedPoseRead();
    void showBox(const std::string& caption, const std::string& text);
    std::string languageText(const char* key) const;
    kgiCharacter* currentCharacter() const;
    // value held to SERVO_MIN..SERVO_MAX; a line on stderr when it was not.
    static int boardByte(int value, int servo);
    bool storeCompiled(const std::vector<int>& code, int slot);

    // Fields in the order of the session's record.
    int32_t downloadRequest = NO_DOWNLOAD;
    float playTime = -1.0f;
    uint8_t poseResetPending = 0;
    int32_t poseReadRequest = NO_POSE_READ;
    uint8_t syncToRobot = 0;
    int32_t servoValues[SERVOS] = {};
    // Seconds of the time source.
    double lastStepTime = 0.0;
    int32_t maxServoDelta = 0;
    int32_t changedServoCount = 0;
    char motionName[32] = {};
    std::string statusWord;
    std::string statusDetail;
    uint8_t infoReading = 0;
    kgiRobotLink* link = nullptr;
    uint8_t linkFailed = 0;

    // The session's own.
    kgiLinkMessages* messages = nullptr;
    TimeSource timeSource;
    WaitLimits waitLimits;
    int callDepth = 0;
    bool closing = false;
    // A download ended unfinished by a lost link: its "Warning - 102" also
    // says that the motions were not written.
    bool downloadCut = false;
    // Why the last information read could not run, while the pose read
    // that stopped it goes on (update keeps it in view); empty otherwise.
    std::string infoNotice;
    // A pose read was stopped and the link still holds its servos again.
    bool poseReadEnding = false;
    // The requested information read (InfoState), whether its link read has
    // started, and the link steps it has waited.
    int infoState = INFO_NONE;
    // Why it could not be read (robotInfoReason): the link kept busy by
    // another exchange. (A read that failed is told on the status line,
    // and a lost link in its box.)
    std::string infoReason;
    bool infoStarted = false;
    int infoSteps = 0;
    // The link's count of failed exchanges already told.
    uint32_t faultsTold = 0;
    // The read whose failure was told last (its words), and the link's count
    // of failed exchanges then.
    std::string failedRead;
    uint32_t failedReadFaults = 0;
    // The status word is "Fail " until the next command.
    bool failHeld = false;
    // The last command that went out as plain packets (a pose, a play,
    // another), for what a failed exchange of them did not do.
    enum PlainCommand { PLAIN_OTHER, PLAIN_POSE, PLAIN_PLAY };
    PlainCommand lastPlain = PLAIN_OTHER;
    // Readings of the running pose read already put on the model.
    uint32_t poseRoundsApplied = 0;
    // The link's count of failed exchanges when the write before Play ended.
    uint32_t faultsAtWrite = 0;
    // The share of Play's write last shown (showWriteProgress), -1 none.
    int writePercent = -1;
    // Play's motion on the board (isMotionRunning): its play command queued
    // and not yet written whole (SENT); written, the board asked whether it
    // plays until it has said that it ended (PLAYING).
    // GIVEN_UP: the board kept answering that it plays until the link
    // stopped asking; nothing more is sent to it.
    enum MotionPhase { MOTION_NONE, MOTION_SENT, MOTION_PLAYING, MOTION_GIVEN_UP };
    MotionPhase motionPhase = MOTION_NONE;
    // Whose motion it is: Play's (the span the time line plays with it) or
    // one the board holds, started by Play on Robot or the remote-control
    // entries.
    // MOTION_EARLIER: a motion the board may play from before the
    // switch-on (beginSwitchOnWait).
    enum MotionKind { MOTION_OF_PLAY, MOTION_STORED, MOTION_EARLIER };
    MotionKind motionKind = MOTION_OF_PLAY;
    // The motion (or the switch-on's wait) is followed from here, in
    // `phase`, with nothing heard of it yet: `seconds` long at the least
    // (0: not known), `window` the start window.
    void hearMotion(MotionPhase phase, MotionKind kind, double seconds, double window);
    // A play command queued: the motion runs from here (isMotionRunning),
    // `seconds` long at the least where the editor knows it (0: not known);
    // the motion record is set.
    void beginMotion(MotionKind kind, double seconds);
    // The switch-on: the board may still play a motion from before it (one
    // whose end was not heard, or one started without the editor), so it
    // is asked only whether it plays until it has said that it does not,
    // as a motion's end is waited for (MOTION_EARLIER); then its
    // information is read. With the motion record set, the board has the
    // start window from now to begin.
    void beginSwitchOnWait();
    // The board has said that the motion ended: the robot stands where the
    // motion left it, which the editor does not count on; the motion
    // record goes.
    void endMotion();
    // The editor stops hearing the motion (communication off, the editor
    // ending, a lost link): the motion record stays, set also for a motion
    // from before the switch-on that the board has said it plays.
    void leaveMotion();
    // The status line's words while the motion runs.
    std::string motionStatusText() const;
    // Status polls in a row that ended without an answer the session could
    // read (a disturbed line): the board is asked again a few times.
    int motionPollFailures = 0;
    // Seconds of the time source when the play command had gone whole,
    // and the start window from then (START_SECONDS; 0 at a switch-on with
    // no motion record: the board has no motion to begin).
    double motionStart = 0.0;
    double motionWindow = START_SECONDS;
    // A status poll of the motion's is being asked; the board has said that
    // it plays; polls in a row it has answered "idle" with no "busy" in
    // them; the give-up waits for an update to tell it.
    bool motionPollOut = false;
    bool motionBusyHeard = false;
    int motionIdlePolls = 0;
    bool motionGiveUpDue = false;
    // The status line says how the last motion ended, and nothing has been
    // said since: the pose that follows the end leaves that in view.
    bool endShown = false;
    // The motion record's file (MOTION_FILE).
    std::string motionFile;
    // The running motion's length, and that of the motion compiled last
    // (compileMotion: the span from its first pose to its last), seconds.
    double motionSeconds = 0.0;
    double compiledSeconds = 0.0;
    // What the robot holds as the editor counts it (isRobotPoseKnown).
    int32_t robotPose[SERVOS] = {};
    bool robotPoseKnown = false;
    // The length of each board motion (slot 1..32 at 0..31) in the image
    // built last, and in the image the board holds from the editor's
    // writes (0: not known).
    double builtSeconds[kgiRobotLink::MOTION_SLOTS] = {};
    double boardSeconds[kgiRobotLink::MOTION_SLOTS] = {};
    // readyToClose has begun the close, and the link steps it has waited.
    bool closeStarted = false;
    int closeSteps = 0;
    uint8_t requestFlag106 = 0;
    bool folderSet = false;
    std::string folderOverride;
    std::string listOverride;
};
