/*
 * Simulates a serial board on the master side of a pseudo-terminal, whose slave path the link
 * under test opens. Each byte the link writes reaches take, which echoes it, follows a small
 * command state machine and answers queries about servos, motion status, a chain of info bytes, a
 * table and a downloaded image. Every answer passes through answer, where the Faults settings can
 * silence, alter, hold, delay or surround it with stray bytes. Bytes are consumed by serve, either
 * from a test step or from the thread that start runs. One mutex guards all board state, and each
 * getter copies under it.
 */
#include "kgiSimBoard.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/clock.h"
#include "platform/serial.h"

#include <cstdlib>
#include <dirent.h>
#include <poll.h>
#include <unistd.h>

namespace {
// The 24 servo values a fresh board reports until a B2 or E6 command overwrites them; powerCycle
// leaves them as they are.
const uint8_t DEFAULT_POSE[24] = {100, 76, 145, 93, 100, 100, 100, 30, 80, 100, 100, 100,
                                  100, 30, 80, 100, 100, 100, 100, 76, 145, 93, 100, 100};
// Downloads run at the high speed; every way out of a download, good or failed, goes back to the
// low one.
const unsigned LOW_SPEED = 9600, HIGH_SPEED = 115200;
// Download block size: a block that is not the last arrives as 128 data bytes, a checksum and '?'
// (130 bytes); the last one arrives as 128 bytes and a checksum (129).
const int BLOCK = 128;
}

// slavePath receives the device path the link must open; master stays the board's end for every
// read and write.
kgiSimBoard::kgiSimBoard()
{
    std::copy(DEFAULT_POSE, DEFAULT_POSE + 24, servo);
    master = platform::openPseudoTerminal(&slavePath);
}

// The thread is stopped before master is closed, so that no pass serves a closed descriptor; the
// symlink goes before its folder, since rmdir only removes an empty folder.
kgiSimBoard::~kgiSimBoard()
{
    stop();
    platform::serialClose(master);
    if (!slowPath.empty()) ::unlink(slowPath.c_str());
    if (!slowFolder.empty()) ::rmdir(slowFolder.c_str());
}

// Created once, on the first call: a private folder holding a symlink "tty" to the slave, which
// exists only while the board is at low speed. Returns empty when there is no pseudo-terminal,
// mkdtemp fails, or the link cannot be made at low speed. Created at high speed, the path comes
// back without a link, and setSpeed adds it on the return to low speed.
std::string kgiSimBoard::slowOnlyPath()
{
    std::lock_guard<std::mutex> g(lock);
    if (slowPath.empty() && !slavePath.empty()) {
        char folder[] = "/tmp/kgi_simboard_XXXXXX";
        if (::mkdtemp(folder)) {
            slowFolder = folder;
            slowPath = slowFolder + "/tty";
            if (boardSpeed == LOW_SPEED && ::symlink(slavePath.c_str(), slowPath.c_str()) != 0) slowPath.clear();
        }
    }
    return slowPath;
}

// Takes no lock itself: its callers shown here (take through serve, powerCycle) already hold it. A
// symlink that already exists simply makes symlink fail, which is ignored.
void kgiSimBoard::setSpeed(unsigned baud)
{
    boardSpeed = baud;
    if (slowPath.empty()) return;
    if (baud == LOW_SPEED)
        (void)::symlink(slavePath.c_str(), slowPath.c_str());
    else
        ::unlink(slowPath.c_str());
}

// Only a write that succeeded within 1000 ms adds to outCount, which bytesOut reports and
// kgiPumpLink waits on.
void kgiSimBoard::write(const uint8_t* p, size_t n)
{
    if (platform::serialWrite(master, p, n, 1000)) outCount += n;
}

