#include "kgiRobotGuard.h"

#include <cerrno>
#include <cstdio>
#include <set>

#include <sys/stat.h>

namespace {
const char HEADER[] =
    "The robot's board was left in the middle of a command.\n"
    "Switch the robot off and on; the editor asks at the next switch-on and removes this file.\n";

// The records this process has set and not cleared, by path.
std::set<std::string>& processRecords()
{
    static std::set<std::string> records;
    return records;
}

// Whether something is at path: only "no such file" (or a part of the
// path that is no folder) says there is none.
bool fileThere(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) return true;
    return errno != ENOENT && errno != ENOTDIR;
}
} // namespace

bool kgiRobotGuard::isSet(const std::string& path)
{
    if (path.empty()) return false;
    return processRecords().count(path) != 0 || fileThere(path);
}

bool kgiRobotGuard::set(const std::string& path, const std::string& why, int* error)
{
    if (error) *error = 0;
    if (path.empty()) return false;
    processRecords().insert(path);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = errno;
        return false;
    }
    int failure = 0;
    const auto note = [&failure](bool done) {
        if (!done && failure == 0) failure = errno ? errno : EIO;
    };
    errno = 0;
    note(std::fputs(HEADER, f) >= 0 && std::fprintf(f, "%s\n", why.c_str()) >= 0);
    // Written now, not at exit: a program that ends without its normal
    // exit still leaves the record.
    note(std::fflush(f) == 0);
    note(std::fclose(f) == 0);
    if (error) *error = failure;
    return failure == 0;
}

bool kgiRobotGuard::clear(const std::string& path, int* error)
{
    if (error) *error = 0;
    if (path.empty()) return true;
    if (std::remove(path.c_str()) != 0) {
        const int removeError = errno;
        if (fileThere(path)) {
            if (error) *error = removeError;
            return false;
        }
    }
    processRecords().erase(path);
    return true;
}
