// The I/O worker: the only code of the link that writes to and reads from
// the ports. Every wait is a count of worker passes; nothing blocks longer
// than the port layer's short time-outs and the few byte times of silence
// a TL-D8150 reply must be followed by.
//
// A TL-D8150 reply is used only once it is checked against its own packet:
// the bytes the packet owes, literals, sums and echoes right. A byte that
// follows an answer that checks (more bytes waiting, or one in the silence
// of QUIET_BYTE_TIMES byte times after it) is noise: after an echo it is
// dropped and the exchange goes on, and so is a byte ahead of an echo when
// the byte sent follows it within the reply wait; after a value the value is not
// used and is asked again once the reading is through (addReask), a few
// times at most. The information chain cannot be asked for one value: it
// goes on as the board expects, and is read again whole until each value
// has come once without noise. A packet is never sent again. A reply that
// times out is waited for as long again: when it comes late and reads, the
// board took the packet, the exchange ends as failed and the link writes
// the rest of the board's command (startRepair); when nothing comes, or an
// echo comes changed, the link cannot know where the board stands and
// gives it up (haltBoard). The line is waited out and flushed before the
// next write, so a late or stray byte can never become the answer to a
// later packet.
#include "kgiRobotLink.h"
#include "kgiLinkKinds.h"
#include "kgiLinkWire.h"

#include <cstring>

#include "platform/serial.h"

using namespace kgiLinkKinds;
using namespace kgiLinkWire;

namespace {

// A worker call makes at most two writes and a handful of passes per
// channel; the cap only guards against a state that would never stop.
const int MAX_PASSES = 64;
// One-byte reads an HX-3 preface waits for its answer within one call.
const uint32_t PREFACE_READS = 25;
const uint8_t PREFACE_BYTE = 0x0D;
const uint8_t PREFACE_COMMAND = 100;
const uint8_t HX_MESSAGE_COMMAND = 152;
const uint32_t HX_RETRIES = 6;  // an HX-3 packet goes out seven times at most
// A TL-D8150 line that keeps talking after a failed packet is looked at
// again for its silence this many times within one call.
const int FLUSH_ROUNDS = 4;
const double BITS_PER_BYTE = 10.0;  // start bit, 8 data bits, stop bit
// Bytes a late answer and the noise behind it are read into at most.
const uint32_t LATE_BYTES = 32;

} // namespace

void kgiRobotLink::serviceIo()
{
    for (uint32_t ch = 0; ch < CHANNELS; ++ch)
        serviceChannel(ch);
}

void kgiRobotLink::serviceChannel(uint32_t ch)
{
    if (channel[ch].BaudRate == 0) return;
    // A board the link gave up is written nothing more: whatever was queued
    // for it since goes unsent.
    if (boardUnknown[ch] && !inFlight[ch]) Q_Read[ch] = Q_Write[ch];
    uint32_t writesThisCall = 0;
    bool cont = true;
    for (int pass = 0; cont && pass < MAX_PASSES; ++pass) {
        if (ioState[ch] == IO_IDLE) cont = false;
        ++passCount[ch];
        const bool ringEmpty = Q_Write[ch] == Q_Read[ch];

        if (!inFlight[ch] && !ringEmpty && sendPhase[ch] == 0) {
            // HX-3: every ring command is preceded by a one-byte preface.
            sendPhase[ch] = 1;
            headPacket[ch][0] = 1;
            headPacket[ch][1] = PREFACE_BYTE;
            headPacket[ch][2] = PREFACE_COMMAND;
            replyLength[ch] = commandTable[PREFACE_COMMAND].reply[0];
            noReply[ch] = 0;
            ioState[ch] = IO_WRITE;
            cont = true;
            prefaceResends[ch] = 0;
            inFlight[ch] = 1;
        }
        if (!inFlight[ch] && !ringEmpty && sendPhase[ch] == 2) {
            sendPhase[ch] = 3;
            noReply[ch] = 0;
            echoAwaited[ch] = 0;
            uint8_t slot = channel[ch].Buffer == BUFFER_FIFO ? Q_Read[ch]
                                                             : static_cast<uint8_t>(Q_Write[ch] - 1);
            std::memcpy(headPacket[ch], queue[ch][slot], SLOT_BYTES);
            headMark[ch] = slotMark[ch][slot];
            uint8_t* p = headPacket[ch];
            if (channel[ch].HX == BOARD_HX3) {
                if (p[0] >= 129) {
                    p[0] = static_cast<uint8_t>(p[0] - 128);
                    noReply[ch] = 1;
                }
                if (p[1] == 0xF2) hxMessageState[ch] = (p[3] & 0x02) ? 1 : 0;
                if (p[1] == 0xF4 && p[3] < 80 && hxMessageState[ch] == 1) hxMessageState[ch] = 2;
            }
            const uint8_t cmd = p[1 + p[0]];
            const uint8_t* reply = cmd < COMMANDS ? commandTable[cmd].reply : nullptr;
            replyLength[ch] = reply ? reply[0] : 0;
            if (replyLength[ch] != 1) noReply[ch] = 0;
            if (replyLength[ch] == 0) noReply[ch] = 1;  // nothing to wait for
            ioState[ch] = IO_WRITE;
            cont = true;
            prefaceResends[ch] = 0;
            if (retryCount[ch] == 0) ++channel[ch].Send;
            inFlight[ch] = 1;
        }
        stepIo(ch, cont, writesThisCall);
        if (channel[ch].BaudRate == 0) break;  // closed by the recovery
    }
}