// Applies the faults in a fixed order: silence, corruption, a one-shot change, hold, a stray byte
// ahead, lateness, then noise, surplus and trailing stray bytes. A counter field above 0 counts
// down once per answer, 0 fires once and then becomes -1, and -1 means off. Example: changeAnswer
// 2 counts 2 to 1 to 0 over two answers, so the third answer is the one changed.
void kgiSimBoard::answer(uint8_t b)
{
    if (fault.silent) return;
    // blockCount is never reset by setFaults, so with silentAfterBlocks 2 every answer is dropped
    // once two full download blocks have arrived since construction.
    if (fault.silentAfterBlocks >= 0 && static_cast<int>(blockCount) >= fault.silentAfterBlocks) return;
    if (fault.wrongAnswers > 0) {
        b ^= 0x5A;
        --fault.wrongAnswers;
    }
    if (fault.changeAnswer == 0) {
        fault.changeAnswer = -1;
        b = fault.changedTo >= 0 ? static_cast<uint8_t>(fault.changedTo) : static_cast<uint8_t>(b ^ 0x5A);
    } else if (fault.changeAnswer > 0) {
        --fault.changeAnswer;
    }
    if (fault.holdAnswer == 0) {
        fault.holdAnswer = -1;
        held.push_back(b);
        return;
    }
    if (fault.holdAnswer > 0) --fault.holdAnswer;
    // The stray byte goes out alone, then the board waits one byte time: 10000000 / 9600 gives
    // about 1041 microseconds at the low speed.
    if (fault.strayAhead == 0) {
        fault.strayAhead = -1;
        write(&fault.strayByte, 1);
        // One byte time: 10 bits at the board's speed.
        std::this_thread::sleep_for(std::chrono::microseconds(10000000 / boardSpeed));
        // Whatever the link wrote meanwhile did not wait for this answer.
        earlyBytes = std::max(0, platform::serialBytesWaiting(master));
    } else if (fault.strayAhead > 0) {
        --fault.strayAhead;
    }
    // The answer waits in late until flushLate, at the start of each serve, counts its servesLeft
    // down to 0. With lateServes 2 it goes out at the second serve after this one. Late, held and
    // silenced answers never reach answerCount.
    if (fault.lateAnswers > 0) {
        --fault.lateAnswers;
        late.push_back({b, fault.lateServes});
        return;
    }
    // The noisy line's byte for this answer, drawn before the answer goes
    // out (the same draws, in the same order, whichever side it goes).
    const int counted = answerCount - fault.quietAnswers;
    // Counting starts after quietAnswers answers. Example: quietAnswers 0 and noiseEvery 3 put
    // noise after counted answers 2, 5, 8, the third, sixth and ninth.
    bool stray = counted >= 0 && fault.noiseEvery > 0 && (counted + 1) % fault.noiseEvery == 0;
    // One draw is taken for each counted answer whether or not it hits, so a given noiseSeed gives
    // the same noise at the same answers on every run.
    if (counted >= 0 && fault.noiseOneIn > 0 &&
        std::uniform_int_distribution<int>(0, fault.noiseOneIn - 1)(noise) == 0)
        stray = true;
    const uint8_t noiseByte = stray ? static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(noise)) : 0;
    // The answer and the bytes right beside it go out in one write, with no
    // gap the board's thread could stretch on a busy machine: the link
    // finds them waiting together, whenever it looks. (A stray byte that
    // comes once the link has moved on is sendStray's, at a point the test
    // chooses.)
    uint8_t out[5];
    // At most five bytes fit: the noise byte goes either ahead or behind, never both.
    size_t n = 0;
    if (stray && fault.noiseAhead) {
        // A value behind a stray byte that came far ahead of it cannot be
        // told from the stray byte alone.
        out[n++] = noiseByte;
        // noiseCount, which noiseSent reports, counts the noise bytes written on either side.
        ++noiseCount;
    }
    out[n++] = b;
    if (fault.surplusBytes > 0) {
        --fault.surplusBytes;
        // A surplus byte follows the answer directly, once for each remaining count of
        // surplusBytes.
        out[n++] = 0x7E;
    }
    // strayAfterEach holds 0-based answerCount indices, so it must be tested before the increment
    // below.
    const bool strayEach = std::find(fault.strayAfterEach.begin(), fault.strayAfterEach.end(), answerCount) !=
                           fault.strayAfterEach.end();
    ++answerCount;
    if (strayEach) out[n++] = fault.strayByte;
    if (fault.strayAfter == 0) {
        fault.strayAfter = -1;
        out[n++] = fault.strayByte;
    } else if (fault.strayAfter > 0) {
        --fault.strayAfter;
    }
    if (stray && !fault.noiseAhead) {
        out[n++] = noiseByte;
        ++noiseCount;
    }
    write(out, n);
}

