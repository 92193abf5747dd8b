#pragma once
// The serial link to the robot's controller boards.
//
// One plain object of fixed arrays for four channels (0..3), each on its own
// COM port with its own board type, buffer mode, robot type and speed. Every
// command is built from a byte-code template into the channel's send ring;
// the I/O worker (serviceIo) writes the head packet, waits for the board's
// reply and checks it against the reply template; the request machines that
// tick() steps drive exchanges of many packets; the motion store builds the
// image that a download sends. Every wait is counted in calls of tick(),
// never in milliseconds: the caller paces tick() (the robot session calls it
// at most once per 0.015 s).
//
// Where the board stands. The link is built against the board model of the
// project's simulated board (tests/support/board/kgiSimBoard.h): a TL-D8150
// keeps a half command until its last byte, echoes each byte of a command
// and answers each query with a value. Every queued packet therefore carries
// a mark (PacketMark) of the board command it belongs to and whether it
// ends it. After a fault the link waits the line out and looks whether the
// answer to the one byte in flight comes late:
//  - the board took every byte written (its echo came, late, and checked):
//    the link writes the rest of that command itself, from what it meant,
//    and the board is back at the end of a command (repairDone);
//  - the link cannot know (no answer at all, an echo changed on the line,
//    any fault at the transfer speed, a port that cannot be opened at it
//    after the board has switched): it writes nothing more to that board
//    (boardUnknown), and the restart record (kgiRobotGuard, guardFile)
//    keeps every later open shut until the robot has been switched off and
//    on.
// A lightly noisy line still works: a byte after an echo that checks, or
// one ahead of an echo that the byte sent follows, is noise and is
// dropped; a value followed by noise is asked again (a few times at most,
// REASK_TRIES), and the information chain, which cannot be asked for one
// value, is finished as the board expects and read again whole.
//
// The object is tens of megabytes (the motion store): always create it with
// new, never on the stack. Nothing is allocated after construction. It is
// used from one thread; the words below are public because the robot session
// and the developer page watch them directly (machine words return to 0 when
// done, linkBusy, linkLost, Cmd_Skip, robotInfo).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kgiLinkMessages.h"
#include "platform/localtime.h"

class kgiRobotLink {
public:
    static constexpr int CHANNELS = 4;
    static constexpr int RING_SLOTS = 256;
    static constexpr int SLOT_BYTES = 140;         // length byte, packet, command number
    static constexpr int COMMANDS = 154;
    static constexpr int MAX_PACKET = 130;         // the longest packet: a download block
    static constexpr int TEMPLATE_BYTES = 1 + 2 * MAX_PACKET;
    static constexpr int SERVOS = 24;
    static constexpr int INFO_WORDS = 24;
    static constexpr int MOTION_SLOTS = 32;
    static constexpr int SLOT_VALUES = 65536;
    static constexpr int IMAGE_VALUES = 65536;
    static constexpr int MAX_IMAGE_VALUES = 65535; // image positions are 16-bit on the board
    static constexpr int BASE_IMAGE_VALUES = 21732;
    static constexpr int BLOCK_VALUES = 128;
    static constexpr int STREAM_BYTES = 256;
    static constexpr int HX_ROWS = 256;
    static constexpr int HX_ROW_VALUES = 31;       // speed, 24 servo values, six extra values
    static constexpr int HX_ROW_BYTES = 200;

    // Worker passes a TL-D8150 reply may take before the attempt fails.
    static constexpr uint32_t REPLY_POLLS = 100;
    // A TL-D8150 reply counts only once the line has been silent after it
    // for this many byte times at the channel's speed (10 bits a byte): a
    // byte inside that silence belongs to no packet. At 9600 baud about
    // 4.2 ms, at 115200 about 0.35 ms.
    static constexpr uint32_t QUIET_BYTE_TIMES = 4;
    // A board answers "busy" to the status poll while it plays a motion; no
    // motion lasts anywhere near this many re-polls (about ten minutes at the
    // session's pacing), so past it the board is taken to be stuck.
    static constexpr uint32_t STATUS_REPOLL_LIMIT = 20000;
    // Link steps from a play command within which a board begins its motion:
    // until then it may still answer "idle" to the status poll, as a board
    // that has ended one does.
    static constexpr uint32_t STATUS_WAIT_TICKS = 101;
    // The board's two answers to the status poll. Any other byte is an
    // answer changed on the line: it says neither, and is asked again.
    static constexpr uint8_t STATUS_IDLE = 0x00;
    static constexpr uint8_t STATUS_PLAYING = 0xFF;
    // Unanswered HX-3 prefaces before the command behind them is dropped.
    static constexpr uint32_t PREFACE_RESEND_LIMIT = 6;
    static constexpr int LOG_LINES = 800;
    static constexpr int LOG_TEXT = 200;

    static constexpr int NO_HANDLE = -1;           // descriptor 0 is standard input