void kgiRobotLink::stepIo(uint32_t ch, bool& cont, uint32_t& writesThisCall)
{
    const int fd = portHandle[ch];
    const bool hx3 = channel[ch].HX == BOARD_HX3;
    const bool preface = hx3 && sendPhase[ch] == 1;
    switch (ioState[ch]) {
    case IO_IDLE:
        if (!hx3) {
            // A stray byte while nothing is expected: take it out, one per
            // call. It may put the answer taken last in doubt.
            if (fd != NO_HANDLE && platform::serialBytesWaiting(fd) > 0) {
                readPort(rxSmall[ch], 1, ch);
                if (bytesRead[ch] == 1 && strayAfterAnswer(ch, rxSmall[ch][0])) {
                    failExchange(ch, FAULT_STRAY, true, false);
                    cont = false;
                }
            }
        } else if (hxMessageState[ch] == 2) {
            readPort(rxSmall[ch], 32, ch);
            if (bytesRead[ch] > 0 && rxSmall[ch][0] == 0xFF) {
                hxMessageState[ch] = 3;
                replyLength[ch] = 32;
                headPacket[ch][0] = 0;
                headPacket[ch][1] = HX_MESSAGE_COMMAND;
                std::memcpy(rxCopy[ch], rxSmall[ch], bytesRead[ch]);
                ioState[ch] = IO_CHECK;
                cont = true;
            }
        }
        break;

    case IO_WRITE:
        // Whatever is waiting now belongs to no packet (a surplus byte, a late
        // answer to an attempt already given up): it is taken out, so it
        // cannot spoil this packet's reply count. A byte of it that puts
        // the last answer in doubt stops the packet when the packet would
        // send that answer on, or go on as if it were the board's.
        if (!hx3 && takeStrays(ch)) {
            failExchange(ch, FAULT_STRAY, true);
            cont = false;
            break;
        }
        answerOpen[ch] = 0;
        writePort(headPacket[ch] + 1, headPacket[ch][0], ch);
        if (channel[ch].HX == BOARD_TLD8150) {
            const uint8_t cmd = headPacket[ch][1 + headPacket[ch][0]];
            if (cmd == FIRST_BLOCK_COMMAND || cmd == LAST_BLOCK_COMMAND) blockSent[ch] = 1;
        }
        ++writeCount[ch];
        ++writesThisCall;
        if (noReply[ch]) {
            noReply[ch] = 0;
            ioState[ch] = IO_GOOD;
            break;
        }
        waitCount[ch] = 0;
        ioState[ch] = IO_WAIT;
        if (hx3) {
            cont = preface;
            if (preface) prefaceWait = 0;
        } else if (writesThisCall >= 2) {
            cont = false;
        }
        break;

    case IO_WAIT:
        if (preface) {
            bytesRead[ch] = 0;
            readPort(rxBuf[ch], 1, ch);
            if (bytesRead[ch] == 1 && rxBuf[ch][0] == PREFACE_BYTE) {
                rxCopy[ch][0] = rxBuf[ch][0];
                ioState[ch] = IO_CHECK;
                channel[ch].Power = 0;
                break;
            }
            if (++prefaceWait >= PREFACE_READS) {
                bytesRead[ch] = 0;
                ioState[ch] = IO_CHECK;
                prefaceWait = 0;
                channel[ch].Power = 1;
            }
            break;  // the preface wait runs on within this call
        }
        if (hx3) {
            if (waitCount[ch] == 0) {
                waitCount[ch] = 1;
                cont = false;
            } else {
                ioState[ch] = IO_READ;
            }
            break;
        }
        {
            // The reply is read once all of it is there; what comes beyond
            // it is looked at once it has been checked.
            const int waiting = platform::serialBytesWaiting(fd);
            const int owed = static_cast<int>(replyLength[ch]);
            if (waiting >= owed) {
                pollCount[ch] = 0;
                channel[ch].Power = 0;
                linkLost[ch] = 0;
                ioState[ch] = IO_READ;
                break;
            }
            cont = false;
            if (++pollCount[ch] >= REPLY_POLLS && echoAwaited[ch]) {
                // No echo behind the byte that came: that byte was the
                // echo, changed on the line.
                echoAwaited[ch] = 0;
                pollCount[ch] = 0;
                linkFault[ch] = FAULT_BAD_REPLY;
                ioState[ch] = IO_BAD;
                cont = true;
            } else if (pollCount[ch] >= REPLY_POLLS) {
                // Not given up yet: the board may have taken the byte and
                // answer late. The exchange's end (and the lost link) waits
                // for the wait-out.
                pollCount[ch] = 0;
                waitoutPolls[ch] = 0;
                channel[ch].Power = 1;
                ioState[ch] = IO_WAITOUT;
            }
        }
        break;

    case IO_WAITOUT: {
        // As long again as the answer was waited for; a late answer is
        // read with whatever follows it until the line is quiet.
        cont = false;
        const int waiting = fd == NO_HANDLE ? 0 : platform::serialBytesWaiting(fd);
        if (waiting <= 0) {
            if (++waitoutPolls[ch] < REPLY_POLLS) break;
            waitoutPolls[ch] = 0;
            endWaitout(ch, nullptr, 0);
            cont = true;
            break;
        }
        uint8_t late[LATE_BYTES];
        uint32_t n = 0;
        for (int round = 0; round < FLUSH_ROUNDS && n < LATE_BYTES; ++round) {
            readPort(late + n, LATE_BYTES - n, ch);
            n += bytesRead[ch];
            if (platform::serialQuietFor(fd, quietMicroseconds(ch))) break;
        }
        wireIn[ch] += platform::serialDiscardInput(fd);
        waitoutPolls[ch] = 0;
        endWaitout(ch, late, n);
        cont = true;
        break;
    }

    case IO_READ:
        readPort(rxBuf[ch], replyLength[ch], ch);
        std::memcpy(rxCopy[ch], rxBuf[ch], bytesRead[ch]);
        checkReply(ch);
        break;

    case IO_CHECK:
        checkReply(ch);
        break;

    case IO_GOOD:
        settleGood(ch);
        break;

    case IO_BAD:
        // A TL-D8150 answer that does not read: the link cannot know what
        // the board took.
        if (hx3)
            retryOrDrop(ch);
        else
            failExchange(ch, linkFault[ch], true);
        cont = false;
        break;

    case IO_FLUSH: {
        // The failed packet's exchange is over; whatever the line still
        // brings is thrown away until it falls silent. (After a time-out
        // the wait-out has waited for the late answer already.)
        cont = false;
        if (fd == NO_HANDLE) {
            ioState[ch] = IO_IDLE;
            inFlight[ch] = 0;
            break;
        }
        // (A late answer the link is to go on from may still be put in
        // doubt by what comes now: then nothing more is written.)
        bool doubt = takeStrays(ch);
        for (int round = 0; round < FLUSH_ROUNDS; ++round) {
            if (platform::serialQuietFor(fd, quietMicroseconds(ch))) {
                ioState[ch] = IO_IDLE;
                inFlight[ch] = 0;
                break;
            }
            if (takeStrays(ch)) doubt = true;
        }
        if (doubt && !boardUnknown[ch]) haltBoard(ch, FAULT_STRAY);
        break;
    }

    default:
        cont = false;  // states 6..30 do nothing
        break;
    }
}