// Each late entry loses one serve per call, and entries that reach 0 are written one byte at a
// time, in the order they were queued.
void kgiSimBoard::flushLate()
{
    for (auto it = late.begin(); it != late.end();) {
        if (--it->servesLeft <= 0) {
            write(&it->byte, 1);
            it = late.erase(it);
        } else {
            ++it;
        }
    }
}

// The text is the byte in hex and the reason, cut to 63 characters; outOfPlace counts these
// entries.
void kgiSimBoard::misplaced(uint8_t b, const char* why)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02X: %s", b, why);
    misplacedLog.push_back(text);
}

// Runs once the last argument has been echoed: the first switch only records wrong arguments, and
// the second applies the command even when a check failed.
void kgiSimBoard::afterEcho()
{
    mode = IDLE;
    // The fixed arguments of the commands that have them.
    const auto fixed = [&](size_t i, uint8_t expected) {
        if (args[i] != expected) misplaced(args[i], "wrong fixed argument");
    };
    // A position the servos cannot take.
    const auto position = [&](size_t i) {
        if (args[i] < 10 || args[i] > 190) misplaced(args[i], "a position outside 10..190");
    };
    // For B2, args[0] is not checked, args[1..3] are fixed, and args[4..27] are the 24 positions.
    switch (pendingCommand) {
    case 0xB2:
        fixed(1, 0xEB); fixed(2, 0x00); fixed(3, 0x18);
        for (size_t i = 4; i < args.size(); ++i) position(i);
        break;
    case 0xF7: fixed(1, 0x04); break;
    case 0xF2: fixed(1, 0x00); break;
    case 0xE8: case 0xE7: case 0xD2: case 0xE6:
        // An out-of-range servo number is only recorded; the % 24 below keeps every write inside
        // the arrays.
        if (args[0] >= 24) misplaced(args[0], "no such servo");
        if (pendingCommand == 0xE6) position(1);
        break;
    default: break;
    }
    switch (pendingCommand) {
    case 0xB2:
        for (int i = 0; i < 24 && 4 + i < static_cast<int>(args.size()); ++i) servo[i] = args[4 + i];
        break;
    case 0xE6:
        servo[args[0] % 24] = args[1];
        break;
    case 0xF8:
        // Only the argument pair 40 01 starts a play; args[2] is logged for played(), and any
        // earlier play is replaced.
        if (args[0] == 0x40 && args[1] == 0x01) {
            busyLeft = playPolls;
            idleLeft = playIdlePolls;
            beginNow = false;
            endedAt = 0.0;
            playCommandAt = platform::monotonicSeconds();
            playState = PLAY_WAITING;
            playedLog.push_back(args[2]);
        }
        break;
    case 0xE8: releasedServo[args[0] % 24] = true; break;
    case 0xE7: releasedServo[args[0] % 24] = false; break;
    // D2, F7 and F2 leave the board waiting for one 00 query, which take answers from args[0].
    case 0xD2: mode = ANSWER_SERVO; break;
    case 0xF7: mode = ANSWER_TABLE; break;
    case 0xF2: mode = ANSWER_IMAGE; break;
    default: break;
    }
}

// Example with playIdlePolls 1, playPolls 3 and both time settings 0: the polls after the play
// command answer 00, FF, FF, FF, 00. With a time-only idle wait, the run is dated from the command
// plus playIdleSeconds, so a late poll does not lengthen the running time.
uint8_t kgiSimBoard::motionStatus()
{
    const double now = platform::monotonicSeconds();
    if (playState == PLAY_WAITING) {
        if (!beginNow && (idleLeft > 0 || now - playCommandAt < playIdleSeconds)) {
            if (idleLeft > 0) --idleLeft;
            return 0x00;
        }
        playState = PLAY_RUNNING;
        playBeganAt = playIdlePolls == 0 && playIdleSeconds > 0.0 && !beginNow ? playCommandAt + playIdleSeconds : now;
    }
    if (playState != PLAY_RUNNING) return 0x00;
    const bool playing = playSeconds > 0.0 ? now - playBeganAt < playSeconds : busyLeft > 0;
    if (!playing) {
        playState = PLAY_NONE;
        endedAt = now;
        return 0x00;
    }
    // When playSeconds is 0 or less, the run ends by polls: each FF spends one of busyLeft.
    if (playSeconds <= 0.0) --busyLeft;
    return 0xFF;
}

