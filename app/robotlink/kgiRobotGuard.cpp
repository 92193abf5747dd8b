#include "kgiRobotGuard.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include <sys/stat.h>

#include "platform/userstate.h"

const char* const kgiRobotGuard::RESTART_HEADER =
    "The robot's board was left in the middle of a command.\n"
    "Switch the robot off and on; the editor asks at the next switch-on and removes this file.\n";

namespace {
// The folder in the user's state folder, and the longest name a copy gets
// (the file systems' limit is 255 bytes).
const char COPY_FOLDER[] = "zodarovu";
const size_t COPY_NAME_BYTES = 200;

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

// Writes the record's file; 0 when written, else the system's reason.
int writeRecord(const std::string& path, const char* header, const std::string& why)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return errno ? errno : EIO;
    int failure = 0;
    const auto note = [&failure](bool done) {
        if (!done && failure == 0) failure = errno ? errno : EIO;
    };
    errno = 0;
    note(std::fputs(header, f) >= 0 && std::fprintf(f, "%s\n", why.c_str()) >= 0);
    // Written now, not at exit: a program that ends without its normal
    // exit still leaves the record.
    note(std::fflush(f) == 0);
    note(std::fclose(f) == 0);
    return failure;
}

// Removes path; 0 when nothing is left there, else the system's reason.
int removeRecord(const std::string& path)
{
    if (path.empty() || std::remove(path.c_str()) == 0) return 0;
    const int removeError = errno;
    return fileThere(path) ? removeError : 0;
}
} // namespace

std::string kgiRobotGuard::userCopy(const std::string& path)
{
    const std::string folder = platform::userStateFolder();
    if (path.empty() || folder.empty()) return std::string();
    std::error_code ec;
    std::filesystem::path whole = std::filesystem::absolute(path, ec);
    if (ec) whole = path;
    const std::string prefix = std::filesystem::path(path).stem().string() + "-";
    // Every '/' and '%' spelt out: two records never share a name.
    std::string name;
    for (const char c : whole.lexically_normal().string()) {
        if (c == '%')
            name += "%25";
        else if (c == '/')
            name += "%2F";
        else
            name += c;
    }
    if (name.size() > COPY_NAME_BYTES) {
        // A deep base directory: its tail, and a hash of the whole that
        // tells such tails apart (FNV-1a).
        uint64_t h = 1469598103934665603ull;
        for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
        name = name.substr(name.size() - (COPY_NAME_BYTES - 17)) + "-" + hex;
    }
    return folder + "/" + COPY_FOLDER + "/" + prefix + name;
}

bool kgiRobotGuard::isSet(const std::string& path)
{
    if (path.empty()) return false;
    if (processRecords().count(path) != 0 || fileThere(path)) return true;
    const std::string copy = userCopy(path);
    return !copy.empty() && fileThere(copy);
}

bool kgiRobotGuard::set(const std::string& path, const std::string& why, int* error, std::string* keptAt,
                        const char* header)
{
    if (error) *error = 0;
    if (keptAt) keptAt->clear();
    if (path.empty()) return false;
    processRecords().insert(path);
    const int failure = writeRecord(path, header, why);
    if (error) *error = failure;
    if (failure == 0) {
        if (keptAt) *keptAt = path;
        return true;
    }
    // The base directory does not take it: the user's own folder keeps it
    // across a restart of the editor.
    const std::string copy = userCopy(path);
    if (copy.empty()) return false;
    // A folder made for it is the user's alone, as state folders are.
    const std::filesystem::path folder = std::filesystem::path(copy).parent_path();
    std::error_code ec;
    if (std::filesystem::create_directories(folder, ec))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    if (writeRecord(copy, header, why + " (" + path + " could not be written)") != 0) return false;
    if (keptAt) *keptAt = copy;
    return true;
}

bool kgiRobotGuard::clear(const std::string& path, int* error, std::string* leftAt)
{
    if (error) *error = 0;
    if (leftAt) leftAt->clear();
    if (path.empty()) return true;
    for (const std::string& file : {path, userCopy(path)}) {
        const int failure = removeRecord(file);
        if (failure != 0) {
            if (error) *error = failure;
            if (leftAt) *leftAt = file;
            return false;
        }
    }
    processRecords().erase(path);
    return true;
}
