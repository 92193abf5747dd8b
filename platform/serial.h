#pragma once
// Serial ports over termios. A port is a plain descriptor; the caller keeps
// it and passes it back. Every call reports its outcome; nothing prints.
//
// The protocol to the controller board sends raw bytes, among them 0x11,
// 0x13 and 0x0D, so a port is always opened raw: no software flow control,
// no CR/LF translation, no echo, no signals, 8 data bits, no parity, 1 stop
// bit. The descriptor is non-blocking and every wait is bounded, so a board
// that stops reading or answering never hangs the program.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// "No handle". Descriptor 0 is standard input, so -1 is the only value that
// means "not open"; never test a handle against 0.
const int NO_SERIAL_HANDLE = -1;

enum class SerialStatus { ok, badArgument, failed, unsupported };

// The lock file that made serialOpen refuse a port (EBUSY), so that the
// person can be told which program holds it or which file to remove.
// file is empty when something else refused it (the port's lock, another
// process with it open, the exclusive flag).
struct SerialLockHolder {
    std::string file;
    long keeper = 0;  // the process number it names; 0: none, or unreadable
};

// Opens device for exclusive use (O_NOCTTY, O_CLOEXEC, O_NONBLOCK), takes
// an exclusive advisory lock on it (flock, which holds against root too,
// and against a second open in the same process), makes sure no other
// program holds it without that lock (another process with the device
// open, as far as /proc shows it, or a living keeper of its lock file in
// the system's lock folder: portclaim.h), writes that lock file for this
// process, then sets TIOCEXCL; sets raw 8N1 at baud (a standard rate from
// 1200 to 230400), flushes pending input and clears DTR where the device
// has one. Returns the descriptor, or NO_SERIAL_HANDLE with *error (when
// given) set to errno: EBUSY when another program (or another open of this
// one) holds the port, then with *lockHolder (when given) naming the lock
// file that refused it; EACCES, ENOENT... from the system's open. A
// refused open leaves the holder's port as it was.
int serialOpen(const std::string& device, unsigned baud, int* error = nullptr,
               SerialLockHolder* lockHolder = nullptr);

// Changes the speed of a port from serialOpen without letting it go: the
// descriptor, its lock, the exclusive flag and the lock file all stay.
// Output written at the old speed is let out first (bounded by the time it
// takes), then the line is set raw 8N1 at baud, pending input is flushed
// and DTR cleared, as an open at that speed would leave it. False, with
// *error, when device (the port's name now) no longer leads to the device
// held (ENOENT, ENODEV: unplugged, say) or the line does not take the
// speed; the port is then still open at a speed not to be relied on.
bool serialSetSpeed(int fd, const std::string& device, unsigned baud, int* error = nullptr);

// Closes a descriptor from serialOpen, giving the port back: the exclusive
// flag is cleared first (it outlives the descriptor on some devices, a
// pseudo-terminal among them, and would refuse the next user who is not
// root), the lock goes with the descriptor, and then the lock file, when
// it is this process's. NO_SERIAL_HANDLE is ignored.
void serialClose(int fd);

// Writes all count bytes, waiting at most timeoutMs in total for the line to
// take them. False when any byte was not written: a short write is a failure.
bool serialWrite(int fd, const uint8_t* data, size_t count, int timeoutMs);

// Reads up to count bytes: what is waiting, then what arrives within
// timeoutMs (0: no wait). Returns the number read (0 when none), -1 on error.
long serialRead(int fd, uint8_t* data, size_t count, int timeoutMs);

// Number of bytes waiting to be read, -1 on error.
int serialBytesWaiting(int fd);

// Reads and throws away everything waiting; returns how many bytes that was.
// (Unlike a plain flush, the caller learns what was lost.)
long serialDiscardInput(int fd);

// Sets or clears DTR. A pseudo-terminal has no modem lines and answers
// unsupported; callers treat that as harmless.
SerialStatus serialSetDtr(int fd, bool on);

// Baud rate the line behind fd is set to, 0 when unknown. On the master side
// of a pseudo-terminal this reads the settings the slave's user made, which is
// how a simulated board learns the speed the program chose.
unsigned serialBaud(int fd);

// True when the line behind fd is raw 8N1 as serialOpen sets it.
bool serialIsRaw8N1(int fd);

// Opens the master side of a new pseudo-terminal pair (non-blocking,
// close-on-exec) and stores the slave's device path. Returns the master
// descriptor or NO_SERIAL_HANDLE. Used to stand in for a serial device.
int openPseudoTerminal(std::string* slavePath);

// Whether the line behind fd stays silent for microseconds (measured on the
// monotonic clock): true when no byte was waiting and none arrived in that
// time; false as soon as one is there, and on error. Nothing is read. The
// serial link uses it to take a reply only once the line has fallen quiet
// after it.
bool serialQuietFor(int fd, unsigned microseconds);

// Waits at most timeoutMs for fd to become readable. 1 readable, 0 timed
// out, -1 error or hang-up (the other side of a pseudo-terminal is closed).
int serialWaitReadable(int fd, int timeoutMs);

} // namespace platform
