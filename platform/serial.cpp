#include "platform/serial.h"
#include "platform/clock.h"
#include "platform/portclaim.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

struct BaudEntry { unsigned rate; speed_t code; };
const BaudEntry BAUDS[] = {
    {1200, B1200}, {2400, B2400}, {4800, B4800}, {9600, B9600}, {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

bool speedCode(unsigned rate, speed_t* code)
{
    for (const BaudEntry& e : BAUDS)
        if (e.rate == rate) { *code = e.code; return true; }
    return false;
}

unsigned speedRate(speed_t code)
{
    for (const BaudEntry& e : BAUDS)
        if (e.code == code) return e.rate;
    return 0;
}

int remainingMs(unsigned long long deadline)
{
    unsigned long long now = monotonicMilliseconds();
    return now >= deadline ? 0 : static_cast<int>(deadline - now);
}

// Raw 8N1 at the speed code: no flow control, no translation, no echo, no
// signals; reads return at once.
void makeRaw(termios& t, speed_t code)
{
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    t.c_iflag |= IGNBRK;
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, code);
    ::cfsetospeed(&t, code);
}

// Whether another program holds the device, though not by the lock: one
// that has it open (root sees every process, another user only their
// own), or that set the exclusive flag where not every process could be
// looked at. The flag alone, with every process seen and none holding the
// device, is a flag left behind (a pseudo-terminal keeps it after its
// setter has gone).
bool heldElsewhere(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    int exclusive = 0;
    const bool flagged = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
    bool complete = true;
    if (deviceOpenElsewhere(st.st_rdev, &complete))
        return true;
    return flagged && !complete;
}

// The device path behind a descriptor, as the system names it.
std::string openedPath(int fd)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0)
        return std::string();
    std::string path(target, static_cast<size_t>(n));
    // A device unplugged meanwhile: its node has gone, the name stays.
    const std::string gone = " (deleted)";
    if (path.size() > gone.size() && path.compare(path.size() - gone.size(), gone.size(), gone) == 0)
        path.resize(path.size() - gone.size());
    return path;
}

} // namespace

int serialOpen(const std::string& device, unsigned baud, int* error, SerialLockHolder* lockHolder)
{
    if (lockHolder) *lockHolder = SerialLockHolder();
    speed_t code;
    if (device.empty() || !speedCode(baud, &code)) {
        if (error) *error = EINVAL;
        return NO_SERIAL_HANDLE;
    }
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (error) *error = errno;
        return NO_SERIAL_HANDLE;
    }
    // The port is one program's. TIOCEXCL alone does not stop root (who
    // runs the editor as often as not), so the port is also locked; a port
    // another holder has locked is refused before anything of it changes:
    // the exclusive flag and the line settings are the holder's. So is one
    // that another program has open without the lock (a terminal program
    // with only the exclusive flag, or none), and one whose lock file, in
    // the serial tools' convention, a living program keeps.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno == EWOULDBLOCK ? EBUSY : errno;
        if (error) *error = cause;
        ::close(fd);
        return NO_SERIAL_HANDLE;
    }
    const std::vector<std::string> lockFolders = serialLockFolders();
    std::string lockFile;
    long keeper = 0;
    if (heldElsewhere(fd) || takeSerialLockFiles(device, lockFolders, nullptr, &lockFile, &keeper) != 0) {
        if (lockHolder) {
            lockHolder->file = lockFile;
            lockHolder->keeper = keeper;
        }
        if (error) *error = EBUSY;
        ::close(fd);
        return NO_SERIAL_HANDLE;
    }
    termios t;
    if (::ioctl(fd, TIOCEXCL) != 0 || ::tcgetattr(fd, &t) != 0) {
        if (error) *error = errno;
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        releaseSerialLockFiles(device, lockFolders);
        return NO_SERIAL_HANDLE;
    }
    makeRaw(t, code);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        if (error) *error = errno;
        serialClose(fd);
        return NO_SERIAL_HANDLE;
    }
    ::tcflush(fd, TCIFLUSH);
    serialSetDtr(fd, false);  // best effort: a pseudo-terminal has no DTR
    if (error) *error = 0;
    return fd;
}

