#pragma once
// A simulated TL-D8150 controller board on a pseudo-terminal pair, for the
// serial link's tests and benchmarks. The link opens the slave side (point
// its port map at devicePath()); the board owns the master side, reads what
// the link writes and answers as the board does.
//
// Speed: the board keeps its own speed (9600, and 115200 during a download)
// and reads the speed the link set on the line for every byte it takes; a
// byte sent at the other speed is garbled: it is counted and not answered.
//
// Protocol, one byte each way at 9600 (every byte is echoed unless said):
//   FA, FB            start and end of a sequence
//   B2 sp EB 00 18 p0..p23   a pose (24 positions)
//   B0, then any byte answered by the status: 0 idle, FF while playing
//   E8 s / E7 s       release / hold servo s
//   D7+g, then six bytes answered by the positions of servos 6g..6g+5
//   D2 s, then one byte answered by the position of servo s
//   F8 a b n          with a = 40, b = 01: play motion n (see playPolls below)
//   E6 s v            set servo s to v;  E9 l  speed level l
//   F0, then six bytes answered by info[0..5]
//   F7 a 04, then one byte answered by tableValue(a)   (our choice: a - 0xF0 + 0x30)
//   F2 k 00, then one byte answered by byte k of the last image received (0 before any)
//   EC                switch to 115200 for a download:
//                       two length bytes (echoed), "?" answered "!", then blocks of 128
//                       values + their sum + "?" answered "!" ("X" when the sum is wrong),
//                       the last block (128 values + sum over its first 127) answered "E";
//                       then back to 9600 and the image is kept.
// A query (the byte that a D7+g, D2, F0, F7, F2 or B0 asks for) is 00, except in
// the information read, where each query after the first repeats the byte
// answered last (the chain: the board cannot be asked again from its start
// while it waits for the rest of it).
// A command is kept half until its last byte: whatever comes next is taken
// as its rest. Switching the robot off and on (powerCycle) forgets it.
//
// Protocol check: the board counts every byte that has no place in the
// protocol where it arrives (outOfPlace): a byte at the other speed; a byte
// sent before the board has answered the last one (the link must wait for
// each answer); in the idle state a byte that is no command (a query with no
// request before it, say); a query other than 00 where 00 is asked for; a
// command's fixed argument that is wrong (B2's EB 00 18, F7's 04, F2's 00, a
// servo number past 23); a position outside 10..190 (B2's 24, E6's value);
// a chain query that is not the byte the board answered last; at 115200
// anything but "?" after the two length bytes. Bytes taken as a command's arguments or a block's data can be
// anything else. (A byte sent before the board has answered the last one
// is seen while an answer is held back, late, or on its way behind a stray
// byte.)
//
// Single-threaded use: call serve() after each link step (see kgiBoardPump.h);
// or start() the board's own thread, for tests of code that paces the link.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

class kgiSimBoard {
public:
    // Faults to inject; all off by default. Counters count answers/polls.
    struct Faults {
        bool silent = false;          // read everything, answer nothing
        int wrongAnswers = 0;         // the next n answers are wrong (byte ^ 0x5A)
        int surplusBytes = 0;         // the next n answers get one byte more
        int lateAnswers = 0;          // the next n answers are held back ...
        int lateServes = 0;           // ... for this many serve() calls
        int busyPolls = 0;            // status polls answered busy (-1: for ever)
        bool dropSpeedSwitch = false; // stay at 9600 after EC
        int rejectBlock = -1;         // download block answered "X"
        // The n-th answer from now (0: the next) is held back until
        // releaseHeld(): an answer as late as the test wants it.
        int holdAnswer = -1;
        // The answer to the "?" that opens a download; any other than "!"
        // refuses the transfer, and the board goes back to 9600.
        uint8_t questionAnswer = '!';
        // The n-th answer from now (0: the next) has a byte the board does
        // not owe (strayByte) just ahead of it: the stray byte goes out at
        // once, the answer one byte time later (about 1 ms at 9600), as a
        // real line would bring them. A byte the link writes in between
        // came before the answer, and counts as out of place.
        int strayAhead = -1;
        uint8_t strayByte = 0x3C;
        // The n-th answer from now (0: the next) comes back changed on the
        // line: as changedTo, or when that is -1 with bits flipped (^ 0x5A).
        int changeAnswer = -1;
        int changedTo = -1;
        // Once the board has taken this many download blocks (counted as
        // blocksReceived() counts them), it answers nothing more: the line
        // cut in the middle of a transfer.
        int silentAfterBlocks = -1;
        // The n-th answer from now (0: the next) is followed at once by
        // strayByte: a byte in the quiet gap after the answer.
        int strayAfter = -1;
        // The same after each of these answers (counted from setFaults, 0
        // the first one written).
        std::vector<int> strayAfterEach;
        // A lightly noisy line: after every noiseEvery-th answer, or after
        // an answer with a chance of one in noiseOneIn (drawn from
        // noiseSeed), a stray byte of a value drawn from the seed follows
        // the answer at once. 0: never.
        int noiseEvery = 0;
        int noiseOneIn = 0;
        unsigned noiseSeed = 1;
        // The noisy line begins after this many answers (they are not
        // counted for noiseEvery, nor drawn for).
        int quietAnswers = 0;
        // The noisy line's stray byte comes right ahead of the answer
        // instead of after it.
        bool noiseAhead = false;
        // A servo stuck where it cannot be: servo stuckServo reports
        // stuckAt to every read, whatever it was set to. -1: none.
        int stuckServo = -1;
        uint8_t stuckAt = 200;
        // The n-th status poll answered from now (0: the next) comes back
        // as statusAs, whatever the board says (a byte changed on the
        // line); the board's motion goes on as for its own answer.
        int changeStatus = -1;
        uint8_t statusAs = 0x01;
    };

