// Programs started detached from the editor (the help viewer) and the
// editor replaced by another program (the companion), with a stand-in that
// writes its folder and arguments to a file.
#include "support/kgiTestTemp.h"
#include "platform/process.h"
#include "support/kgiTestWait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each run gets a folder named after kgiTestOwnerPid, with a work folder whose name holds a space.
// The probe writes its lines to the file named by KGI_PROBE_OUT, and the delay and exit variables
// are cleared so that no test inherits another's.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("kgi_process_" + std::to_string(kgiTestOwnerPid()));
        // Removes what an earlier run with the same id may have left behind.
        fs::remove_all(dir);
        fs::create_directories(dir / "work dir");
        out = dir / "probe.txt";
        ::setenv("KGI_PROBE_OUT", out.c_str(), 1);
        ::unsetenv("KGI_PROBE_DELAY_MS");
        ::unsetenv("KGI_PROBE_EXIT");
    }
    void TearDown() override
    {
        ::unsetenv("KGI_PROBE_OUT");
        ::unsetenv("KGI_PROBE_DELAY_MS");
        ::unsetenv("KGI_PROBE_EXIT");
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // The probe's lines once its file is there (empty when it does not
    // come within the wait's limit, kgiTestWait.h).
    std::vector<std::string> probeLines() const
    {
        if (!kgiTestWaitUntil([&] { return fs::exists(out); },
                              [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }))
            return {};
        std::vector<std::string> lines;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path dir;
    fs::path out;
};

// The probe writes its working folder and then each argument it received, one per line.
const std::string PROBE = KGI_ARGV_PROBE;

TEST_F(ProcessTest, DetachedStartHandsEveryArgumentOverAsItIs)
{
    // What a shell would split, expand or run stays one argument each.
    const std::vector<std::string> argv{PROBE, "/base/help/my page;rm -rf x.html", "$(id) *", "", "'q\"uote'"};
    // The expected lines are the work folder, then every entry of argv including the program path,
    // with the empty string as an empty line.
    const pid_t pid = platform::startDetached(argv, (dir / "work dir").string());
    ASSERT_GT(pid, 0);
    std::vector<std::string> expected{(dir / "work dir").string()};
    expected.insert(expected.end(), argv.begin(), argv.end());
    EXPECT_EQ(probeLines(), expected);
}

TEST_F(ProcessTest, DetachedStartSearchesThePathForABareName)
{
    fs::create_directories(dir / "bin");
    // A copy of the probe under the bare name, in a folder put first in PATH. PATH is restored
    // right after the start, so later tests see the old one.
    fs::copy_file(PROBE, dir / "bin" / "xdg-open");
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
    const pid_t pid = platform::startDetached({"xdg-open", "/base/help/help_en.html"});
    ::setenv("PATH", oldPath.c_str(), 1);
    ASSERT_GT(pid, 0);
    const std::vector<std::string> lines = probeLines();
    // Three lines: the folder, the name as given, and the one argument.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "xdg-open");
    EXPECT_EQ(lines[2], "/base/help/help_en.html");
}

TEST_F(ProcessTest, DetachedProgramIsNoChildAndLeavesNoZombie)
{
    const pid_t pid = platform::startDetached({PROBE});
    ASSERT_GT(pid, 0);
    ASSERT_FALSE(probeLines().empty());
    // Neither the program nor the helper that started it is a child left to
    // reap: once the short-lived program has ended, nothing of it stays.
    errno = 0;
    // ECHILD from both calls means this process has no children of any kind to reap.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(ProcessTest, DetachedProgramOutlivesTheEditorAndItsGroupsSignal)
{
    ::setenv("KGI_PROBE_DELAY_MS", "300", 1);
    const pid_t editor = ::fork();
    ASSERT_GE(editor, 0);
    if (editor == 0) {
        // The editor in a group of its own, as a terminal would have it: it
        // starts the viewer, then it and its group are ended (Ctrl+C).
        ::setpgid(0, 0);
        // Exit status 2 marks a failed start. kill(0, ...) signals the whole group, the editor
        // included, and pause waits for that signal, so status 3 is reached only if it survives.
        if (platform::startDetached({PROBE}) <= 0)
            std::_Exit(2);
        ::kill(0, SIGTERM);
        ::pause();
        std::_Exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(editor, &status, 0), editor);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the editor ended by the signal";
    // The probe's 300 ms delay means its file is not yet written when the editor has already
    // ended.
    EXPECT_FALSE(fs::exists(out)) << "the viewer still waits";
    EXPECT_FALSE(probeLines().empty()) << "the viewer was not ended with the editor";
}

TEST_F(ProcessTest, FailedStartsAnswerWhy)
{
    const fs::path plain = dir / "not-a-program";
    std::ofstream(plain) << "text\n";
    struct Case {
        std::vector<std::string> argv;
        std::string workDir;
        int error;
    } cases[] = {
        {{}, "", EINVAL},
        {{""}, "", EINVAL},
        {{"kgi-no-such-program"}, "", ENOENT},
        {{PROBE}, (dir / "missing").string(), ENOENT},
        {{plain.string()}, "", EACCES},
    };
    for (const Case& c : cases) {
        int error = 0;
        EXPECT_EQ(platform::startDetached(c.argv, c.workDir, &error), -1) << c.argv.size() << " " << c.workDir;
        EXPECT_EQ(error, c.error) << (c.argv.empty() ? "" : c.argv[0]) << " " << c.workDir;
    }
    // No case may have started the probe.
    EXPECT_FALSE(fs::exists(out));
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "no helper left behind";
}

TEST_F(ProcessTest, ReplacementRunsTheProgramInItsFolderWithItsArguments)
{
    ::setenv("KGI_PROBE_EXIT", "7", 1);
    const std::string workDir = (dir / "work dir").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int error = platform::replaceProcess(PROBE, {"Vevur"}, workDir);
        // replaceProcess returns only when it fails, and 100 plus its error code sets that apart
        // from the probe's 7.
        std::_Exit(100 + error);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7) << "the stand-in's own exit status";
    EXPECT_EQ(probeLines(), (std::vector<std::string>{workDir, "Vevur"}));
}

TEST_F(ProcessTest, AProgramReplacingItselfByItsOwnFileKeepsItsName)
{
    // The probe replaces itself through ownProgramPath, as a lesson restart
    // does; through "/proc/self/exe" the kernel would name it "exe".
    ::setenv("KGI_PROBE_REPLACE_SELF", "1", 1);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int error = platform::replaceProcess(PROBE, {"first"}, dir.string());
        std::_Exit(100 + error);
    }
    ::unsetenv("KGI_PROBE_REPLACE_SELF");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The last line is the probe's file name cut to the 15 characters that Linux keeps as a
    // process name.
    EXPECT_EQ(probeLines(), (std::vector<std::string>{dir.string(), "Zodarovu0", "again",
                                                      fs::path(PROBE).filename().string().substr(0, 15)}));
    // ownProgramPath must be the resolved path of the running program, not the /proc link itself.
    EXPECT_EQ(platform::ownProgramPath(), fs::canonical("/proc/self/exe").string());
}

TEST_F(ProcessTest, FailedReplacementKeepsTheProcessAndItsFolder)
{
    const fs::path plain = dir / "not-a-program";
    std::ofstream(plain) << "text\n";
    const fs::path before = fs::current_path();
    struct Case {
        // replaceProcess returns the error code itself on failure.
        std::string path;
        std::string workDir;
        int error;
    } cases[] = {
        {(dir / "Vevur").string(), dir.string(), ENOENT},
        {PROBE, (dir / "missing").string(), ENOENT},
        {plain.string(), dir.string(), EACCES},
        {"", dir.string(), EINVAL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::replaceProcess(c.path, {"Vevur"}, c.workDir), c.error) << c.path;
        // The test process's working folder must be the same after every failed replacement.
        EXPECT_EQ(fs::current_path(), before) << c.path;
    }
    // No failed replacement may have run the probe.
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