    enum BoardType { BOARD_NONE = 0, BOARD_HX1 = 1, BOARD_HX3 = 2, BOARD_TLD8150 = 3 };
    enum BufferMode { BUFFER_FILO = 0, BUFFER_FIFO = 1 };
    enum RobotType {
        ROBOT_NONE = 0, ROBOT_VRT1 = 1, ROBOT_VRT2 = 2, ROBOT_VRT1HV = 3,
        ROBOT_ZP1 = 4, ROBOT_DORUZAVO1 = 5
    };
    enum IoState {
        IO_IDLE = 0, IO_WRITE = 1, IO_WAIT = 2, IO_READ = 3, IO_GOOD = 4, IO_BAD = 5,
        IO_CHECK = 31,
        IO_FLUSH = 32,   // TL-D8150: the line is waited out after a failed packet
        IO_WAITOUT = 33  // TL-D8150: after a time-out, whether the answer comes late
        // (states 6..30 do nothing)
    };
    // The mark of a queued TL-D8150 packet: the board command it belongs to
    // (its first byte; 0 when the board model knows no command here) and
    // the packet's place in it. Set where the bytes are queued.
    struct PacketMark {
        uint8_t command;   // first byte of the board command
        uint8_t position;  // 0 the command byte, then its arguments, then its queries
        uint8_t record;    // the command's bytes as the link meant them (commandRecord)
        uint8_t flags;     // MarkFlag
    };
    enum MarkFlag : uint8_t {
        MARK_ENDS = 1,      // the last byte of its command
        MARK_QUERY = 2,     // answered with a value, not an echo
        MARK_TRANSFER = 8,  // a byte of a download at the transfer speed
        MARK_REPAIR = 16,   // written to finish a command after a fault: its
                            // answer is checked (an echo) but never used
        MARK_REASK = 32     // asks a value again that came with noise
    };
    // Positions a TL-D8150 servo takes; a position outside them is none of
    // the board's, and a pose value the link finishes with is held to them.
    static constexpr uint8_t SERVO_LOWEST = 10;
    static constexpr uint8_t SERVO_HIGHEST = 190;
    // TL-D8150 commands answered with a value of the board's, not an echo.
    static bool repliesWithValue(uint8_t cmd)
    {
        return cmd <= 23 || (cmd >= 58 && cmd <= 64) || (cmd >= 67 && cmd <= 79);
    }
    // Bytes of the longest board command: B2 and its 28 arguments.
    static constexpr int COMMAND_BYTES = 29;
    // Bytes the link may write after a fault: the rest of a command, a hold
    // for every servo and the closing byte.
    static constexpr int REPAIR_BYTES = COMMAND_BYTES + 2 * SERVOS + 1;
    // Values asked again at most in one reading (a pose read's servos, the
    // information table's 18 values).
    static constexpr int REASK_MAX = 24;
    // Times one value is asked again in a row before its exchange ends as
    // failed: a servo that keeps reporting a position outside 10..190, or a
    // value that never comes without noise. (On a line with a stray byte
    // after one answer in 3, a value fails four times in a row about once
    // in 80.)
    static constexpr uint32_t REASK_TRIES = 4;
    // The information chain's values (F0 and six queries), and the times
    // the chain is read whole before the information read fails: each
    // value needs one reading without noise.
    static constexpr int CHAIN_VALUES = 6;
    static constexpr uint32_t CHAIN_READS = 6;
    // How a fault left the board (repairDone): which command the link
    // finished.
    enum RepairDone {
        REPAIR_NONE = 0, REPAIR_COMMAND = 1, REPAIR_POSE = 2, REPAIR_PLAY = 3, REPAIR_HELD = 4
    };
    // What made the last TL-D8150 exchange fail (linkFault).
    enum LinkFault {
        FAULT_NONE = 0,
        FAULT_TIMEOUT = 1,    // no whole reply within REPLY_POLLS passes
        FAULT_BAD_REPLY = 2,  // a reply of the right length that does not read: a
                              // literal, a sum or an echo changed, a servo position
                              // outside 10..190
        FAULT_STRAY = 3,      // a byte beyond the reply, or in the silence after it
        FAULT_LATE = 4,       // no whole reply within REPLY_POLLS passes, but one that
                              // reads came in the wait-out after them
        FAULT_PORT = 5,       // the port could not be opened again to switch speed
                              // (reopenFailed says at which)
        FAULT_VALUE = 6       // a value asked again REASK_TRIES times that never came
                              // back clean or in range (badValue says which)
    };
    // How the information read and the pose read ended (infoResult,
    // poseReadResult).
    enum ExchangeResult { EXCHANGE_NONE = 0, EXCHANGE_RUNNING = 1, EXCHANGE_DONE = 2, EXCHANGE_FAILED = 3 };
    enum ReplyStatus { REPLY_BUSY = 0, REPLY_ANSWERED = 1, REPLY_FAILED = 2 };
    // How the last download of a channel ended (downloadResult).
    enum DownloadResult {
        DOWNLOAD_NONE = 0,     // no download started yet
        DOWNLOAD_RUNNING = 1,
        DOWNLOAD_DONE = 2,     // every packet answered as expected
        DOWNLOAD_REJECTED = 3, // the board refused the transfer with "X"
        DOWNLOAD_DROPPED = 4,  // a block was sent and then an answer did not read (or a
                               // stray byte came): the board may or may not hold the image
        DOWNLOAD_LOST = 5,     // the board stopped answering or the port did not reopen
        DOWNLOAD_FAILED = 6    // the transfer failed before any block was sent (an answer
                               // that did not read, or one other than "!" to the "?"):
                               // the board's motions are as they were
    };
    // Results of the request starters: 1 accepted, 0 busy (try again later).
    enum StartResult { START_BUSY = 0, START_OK = 1, START_NO_BASE_IMAGE = -1 };

