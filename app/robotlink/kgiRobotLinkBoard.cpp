// Where the TL-D8150 board stands, and what the link writes after a fault.
//
// The board model (that of tests/support/board/kgiSimBoard.h): a command is
// its first byte, then its arguments, each echoed, then its queries, each
// answered with a value; the board keeps a half command until its last
// byte and takes whatever comes next as its rest. Every packet queued on a
// TL-D8150 channel is marked with the command it belongs to and its place
// in it (markQueued); the worker follows the board by the packets answered
// (noteAnswered). After a fault the link either writes the rest of the
// command the board is in (startRepair, stepRepair), or, when it cannot
// know where the board stands, gives the board up (haltBoard).
#include "kgiRobotLink.h"

#include <cstdio>
#include <cstring>

#include "kgiRobotGuard.h"

namespace {

const uint32_t HIGH_SPEED = 115200;
const uint8_t SEQUENCE_START = 0xFA;
const uint8_t SEQUENCE_END = 0xFB;
const uint8_t POSE = 0xB2;
const uint8_t RELEASE = 0xE8;
const uint8_t HOLD = 0xE7;
const uint8_t SERVO_SET = 0xE6;
const uint8_t PLAY = 0xF8;
const uint8_t SERVO_READ = 0xD2;
const uint8_t TABLE_READ = 0xF7;
const uint8_t IMAGE_READ = 0xF2;
const uint8_t TRANSFER_SPEED = 0xEC;
// B2's arguments: the speed, EB 00 18, then the 24 positions.
const uint8_t POSE_FIRST_POSITION = 5;

struct Shape {
    uint8_t arguments;  // bytes echoed after the command byte
    uint8_t queries;    // bytes answered with a value after them
    bool chain;         // each query after the first sends the value answered last
};

// The board's commands as its model gives them.
Shape shapeOf(uint8_t b)
{
    switch (b) {
    case POSE: return {28, 0, false};
    case RELEASE: case HOLD: case 0xE9: return {1, 0, false};
    case SERVO_READ: return {1, 1, false};
    case SERVO_SET: return {2, 0, false};
    case TABLE_READ: case IMAGE_READ: return {2, 1, false};
    case PLAY: return {3, 0, false};
    case 0xB0: return {0, 1, false};
    case 0xD7: case 0xD8: case 0xD9: case 0xDA: return {0, 6, false};
    case 0xF0: return {0, 6, true};
    default: return {0, 0, false};
    }
}

bool isTransferCommand(uint8_t command)
{
    return command == 55 || command == 65 || command == 66;
}

} // namespace

void kgiRobotLink::markQueued(uint32_t ch, uint8_t command, const uint8_t* slot)
{
    PacketMark m{0, 0, 0, 0};
    PacketMark& last = queuedAt[ch];
    if (channel[ch].HX != BOARD_TLD8150) {
        slotMark[ch][Q_Write[ch]] = m;
        return;
    }
    const uint8_t b = slot[1];
    // A query sends 00 (or the value answered last) and the board answers
    // with a value.
    const bool query = repliesWithValue(command);
    if (channel[ch].BaudRate == HIGH_SPEED || isTransferCommand(command)) {
        m.flags = MARK_TRANSFER | MARK_ENDS;
    } else if (last.command != 0 && !(last.flags & MARK_ENDS)) {
        // The next byte of the command being queued.
        const Shape shape = shapeOf(last.command);
        m.command = last.command;
        m.record = last.record;
        m.position = static_cast<uint8_t>(last.position + 1);
        const bool queryPlace = m.position > shape.arguments;
        if (queryPlace != query) {
            // The model has no place for this packet here: nothing known.
            m = PacketMark{0, 0, 0, MARK_ENDS};
            if (query) m.flags |= MARK_QUERY;
        } else {
            if (query) m.flags |= MARK_QUERY;
            if (m.position < COMMAND_BYTES) commandRecord[ch][m.record][m.position] = b;
            if (m.position >= shape.arguments + shape.queries) m.flags |= MARK_ENDS;
        }
    } else if (query) {
        m.flags = MARK_QUERY | MARK_ENDS;  // a query outside any command
    } else {
        const Shape shape = shapeOf(b);
        m.command = b;
        m.record = nextRecord[ch]++;
        commandRecord[ch][m.record][0] = b;
        if (shape.arguments + shape.queries == 0) m.flags |= MARK_ENDS;
    }
    slotMark[ch][Q_Write[ch]] = m;
    last = m;
}

void kgiRobotLink::noteAnswered(uint32_t ch, const PacketMark& m, const uint8_t* packet)
{
    if (m.flags & MARK_QUERY) return;
    if (m.command == SEQUENCE_START && m.position == 0) sequenceOpen[ch] = 1;
    if (m.command == SEQUENCE_END && m.position == 0) sequenceOpen[ch] = 0;
    if ((m.command == RELEASE || m.command == HOLD) && m.position == 1 && packet[0] < SERVOS)
        released[ch][packet[0]] = m.command == RELEASE ? 1 : 0;
}

