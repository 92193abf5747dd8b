/*
 * Gives the message-window tests a temporary folder with a random unused name that is deleted
 * recursively with its object. It also writes executable shell scripts, reads files whole or by
 * lines, polls a condition through kgiTestWaitUntil, and checks through /proc whether a process is
 * running and not a zombie.
 */
#include "msglib/msglib_support.h"
#include "support/kgiTestWait.h"

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace msglibtest {

namespace fs = std::filesystem;

ScratchDir::ScratchDir()
{
    std::random_device random;
    // create_directory returns false when the name already exists, so the loop draws a new random
    // number until it makes a folder of its own.
    for (;;) {
        dir = fs::temp_directory_path() / ("msglib-" + std::to_string(random()));
        if (fs::create_directory(dir))
            break;
    }
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when the folder is already gone
    // or cannot be removed.
    fs::remove_all(dir, ignored);
}

void writeScript(const std::string& path, const std::string& body)
{
    {
        // The inner block closes the stream, so the script is fully written before its permissions
        // change.
        std::ofstream out(path, std::ios::binary);
        out << "#!/bin/sh\n" << body;
    }
    // perm_options::add keeps the existing bits and only adds read, write and execute for the
    // owner.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // When the file did not open, the insertion writes nothing and the result is empty.
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool waitFor(const std::function<bool()>& done)
{
    // A condition that already holds returns at once, without entering kgiTestWaitUntil.
    return done() || kgiTestWaitUntil(done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
}

bool processAlive(int pid)
{
    // The third field of /proc/<pid>/stat is the state; Z is a zombie.
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty())
        return false;
    // The last ')' ends the command name, which may itself hold spaces or parentheses. In "123
    // (sh) S 1", close is 7 and stat[9] is 'S'.
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

} // namespace msglibtest
