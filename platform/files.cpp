#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool isDirectory(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool pathExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

int unreadableReason(const std::string& path)
{
    struct stat st;
    if (path.empty())
        return ENOENT;
    if (stat(path.c_str(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    // For the effective user, as the open itself asks.
    if (faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0)
        return errno;
    return 0;
}

bool makeDirectory(const std::string& path)
{
    if (path.empty())
        return false;
    if (mkdir(path.c_str(), 0777) == 0)
        return true;
    return errno == EEXIST && isDirectory(path);
}

namespace {

// The most links followed from one name, as the kernel's own limit
// (MAXSYMLINKS): a longer chain is taken for a loop.
constexpr int MAX_LINKS = 40;

// The path a file name stands for once every symbolic link in its last
// component is followed: the name itself when it is no link (or does not
// exist yet). A link's relative content counts from the link's own folder.
// False, with errno's reason in `error`, when a link leads to nothing
// (ENOENT), into a loop (ELOOP), or cannot be read.
bool followLinks(const std::string& name, std::string& resolved, int& error)
{
    resolved = name;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(resolved.c_str(), &st) != 0) {
            // The name does not exist yet: a new file, unless a link named
            // it. Other reasons (a name too long, no permission) are the
            // write's own and come from it.
            if (hops > 0 && errno == ENOENT) {
                error = ENOENT;
                return false;
            }
            return true;
        }
        if (!S_ISLNK(st.st_mode))
            return true;
        if (hops == MAX_LINKS) {
            error = ELOOP;
            return false;
        }
        std::string content(st.st_size > 0 ? size_t(st.st_size) + 1 : 4096, '\0');
        const ssize_t n = readlink(resolved.c_str(), &content[0], content.size());
        if (n < 0 || size_t(n) >= content.size()) {
            error = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        content.resize(size_t(n));
        if (content.empty()) {
            error = ENOENT;
            return false;
        }
        if (content[0] != '/') {
            const std::string::size_type slash = resolved.rfind('/');
            if (slash != std::string::npos)
                content = resolved.substr(0, slash + 1) + content;
        }
        resolved = content;
    }
}

// The new file takes the replaced one's owner, group and permission bits,
// so that a save by another user (root, say) leaves the file its owner's.
// Where the process may not give the file away it keeps at least the group
// when it may (a group it belongs to), and otherwise the file becomes the
// saver's as any new file would: the save goes on. The mode comes last:
// a change of owner clears the set-user and set-group bits.
void keepOwnerAndMode(int fd, const struct stat& replaced)
{
    if (fchown(fd, replaced.st_uid, replaced.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
        // Neither: the file is the saver's.
    }
    fchmod(fd, replaced.st_mode & 07777);
}

} // namespace

std::string linkContent(const std::string& path)
{
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return std::string();
    std::string content(4096, '\0');
    const ssize_t n = readlink(path.c_str(), &content[0], content.size());
    if (n <= 0 || size_t(n) >= content.size())
        return std::string();
    content.resize(size_t(n));
    return content;
}

ReplaceFile::~ReplaceFile()
{
    abandon();
}

bool ReplaceFile::open(const std::string& target)
{
    abandon();
    error = 0;
    if (target.empty()) {
        error = ENOENT;
        return false;
    }
    // A symbolic link is written through: the file it leads to is
    // replaced and the link stays, as the person made it. A link that leads
    // nowhere (or round in a loop) is refused with the reason, rather than
    // replaced by a file of its own.
    std::string resolved;
    if (!followLinks(target, resolved, error))
        return false;
    // A name the file system cannot take is refused with its own reason
    // before anything is made, so a caller replacing several files fails
    // before it has replaced any of them.
    struct stat st;
    const bool exists = stat(resolved.c_str(), &st) == 0;
    if (!exists && errno == ENAMETOOLONG) {
        error = ENAMETOOLONG;
        return false;
    }
    // Nor is a folder ever replaced: the rename would fail at the end.
    if (exists && S_ISDIR(st.st_mode)) {
        error = EISDIR;
        return false;
    }
    // The rename asks only the folder's permission, so a file the saver
    // may not write (made read-only by its owner, or another user's) would
    // be replaced all the same: its own permission is asked first, for the
    // effective user as the write itself would be (root passes). Through a
    // link this is the file the link leads to.
    if (exists && faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) != 0) {
        error = errno;
        return false;
    }
    // The temporary file's name is short and owes nothing to the target's,
    // so every name the file system takes has a temporary file it takes
    // too. It stays in the target's folder: the rename must not cross a
    // file system. O_EXCL with a name of our own: a stale temporary file
    // left by a crash is stepped over, never written through.
    const std::string::size_type slash = resolved.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : resolved.substr(0, slash + 1);
    const std::string stem = folder + ".kgi" + std::to_string(static_cast<long>(getpid())) + "-";
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath = stem + std::to_string(attempt) + ".tmp";
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = errno;
        tempPath.clear();
        return false;
    }
    if (exists)
        keepOwnerAndMode(fd, st);
    file = fdopen(fd, "w");
    if (!file) {
        error = errno;
        ::close(fd);
        unlink(tempPath.c_str());
        tempPath.clear();
        return false;
    }
    targetPath = resolved;
    return true;
}

bool ReplaceFile::finish()
{
    if (finished)
        return true;
    if (!file) {
        error = EBADF;
        return false;
    }
    bool ok = fflush(file) == 0 && !ferror(file);
    if (!ok)
        error = errno ? errno : EIO;
    // The data must be on disk before the rename makes it the file, or a
    // crash could leave an empty file where the old one was.
    if (ok && fsync(fileno(file)) != 0) {
        ok = false;
        error = errno;
    }
    if (fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    file = nullptr;
    if (!ok) {
        abandon();
        return false;
    }
    finished = true;
    return true;
}

bool ReplaceFile::commit()
{
    if (!finish())
        return false;
    const bool ok = rename(tempPath.c_str(), targetPath.c_str()) == 0;
    if (ok)
        tempPath.clear(); // it is the target now
    else
        error = errno;
    abandon();
    return ok;
}

void ReplaceFile::abandon()
{
    if (file) {
        fclose(file);
        file = nullptr;
    }
    if (!tempPath.empty()) {
        unlink(tempPath.c_str());
        tempPath.clear();
    }
    targetPath.clear();
    finished = false;
}

CopyResult copyFile(const std::string& source, const std::string& target)
{
    FILE* in = std::fopen(source.c_str(), "rb");
    if (!in)
        return CopyResult::SourceFailed;
    ReplaceFile out;
    if (!out.open(target)) {
        std::fclose(in);
        return CopyResult::TargetFailed;
    }
    char buffer[65536];
    bool written = true;
    size_t n;
    while (written && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        written = std::fwrite(buffer, 1, n, out.stream()) == n;
    const bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    if (readFailed)
        return CopyResult::SourceFailed;
    if (!written || !out.commit())
        return CopyResult::TargetFailed;
    return CopyResult::Ok;
}

} // namespace platform