    // A byte the board took: at the speed it came at, and when (seconds of
    // the monotonic clock, platform::monotonicSeconds, as the board read it).
    struct Received { uint8_t byte; unsigned baud; bool garbled; double at; };

    kgiSimBoard();
    ~kgiSimBoard();
    kgiSimBoard(const kgiSimBoard&) = delete;
    kgiSimBoard& operator=(const kgiSimBoard&) = delete;

    // Device path of the slave side, for the link's port map. Empty when no
    // pseudo-terminal could be had.
    const std::string& devicePath() const { return slavePath; }
    // A device path for the port map that opens only while the board is at
    // 9600: an adapter that cannot run at the transfer speed. It is a
    // link of the board's own to the device, taken away when the board
    // switches to 115200 (EC) and put back once it is at 9600 again (after
    // the transfer, or powerCycle). Empty when it could not be made.
    std::string slowOnlyPath();
    bool ok() const { return master >= 0; }

    // Takes every byte waiting, waiting (bounded) until bytesIn() reaches
    // expectedIn, and answers. Returns the number of bytes taken.
    size_t serve(uint64_t expectedIn = 0, int timeoutMs = 2000);
    // Writes a byte nobody asked for (a stray byte on the line), at once,
    // whatever the link is doing: a test that steps the link itself sends
    // it between two steps of its choice.
    void sendStray(uint8_t b);
    // Sends the answers held back by Faults::holdAnswer now.
    void releaseHeld();
    // The same with a stray byte just ahead of them, in one write: the link
    // finds the stray byte and the answer waiting together.
    void releaseHeldBehind(uint8_t stray);
    // The next answer the board gives, whatever it answers (a block of a
    // download, a value of a read), is held back until releaseHeld(); the
    // faults set stay as they are. For a test that must act while an
    // exchange of the link waits: the link cannot move on before the test
    // releases the answer, however fast or slow either side runs. (The
    // link waits kgiRobotLink::REPLY_POLLS of its steps, at most one an
    // idle pass, before an answer counts as late: hold one only for fewer
    // passes than that.)
    void holdNextAnswer();
    // The robot switched off and on: no half command, nothing held back,
    // every servo held, 9600 baud. The positions and the image stay.
    void powerCycle();
    // Whether an answer is held back.
    bool holding();

    void start();  // answers in its own thread until stop()
    void stop();

    // Waits until every board answering in its own thread in this process
    // has ended a pass over its line that began after the last call (at
    // most about two seconds), and what it answered has reached the link's
    // end of the line. A test clock that moves the link on by a step at
    // each reading calls it, so that the board's thread keeps pace with the
    // link's steps however busy the machine is, as a real board keeps pace
    // with real time.
    static void keepPace();