    // The channel record: twelve words in the order the developer page prints.
    struct Channel {
        uint32_t BaudRate;   // 0: closed
        uint32_t PORT;       // COM port 1..16
        uint32_t HX;         // BoardType
        uint32_t Buffer;     // BufferMode
        uint32_t Request;    // packets queued
        uint32_t Send;       // packets taken by the worker (once each, not per retry)
        uint32_t Receive;    // packets answered correctly
        uint32_t Error;      // packets given up
        uint32_t Robot;      // RobotType
        uint32_t Tokusyu;    // HX-3 unsolicited messages handled
        uint32_t Power;      // 1: no reply seen (yet); 0: the board answered
        uint32_t CommStatus; // 1 while a packet is in the worker
        // Word i (0..11) in the order above.
        uint32_t word(int i) const;
    };

    struct CommandEntry {
        uint32_t reserved;       // always 0
        const uint8_t* send;     // null: the command is never sent
        const uint8_t* reply;    // null: no reply template
    };

    struct IndexEntry { int32_t offset; int32_t length; };

    struct LogLine { int32_t x; int32_t y; char text[LOG_TEXT]; };

    // What the link reads the time from. Tests fix both; the defaults read the
    // platform clocks.
    struct Clock {
        double (*seconds)();                 // monotonic seconds
        platform::LocalTime (*localTime)();  // the local calendar time
    };

    // Makes a link in storage that comes zeroed from the system (calloc),
    // so the motion store, the file buffers and the image (nearly all of
    // its 34 MB) are not written at construction: their pages are only
    // touched once used. Zeroing them page by page made every switch-on
    // wait seconds on a busy machine before its first box. Make links this
    // way; the constructor below is for storage of any other kind.
    static std::unique_ptr<kgiRobotLink> create();
    // Zeroes all of the object itself, wherever it stands (new, in place).
    kgiRobotLink();
    ~kgiRobotLink();
    // The class's storage is calloc's, handed back with free: create()
    // relies on it coming zeroed.
    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;
    kgiRobotLink(const kgiRobotLink&) = delete;
    kgiRobotLink& operator=(const kgiRobotLink&) = delete;

    // A process-wide second link, closed at exit. Nothing in the program uses
    // it; the robot session owns its own link.
    static kgiRobotLink& getInstance();

    // Where faults are shown (never null; the default writes to stderr). The
    // object is not owned and must outlive the link.
    void setMessages(kgiLinkMessages* m);
    void setClock(const Clock& c) { clock = c; }

    // --- channels and ports -------------------------------------------------
    // Opens channel on COM<port>. 0 opened; 1 the channel is already open or
    // the port failed to open; 2 another open channel holds the port. With a
    // TL-D8150 board and readInfo not 0 it also starts the information read.
    // 3: the restart record (guardFile) is set: the robot was left where the
    // link cannot know its state, and nothing is written to it until the
    // record is cleared (kgiRobotGuard::clear). 4 (OPEN_PORT_BUSY): another
    // program (or another link) holds the port; nothing was written to it.
    // portError says why the port did not open, portDevice which device
    // it was, portLockFile and portLockKeeper which lock file refused it.
    int openChannel(uint8_t ch, uint8_t port, uint8_t boardType, uint8_t bufferMode,
                    uint8_t robotType, uint32_t baudRate, uint32_t readInfo);
    // Opens a closed channel's port again at baudRate (the download's speed
    // switch: closeChannel first). 0 done, 1 not (channel still open, or the
    // port failed: then the channel stays closed).
    int reopenChannel(uint8_t ch, uint32_t baudRate);
    // Switches an open channel's port to baudRate without letting the port
    // go (the download's speed switch): no other program can take it in
    // between. SPEED_SET done; SPEED_UNSETTLED packets are still
    // outstanding and nothing changed (as closeChannel refuses then);
    // SPEED_NOT_SET the port's device has gone from its name or the line
    // refused the speed (portError says why): the channel is closed.
    enum SpeedChange { SPEED_SET = 0, SPEED_UNSETTLED = 1, SPEED_NOT_SET = 2 };
    int changeSpeed(uint8_t ch, uint32_t baudRate);
    // 0 closed (or was not open); 1 stays open because packets are still
    // outstanding. A TL-D8150 that stopped answering closes at once.
    int closeChannel(uint8_t ch);
    // Every packet of the channel answered or failed (or its TL-D8150 lost).
    bool channelSettled(uint8_t ch) const;
    void closeAll();
    static constexpr int OPEN_PORT_BUSY = 4;
    // 0 opened; 1 not (portError holds the system's reason: EBUSY when
    // another holds the port; portDevice, portLockFile and portLockKeeper
    // say where).
    int openPort(uint32_t port, uint32_t baudRate, uint32_t ch);
    void closePort(uint32_t ch);
    // Writes count bytes within 300 ms + 1 ms per byte; non-zero when every
    // byte went out.
    int writePort(const uint8_t* buf, uint32_t count, uint32_t ch);
    // Reads up to count bytes (waits about 1 ms); the number read goes to
    // bytesRead. Returns 0.
    int readPort(uint8_t* buf, uint32_t count, uint32_t ch);
    // 0 while the channel has packets queued or unanswered, else the outcome
    // of the last one: 1 answered, 2 failed.
    uint32_t replyStatus(uint32_t ch) const;
    uint32_t hxMachinesBusy(uint32_t ch) const;

