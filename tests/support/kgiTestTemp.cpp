/*
 * When the test process exits, removes every entry of the temporary directory whose name carries
 * this process's id, and gives the owner pid for such names. The owner is the parent inside a
 * gtest death-test child, which is recognised by the internal death-test flag in
 * /proc/self/cmdline.
 */
#include "kgiTestTemp.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

bool isDeathTestChild()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return args.find("--gtest_internal_run_death_test") != std::string::npos;
}

// "kgi_<what>_<pid>" with nothing, or a '_' or '.' part, after the id.
bool ownedBy(const std::string& name, const std::string& pid)
{
    if (name.compare(0, 4, "kgi_") != 0) return false;
    for (std::size_t at = name.find("_" + pid); at != std::string::npos;
         at = name.find("_" + pid, at + 1)) {
        const std::size_t end = at + 1 + pid.size();
        // For pid 42, "kgi_log_42.txt" and "kgi_x_42" match, but "kgi_x_421" does not: after the
        // id must come the end of the name, '_' or '.'.
        if (end == name.size() || name[end] == '_' || name[end] == '.') return true;
    }
    return false;
}

struct Sweeper {
    ~Sweeper()
    {
        if (isDeathTestChild()) return;  // its parent still uses them
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path tmp = fs::temp_directory_path(ec);
        if (ec) return;
        const std::string pid = std::to_string(::getpid());
        for (fs::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code ignored;
            if (ownedBy(it->path().filename().string(), pid)) fs::remove_all(it->path(), ignored);
        }
    }
} sweeper;

} // namespace

pid_t kgiTestOwnerPid()
{
    static const pid_t owner = isDeathTestChild() ? ::getppid() : ::getpid();
    return owner;
}