void kgiSimBoard::take(uint8_t b)
{
    // A byte counts as garbled when the baud the link has set on the line differs from the board's
    // speed; it is logged and counted but never answered, and the state stays as it was.
    const unsigned line = platform::serialBaud(master);
    const bool garbledByte = line != boardSpeed;
    log.push_back({b, line, garbledByte, platform::monotonicSeconds()});
    if (garbledByte) {
        ++garbledCount;
        misplaced(b, "at the other speed");
        return;
    }
    // Every byte is answered before the next may come (block data aside).
    if (!held.empty() || !late.empty() || earlyBytes > 0) misplaced(b, "before the last answer");
    if (earlyBytes > 0) --earlyBytes;
    // A query of the states that ask for 00.
    if ((mode == ANSWER_STATUS || mode == ANSWER_BANK || mode == ANSWER_SERVO || mode == ANSWER_TABLE ||
         mode == ANSWER_IMAGE) && b != 0x00)
        misplaced(b, "a query other than 00");
    // The echo goes out first, then n argument bytes follow, each echoed in ECHO_THEN until
    // afterEcho runs.
    auto echoThen = [&](int n) {
        answer(b);
        pendingCommand = b;
        pendingEcho = n;
        args.clear();
        mode = ECHO_THEN;
    };
    switch (mode) {
    case IDLE:
        if (b == 0xB2) echoThen(28);
        else if (b == 0xE8 || b == 0xE7 || b == 0xE9 || b == 0xD2) echoThen(1);
        else if (b == 0xE6 || b == 0xF7 || b == 0xF2) echoThen(2);
        else if (b == 0xF8) echoThen(3);
        else {
            answer(b);
            if (b == 0xB0) mode = ANSWER_STATUS;
            else if (b >= 0xD7 && b <= 0xDA) {
                // D7..DA select banks 0..3: D9 gives bank 2, whose six answers report servos 12 to
                // 17.
                bank = static_cast<uint8_t>(b - 0xD7);
                answersLeft = 6;
                mode = ANSWER_BANK;
            } else if (b == 0xF0) {
                answersLeft = 6;
                mode = ANSWER_INFO;
            } else if (b == 0xEC) {
                // With dropSpeedSwitch the EC command is echoed but the board stays idle at the
                // low speed.
                if (!fault.dropSpeedSwitch) {
                    setSpeed(HIGH_SPEED);
                    args.clear();
                    mode = DL_LENGTH;
                }
            } else if (b != 0xFA && b != 0xFB) {
                misplaced(b, "no command");
            }
        }
        break;
    case ECHO_THEN:
        answer(b);
        args.push_back(b);
        if (--pendingEcho == 0) afterEcho();
        break;
    case ANSWER_STATUS: {
        ++pollCount;
        uint8_t status = 0;
        // A negative busyPolls keeps every poll busy; a positive one counts down to normal status.
        if (fault.busyPolls != 0) {
            status = 0xFF;
            if (fault.busyPolls > 0) --fault.busyPolls;
        } else {
            status = motionStatus();
        }
        if (status != 0) busyAnsweredAt = platform::monotonicSeconds();
        // statusAnswers counts from the last setFaults, so changeStatus 0 replaces the first
        // status answer after it with statusAs.
        if (statusAnswers++ == fault.changeStatus) status = fault.statusAs;
        answer(status);
        mode = IDLE;
        break;
    }
    case ANSWER_BANK:
        answer(reported((bank * 6 + (6 - answersLeft)) % 24));
        if (--answersLeft == 0) mode = IDLE;
        break;
    case ANSWER_SERVO:
        answer(reported(args[0] % 24));
        mode = IDLE;
        break;
    case ANSWER_INFO: {
        // The chain: 00 first, then the byte answered last.
        const uint8_t expected = answersLeft == 6 ? 0x00 : info[6 - answersLeft - 1];
        if (b != expected) misplaced(b, "a chain query that is not the byte answered last");
        answer(info[6 - answersLeft]);
        if (--answersLeft == 0) mode = IDLE;
        break;
    }
    case ANSWER_TABLE:
        answer(tableValue(args[0]));
        mode = IDLE;
        break;
    case ANSWER_IMAGE:
        answer(args[0] < lastImage.size() ? lastImage[args[0]] : 0);
        mode = IDLE;
        break;
    case DL_LENGTH:
        answer(b);
        args.push_back(b);
        if (args.size() == 2) {
            // Length is little-endian: 2C 01 gives 300.
            downloadLength = static_cast<uint16_t>(args[0] | (args[1] << 8));
            mode = DL_QUESTION;
        }
        break;
    case DL_QUESTION:
        // Any questionAnswer other than '!' is sent in its place and cancels the download.
        if (b == '?' && fault.questionAnswer != '!') {
            answer(fault.questionAnswer);
            setSpeed(LOW_SPEED);
            mode = IDLE;
        } else if (b == '?') {
            answer('!');
            blockNumber = 0;
            downloading.clear();
            block.clear();
            mode = DL_BLOCK;
        } else {
            misplaced(b, "no question after the length");
            setSpeed(LOW_SPEED);  // not a download after all
            mode = IDLE;
        }
        break;
    case DL_BLOCK: {
        block.push_back(b);
        // Example: a length of 300 gives 3 blocks; the image takes 384 bytes and is cut back to
        // 300. A length of 0 still expects one block.
        const int blocks = std::max(1, (downloadLength + BLOCK - 1) / BLOCK);
        const bool last = blockNumber == blocks - 1;
        if (static_cast<int>(block.size()) < (last ? BLOCK + 1 : BLOCK + 2)) break;
        ++blockCount;
        unsigned sum = 0;
        // The sum of the last block covers only 127 bytes, the sum of the others all 128; only the
        // low byte is compared.
        for (int i = 0; i < (last ? BLOCK - 1 : BLOCK); ++i) sum += block[i];
        const bool good = (sum & 0xFF) == block[BLOCK] && (last || block[BLOCK + 1] == '?');
        if (!good || blockNumber == fault.rejectBlock) {
            answer('X');
            setSpeed(LOW_SPEED);
            mode = IDLE;
            break;
        }
        downloading.insert(downloading.end(), block.begin(), block.begin() + BLOCK);
        block.clear();
        ++blockNumber;
        if (last) {
            downloading.resize(downloadLength);
            lastImage = downloading;
            answer('E');
            setSpeed(LOW_SPEED);
            mode = IDLE;
        } else {
            answer('!');
        }
        break;
    }
    }
}