    // --- command table and packet builder -----------------------------------
    // 1 when the ring has fewer than count free slots.
    uint32_t queueIsFull(uint32_t count, uint32_t ch) const;
    // Free slots of the ring (it keeps one slot empty: at most 255 packets).
    uint32_t freeSlots(uint32_t ch) const;
    // Builds one packet of command into the ring (on an HX-3 channel the
    // number is command + 100). Returns 1 when queued; 0 when the command has
    // no send template or the ring is full, in which case nothing queued is
    // touched, the refusal counts in Cmd_Skip and "Que_Buffer Overflow!" is
    // shown. Callers check room first (queueIsFull) for strings of packets.
    int enqueueCommand(uint8_t command, uint32_t ch);
    // Puts b into the stream buffer and queues command 56, which sends it.
    int streamByte(uint8_t b, uint32_t ch);

    // --- servo tables and pose -----------------------------------------------
    int setServo(uint8_t servo, int32_t value, uint32_t ch);
    int adjustServo(uint8_t servo, int32_t delta, uint32_t ch);
    int incServo(uint8_t servo, uint32_t ch);
    int decServo(uint8_t servo, uint32_t ch);
    // Stores the TL-D8150 speed level 1..15 and sends it.
    int sendSpeed(uint8_t level, uint32_t ch);
    // Sends the channel's whole pose at speed. Mode 1 waits for the board to
    // finish its motion before the closing byte. 1 queued, 0 refused.
    int sendPose(uint8_t speedByte, int32_t mode, uint32_t ch);

    // --- worker and machines --------------------------------------------------
    // Writes and reads the ports: one step of every open channel's worker.
    void serviceIo();
    // One step of every request machine, then serviceIo.
    void tick();
    int startPoseRead(uint32_t ch, int32_t mode);
    int stopPoseRead(uint32_t ch);
    // Whether a pose read in mode (0..2) reads servo back from the board:
    // it reads whole banks of six, so also servos it does not release.
    static bool poseReadReads(int32_t mode, int servo);
    int startInfoRead(uint32_t flag, uint32_t ch);
    int queueCommand53(uint32_t ch);
    int sendRemoteControl(uint32_t motion, uint32_t ch);
    // Asks a TL-D8150 whether it still plays a motion (its status, B0): the
    // worker asks again at each step while the board answers busy
    // (STATUS_PLAYING) or with a byte that is neither of its answers, so
    // the queue empties only once it reports idle (STATUS_IDLE), or once
    // statusRepollLimit such answers have ended the wait ("Board Busy Time
    // Out!", statusWaitEnded). boardStatus then holds the last answer, and
    // statusBusyHeard whether any answer to this poll said busy (readable
    // while the poll is still asked). 1 queued; 0 refused: another exchange
    // runs, or the ring is full.
    int pollBoardStatus(uint32_t ch);
    // The caller waits no longer for the board's status (communication
    // goes off): the poll pollBoardStatus started is not asked again once
    // the board has answered it (a half command is finished first), so the
    // queue empties at once. statusWaitEnded is not set: the link gave up
    // on nothing. The next poll, pollBoardStatus's or a request machine's,
    // asks as before.
    void endStatusPoll(uint32_t ch);
    // Downloads the image of the last buildRemoteFile. 1 started, 0 busy.
    // Watch download (back to 0) and then downloadResult for the outcome.
    // Each download started, this one and the base image's, drops the kept
    // image (keepWrittenImage).
    int startDownload(int32_t unused, uint32_t playNumber, uint32_t ch);
    // Downloads the base image from baseImageFile. 1 started, 0 busy,
    // START_NO_BASE_IMAGE when the file is missing or malformed: do not retry.
    int startBaseImageDownload(int32_t unused, uint32_t playNumber, uint32_t ch);
    uint32_t isIdle(uint32_t ch);
    // The request machines are at 0 and no repair runs after a fault.
    bool machinesIdle(uint32_t ch) const;
    // The caller has stopped waiting for an exchange that never ended: if
    // anything of it is still outstanding, where the board stands cannot be
    // known, and the board is given up as after a fault (nothing more is
    // written, the restart record is set, linkLost). Otherwise only
    // linkLost is set.
    void abandonExchange(uint32_t ch);
    // Sets the restart record (guardFile, when there is one) for the board
    // on channel ch: what left it where the editor cannot know its state,
    // for a person who finds the file. guardNotSaved, guardError and
    // guardKeptAt then tell where it was kept.
    void keepRestartRecord(uint32_t ch, const char* what);
    // Fills the download block template (65, or 66 for the last block) with
    // the 128 image values of blockIndex and queues it; the download machine's
    // step, open for checking the packets it builds.
    void queueBlock(uint32_t ch);
    int startServoGroup(uint32_t row, uint32_t ch);
    int queueEndByte(uint32_t ch);
    int startPlayMotion(uint32_t motion, uint32_t ch);
    int startPlayMotionB(uint32_t motion, uint32_t ch);
    int startPlayMotion80(uint32_t motion, uint32_t ch);
    int startPlayMotionB80(uint32_t motion, uint32_t ch);

