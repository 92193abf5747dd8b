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
#include <grp.h>
#include <iterator>
#include <string>
#include <sys/prctl.h>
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

// The user "nobody": no access to root's devices, files or processes.
const uid_t KGI_NOBODY = 65534;

// Makes the calling process (a child: there is no way back) a program of
// user nobody, with no groups, as a program another user started. A
// change of user leaves a process undumpable, and its /proc files root's;
// it is made dumpable again, so that they are its user's, as they are for
// a program that user started. False when the system did not allow it.
inline bool kgiBecomeNobody()
{
    if (::setgroups(0, nullptr) != 0 || ::setresgid(KGI_NOBODY, KGI_NOBODY, KGI_NOBODY) != 0 ||
        ::setresuid(KGI_NOBODY, KGI_NOBODY, KGI_NOBODY) != 0)
        return false;
    ::prctl(PR_SET_DUMPABLE, 1);
    return ::geteuid() == KGI_NOBODY;
}

// What run returns, run in a child process of its own (which may change
// what it is allowed without touching the test's process). The child is
// a copy of the test's process: start it only while that has no other
// thread, and let run say what it saw rather than assert (an assertion in
// the child is lost with it). When the child ends without returning (a
// crash), the answer says so.
inline std::string kgiAnswerOfChild(const std::function<std::string()>& run)
{
    int told[2];
    if (::pipe(told) != 0) return "(no pipe)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        const std::string answer = run();
        for (size_t done = 0; done < answer.size();) {
            const ssize_t n = ::write(told[1], answer.data() + done, answer.size() - done);
            if (n <= 0 && errno != EINTR) break;
            if (n > 0) done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(told[1]);
    std::string answer;
    char buffer[256];
    for (;;) {
        const ssize_t n = child > 0 ? ::read(told[0], buffer, sizeof buffer) : 0;
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(told[0]);
    int status = 0;
    if (child > 0)
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    if (child <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return answer + "(the child process ended without answering: status " + std::to_string(status) + ")";
    return answer;
}