void kgiRobotLink::haltBoard(uint32_t ch, uint32_t fault)
{
    // Nothing more is written to this board: whatever the link wrote now
    // could be taken as the rest of a command it cannot name. (The worker
    // has ended the exchange; this drops what a repair had left.)
    boardUnknown[ch] = 1;
    linkFault[ch] = fault;
    repairing[ch] = 0;
    repairCount[ch] = repairNext[ch] = 0;
    clearReasks(ch);
    Q_Read[ch] = Q_Write[ch];
    queuedAt[ch] = PacketMark{0, 0, 0, 0};
    const char* what = "an answer that could not be told";
    if (fault == FAULT_TIMEOUT) what = "the board stopped answering";
    if (fault == FAULT_LATE) what = "the board answered late at the transfer speed";
    if (fault == FAULT_PORT) what = "the port could not be opened at the transfer speed";
    keepRestartRecord(ch, what);
    linkLost[ch] = 1;
}

void kgiRobotLink::keepRestartRecord(uint32_t ch, const char* what)
{
    if (guardFile.empty()) return;
    char why[160];
    std::snprintf(why, sizeof why, "COM%u: %s", channel[ch].PORT, what);
    // The record holds for this process whatever becomes of the file; the
    // user is told where it was kept when that is not the base directory,
    // and when no file could take it.
    int error = 0;
    guardNotSaved = kgiRobotGuard::set(guardFile, why, &error, &guardKeptAt) ? 0 : 1;
    guardError = error;
}

void kgiRobotLink::abandonExchange(uint32_t ch)
{
    const bool outstanding = inFlight[ch] || Q_Read[ch] != Q_Write[ch] || repairing[ch] || !machinesIdle(ch);
    linkFault[ch] = FAULT_TIMEOUT;
    if (outstanding && channel[ch].HX == BOARD_TLD8150 && !boardUnknown[ch]) {
        endMachines(ch, DOWNLOAD_LOST);
        haltBoard(ch, FAULT_TIMEOUT);
    }
    linkLost[ch] = 1;
}

void kgiRobotLink::startRepair(uint32_t ch, const PacketMark& m)
{
    // The board took the packet of mark m. What it still waits for is the
    // rest of that command, as the link meant it, then a hold of every
    // servo a release left free, then the end of the sequence.
    repairCount[ch] = repairNext[ch] = 0;
    repairDone[ch] = REPAIR_COMMAND;
    if (m.command == 0 || (m.flags & MARK_TRANSFER) || m.command == TRANSFER_SPEED) {
        haltBoard(ch, linkFault[ch]);
        return;
    }
    const uint8_t* meant = commandRecord[ch][m.record];
    const Shape shape = shapeOf(m.command);
    const uint32_t length = 1u + shape.arguments + shape.queries;
    auto add = [&](uint8_t b, const PacketMark& mark) {
        if (repairCount[ch] >= static_cast<uint32_t>(REPAIR_BYTES)) return;
        repairBytes[ch][repairCount[ch]] = b;
        repairMarks[ch][repairCount[ch]] = mark;
        ++repairCount[ch];
    };
    if (!(m.flags & MARK_ENDS)) {
        for (uint32_t pos = m.position + 1u; pos < length; ++pos) {
            PacketMark mark{m.command, static_cast<uint8_t>(pos), m.record, MARK_REPAIR};
            if (pos == length - 1) mark.flags |= MARK_ENDS;
            uint8_t b = 0x00;
            if (pos > shape.arguments) {
                mark.flags |= MARK_QUERY;
            } else {
                b = meant[pos];
                const bool isPosition = (m.command == POSE && pos >= POSE_FIRST_POSITION) || (m.command == SERVO_SET && pos == 2);
                if (isPosition && b < SERVO_LOWEST) b = SERVO_LOWEST;
                if (isPosition && b > SERVO_HIGHEST) b = SERVO_HIGHEST;
            }
            add(b, mark);
        }
    }
    // What the finished command does, for the words the user gets.
    if (m.command == POSE) repairDone[ch] = REPAIR_POSE;
    if (m.command == PLAY && meant[1] == 0x40 && meant[2] == 0x01) repairDone[ch] = REPAIR_PLAY;
    if (m.command == SEQUENCE_START) sequenceOpen[ch] = 1;
    if (m.command == RELEASE && meant[1] < SERVOS) released[ch][meant[1]] = 1;
    if (m.command == HOLD && meant[1] < SERVOS) released[ch][meant[1]] = 0;
    bool held = false;
    for (uint8_t s = 0; s < SERVOS; ++s) {
        if (!released[ch][s]) continue;
        const uint8_t rec = nextRecord[ch]++;
        commandRecord[ch][rec][0] = HOLD;
        commandRecord[ch][rec][1] = s;
        add(HOLD, PacketMark{HOLD, 0, rec, MARK_REPAIR});
        add(s, PacketMark{HOLD, 1, rec, static_cast<uint8_t>(MARK_REPAIR | MARK_ENDS)});
        held = true;
    }
    if (held && repairDone[ch] == REPAIR_COMMAND) repairDone[ch] = REPAIR_HELD;
    if (sequenceOpen[ch]) add(SEQUENCE_END, PacketMark{SEQUENCE_END, 0, 0, static_cast<uint8_t>(MARK_REPAIR | MARK_ENDS)});
    repairing[ch] = 1;
}

