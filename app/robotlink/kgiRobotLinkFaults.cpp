// The I/O worker when the line misbehaves: bytes that come beside an
// answer (noise, strays between packets) and what they put in doubt, an
// answer that comes late or not at all, and the end of an exchange that
// failed, with the lost link when the port cannot be had back. What counts
// as noise and why is told at the top of kgiRobotLinkWorker.cpp.
#include "kgiRobotLink.h"
#include "kgiLinkKinds.h"
#include "kgiLinkWire.h"

#include <algorithm>

#include "platform/serial.h"

using namespace kgiLinkKinds;
using namespace kgiLinkWire;

namespace {

// The command that opens the information chain, and the status poll.
const uint8_t CHAIN_COMMAND = 0xF0;
const uint8_t CHAIN_LAST_QUERY = 64;
const uint8_t STATUS_COMMAND = 58;

} // namespace

void kgiRobotLink::noteAnswer(uint32_t ch)
{
    const uint8_t* p = headPacket[ch];
    const uint8_t cmd = p[1 + p[0]];
    answerOpen[ch] = bytesRead[ch] == 1 ? 1 : 0;
    answerMark[ch] = headMark[ch];
    answerCommand[ch] = cmd;
    answerByte[ch] = rxCopy[ch][0];
    answerReplaced[ch] = cmd < SERVOS ? servo8[ch][cmd] : 0;
}

bool kgiRobotLink::chainGoesOn(uint8_t cmd, const PacketMark& m)
{
    if (m.command == CHAIN_COMMAND) return (m.flags & MARK_QUERY) && !(m.flags & MARK_ENDS);
    // Outside the board model's marks: any query but the chain's last.
    return isChainQuery(cmd) && cmd != CHAIN_LAST_QUERY;
}

bool kgiRobotLink::otherTransferAnswer(uint8_t cmd, uint8_t b)
{
    // The "?" is refused by any answer but "!"; a block only by "X".
    if (cmd == QUESTION_COMMAND) return b != TRANSFER_ACCEPTED;
    if (cmd == FIRST_BLOCK_COMMAND || cmd == LAST_BLOCK_COMMAND) return b == BLOCK_REJECTED;
    return false;
}

uint32_t kgiRobotLink::readWaiting(uint32_t ch)
{
    // Only what is there: no wait for more.
    const int waiting = platform::serialBytesWaiting(portHandle[ch]);
    if (waiting <= 0) return 0;
    const uint32_t want = std::min<uint32_t>(static_cast<uint32_t>(waiting), sizeof rxSmall[ch]);
    const long n = platform::serialRead(portHandle[ch], rxSmall[ch], want, 0);
    if (n <= 0) return 0;
    wireIn[ch] += static_cast<uint64_t>(n);
    return static_cast<uint32_t>(n);
}

bool kgiRobotLink::takeStrays(uint32_t ch)
{
    if (portHandle[ch] == NO_HANDLE) return false;
    bool giveUp = false;
    uint32_t got = 0;
    while ((got = readWaiting(ch)) != 0)
        for (uint32_t i = 0; i < got; ++i)
            if (strayAfterAnswer(ch, rxSmall[ch][i])) giveUp = true;
    return giveUp;
}

bool kgiRobotLink::strayAfterAnswer(uint32_t ch, uint8_t b)
{
    if (!answerOpen[ch] || channel[ch].HX != BOARD_TLD8150 || b == answerByte[ch]) return false;
    const uint8_t cmd = answerCommand[ch];
    const PacketMark m = answerMark[ch];
    // The transfer's "!" with a refusal beside it: the board may have
    // refused and left the transfer.
    if (otherTransferAnswer(cmd, b)) return true;
    const bool query = repliesWithValue(cmd) || (m.flags & MARK_QUERY);
    // After an echo or an acknowledgement that checked, a byte is noise.
    if (!query || cmd == STATUS_COMMAND) return false;
    answerOpen[ch] = 0;
    // The chain's next query would send the value on.
    if (chainGoesOn(cmd, m)) return true;
    if (m.flags & MARK_REPAIR) return false;  // never used
    // A value stored already: taken back (a servo's position as it was,
    // a word of the information not read), and asked again while its
    // reading runs, as one that came with noise.
    if (cmd < SERVOS) servo8[ch][cmd] = answerReplaced[ch];
    noteInfoWord(ch, cmd, m, false);
    if (isChainQuery(cmd)) chainKnown[ch] &= ~(1u << (cmd - 59));
    const bool reading = (cmd <= 23 && poseRead[ch] == 12) || (cmd >= 67 && infoRead[ch] == 23);
    if (reading && !reaskSpent[ch] && addReask(ch, m, cmd) != REASK_QUEUED) {
        reaskSpent[ch] = 1;
        badValueServo[ch] = cmd <= 23 ? cmd : -1;
        badValue[ch] = answerByte[ch];
        badValueOutOfRange[ch] = 0;
    }
    return false;
}

