#pragma once
// The TL-D8150 commands and answers that the I/O worker treats apart from
// its reply templates, shared by the worker's files (kgiRobotLinkWorker.cpp,
// kgiRobotLinkFaults.cpp). Internal to the link.
#include <cstdint>

namespace kgiLinkWire {

const uint8_t BLOCK_REJECTED = 'X';
// The download's last block; its answer is the literal "E", and "X" refuses it.
const uint8_t LAST_BLOCK_COMMAND = 66;
// The download's "?", answered "!" when the board takes the transfer.
const uint8_t QUESTION_COMMAND = 55;
const uint8_t TRANSFER_ACCEPTED = '!';
const uint8_t FIRST_BLOCK_COMMAND = 65;
const uint32_t HIGH_SPEED = 115200;
const uint32_t LOW_SPEED = 9600;

// TL-D8150 commands whose one-byte reply is the echo of the byte they send
// (a servo set's three bytes, the sequence start, the stream byte, the
// status poll's first byte), at either speed. A changed echo is a reply that
// does not read, whatever the reply template holds: those of 51 and 52 are
// rewritten per servo and that of 56 names no byte at all.
inline bool repliesWithEcho(uint8_t cmd)
{
    return (cmd >= 50 && cmd <= 53) || cmd == 56 || cmd == 57;
}

// The information chain: each query sends the value answered last.
inline bool isChainQuery(uint8_t cmd)
{
    return cmd >= 59 && cmd <= 64;
}

// Reply kinds whose byte also lands in the robot information record, and
// the word each one fills.
inline int infoWordOfKind(uint8_t k)
{
    switch (k) {
    case 33: return 0;
    case 28: return 1;
    case 29: return 2;
    case 30: return 3;
    case 31: return 4;
    case 32: return 5;
    case 34: return 6;
    case 35: return 7;
    case 36: return 16;
    case 83: return 17;
    case 84: return 18;
    case 85: return 19;
    case 86: return 20;
    case 37: return 21;
    case 38: return 22;
    case 39: return 23;
    default: return -1;
    }
}

} // namespace kgiLinkWire