void kgiRobotLink::stepRepair(uint32_t ch)
{
    // One byte at a time: a chain query sends the value answered just before.
    if (!repairing[ch] || inFlight[ch] || Q_Read[ch] != Q_Write[ch]) return;
    if (repairNext[ch] >= repairCount[ch]) {
        repairing[ch] = 0;
        // The board is back at the end of a command; now a reply that
        // did not come in time is told (the session switches
        // communication off).
        if (linkFault[ch] == FAULT_TIMEOUT || linkFault[ch] == FAULT_LATE) linkLost[ch] = 1;
        return;
    }
    const uint32_t i = repairNext[ch]++;
    const PacketMark mark = repairMarks[ch][i];
    // A query of a chain after its first sends the value answered just before.
    const Shape shape = shapeOf(mark.command);
    const bool chained = shape.chain && (mark.flags & MARK_QUERY) && mark.position > shape.arguments + 1u;
    const uint8_t b = chained ? lastValue[ch] : repairBytes[ch][i];
    const uint8_t slot = Q_Write[ch];
    if (streamByte(b, ch)) {
        slotMark[ch][slot] = mark;
        queuedAt[ch] = PacketMark{0, 0, 0, 0};
    }
}

bool kgiRobotLink::reaskKey(uint32_t ch, const PacketMark& m, uint8_t command, uint8_t* argument) const
{
    if (command <= 23 && (m.command == SERVO_READ || (m.command >= 0xD7 && m.command <= 0xDA))) {
        *argument = command;  // the servo: D2 s, then its read
    } else if ((command == 67 || command == 68) && m.command == TABLE_READ) {
        *argument = commandRecord[ch][m.record][1];  // F7 a 04
    } else if (command >= 69 && command <= 79 && m.command == IMAGE_READ) {
        *argument = commandRecord[ch][m.record][1];  // F2 k 00
    } else {
        return false;  // a value the board cannot be asked again for alone
    }
    return true;
}

kgiRobotLink::ReaskResult kgiRobotLink::addReask(uint32_t ch, const PacketMark& m, uint8_t command)
{
    uint8_t argument = 0;
    if (!reaskKey(ch, m, command, &argument)) return REASK_NOT_ALONE;
    // Asked again in a row at most REASK_TRIES times: a servo stuck outside
    // its range, or a line that spoils every answer, ends the exchange.
    uint32_t t = 0;
    while (t < triedValues[ch] && !(triedCommand[ch][t] == command && triedArgument[ch][t] == argument)) ++t;
    if (t == triedValues[ch]) {
        if (t >= static_cast<uint32_t>(REASK_MAX)) return REASK_SPENT;
        triedCommand[ch][t] = command;
        triedArgument[ch][t] = argument;
        triedCount[ch][t] = 0;
        ++triedValues[ch];
    }
    if (triedCount[ch][t] >= REASK_TRIES) return REASK_SPENT;
    for (uint32_t i = 0; i < reaskCount[ch]; ++i)
        if (reaskCommand[ch][i] == command && reaskArgument[ch][i] == argument) return REASK_QUEUED;
    if (reaskCount[ch] >= static_cast<uint32_t>(REASK_MAX)) return REASK_SPENT;
    ++triedCount[ch][t];
    reaskCommand[ch][reaskCount[ch]] = command;
    reaskArgument[ch][reaskCount[ch]] = argument;
    ++reaskCount[ch];
    return REASK_QUEUED;
}

void kgiRobotLink::forgetTries(uint32_t ch, const PacketMark& m, uint8_t command)
{
    uint8_t argument = 0;
    if (triedValues[ch] == 0 || !reaskKey(ch, m, command, &argument)) return;
    for (uint32_t t = 0; t < triedValues[ch]; ++t)
        if (triedCommand[ch][t] == command && triedArgument[ch][t] == argument) triedCount[ch][t] = 0;
}

void kgiRobotLink::clearReasks(uint32_t ch)
{
    reaskCount[ch] = 0;
    triedValues[ch] = 0;
    reaskSpent[ch] = 0;
}

bool kgiRobotLink::queueReasks(uint32_t ch)
{
    if (reaskCount[ch] == 0 || queueIsFull(4 * reaskCount[ch], ch)) return false;
    for (uint32_t i = 0; i < reaskCount[ch]; ++i) {
        const uint8_t command = reaskCommand[ch][i];
        const uint8_t argument = reaskArgument[ch][i];
        if (command <= 23) {
            streamByte(SERVO_READ, ch);
            streamByte(argument, ch);
        } else if (command == 67 || command == 68) {
            streamByte(TABLE_READ, ch);
            streamByte(argument, ch);
            streamByte(0x04, ch);
        } else {
            streamByte(IMAGE_READ, ch);
            streamByte(argument, ch);
            streamByte(0x00, ch);
        }
        const uint8_t slot = Q_Write[ch];
        if (enqueueCommand(command, ch)) slotMark[ch][slot].flags |= MARK_REASK;
    }
    reaskCount[ch] = 0;
    return true;
}