void kgiRobotLink::checkReply(uint32_t ch)
{
    const bool tld = channel[ch].HX == BOARD_TLD8150;
    const uint32_t n = bytesRead[ch];
    if (n == 0 || n != replyLength[ch]) {
        linkFault[ch] = FAULT_BAD_REPLY;
        ioState[ch] = IO_BAD;
        return;
    }
    const uint8_t* p = headPacket[ch];
    const uint8_t cmd = p[1 + p[0]];
    const uint8_t* tpl = cmd < COMMANDS ? commandTable[cmd].reply : nullptr;
    if (!tpl || tpl[0] != n) {
        linkFault[ch] = FAULT_BAD_REPLY;
        ioState[ch] = IO_BAD;
        return;
    }
    const uint8_t* b = rxCopy[ch];
    const bool query = tld && (repliesWithValue(cmd) || (headMark[ch].flags & MARK_QUERY));
    bool good = true;
    // A value the board cannot have sent: read, but not the board's.
    bool valueInDoubt = false;
    if (tld && !query && repliesWithEcho(cmd)) {
        if (n == 1 && b[0] != p[1] && !echoAwaited[ch]) {
            // Not the byte sent: a byte ahead of the echo, or the echo
            // changed on the line. The echo is waited for behind it (as
            // long as a reply is): if it comes, the byte ahead was noise.
            echoAwaited[ch] = 1;
            ioState[ch] = IO_WAIT;
            return;
        }
        if (n != 1 || b[0] != p[1]) good = false;
        if (good && echoAwaited[ch]) ++noiseDropped[ch];
        echoAwaited[ch] = 0;
    }
    if (n > 1) {
        const uint8_t sumKind = tpl[2 + 2 * (n - 1)];
        unsigned s = 0;
        for (uint32_t i = 0; i + 1 < n; ++i) s += b[i];
        if (sumKind == 27 && (s & 0x7F) != b[n - 1]) good = false;
        if (sumKind == 42 && (s & 0xFF) != b[n - 1]) good = false;
    }
    // The reply is only read here; its bytes are stored once all of it has
    // proved to be the packet's answer.
    uint8_t refusal = 0;
    for (uint32_t i = 0; good && i < n; ++i) {
        const uint8_t kind = tpl[1 + 2 * i];
        switch (replyClass(kind)) {
        case LITERAL: {
            // An echo has been compared with the byte sent above.
            if (tld && (repliesWithEcho(cmd) || query)) break;
            if (b[i] == tpl[2 + 2 * i]) break;
            // The board refuses a transfer with "X" to a block, or with any
            // other answer than "!" to the "?" that opens it: an answer, not
            // a fault of the line.
            if (tld && n == 1 && ((cmd == LAST_BLOCK_COMMAND && b[i] == BLOCK_REJECTED) || cmd == QUESTION_COMMAND))
                refusal = b[i];
            else
                good = false;
            break;
        }
        case BLOCK_ANSWER:
            // "!" takes the block, "X" refuses it; any other byte did not read.
            if (b[i] == BLOCK_REJECTED)
                refusal = b[i];
            else if (tld && b[i] != TRANSFER_ACCEPTED)
                good = false;
            break;
        case SERVO8:
            if (tld && (b[i] < SERVO_LOWEST || b[i] > SERVO_HIGHEST)) valueInDoubt = true;
            break;
        default:
            break;
        }
    }
    if (!good) {
        linkFault[ch] = FAULT_BAD_REPLY;
        ioState[ch] = IO_BAD;
        return;
    }
    if (!tld) {
        storeReply(ch);
        ioState[ch] = IO_GOOD;
        return;
    }
    // A byte beyond the answer, or in the silence after it, is owed to no
    // packet: noise. It is read until the line is quiet, and kept to be
    // compared: it may also have been the board's answer, with the byte
    // read a stray one just ahead of it.
    bool noise = false;
    bool differs = false;  // a byte of the noise other than the answer
    bool other = false;    // one the board could have answered in its place
    const int fd = portHandle[ch];
    for (int round = 0; round < FLUSH_ROUNDS; ++round) {
        if (platform::serialBytesWaiting(fd) <= 0 && platform::serialQuietFor(fd, quietMicroseconds(ch))) break;
        uint32_t got = 0;
        while ((got = readWaiting(ch)) != 0) {
            noiseDropped[ch] += got;
            for (uint32_t i = 0; i < got; ++i) {
                if (rxSmall[ch][i] != b[n - 1]) differs = true;
                if (otherTransferAnswer(cmd, rxSmall[ch][i])) other = true;
            }
        }
        noise = true;
    }
    bytesRead[ch] = n;  // the answer's, for storeReply
    if (refusal != 0) {
        // A refusal followed by noise may have been noise itself.
        if (noise) {
            linkFault[ch] = FAULT_STRAY;
            ioState[ch] = IO_BAD;
            return;
        }
        settleRefusal(ch, refusal);
        return;
    }
    if (n == 1 && other && (cmd == QUESTION_COMMAND || cmd == FIRST_BLOCK_COMMAND || cmd == LAST_BLOCK_COMMAND)) {
        // "!" (or "E") with the board's refusal beside it: whether the
        // board took the block cannot be known, so nothing more of the
        // transfer is sent.
        linkFault[ch] = FAULT_STRAY;
        ioState[ch] = IO_BAD;
        return;
    }
    if (query && (differs || valueInDoubt)) {
        // The noise may have come before the value: either byte may be it.
        settleNoisyValue(ch, valueInDoubt);
        return;
    }
    // Noise that only repeats the value leaves no doubt about it.
    if (query && !(headMark[ch].flags & MARK_REPAIR)) {
        // A value that reads: the board gave it without noise.
        if (isChainQuery(cmd)) noteChainValue(ch, cmd, true);
        forgetTries(ch, headMark[ch], cmd);
        noteInfoWord(ch, cmd, headMark[ch], true);
    }
    // An echo or an acknowledgement that checks: the board took the byte,
    // whatever noise followed.
    noteAnswer(ch);
    storeReply(ch);
    ioState[ch] = IO_GOOD;
}