    // --- motion store and image ------------------------------------------------
    // Stores fileBuffer as motion slot n (1..32), or empties it with remove.
    // 0 when refused: slot outside 1..32, a count outside what a slot holds,
    // an image that would exceed 65,535 values, or removing an empty slot.
    int setMotionSlot(uint32_t slot, uint32_t remove, uint32_t ch);
    // Builds the download image. 1: it is not the kept image (keepWrittenImage)
    // value for value and in length, the time stamp aside, or none is kept;
    // it is stamped now. 0: it is the kept image, and takes that image's
    // stamp too, so that it is every value the board holds; 0 also when
    // nothing was built (busy, or the slots together are too long): check
    // machinesIdle and the room (setMotionSlot) first to tell them apart.
    // The sums (Befor_Send_Sum, and Save_Befor_Send_Sum for the kept image)
    // are for the developer page only: two images with the same sum can
    // differ (a mirrored motion swaps values between twin servos).
    int buildRemoteFile(uint32_t flag, uint32_t unused, uint32_t ch);
    // Keeps a copy of the image the last download sent, once it has ended
    // DOWNLOAD_DONE: the board holds that image. False (nothing kept) for a
    // download running or not ended so. Every download started drops the
    // copy (the board's memory is being written), and so does dropKeptImage.
    bool keepWrittenImage(uint32_t ch);
    // Drops the kept image: the next build counts as new.
    void dropKeptImage(uint32_t ch);
    // Whether an image is kept.
    bool hasKeptImage(uint32_t ch) const { return keptLength[ch] > 0; }
    // True when data is a usable base image: 21,732 bytes whose length field
    // (positions 14 and 15) says so.
    static bool isBaseImage(const uint8_t* data, size_t size);

    // --- developer page -----------------------------------------------------
    // Virtual-key codes the page acts on.
    enum Key {
        KEY_ENTER = 0x0D, KEY_END = 0x23, KEY_HOME = 0x24, KEY_LEFT = 0x25, KEY_UP = 0x26,
        KEY_RIGHT = 0x27, KEY_DOWN = 0x28, KEY_A = 0x41, KEY_B = 0x42, KEY_D = 0x44,
        KEY_E = 0x45, KEY_F = 0x46, KEY_L = 0x4C, KEY_P = 0x50, KEY_R = 0x52, KEY_S = 0x53,
        KEY_W = 0x57, KEY_NUM0 = 0x60, KEY_NUM1 = 0x61, KEY_NUM6 = 0x66, KEY_NUM9 = 0x69,
        KEY_NUM_PLUS = 0x6B, KEY_NUM_MINUS = 0x6D, KEY_F1 = 0x70, KEY_F4 = 0x73,
        KEY_F5 = 0x74, KEY_F6 = 0x75, KEY_F7 = 0x76, KEY_F8 = 0x77
    };
    void logLine(int32_t x, int32_t y, const char* text);
    void clearLog() { logCount = 0; }
    // Key state fed by the window (virtual-key codes 0..255).
    void setKeyState(uint8_t key, bool down) { keyIsDown[key] = down ? 1 : 0; }
    int keyPressed(uint8_t key);
    int keyDown(uint8_t key) const { return keyIsDown[key]; }
    // One frame of the page: logs the lines and acts on the keys pressed.
    void showDebugPage();
    // Copies sample motion k into fileBuffer. No samples ship with the
    // program: logs "no sample" and returns 0.
    int loadSampleMotion(uint32_t k, uint32_t ch);

    // ====== data ======
    // Configuration read when used, relative to the base directory (the
    // current directory): the user's port map and the base image.
    std::string portMapFile;
    std::string baseImageFile;
    // The restart record (kgiRobotGuard); empty: none is kept (the link
    // still writes nothing more to a board it lost track of).
    std::string guardFile;
    // When the link gave a board up, whether its record could be written
    // in no file (it still holds for this process), the system's reason
    // guardFile could not be written (0 when it was), and the file that
    // keeps the record (guardFile, or its copy in the user's state folder,
    // kgiRobotGuard::userCopy; empty when none does).
    uint32_t guardNotSaved;
    int32_t guardError;
    std::string guardKeptAt;
    // Busy answers to the status poll before the board counts as stuck
    // (STATUS_REPOLL_LIMIT; tests shorten it).
    uint32_t statusRepollLimit;

    int portHandle[CHANNELS];
    // The system's reason the channel's port last failed to open (0: none).
    int32_t portError[CHANNELS];
    // The device the channel's port last led to (empty: the port number
    // names none); when a lock file refused it (portError EBUSY), that
    // file and the process number it names (0: none), else empty and 0.
    std::string portDevice[CHANNELS];
    std::string portLockFile[CHANNELS];
    long portLockKeeper[CHANNELS];
    int32_t readResult[CHANNELS];
    int32_t writeResult[CHANNELS];
    uint32_t bytesRead[CHANNELS];
    uint64_t wireOut[CHANNELS];     // bytes written to the port
    uint64_t wireIn[CHANNELS];      // bytes taken from the port (read or discarded)

    uint8_t Q_Write[CHANNELS];
    uint8_t Q_Read[CHANNELS];
    uint32_t textCursor[CHANNELS];
    uint32_t sendPhase[CHANNELS];
    uint32_t sendPhaseIdle[CHANNELS];
    uint32_t lastResult[CHANNELS];
    Channel channel[CHANNELS];
    uint8_t queue[CHANNELS][RING_SLOTS][SLOT_BYTES];
    uint8_t streamPos[CHANNELS];
    uint8_t streamBuf[CHANNELS][STREAM_BYTES];

