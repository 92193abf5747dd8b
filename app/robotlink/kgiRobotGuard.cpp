#include "kgiRobotGuard.h"

#include <cerrno>
#include <cstdio>

namespace {
const char HEADER[] =
    "The robot's board was left in the middle of a command.\n"
    "Switch the robot off and on; the editor asks at the next switch-on and removes this file.\n";
}

bool kgiRobotGuard::isSet(const std::string& path)
{
    if (path.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool kgiRobotGuard::set(const std::string& path, const std::string& why)
{
    if (path.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fputs(HEADER, f) >= 0 && std::fprintf(f, "%s\n", why.c_str()) >= 0;
    // Written now, not at exit: a program that ends without its normal
    // exit still leaves the record.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool kgiRobotGuard::clear(const std::string& path)
{
    if (path.empty()) return true;
    if (std::remove(path.c_str()) == 0) return true;
    return errno == ENOENT || !isSet(path);
}
