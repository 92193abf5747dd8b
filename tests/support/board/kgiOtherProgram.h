#pragma once
// Another program beside the one under test, in a child process of its own
// (its own process number, as a terminal program on the same serial port
// has): it runs what the test gives it (opens the port, keeps a lock file,
// tries to take the port...), says how that went in single characters, and
// keeps whatever it holds until the test ends it. Header-only, for the
// link's and the session's tests alike.
//
// The child runs only the given function: keep it to system calls and the
// platform's serial calls (the parent may run threads).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class kgiOtherProgram {
public:
    // Starts the child, which runs act(say): say(c) tells the test c.
    // Once act returns, the child holds on until end().
    explicit kgiOtherProgram(const std::function<void(const std::function<void(char)>&)>& act)
    {
        int told[2];
        if (::pipe(told) != 0) return;
        child = ::fork();
        if (child == 0) {
            ::close(told[0]);
            act([&told](char c) { (void)!::write(told[1], &c, 1); });
            for (;;) ::pause();
        }
        ::close(told[1]);
        heard = told[0];
    }
    ~kgiOtherProgram() { end(); }
    kgiOtherProgram(const kgiOtherProgram&) = delete;
    kgiOtherProgram& operator=(const kgiOtherProgram&) = delete;

    pid_t pid() const { return child; }

    // The next character the program says, waiting for it; 0 once it has
    // ended without saying more.
    char next()
    {
        char c = 0;
        ssize_t n;
        do {
            n = heard >= 0 ? ::read(heard, &c, 1) : 0;
        } while (n < 0 && errno == EINTR);
        return n == 1 ? c : 0;
    }

    // Everything it has said and the test has not read yet, without waiting.
    std::string said()
    {
        std::string all;
        if (heard < 0) return all;
        const int flags = ::fcntl(heard, F_GETFL);
        ::fcntl(heard, F_SETFL, flags | O_NONBLOCK);
        char c;
        while (::read(heard, &c, 1) == 1) all += c;
        ::fcntl(heard, F_SETFL, flags);
        return all;
    }

    // Ends the program (it lets go of everything it held) and waits for it.
    void end()
    {
        if (child > 0) {
            ::kill(child, SIGKILL);
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }
        child = -1;
        if (heard >= 0) ::close(heard);
        heard = -1;
    }

    // The number of a process that has ended: the keeper of a stale lock.
    static pid_t endedProcess()
    {
        const pid_t p = ::fork();
        if (p == 0) ::_exit(0);
        int status = 0;
        if (p > 0) ::waitpid(p, &status, 0);
        return p;
    }

private:
    pid_t child = -1;
    int heard = -1;
};

// A lock file's content in the serial tools' usual form: the process
// number in ten places, right aligned, and a newline.
inline std::string kgiLockFileText(long pid)
{
    char text[16];
    std::snprintf(text, sizeof text, "%10ld\n", pid);
    return text;
}

// A file's whole content; empty when it cannot be read.
inline std::string kgiFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