void kgiRobotLink::storeReply(uint32_t ch)
{
    const uint8_t* p = headPacket[ch];
    const uint8_t cmd = p[1 + p[0]];
    const uint8_t* tpl = commandTable[cmd].reply;
    const uint8_t* b = rxCopy[ch];
    if (channel[ch].HX == BOARD_TLD8150) {
        const PacketMark& m = headMark[ch];
        // A finishing query's answer is no value of any reading.
        if (m.flags & MARK_REPAIR) return;
        // An image byte asked again goes to its own place (F2 k 00), not
        // to the text cursor's.
        if ((m.flags & MARK_REASK) && cmd >= 69 && cmd <= 71 && bytesRead[ch] == 1) {
            const uint8_t k = commandRecord[ch][m.record][1];
            if (k < 8) {
                cmdText32[ch][k] = static_cast<char>(b[0]);
                robotInfo[ch][8 + k] = b[0];  // a text byte, as the read stores it: not sign-extended
            }
            return;
        }
    }
    for (uint32_t i = 0; i < bytesRead[ch]; ++i) {
        const uint8_t kind = tpl[1 + 2 * i];
        switch (replyClass(kind)) {
        case LITERAL:
        case BLOCK_ANSWER:
            break;
        case SUM251:
            // Only the board's own two answers say anything: a byte changed
            // on the line is asked again, as "busy" is, and heard as
            // neither.
            boardStatus[ch] = b[i];
            statusRewind[ch] = b[i] != STATUS_IDLE;
            if (b[i] == STATUS_IDLE) statusRepolls[ch] = 0;
            else if (b[i] == STATUS_PLAYING) statusBusyHeard[ch] = 1;
            break;
        default:
            storeReplyByte(ch, kind, b[i]);
            break;
        }
    }
}

