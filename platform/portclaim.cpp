#include "platform/portclaim.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string lastComponent(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string resolvedPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The process number the lock file at path holds (serialLockKeeper); 0
// when it names none or cannot be read, -1 when there is no such file.
long lockKeeper(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? -1 : 0;
    // A lock file holds eleven bytes at most; anything that fills the
    // buffer is no lock file's content.
    char content[64];
    size_t size = 0;
    while (size < sizeof content) {
        const ssize_t n = ::read(fd, content + size, sizeof content - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        size += static_cast<size_t>(n);
    }
    ::close(fd);
    return size < sizeof content ? serialLockKeeper(content, size) : 0;
}

// Whether the keeper a lock file names still runs. A file that names no
// process is taken as kept (its writer may be about to fill it in).
bool keeperLives(long pid)
{
    if (pid <= 0)
        return true;
    if (pid == static_cast<long>(::getpid()))
        return false;  // a file of this process's own, left from before
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Writes this process's lock file at path, which does not exist. 0 when
// written, EEXIST when a file came there first, another errno when the
// folder takes none.
int writeLockFile(const std::string& path)
{
    // O_EXCL also refuses a link planted at the name: the file is never
    // written anywhere else.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return errno;
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(::getpid()));
    ssize_t n;
    do {
        n = ::write(fd, text, static_cast<size_t>(length));
    } while (n < 0 && errno == EINTR);
    const int cause = n < 0 ? errno : EIO;
    // Readable by every program that checks it, whatever the umask.
    ::fchmod(fd, 0644);
    if (::close(fd) != 0 || n != length) {
        ::unlink(path.c_str());
        return cause;
    }
    return 0;
}

} // namespace

long serialLockKeeper(const char* content, size_t size)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t i = 0;
    while (i < size && blank(content[i]))
        ++i;
    const size_t firstDigit = i;
    long pid = 0;
    while (i < size && content[i] >= '0' && content[i] <= '9') {
        pid = pid * 10 + (content[i] - '0');
        if (pid > INT_MAX)
            return 0;
        ++i;
    }
    size_t end = i;
    while (end < size && (blank(content[end]) || content[end] == '\n' || content[end] == '\r'))
        ++end;
    if (i > firstDigit && end == size)
        return pid;
    // The binary form: exactly one int in this machine's byte order. A
    // process number fits in 22 bits, so its int has a zero byte and is
    // never also text of the form above.
    if (size == sizeof(int)) {
        int binary;
        std::memcpy(&binary, content, sizeof binary);
        return binary > 0 ? binary : 0;
    }
    return 0;
}

std::vector<std::string> serialLockFolders()
{
    std::vector<std::string> folders;
    for (const char* candidate : {"/var/lock", "/run/lock"}) {
        const std::string resolved = resolvedPath(candidate);
        struct stat st;
        if (resolved.empty() || ::stat(resolved.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        bool seen = false;
        for (const std::string& f : folders)
            seen = seen || f == resolved;
        if (!seen)
            folders.push_back(resolved);
    }
    return folders;
}

std::vector<std::string> serialLockNames(const std::string& device)
{
    std::vector<std::string> names;
    const std::string resolved = resolvedPath(device);
    const std::string own = "LCK.." + lastComponent(device);
    if (!resolved.empty())
        names.push_back("LCK.." + lastComponent(resolved));
    if (names.empty() || names[0] != own)
        names.push_back(own);
    return names;
}

int takeSerialLockFiles(const std::string& device, const std::vector<std::string>& folders,
                        std::vector<std::string>* written, std::string* keptFile, long* keeper)
{
    std::vector<std::string> mine;
    const std::vector<std::string> names = serialLockNames(device);
    const auto refuse = [&mine, keptFile, keeper](const std::string& path, long number) {
        for (const std::string& file : mine)
            ::unlink(file.c_str());
        if (keptFile)
            *keptFile = path;
        if (keeper)
            *keeper = number;
        return EBUSY;
    };
    if (keptFile)
        keptFile->clear();
    if (keeper)
        *keeper = 0;
    for (const std::string& folder : folders) {
        for (size_t i = 1; i < names.size(); ++i) {
            const std::string path = folder + "/" + names[i];
            const long number = lockKeeper(path);
            if (number != -1 && keeperLives(number))
                return refuse(path, number);
        }
        const std::string path = folder + "/" + names[0];
        // A stale file is removed and the name taken; another program may
        // do the same meanwhile, and whichever writes first keeps it.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const long number = lockKeeper(path);
            if (number != -1) {
                if (keeperLives(number))
                    return refuse(path, number);
                if (::unlink(path.c_str()) != 0 && errno != ENOENT)
                    break;  // a stale file this process may not remove: passed over
            }
            const int result = writeLockFile(path);
            if (result == 0)
                mine.push_back(path);
            if (result != EEXIST)
                break;
        }
    }
    if (written)
        *written = mine;
    return 0;
}

void releaseSerialLockFiles(const std::string& device, const std::vector<std::string>& folders)
{
    const std::vector<std::string> names = serialLockNames(device);
    for (const std::string& folder : folders) {
        const std::string path = folder + "/" + names[0];
        if (lockKeeper(path) == static_cast<long>(::getpid()))
            ::unlink(path.c_str());
    }
}

bool deviceOpenElsewhere(dev_t rdev, bool* complete)
{
    if (complete)
        *complete = true;
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        if (complete)
            *complete = false;
        return false;
    }
    const std::string self = std::to_string(static_cast<long>(::getpid()));
    bool found = false;
    while (!found) {
        const dirent* process = ::readdir(proc);
        if (!process)
            break;
        const char* name = process->d_name;
        if (name[0] < '1' || name[0] > '9' || std::strspn(name, "0123456789") != std::strlen(name) || self == name)
            continue;
        const std::string folder = std::string("/proc/") + name + "/fd";
        DIR* fds = ::opendir(folder.c_str());
        if (!fds) {
            // A process that has just ended is no holder; one whose
            // descriptors are another user's cannot be looked at.
            if (errno != ENOENT && errno != ESRCH && complete)
                *complete = false;
            continue;
        }
        while (const dirent* entry = ::readdir(fds)) {
            if (entry->d_name[0] == '.')
                continue;
            // Only what is open from /dev is looked at further: a stat of
            // a file on a network folder could wait for its server.
            char target[16];
            const ssize_t n = ::readlinkat(::dirfd(fds), entry->d_name, target, sizeof target);
            if (n < 5 || std::memcmp(target, "/dev/", 5) != 0)
                continue;
            struct stat st;
            if (::fstatat(::dirfd(fds), entry->d_name, &st, 0) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == rdev) {
                found = true;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return found;
}

} // namespace platform