// inCount counts from construction, so expectedIn is a running total such as the link's wireOut
// count. The loop reads without waiting until nothing is pending, then returns once inCount
// reaches expectedIn or timeoutMs passes; serve(0, 0) just takes whatever is there.
size_t kgiSimBoard::serve(uint64_t expectedIn, int timeoutMs)
{
    std::lock_guard<std::mutex> g(lock);
    flushLate();
    const unsigned long long deadline = platform::monotonicMilliseconds() + static_cast<unsigned>(timeoutMs);
    size_t taken = 0;
    uint8_t buf[4096];
    for (;;) {
        long n = platform::serialRead(master, buf, sizeof buf, 0);
        if (n > 0) {
            for (long i = 0; i < n; ++i) take(buf[i]);
            inCount += static_cast<uint64_t>(n);
            taken += static_cast<size_t>(n);
            continue;
        }
        if (inCount >= expectedIn) break;
        const unsigned long long now = platform::monotonicMilliseconds();
        if (now >= deadline) break;
        // A wait that fails means the slave end is closed; the 1 ms sleep keeps the loop from
        // spinning until the deadline.
        if (platform::serialWaitReadable(master, static_cast<int>(std::min<unsigned long long>(deadline - now, 10))) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the link's end is closed
    }
    return taken;
}

void kgiSimBoard::sendStray(uint8_t b)
{
    std::lock_guard<std::mutex> g(lock);
    write(&b, 1);
}

void kgiSimBoard::releaseHeld()
{
    std::lock_guard<std::mutex> g(lock);
    if (!held.empty()) write(held.data(), held.size());
    held.clear();
}

// The stray byte and the held answers go out in one write, so the link finds them together; the
// stray byte is sent even when nothing is held.
void kgiSimBoard::releaseHeldBehind(uint8_t stray)
{
    std::lock_guard<std::mutex> g(lock);
    std::vector<uint8_t> bytes(1, stray);
    bytes.insert(bytes.end(), held.begin(), held.end());
    write(bytes.data(), bytes.size());
    held.clear();
}

// Resets the protocol state and the speed the way switching power would; faults, counts, logs,
// pose and image stay.
void kgiSimBoard::powerCycle()
{
    std::lock_guard<std::mutex> g(lock);
    setSpeed(LOW_SPEED);
    mode = IDLE;
    pendingEcho = 0;
    args.clear();
    answersLeft = 0;
    busyLeft = 0;
    playState = PLAY_NONE;
    block.clear();
    late.clear();
    held.clear();
    earlyBytes = 0;
    std::fill(std::begin(releasedServo), std::end(releasedServo), false);
}

// The next answer to reach the hold step is kept back until releaseHeld; silence and corruption
// still apply to it first.
void kgiSimBoard::holdNextAnswer()
{
    std::lock_guard<std::mutex> g(lock);
    fault.holdAnswer = 0;
}

bool kgiSimBoard::holding() { std::lock_guard<std::mutex> g(lock); return !held.empty(); }

namespace {

// The boards answering in their own threads, with the process that runs
// them (a forked child has none of those threads).
struct PacedBoard {
    // process is compared with getpid in keepPace, so that a forked child, which has no copy of
    // the thread, never waits on it.
    kgiSimBoard* board;
    pid_t process;
};
std::mutex pacedLock;
std::vector<PacedBoard> pacedBoards;

} // namespace

void kgiSimBoard::start()
{
    if (running) return;
    running = true;
    // keepPace waits until passesEnded reaches paceMark, that is for a full pass that began after
    // this mark was set.
    paceMark = passesBegun.load() + 1;
    thread = std::thread([this] { runThread(); });
    std::lock_guard<std::mutex> g(pacedLock);
    pacedBoards.push_back({this, ::getpid()});
}

void kgiSimBoard::stop()
{
    // Unregistering comes first, so keepPace no longer waits on a thread that is about to end;
    // running is cleared under lock, which the thread reads at the top of each pass.
    if (!running) return;
    {
        std::lock_guard<std::mutex> g(pacedLock);
        pacedBoards.erase(std::remove_if(pacedBoards.begin(), pacedBoards.end(),
                                         [this](const PacedBoard& p) { return p.board == this; }),
                          pacedBoards.end());
    }
    {
        std::lock_guard<std::mutex> g(lock);
        running = false;
    }
    thread.join();
}

void kgiSimBoard::keepPace()
{
    std::lock_guard<std::mutex> g(pacedLock);
    const pid_t self = ::getpid();
    // One 2000 ms deadline covers all boards together; pacedLock stays held throughout, so stop in
    // another thread waits until this call has finished.
    const unsigned long long deadline = platform::monotonicMilliseconds() + 2000;
    for (const PacedBoard& p : pacedBoards) {
        if (p.process != self) continue;
        kgiSimBoard& b = *p.board;
        while (b.passesEnded.load() < b.paceMark && platform::monotonicMilliseconds() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        b.paceMark = b.passesBegun.load() + 1;
        b.passOnToLink();
    }
}

void kgiSimBoard::passOnToLink()
{
    // What the board writes reaches the link's end of the line through the
    // kernel's buffer work, which a loaded machine runs when it comes to
    // it: until then the link's count of bytes waiting leaves the answer
    // out. A look at that end (a poll, which reads nothing) has the work
    // done at once. The link runs in this thread (keepPace is called from
    // its clock), so the descriptor it holds stays its own meanwhile.
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return;
    char target[256];
    // Each descriptor whose link target equals slavePath gets a zero-timeout poll; descriptors
    // pointing anywhere else are skipped.
    while (const dirent* e = ::readdir(fds)) {
        const std::string path = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = 0;
        if (slavePath != target) continue;
        pollfd end{std::atoi(e->d_name), POLLIN, 0};
        (void)::poll(&end, 1, 0);
    }
    ::closedir(fds);
}

// A pass waits up to 2 ms for bytes, sleeping instead when the wait fails, then serves what is
// there; passesBegun and passesEnded frame each pass for keepPace.
void kgiSimBoard::runThread()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> g(lock);
            if (!running) return;
        }
        ++passesBegun;
        if (platform::serialWaitReadable(master, 2) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        serve(0, 0);
        ++passesEnded;
    }
}