uint32_t kgiRobotLink::quietMicroseconds(uint32_t ch) const
{
    const double baud = channel[ch].BaudRate ? double(channel[ch].BaudRate) : double(LOW_SPEED);
    return static_cast<uint32_t>(QUIET_BYTE_TIMES * BITS_PER_BYTE * 1e6 / baud + 0.5);
}

void kgiRobotLink::storeReplyByte(uint32_t ch, uint8_t kind, uint8_t b)
{
    switch (replyClass(kind)) {
    case SERVO8: servo8[ch][kind - 1] = b; break;
    case VAR8:
    case ID: {
        cmdVar[ch][kind] = b;
        int w = infoWordOfKind(kind);
        if (w >= 0) robotInfo[ch][w] = b;
        if (kind == 39)
            for (int i = 0; i < 8; ++i)
                robotInfo[ch][8 + i] = static_cast<uint8_t>(cmdText32[ch][i]);
        break;
    }
    case PAIR_HIGH: cmdVar16[ch][kind] = static_cast<uint16_t>(b << 8); break;
    case PAIR_LOW: cmdVar16[ch][kind - 1] = static_cast<uint16_t>(cmdVar16[ch][kind - 1] | b); break;
    case SPEED: speed[ch] = b; break;
    case TEXT32_FIRST: textCursor[ch] = 0; cmdText32[ch][textCursor[ch]++ % 32] = static_cast<char>(b); break;
    case TEXT32_NEXT: cmdText32[ch][textCursor[ch]++ % 32] = static_cast<char>(b); break;
    case TEXT32_LAST: cmdText32[ch][textCursor[ch] % 32] = static_cast<char>(b); textCursor[ch] = 0; break;
    case TEXT65_FIRST: textCursor[ch] = 0; cmdText65[ch][textCursor[ch]++ % 65] = static_cast<char>(b); break;
    case TEXT65_NEXT: cmdText65[ch][textCursor[ch]++ % 65] = static_cast<char>(b); break;
    case TEXT65_LAST: cmdText65[ch][textCursor[ch] % 65] = static_cast<char>(b); textCursor[ch] = 0; break;
    case TEXT24_FIRST: textCursor[ch] = 0; text24[ch][textCursor[ch]++ % 24] = static_cast<char>(b); break;
    case TEXT24_NEXT: text24[ch][textCursor[ch]++ % 24] = static_cast<char>(b); break;
    case TEXT24_LAST: text24[ch][textCursor[ch] % 24] = static_cast<char>(b); textCursor[ch] = 0; break;
    case SERVO16: {
        uint16_t& v = servo16[ch][(kind - 91) / 2];
        v = (kind % 2) ? static_cast<uint16_t>(b << 8) : static_cast<uint16_t>(v | b);
        break;
    }
    default: break;  // kinds without a variable keep nothing
    }
}