void kgiRobotLink::noteInfoWord(uint32_t ch, uint8_t cmd, const PacketMark& m, bool read)
{
    if (infoRead[ch] == 0) return;
    int word = -1;
    if (cmd >= 69 && cmd <= 71 && m.command == 0xF2) {
        const uint8_t k = commandRecord[ch][m.record][1];
        if (k < 8) word = 8 + k;  // a byte of the file name
    } else if (cmd < COMMANDS && commandTable[cmd].reply && commandTable[cmd].reply[0] == 1) {
        word = infoWordOfKind(commandTable[cmd].reply[1]);
        // The last image byte also carries the file name into words 8..15;
        // those count by their own reads.
    }
    if (word < 0 || word >= INFO_WORDS) return;
    if (read)
        infoWordsRead[ch] |= 1u << word;
    else
        infoWordsRead[ch] &= ~(1u << word);
}

void kgiRobotLink::settleNoisyValue(uint32_t ch, bool outOfRange)
{
    const uint8_t* p = headPacket[ch];
    const uint8_t cmd = p[1 + p[0]];
    const PacketMark m = headMark[ch];
    if (chainGoesOn(cmd, m)) {
        // Two different bytes where one value of the chain was due: which
        // one the board answered last cannot be known (a stray byte right
        // behind the value and one right ahead of it bring the same two),
        // and the chain's next query must send it. Neither is sent: the
        // board waits inside the chain, where the link cannot know what it
        // would take, so it is given up.
        linkFault[ch] = FAULT_STRAY;
        ioState[ch] = IO_BAD;
        return;
    }
    if (m.flags & MARK_REPAIR) {
        ioState[ch] = IO_GOOD;  // a finishing query's answer is never used
        return;
    }
    if (isChainQuery(cmd) || m.command == CHAIN_COMMAND) {
        // The chain's last value: the board has answered the whole chain,
        // so it stands at its end. The value is not used; the information
        // read reads the chain again whole (stepInfoRead).
        ioState[ch] = IO_GOOD;
        return;
    }
    if (cmd == STATUS_COMMAND) {
        // The status poll: not known, so the poll is repeated.
        statusRewind[ch] = 1;
        ioState[ch] = IO_GOOD;
        return;
    }
    // A value is asked again only while its reading runs: after a pose read
    // has been stopped (the reads before each hold), or outside any
    // reading, it is just not used.
    const bool reading = (cmd <= 23 && poseRead[ch] == 12) || (cmd >= 67 && infoRead[ch] == 23);
    if (reading && !reaskSpent[ch] && addReask(ch, m, cmd) != REASK_QUEUED) {
        // Asked again in vain (or not to be asked alone): the reading ends
        // as failed once the board's command is finished. The board has
        // answered every byte, so it stays where the link knows it.
        reaskSpent[ch] = 1;
        badValueServo[ch] = cmd <= 23 ? cmd : -1;
        badValue[ch] = rxCopy[ch][0];
        badValueOutOfRange[ch] = outOfRange ? 1 : 0;
    }
    // The value is not kept, except that a text byte of the read keeps its
    // place for the ones after it (it is asked again and written over). A
    // text byte asked again has a place of its own, and no text after it:
    // stored by the text's cursor it would land on another byte's place.
    const uint8_t kind = commandTable[cmd].reply[1];
    const kgiLinkKinds::Class c = replyClass(kind);
    if ((c == TEXT32_FIRST || c == TEXT32_NEXT || c == TEXT32_LAST) && !(m.flags & MARK_REASK))
        storeReplyByte(ch, kind, rxCopy[ch][0]);
    ioState[ch] = IO_GOOD;
}

void kgiRobotLink::noteChainValue(uint32_t ch, uint8_t cmd, bool clean)
{
    const int k = cmd - 59;
    if (k < 0 || k >= CHAIN_VALUES) return;
    const uint32_t bit = 1u << k;
    if (clean) {
        chainValue[ch][k] = rxCopy[ch][0];
        chainKnown[ch] |= bit;
    } else {
        chainKnown[ch] &= ~bit;
    }
}