kgiSimBoard::Faults kgiSimBoard::faults() { std::lock_guard<std::mutex> g(lock); return fault; }
// Reseeding and zeroing answerCount and statusAnswers make every count in f relative to this call.
void kgiSimBoard::setFaults(const Faults& f)
{
    std::lock_guard<std::mutex> g(lock);
    fault = f;
    noise.seed(f.noiseSeed);
    answerCount = 0;
    statusAnswers = 0;
}
std::vector<uint8_t> kgiSimBoard::played() { std::lock_guard<std::mutex> g(lock); return playedLog; }
std::vector<int> kgiSimBoard::releasedServos()
{
    std::lock_guard<std::mutex> g(lock);
    std::vector<int> r;
    for (int s = 0; s < 24; ++s)
        if (releasedServo[s]) r.push_back(s);
    return r;
}
unsigned kgiSimBoard::noiseSent() { std::lock_guard<std::mutex> g(lock); return noiseCount; }
// stuckServo overrides what servo s reports in bank and D2 answers, while the stored pose still
// changes.
uint8_t kgiSimBoard::reported(int s) const
{
    return s == fault.stuckServo ? fault.stuckAt : servo[s];
}
uint64_t kgiSimBoard::bytesIn() { std::lock_guard<std::mutex> g(lock); return inCount; }
uint64_t kgiSimBoard::bytesOut() { std::lock_guard<std::mutex> g(lock); return outCount; }
unsigned kgiSimBoard::speed() { std::lock_guard<std::mutex> g(lock); return boardSpeed; }
std::vector<kgiSimBoard::Received> kgiSimBoard::received() { std::lock_guard<std::mutex> g(lock); return log; }
std::vector<uint8_t> kgiSimBoard::image() { std::lock_guard<std::mutex> g(lock); return lastImage; }
void kgiSimBoard::replaceImage(const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> g(lock);
    lastImage = bytes;
}
std::vector<uint8_t> kgiSimBoard::pose()
{
    std::lock_guard<std::mutex> g(lock);
    return std::vector<uint8_t>(servo, servo + 24);
}
unsigned kgiSimBoard::garbled() { std::lock_guard<std::mutex> g(lock); return garbledCount; }
unsigned kgiSimBoard::outOfPlace() { std::lock_guard<std::mutex> g(lock); return static_cast<unsigned>(misplacedLog.size()); }
std::vector<std::string> kgiSimBoard::outOfPlaceLog() { std::lock_guard<std::mutex> g(lock); return misplacedLog; }
unsigned kgiSimBoard::statusPolls() { std::lock_guard<std::mutex> g(lock); return pollCount; }
// Stops a running play at once, so the next status poll answers 00, without setting endedAt.
void kgiSimBoard::endMotion()
{
    std::lock_guard<std::mutex> g(lock);
    playState = PLAY_NONE;
    busyLeft = 0;
}
// beginNow lets a waiting play start at the next poll; a new F8 play command clears it.
void kgiSimBoard::beginMotion()
{
    std::lock_guard<std::mutex> g(lock);
    beginNow = true;
}
double kgiSimBoard::motionEndedAt() { std::lock_guard<std::mutex> g(lock); return endedAt; }
double kgiSimBoard::lastBusyAnswerAt() { std::lock_guard<std::mutex> g(lock); return busyAnsweredAt; }
unsigned kgiSimBoard::blocksReceived() { std::lock_guard<std::mutex> g(lock); return blockCount; }
// Only the received log is cleared: inCount and the garbled and misplaced counts keep their
// values.
void kgiSimBoard::clearReceived() { std::lock_guard<std::mutex> g(lock); log.clear(); }