void kgiRobotLink::advanceRing(uint32_t ch)
{
    if (channel[ch].Buffer == BUFFER_FILO)
        Q_Read[ch] = Q_Write[ch];  // everything older than the newest is given up
    else
        Q_Read[ch] = static_cast<uint8_t>(Q_Read[ch] + 1);
}

void kgiRobotLink::settleGood(uint32_t ch)
{
    if (channel[ch].HX == BOARD_TLD8150 && inFlight[ch]) {
        noteAnswered(ch, headMark[ch], headPacket[ch] + 1);
        if (headMark[ch].flags & MARK_QUERY) lastValue[ch] = rxCopy[ch][0];
    }
    if (hxMessageState[ch] == 3) {
        hxMessageState[ch] = 1;
        sendPhase[ch] = sendPhaseIdle[ch];
        inFlight[ch] = 0;
        ioState[ch] = IO_IDLE;
        ++channel[ch].Tokusyu;
        return;
    }
    if (sendPhase[ch] == 1) {
        // The preface was answered: now the ring command itself.
        sendPhase[ch] = 2;
        inFlight[ch] = 0;
        ioState[ch] = IO_IDLE;
        return;
    }
    sendPhase[ch] = sendPhaseIdle[ch];
    inFlight[ch] = 0;
    ioState[ch] = IO_IDLE;
    retryCount[ch] = 0;

    if (statusRewind[ch] && statusPollEnding[ch]) {
        // Nobody waits for the answer any more: the board stands at the end
        // of the poll's command, and it is not asked again.
        statusRewind[ch] = 0;
        statusRepolls[ch] = 0;
    }
    bool giveUp = false;
    if (statusRewind[ch] && ++statusRepolls[ch] > statusRepollLimit) {
        // The board has answered "busy" for far longer than any motion runs.
        giveUp = true;
        statusRewind[ch] = 0;
        statusRepolls[ch] = 0;
        statusWaitEnded[ch] = 1;
    }
    if (giveUp) {
        ++channel[ch].Error;
        ++dropCount[ch];
        lastResult[ch] = REPLY_FAILED;
    } else {
        ++channel[ch].Receive;
        lastResult[ch] = REPLY_ANSWERED;
    }
    advanceRing(ch);
    if (giveUp) {
        if (busyTimeoutBoxes) showMessage("Error - 005", "Board Busy Time Out!");
        return;
    }
    if (statusRewind[ch]) {
        statusRewind[ch] = 0;
        // Send the status poll (the last two packets) again. On a ring too full
        // to take them back the poll ends here instead: moving the read index
        // onto the write index would make every queued packet vanish.
        if (freeSlots(ch) >= 2) {
            Q_Read[ch] = static_cast<uint8_t>(Q_Read[ch] - 2);
        } else {
            statusRepolls[ch] = 0;
            statusWaitEnded[ch] = 1;
        }
    }
}