void kgiRobotLink::endWaitout(uint32_t ch, const uint8_t* late, uint32_t count)
{
    const PacketMark m = headMark[ch];
    const uint8_t* p = headPacket[ch];
    const uint8_t cmd = p[1 + p[0]];
    const bool query = repliesWithValue(cmd) || (m.flags & MARK_QUERY);
    if (count == 0) {
        // Nothing came: whether the board took the byte cannot be known.
        failExchange(ch, FAULT_TIMEOUT, true);
        return;
    }
    // A late echo must be the byte written (or come right behind a stray
    // byte), a late literal answer the one the packet asks for; a late
    // value is the board's only when it came alone.
    uint8_t answer = late[0];
    if (!query && repliesWithEcho(cmd) && answer != p[1] && count >= 2 && late[1] == p[1]) answer = late[1];
    if (!query && !lateAnswerReads(ch, answer)) {
        failExchange(ch, FAULT_BAD_REPLY, true);
        return;
    }
    // At the transfer speed the board cannot be brought back by the link;
    // it answered, though, late: no disturbed line.
    if ((m.flags & MARK_TRANSFER) || channel[ch].BaudRate == HIGH_SPEED) {
        failExchange(ch, FAULT_LATE, true);
        return;
    }
    // The late answer stands as the reply read (never stored as a value).
    rxCopy[ch][0] = answer;
    bytesRead[ch] = 1;
    if (query) lastValue[ch] = answer;
    // A chain goes on with the value answered last: it must be known, so
    // it came alone (or with bytes that only repeat it).
    bool others = false;
    for (uint32_t i = 1; i < count; ++i)
        if (late[i] != late[0]) others = true;
    if (chainGoesOn(cmd, m) && others) {
        failExchange(ch, FAULT_STRAY, true);
        return;
    }
    if (m.flags & MARK_REPAIR) {
        // The repair goes on from the byte the board took.
        noteAnswer(ch);
        settleGood(ch);
        return;
    }
    failExchange(ch, FAULT_LATE, false);
    // Until the repair's first write, a byte that comes now may still put
    // the late answer in doubt.
    noteAnswer(ch);
    startRepair(ch, m);
}

bool kgiRobotLink::lateAnswerReads(uint32_t ch, uint8_t answer) const
{
    const uint8_t* p = headPacket[ch];
    const uint8_t cmd = p[1 + p[0]];
    if (repliesWithEcho(cmd)) return answer == p[1];
    const uint8_t* tpl = cmd < COMMANDS ? commandTable[cmd].reply : nullptr;
    if (!tpl || tpl[0] != 1) return false;
    switch (replyClass(tpl[1])) {
    case LITERAL:
        // The "?" is answered whatever the board says (anything but "!" is
        // a refusal); the last block by "E", or refused by "X".
        return answer == tpl[2] || cmd == QUESTION_COMMAND || (cmd == LAST_BLOCK_COMMAND && answer == BLOCK_REJECTED);
    case BLOCK_ANSWER:
        return answer == TRANSFER_ACCEPTED || answer == BLOCK_REJECTED;
    default:
        return false;
    }
}

void kgiRobotLink::failExchange(uint32_t ch, uint32_t fault, bool halt, bool withPacket)
{
    // The packet is not sent again: its late answer would be taken for the
    // answer to the copy. Nothing else of its exchange is written either.
    if (withPacket) {
        ++dropCount[ch];
        ++channel[ch].Error;
    }
    lastResult[ch] = REPLY_FAILED;
    answerOpen[ch] = 0;
    retryCount[ch] = 0;
    echoAwaited[ch] = 0;
    sendPhase[ch] = sendPhaseIdle[ch];
    Q_Read[ch] = Q_Write[ch];
    statusRewind[ch] = 0;
    linkFault[ch] = fault;
    ++faultCount[ch];
    faultInMachine[ch] = (infoRead[ch] != 0 || poseRead[ch] != 0 || download[ch] != 0) ? 1 : 0;
    uint32_t downloadEnd = DOWNLOAD_LOST;
    if (fault != FAULT_TIMEOUT && fault != FAULT_LATE) downloadEnd = blockSent[ch] ? DOWNLOAD_DROPPED : DOWNLOAD_FAILED;
    endMachines(ch, downloadEnd);
    queuedAt[ch] = PacketMark{0, 0, 0, 0};
    if (halt) haltBoard(ch, fault);
    // The worker keeps the channel until the line is quiet again.
    inFlight[ch] = 1;
    ioState[ch] = IO_FLUSH;
    if (channel[ch].BaudRate == HIGH_SPEED) {
        // Back to the normal speed without a word to the board, whose state
        // after the failure nobody knows.
        const int changed = changeSpeed(static_cast<uint8_t>(ch), LOW_SPEED);
        if (changed == SPEED_UNSETTLED) showMessage("Error - 001", "COM close Fail!");
        if (changed != SPEED_SET) {
            // Without a port nothing more can be said to the board.
            reopenFailed[ch] = LOW_SPEED;
            if (reopenBoxes) showMessage("Error - 003", "Lo_Spd COM Open Fail!");
            inFlight[ch] = 0;
            ioState[ch] = IO_IDLE;
            linkLost[ch] = 1;
        }
    }
}

void kgiRobotLink::endMachines(uint32_t ch, uint32_t downloadEnd)
{
    // Every request machine of the channel stops as failed; none goes on
    // as if its packet had been answered.
    if (infoRead[ch] != 0) infoResult[ch] = EXCHANGE_FAILED;
    infoRead[ch] = 0;
    if (poseRead[ch] != 0) poseReadResult[ch] = EXCHANGE_FAILED;
    poseRead[ch] = 0;
    // The board may still hold the servos released; the flag only lets the
    // next pose read start.
    servosHeld[ch] = 1;
    if (download[ch] != 0) downloadResult[ch] = downloadEnd;
    download[ch] = 0;
    poseWait[ch] = 0;
    servoGroup[ch] = 0;
    // Nothing of the exchange is asked again.
    clearReasks(ch);
}