    uint8_t cmdVar[CHANNELS][256];       // 8-bit command variables by kind
    uint16_t cmdVar16[CHANNELS][256];    // 16-bit variables by the first kind of the pair
    char cmdText32[CHANNELS][32];
    char cmdText65[CHANNELS][65];
    char text24[CHANNELS][24];           // HX-3 unsolicited message text
    CommandEntry commandTable[COMMANDS];
    uint8_t speed[CHANNELS];
    uint8_t servo8[CHANNELS][SERVOS];
    uint16_t servo16[CHANNELS][SERVOS];
    int32_t servoChanged[CHANNELS][SERVOS];
    uint8_t servoSelect[CHANNELS][SERVOS];
    uint32_t Cmd_Skip[CHANNELS];
    uint32_t linkLost[CHANNELS];
    // TL-D8150 faults: the last one (LinkFault) and how many exchanges failed;
    // faultInMachine is 1 when the information read, the pose read or the
    // download was the exchange (its own result tells the outcome), 0 when
    // it was plain packets (a pose, a remote-control play, servo changes).
    uint32_t linkFault[CHANNELS];
    uint32_t faultCount[CHANNELS];
    uint32_t faultInMachine[CHANNELS];
    // The speed a reopen of the channel's port failed at, the transfer
    // speed's switch or the way back from it (0: none since it opened).
    uint32_t reopenFailed[CHANNELS];
    // Whether such a failed reopen is shown in a box of the link's own
    // ("Hi_Spd COM Open Fail!" / "Error - 002", "Lo_Spd COM Open Fail!" /
    // "Error - 003"). The robot session turns it off: it tells the port in
    // plain words in the box of the lost link that always follows.
    bool reopenBoxes;
    // Whether the give-up on a board that keeps answering busy is shown in
    // a box of the link's own ("Board Busy Time Out!" / "Error - 005"). The
    // robot session turns it off: it tells the give-up itself, with what
    // the person is to do.
    bool busyTimeoutBoxes;

    // I/O worker
    uint32_t ioState[CHANNELS];
    uint32_t retryCount[CHANNELS];
    uint32_t inFlight[CHANNELS];
    uint32_t replyLength[CHANNELS];
    uint8_t headPacket[CHANNELS][SLOT_BYTES];
    uint32_t pollCount[CHANNELS];
    uint8_t statusRewind[CHANNELS];
    uint8_t boardStatus[CHANNELS];
    uint8_t statusBusyHeard[CHANNELS];   // an answer since the last poll began said busy
    uint32_t blockRejected[CHANNELS];
    // The board's answer when it refused the transfer ("X" to a block or to
    // the "?", or any other answer than "!" to the "?"); 0 when none.
    uint8_t refusalByte[CHANNELS];
    uint32_t noReply[CHANNELS];
    uint32_t waitCount[CHANNELS];
    uint32_t passCount[CHANNELS];
    uint32_t writeCount[CHANNELS];
    uint32_t dropCount[CHANNELS];
    uint32_t prefaceResends[CHANNELS];
    uint32_t hxMessageState[CHANNELS];
    uint32_t statusRepolls[CHANNELS];    // answers in a row to the status poll other than idle
    uint32_t statusWaitEnded[CHANNELS];  // the worker stopped polling a busy status
    uint32_t statusPollEnding[CHANNELS]; // endStatusPoll: the poll under way is the last
    uint32_t waitoutPolls[CHANNELS];     // passes of the wait for a late answer
    // Where the board stands, by the marks of the packets it answered.
    PacketMark slotMark[CHANNELS][RING_SLOTS];
    PacketMark headMark[CHANNELS];       // the mark of the packet in the worker
    uint8_t commandRecord[CHANNELS][256][COMMAND_BYTES];
    uint8_t nextRecord[CHANNELS];
    PacketMark queuedAt[CHANNELS];       // the mark of the last packet queued
    uint8_t lastValue[CHANNELS];         // the last value a query brought (raw)
    uint32_t sequenceOpen[CHANNELS];     // an FA answered and no FB since
    uint8_t released[CHANNELS][SERVOS];  // servos an E8 released and no E7 held
    // 1: the link cannot know where the board stands and writes nothing
    // more to it (the restart record is written).
    uint32_t boardUnknown[CHANNELS];
    // The bytes written after a fault to bring the board back to the end of
    // a command (one at a time), and how far they are.
    uint8_t repairBytes[CHANNELS][REPAIR_BYTES];
    PacketMark repairMarks[CHANNELS][REPAIR_BYTES];
    uint32_t repairCount[CHANNELS];
    uint32_t repairNext[CHANNELS];
    uint32_t repairing[CHANNELS];        // 1 while the repair runs
    uint32_t repairDone[CHANNELS];       // RepairDone of the last fault
    // Values that came with noise, asked again once the reading is through:
    // the servo of a bank read, or the information table's query (its
    // command number and argument). They belong to the running exchange
    // and go with it.
    uint8_t reaskCommand[CHANNELS][REASK_MAX];
    uint8_t reaskArgument[CHANNELS][REASK_MAX];
    uint32_t reaskCount[CHANNELS];
    // How often each value of the running exchange has been asked again in
    // a row (an answer that reads clears its count).
    uint8_t triedCommand[CHANNELS][REASK_MAX];
    uint8_t triedArgument[CHANNELS][REASK_MAX];
    uint8_t triedCount[CHANNELS][REASK_MAX];
    uint32_t triedValues[CHANNELS];
    // A value was asked again REASK_TRIES times in vain: the exchange ends
    // as failed once it has finished the board's command (FAULT_VALUE).
    uint32_t reaskSpent[CHANNELS];
    // That value: the servo whose position it was (-1: a value of the
    // robot's information), the byte last read, and whether it lay outside
    // SERVO_LOWEST..SERVO_HIGHEST (else it came with noise each time).
    int32_t badValueServo[CHANNELS];
    uint8_t badValue[CHANNELS];
    uint32_t badValueOutOfRange[CHANNELS];
    // The information chain of the running read: the values read without
    // noise (a bit per value), what they were, and the readings so far.
    uint32_t chainKnown[CHANNELS];
    uint8_t chainValue[CHANNELS][CHAIN_VALUES];
    uint32_t chainReads[CHANNELS];
    // The words of robotInfo the running information read has read cleanly
    // from the board (a bit per word): it ends done only with all it reads.
    uint32_t infoWordsRead[CHANNELS];
    // The answer the worker took last, until the next write. A byte the
    // line brings before that write, other than the answer, may have come
    // right behind it, or the answer may have been a stray byte just ahead
    // of the board's own (strayAfterAnswer): a value is then not used, and
    // a byte that would be sent on is sent by no one.
    uint32_t answerOpen[CHANNELS];
    PacketMark answerMark[CHANNELS];
    uint8_t answerCommand[CHANNELS];
    uint8_t answerByte[CHANNELS];
    uint8_t answerReplaced[CHANNELS];    // a servo read's position before the answer
    uint32_t noiseDropped[CHANNELS];     // noise bytes dropped after answers that checked
    // A byte other than the echo came first: the echo is waited for
    // behind it (the byte was noise), else that byte stands as a changed
    // echo.
    uint32_t echoAwaited[CHANNELS];
    uint8_t rxSmall[CHANNELS][32];
    uint8_t rxBuf[CHANNELS][256];
    uint8_t rxCopy[CHANNELS][256];
    uint32_t prefaceWait;