bool serialSetSpeed(int fd, const std::string& device, unsigned baud, int* error)
{
    const auto fail = [error](int cause) {
        if (error) *error = cause;
        return false;
    };
    speed_t code;
    if (fd == NO_SERIAL_HANDLE || !speedCode(baud, &code)) return fail(EINVAL);
    // The device must still be there under its name, as an open would
    // need it: an adapter unplugged, or a name that now leads elsewhere,
    // ends here.
    struct stat held, named;
    if (::fstat(fd, &held) != 0) return fail(errno);
    if (::stat(device.c_str(), &named) != 0) return fail(errno);
    if (named.st_rdev != held.st_rdev || !S_ISCHR(named.st_mode)) return fail(ENODEV);
    termios t;
    if (::tcgetattr(fd, &t) != 0) return fail(errno);
    // What was written at the old speed goes out at it (as a close lets
    // it), within the time the bytes take at that speed and a margin.
    int pending = 0;
    if (::ioctl(fd, TIOCOUTQ, &pending) == 0 && pending > 0) {
        const unsigned oldRate = speedRate(::cfgetospeed(&t));
        const unsigned long long deadline =
            monotonicMilliseconds() + 500 + (oldRate ? 10000ull * static_cast<unsigned>(pending) / oldRate : 0);
        while (::ioctl(fd, TIOCOUTQ, &pending) == 0 && pending > 0 && monotonicMilliseconds() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    makeRaw(t, code);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) return fail(errno);
    // tcsetattr succeeds when any part of the change was made: the speed
    // must be the one asked for.
    termios now;
    if (::tcgetattr(fd, &now) != 0) return fail(errno);
    if (::cfgetospeed(&now) != code || ::cfgetispeed(&now) != code) return fail(EINVAL);
    ::tcflush(fd, TCIFLUSH);
    serialSetDtr(fd, false);
    if (error) *error = 0;
    return true;
}

void serialClose(int fd)
{
    if (fd == NO_SERIAL_HANDLE) return;
    const std::string device = openedPath(fd);
    // Only the holder of the lock gets here with the flag its own.
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    // The lock file goes once the port is free, and only one of this
    // process's own.
    if (!device.empty()) releaseSerialLockFiles(device, serialLockFolders());
}

bool serialWrite(int fd, const uint8_t* data, size_t count, int timeoutMs)
{
    if (fd == NO_SERIAL_HANDLE) return false;
    unsigned long long deadline = monotonicMilliseconds() + static_cast<unsigned>(timeoutMs);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, data + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        int left = remainingMs(deadline);
        if (left <= 0) return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, left) < 0 && errno != EINTR) return false;
        if (p.revents & (POLLERR | POLLNVAL)) return false;
    }
    return true;
}

long serialRead(int fd, uint8_t* data, size_t count, int timeoutMs)
{
    if (fd == NO_SERIAL_HANDLE) return -1;
    unsigned long long deadline = monotonicMilliseconds() + static_cast<unsigned>(timeoutMs);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, data + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return done > 0 ? static_cast<long>(done) : -1;
        int left = remainingMs(deadline);
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0) break;
        if (!(p.revents & POLLIN)) break;
    }
    return static_cast<long>(done);
}

int serialBytesWaiting(int fd)
{
    int n = 0;
    if (fd == NO_SERIAL_HANDLE || ::ioctl(fd, FIONREAD, &n) != 0) return -1;
    return n;
}

long serialDiscardInput(int fd)
{
    if (fd == NO_SERIAL_HANDLE) return 0;
    uint8_t scratch[256];
    long total = 0;
    for (;;) {
        ssize_t n = ::read(fd, scratch, sizeof scratch);
        if (n > 0) { total += n; continue; }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    return total;
}

SerialStatus serialSetDtr(int fd, bool on)
{
    if (fd == NO_SERIAL_HANDLE) return SerialStatus::badArgument;
    int bits = TIOCM_DTR;
    if (::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0) return SerialStatus::ok;
    if (errno == ENOTTY || errno == EINVAL || errno == ENOTSUP)
        return SerialStatus::unsupported;
    return SerialStatus::failed;
}

unsigned serialBaud(int fd)
{
    termios t;
    if (fd == NO_SERIAL_HANDLE || ::tcgetattr(fd, &t) != 0) return 0;
    unsigned in = speedRate(::cfgetispeed(&t));
    unsigned out = speedRate(::cfgetospeed(&t));
    return in == out ? out : 0;
}

bool serialIsRaw8N1(int fd)
{
    termios t;
    if (fd == NO_SERIAL_HANDLE || ::tcgetattr(fd, &t) != 0) return false;
    const tcflag_t badInput = IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK;
    const tcflag_t badLocal = ECHO | ECHONL | ICANON | ISIG | IEXTEN;
    return (t.c_iflag & badInput) == 0 && (t.c_oflag & OPOST) == 0 &&
           (t.c_lflag & badLocal) == 0 && (t.c_cflag & CSIZE) == CS8 &&
           (t.c_cflag & (PARENB | CSTOPB)) == 0;
}

int openPseudoTerminal(std::string* slavePath)
{
    int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return NO_SERIAL_HANDLE;
    char name[128];
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || ::ptsname_r(fd, name, sizeof name) != 0) {
        ::close(fd);
        return NO_SERIAL_HANDLE;
    }
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    if (slavePath) *slavePath = name;
    return fd;
}

bool serialQuietFor(int fd, unsigned microseconds)
{
    if (fd == NO_SERIAL_HANDLE) return false;
    const double deadline = monotonicSeconds() + microseconds * 1e-6;
    for (;;) {
        int waiting = 0;
        if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting > 0) return false;
        const double left = deadline - monotonicSeconds();
        if (left <= 0.0) return true;
        timespec ts;
        ts.tv_sec = static_cast<time_t>(left);
        ts.tv_nsec = static_cast<long>((left - static_cast<double>(ts.tv_sec)) * 1e9);
        pollfd p{fd, POLLIN, 0};
        const int r = ::ppoll(&p, 1, &ts, nullptr);
        if (r < 0 && errno != EINTR) return false;
        // Woken by a byte, a hang-up or a signal: the loop looks again.
        if (r > 0 && (p.revents & (POLLERR | POLLNVAL))) return false;
        if (r > 0 && (p.revents & POLLHUP) && !(p.revents & POLLIN)) {
            // The other end is gone: nothing can arrive, the line is quiet.
            return true;
        }
    }
}

int serialWaitReadable(int fd, int timeoutMs)
{
    if (fd == NO_SERIAL_HANDLE) return -1;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeoutMs);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    if (p.revents & POLLIN) return 1;
    return -1;
}

} // namespace platform