void kgiRobotLink::dropHead(uint32_t ch)
{
    ++dropCount[ch];
    ++channel[ch].Error;
    lastResult[ch] = REPLY_FAILED;
    advanceRing(ch);
}

void kgiRobotLink::retryOrDrop(uint32_t ch)
{
    // HX-3 only: the TL-D8150 sends a packet once (failExchange).
    if (hxMessageState[ch] == 3) {
        settleGood(ch);  // a bad message is counted like a good one: nothing to retry
        return;
    }
    if (sendPhase[ch] == 1) {
        if (++prefaceResends[ch] <= PREFACE_RESEND_LIMIT) {
            ioState[ch] = IO_WRITE;
            return;
        }
        // The board does not answer the preface: give up the command behind it
        // (counted as taken and failed) instead of knocking for ever. A command
        // that was already taken for an earlier attempt is counted once only.
        if (retryCount[ch] == 0) ++channel[ch].Send;
        retryCount[ch] = 0;
        sendPhase[ch] = sendPhaseIdle[ch];
        inFlight[ch] = 0;
        ioState[ch] = IO_IDLE;
        prefaceResends[ch] = 0;
        dropHead(ch);
        return;
    }
    sendPhase[ch] = sendPhaseIdle[ch];
    inFlight[ch] = 0;
    ioState[ch] = IO_IDLE;
    if (retryCount[ch] < HX_RETRIES) {
        ++retryCount[ch];
        return;
    }
    retryCount[ch] = 0;
    dropHead(ch);
}

void kgiRobotLink::settleRefusal(uint32_t ch, uint8_t answer)
{
    // The board has left the transfer and is back at 9600 baud: the blocks
    // still queued would reach it garbled, at the wrong speed, so none is
    // written. The download machine closes the exchange at 9600.
    refusalByte[ch] = answer;
    if (answer == BLOCK_REJECTED) blockRejected[ch] = 1;
    sendPhase[ch] = sendPhaseIdle[ch];
    inFlight[ch] = 0;
    ioState[ch] = IO_IDLE;
    retryCount[ch] = 0;
    ++channel[ch].Receive;
    lastResult[ch] = REPLY_ANSWERED;
    Q_Read[ch] = Q_Write[ch];
}