    // request machines
    uint32_t poseRead[CHANNELS];
    uint32_t poseReadMode[CHANNELS];
    uint32_t servosHeld[CHANNELS];
    uint32_t infoRead[CHANNELS];
    uint32_t infoReadFlag[CHANNELS];
    uint32_t infoResult[CHANNELS];       // ExchangeResult of the last information read
    uint32_t poseReadResult[CHANNELS];   // ExchangeResult of the last pose read
    // Whole readings of the running pose read: every bank it asks for
    // answered, so servo8 holds the board's values for the servos it reads
    // (poseReadReads). Counts on from 0 at each start.
    uint32_t poseReadRounds[CHANNELS];
    uint32_t poseRoundQueued[CHANNELS];  // 1 while a reading is in the ring
    uint32_t robotInfo[CHANNELS][INFO_WORDS];
    uint32_t poseWait[CHANNELS];
    uint32_t download[CHANNELS];
    uint32_t downloadWait[CHANNELS];
    uint32_t poseWaitCount[CHANNELS];    // poseWait's own tick counter
    uint32_t playAfterDownload[CHANNELS];
    uint32_t blockIndex[CHANNELS];
    uint32_t downloadResult[CHANNELS];
    uint32_t blockSent[CHANNELS];        // 1 once a block of the running download was written
    uint32_t servoGroup[CHANNELS];
    uint32_t servoGroupIndex[CHANNELS];
    uint32_t servoGroupWait[CHANNELS];
    uint32_t linkBusy[CHANNELS];
    uint32_t idleCount[CHANNELS];
    uint32_t hxMachineA[CHANNELS];
    uint32_t hxMachineB[CHANNELS];
    uint32_t hxPoseRead[CHANNELS];
    uint32_t hxMotion[CHANNELS];         // motion number m of machine A or B
    uint32_t hxByteRows[CHANNELS];       // 1: rows are one byte each (the "80" starters)
    uint32_t hxMarker[CHANNELS];         // rows carry numbered extra values
    uint32_t hxRow[CHANNELS];
    uint32_t hxRowCount[CHANNELS];
    uint16_t hxSavedWord[CHANNELS];
    uint16_t hxSavedServo[CHANNELS][SERVOS];
    uint8_t hxSavedSpeed[CHANNELS];
    uint16_t hxRows[CHANNELS][HX_ROWS][HX_ROW_VALUES];
    uint16_t hxRowsOut[CHANNELS][HX_ROWS][HX_ROW_VALUES];
    uint8_t hxRowBytes[CHANNELS][HX_ROW_BYTES];
    uint32_t tickCount;

    // motion store and image
    int32_t fileBuffer[CHANNELS][SLOT_VALUES];
    int32_t motionStore[CHANNELS][MOTION_SLOTS][SLOT_VALUES];
    int32_t slotLength[CHANNELS][MOTION_SLOTS];
    IndexEntry R_Index_Tbl[CHANNELS][MOTION_SLOTS];
    uint32_t Remo_File_Tbl[CHANNELS][IMAGE_VALUES];
    int32_t imageLength[CHANNELS];
    int32_t bytesToSend[CHANNELS];
    int32_t Befor_Send_Sum[CHANNELS];
    int32_t Save_Befor_Send_Sum[CHANNELS];
    // The image kept by keepWrittenImage, as it was sent (length 0: none).
    uint32_t keptImage[CHANNELS][IMAGE_VALUES];
    int32_t keptLength[CHANNELS];
    uint8_t baseImageBytes[BASE_IMAGE_VALUES + 1];

    // developer page
    LogLine log[LOG_LINES];
    int32_t logCount;
    uint32_t keyCount[256];
    uint8_t keyIsDown[256];
    uint32_t pageChannel;
    uint32_t pageNumber;
    uint32_t servoCursor[CHANNELS];
    uint32_t commandCursor[CHANNELS];
    uint32_t motionNumber[CHANNELS];
    uint32_t playNumber[CHANNELS];
    uint32_t motionCursor[CHANNELS];
    uint32_t editMode;
    uint32_t repeatDownloadTest[CHANNELS];
    uint32_t alternatePlayTest[CHANNELS];
    uint32_t rowPlayback[CHANNELS];
    uint32_t rowPlaybackWait[CHANNELS];

private:
    // Whether the storage a link is made in is known to be zero: ZEROED
    // only from create(), whose storage comes from the class's operator new.
    enum class Storage { ANY, ZEROED };
    explicit kgiRobotLink(Storage storage);