    // Reading these while the thread runs is safe (they copy under the lock).
    Faults faults();
    void setFaults(const Faults& f);
    uint64_t bytesIn();
    uint64_t bytesOut();
    unsigned speed();
    std::vector<Received> received();
    std::vector<uint8_t> image();          // the last complete download
    // Another program has written the board behind the link's back: the
    // image it stores is now `bytes`.
    void replaceImage(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> pose();           // 24 positions
    unsigned garbled();
    // Bytes out of their place in the protocol (see above), and what each was.
    unsigned outOfPlace();
    std::vector<std::string> outOfPlaceLog();
    unsigned statusPolls();
    // The motion being played (or not begun yet) ends now: the next status
    // poll is answered "idle".
    void endMotion();
    // The motion of the last play command, not begun yet, begins now: the
    // idle polls and seconds it had left are cut short.
    void beginMotion();
    // When the board last answered a status poll "busy" (seconds of the
    // monotonic clock, as received() times bytes); 0 when it never has.
    double lastBusyAnswerAt();
    // When the motion of the last play command ended, by its own count or
    // time: the moment of the first status poll that found it over (as
    // above); 0 while it has not.
    double motionEndedAt();
    unsigned blocksReceived();
    void clearReceived();
    // Motions started by F8 40 01 n (their numbers n), in order.
    std::vector<uint8_t> played();
    // Servos an E8 released and no E7 has held since.
    std::vector<int> releasedServos();
    // Stray bytes the noisy line has put after answers.
    unsigned noiseSent();

    // Values the board reports, settable by tests.
    uint8_t info[6] = {1, 2, 3, 4, 5, 6};
    uint8_t servo[24];
    // After a play command the board answers "idle" to its first
    // playIdlePolls status polls, and until playIdleSeconds have passed
    // since the command (a motion not begun yet, as a real board may
    // answer); then "busy" for playPolls polls, or, with playSeconds above
    // 0, for that many seconds from the moment the motion began (the end of
    // playIdleSeconds, or the first poll after the idle ones). Then "idle".
    int playPolls = 3;
    int playIdlePolls = 0;
    double playIdleSeconds = 0.0;
    double playSeconds = 0.0;
    static uint8_t tableValue(uint8_t a) { return static_cast<uint8_t>(a - 0xF0 + 0x30); }

private:
    enum Mode {
        IDLE, ECHO_THEN, ANSWER_STATUS, ANSWER_BANK, ANSWER_SERVO, ANSWER_INFO,
        ANSWER_TABLE, ANSWER_IMAGE, DL_LENGTH, DL_QUESTION, DL_BLOCK
    };
    void take(uint8_t b);
    void misplaced(uint8_t b, const char* why);
    void answer(uint8_t b);
    void afterEcho();
    void flushLate();
    void setSpeed(unsigned baud);
    uint8_t reported(int s) const;  // servo s's position as the board reports it
    void write(const uint8_t* p, size_t n);
    void runThread();
    void passOnToLink();

    int master = -1;
    std::string slavePath;
    std::mutex lock;
    std::thread thread;
    bool running = false;
    std::atomic<uint64_t> passesEnded{0};  // passes of runThread over the line
    std::atomic<uint64_t> passesBegun{0};
    uint64_t paceMark = 0;                 // keepPace(): the pass to wait for

    Faults fault;
    unsigned boardSpeed = 9600;
    Mode mode = IDLE;
    uint8_t pendingCommand = 0;   // the command whose bytes are being echoed
    int pendingEcho = 0;          // bytes still to echo before the command acts
    std::vector<uint8_t> args;
    int answersLeft = 0;
    uint8_t bank = 0;
    int busyLeft = 0;
    // The motion of the last play command: not begun yet, playing, or none.
    enum PlayState { PLAY_NONE, PLAY_WAITING, PLAY_RUNNING };
    PlayState playState = PLAY_NONE;
    int idleLeft = 0;
    bool beginNow = false;
    double playCommandAt = 0.0;
    double playBeganAt = 0.0;
    // The status a poll now answers (0 idle, FF busy) by the motion's state.
    uint8_t motionStatus();
    uint16_t downloadLength = 0;
    std::vector<uint8_t> block;
    std::vector<uint8_t> downloading;
    int blockNumber = 0;
    std::vector<uint8_t> lastImage;
    struct Held { uint8_t byte; int servesLeft; };
    std::vector<Held> late;
    std::vector<uint8_t> held;
    // Bytes the link wrote while an answer was still on its way (strayAhead).
    int earlyBytes = 0;
    std::vector<std::string> misplacedLog;
    std::vector<uint8_t> playedLog;
    bool releasedServo[24] = {};
    std::mt19937 noise;
    int answerCount = 0;
    unsigned noiseCount = 0;
    std::vector<Received> log;
    uint64_t inCount = 0, outCount = 0;
    std::string slowFolder, slowPath;
    unsigned garbledCount = 0, pollCount = 0, blockCount = 0;
    int statusAnswers = 0;  // status polls answered since setFaults
    double busyAnsweredAt = 0.0;
    double endedAt = 0.0;
};