    void installTemplates();
    void buildPacket(const uint8_t* tpl, uint32_t ch, uint8_t* slot);
    uint32_t usedSlots(uint32_t ch) const;
    void showMessage(const char* title, const char* text);

    // The I/O worker (kgiRobotLinkWorker.cpp).
    void serviceChannel(uint32_t ch);
    void stepIo(uint32_t ch, bool& cont, uint32_t& writesThisCall);
    void checkReply(uint32_t ch);
    void settleGood(uint32_t ch);
    void retryOrDrop(uint32_t ch);
    void dropHead(uint32_t ch);
    void advanceRing(uint32_t ch);
    void settleRefusal(uint32_t ch, uint8_t answer);
    void storeReply(uint32_t ch);
    uint32_t quietMicroseconds(uint32_t ch) const;
    void storeReplyByte(uint32_t ch, uint8_t kind, uint8_t b);

    // The worker when the line misbehaves: noise, strays, late or missing
    // answers, failed exchanges (kgiRobotLinkFaults.cpp).
    // Ends the exchange as failed (and, with halt, gives the board up).
    // withPacket: the packet in the worker is given up with it (counted as
    // failed); false when the fault came between packets.
    void failExchange(uint32_t ch, uint32_t fault, bool halt, bool withPacket = true);
    void endMachines(uint32_t ch, uint32_t downloadEnd);
    void settleNoisyValue(uint32_t ch, bool outOfRange);
    // Whether a value of query cmd (mark m) is sent back to the board by
    // the next packet: a value of the information chain before its last.
    static bool chainGoesOn(uint8_t cmd, const PacketMark& m);
    // The accepting answer of a transfer packet (cmd 55, 65, 66) that b
    // may have stood in for: the board's other answer came with it.
    static bool otherTransferAnswer(uint8_t cmd, uint8_t b);
    // Reads what the line brought between packets; true when a byte of it
    // puts the last answer in doubt so that the board must be given up.
    bool takeStrays(uint32_t ch);
    // Reads what is waiting (at most rxSmall's size) into rxSmall without
    // waiting; the number read.
    uint32_t readWaiting(uint32_t ch);
    bool strayAfterAnswer(uint32_t ch, uint8_t b);
    void noteAnswer(uint32_t ch);
    void noteInfoWord(uint32_t ch, uint8_t cmd, const PacketMark& m, bool read);
    void endWaitout(uint32_t ch, const uint8_t* late, uint32_t count);
    bool lateAnswerReads(uint32_t ch, uint8_t answer) const;
    void noteChainValue(uint32_t ch, uint8_t cmd, bool clean);

    // The board model (kgiRobotLinkBoard.cpp).
    void markQueued(uint32_t ch, uint8_t command, const uint8_t* slot);
    void noteAnswered(uint32_t ch, const PacketMark& m, const uint8_t* packet);
    void haltBoard(uint32_t ch, uint32_t fault);
    void startRepair(uint32_t ch, const PacketMark& m);
    void stepRepair(uint32_t ch);
    enum ReaskResult { REASK_QUEUED, REASK_NOT_ALONE, REASK_SPENT };
    ReaskResult addReask(uint32_t ch, const PacketMark& m, uint8_t command);
    bool reaskKey(uint32_t ch, const PacketMark& m, uint8_t command, uint8_t* argument) const;
    void forgetTries(uint32_t ch, const PacketMark& m, uint8_t command);
    bool queueReasks(uint32_t ch);
    void clearReasks(uint32_t ch);

    void failReading(uint32_t ch);
    void stepPoseRead(uint32_t ch);
    void stepInfoRead(uint32_t ch);
    void stepPoseWait(uint32_t ch);
    void stepDownload(uint32_t ch);
    // Queues the status poll's two packets (the ring has room for them)
    // and forgets what the last poll heard.
    void queueStatusPoll(uint32_t ch);
    // A request machine's wait for the board to end what it plays (states
    // 34 and 36 of the pose wait and of the play after a download): once
    // the board has said "busy", it has ended only when it has answered
    // "idle" to two polls in a row with no "busy" between them, so that a
    // "busy" changed on the line into an "idle" ends nothing. The machine's
    // next state: s itself, the other of the two, or 35 (ended).
    uint32_t stepStatusEnd(uint32_t s, uint32_t ch);
    void stepServoGroup(uint32_t ch);
    void stepPendingServos(uint32_t ch);
    void stepHxMachine(uint32_t ch, bool writer);
    void stepHxPoseRead(uint32_t ch);
    bool switchSpeed(uint32_t ch, uint32_t baudRate);
    int startImageDownload(uint32_t playNumber, uint32_t ch);
    void stampImage(uint32_t ch);
    void padImage(uint32_t ch);
    bool loadBaseImage(uint32_t ch);

    void debugPageKeys();
    void debugPageLines();
    void stepDebugTests();

    kgiLinkMessages* messages;
    kgiLinkStderrMessages stderrMessages;
    Clock clock;
    uint8_t templates[2 * COMMANDS][TEMPLATE_BYTES];
};
