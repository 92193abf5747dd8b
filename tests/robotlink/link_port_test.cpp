// The port is the link's from the channel's open to its close: the serial
// tools' lock file that it keeps and respects, another program's exclusive
// flag where that is all that shows it, and the change of speed in the
// middle of a write, which lets no other program in.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "kgiOtherProgram.h"
#include "linkTestSupport.h"
#include "platform/portclaim.h"
#include "platform/serial.h"

namespace {

namespace fs = std::filesystem;

// A folder of the test's own, removed with everything in it.
struct Folder {
    std::string path;
    Folder()
    {
        char name[] = "/tmp/kgi_portclaim_XXXXXX";
        if (::mkdtemp(name)) path = name;
    }
    ~Folder()
    {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
};

// A lock file's content as older programs write it: the process number
// as a binary int in this machine's byte order.
std::string binaryLockFileText(int pid)
{
    return std::string(reinterpret_cast<const char*>(&pid), sizeof pid);
}

// Takes from the calling process (a child: there is no way back) the
// powers to read any file and to look into any process, as root has it
// in a container that leaves them out; it stays root otherwise, and
// still opens a device past another's exclusive flag. False when the
// system did not allow it.
bool dropPowersToLookEverywhere()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3];
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_SYS_PTRACE}) {
        data[cap / 32].effective &= ~(1u << (cap % 32));
        data[cap / 32].permitted &= ~(1u << (cap % 32));
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

class PortClaimTest : public BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        folders = platform::serialLockFolders();
        ASSERT_FALSE(folders.empty()) << "no lock folder (/var/lock, /run/lock) on this system";
        const std::string device = board.devicePath();
        lockName = "LCK.." + device.substr(device.rfind('/') + 1);
    }
    void TearDown() override
    {
        for (const std::string& f : folders) std::remove((f + "/" + lockName).c_str());
        BoardFixture::TearDown();
    }
    int openChannel()
    {
        return link->openChannel(CH, PORT, kgiRobotLink::BOARD_TLD8150, kgiRobotLink::BUFFER_FIFO,
                                 kgiRobotLink::ROBOT_DORUZAVO1, 9600, 1);
    }
    std::vector<std::string> folders;
    std::string lockName;  // named after the device, whatever name leads to it
};

TEST_F(PortClaimTest, ALockFileOfALivingProgramRefusesThePortAndAStaleOneIsTakenOver)
{
    // What the system's lock folder holds at the channel's open, under the
    // device's name or under the name of the link the port map gives (a
    // program that opened the port through that link locks that name).
    // The port map names the link in every row.
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string named = dir.path + "/robot";
    ASSERT_EQ(::symlink(board.devicePath().c_str(), named.c_str()), 0);
    ASSERT_TRUE(kgiPointPortAt(*link, PORT, named));
    kgiOtherProgram terminal([](const std::function<void(char)>& say) { say('y'); });
    ASSERT_EQ(terminal.next(), 'y');
    const long ended = kgiOtherProgram::endedProcess();
    ASSERT_GT(ended, 0);
    struct Case {
        const char* what;
        const char* name;     // the lock file's name: the device's or the link's
        std::string content;  // empty: no lock file
        bool refused;
        long keeper;          // the process a refusing file names, as the link tells it
    };
    const Case cases[] = {
        {"no lock file", "", "", false, 0},
        {"a living program's", "device", kgiLockFileText(terminal.pid()), true, terminal.pid()},
        {"a living program's under the link's name", "LCK..robot", kgiLockFileText(terminal.pid()), true,
         terminal.pid()},
        {"a living program's in the short form", "device", std::to_string(terminal.pid()) + "\n", true,
         terminal.pid()},
        {"a living program's in the binary form", "device", binaryLockFileText(terminal.pid()), true, terminal.pid()},
        // A file that names no process may be one its writer is about to
        // fill in: it is named, for the person to remove.
        {"one that names no process", "device", "\n", true, 0},
        {"one of four bytes that name no process", "device", binaryLockFileText(-1), true, 0},
        {"one whose program has ended", "device", kgiLockFileText(ended), false, 0},
        {"one in the binary form whose program has ended", "device", binaryLockFileText(ended), false, 0},
        {"one of this process's own, left from before", "device", kgiLockFileText(::getpid()), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string(c.name) == "device" ? lockName : std::string(c.name);
        for (const std::string& f : folders)
            if (!c.content.empty()) std::ofstream(f + "/" + name) << c.content;
        board.clearReceived();
        const uint64_t before = board.bytesIn();
        const int opened = openChannel();
        if (c.refused) {
            EXPECT_EQ(opened, kgiRobotLink::OPEN_PORT_BUSY);
            EXPECT_EQ(link->portError[CH], EBUSY);
            EXPECT_EQ(link->portLockFile[CH], folders[0] + "/" + name) << "the file that refused it";
            EXPECT_EQ(link->portLockKeeper[CH], c.keeper);
            board.serve(0, 0);
            EXPECT_EQ(board.bytesIn(), before) << "nothing reaches the board";
            for (const std::string& f : folders)
                EXPECT_EQ(kgiFileText(f + "/" + name), c.content) << "the other program's file stays as it was";
        } else {
            ASSERT_EQ(opened, 0);
            EXPECT_EQ(link->portLockFile[CH], "");
            for (const std::string& f : folders) {
                const std::string path = f + "/" + lockName;
                EXPECT_EQ(kgiFileText(path), kgiLockFileText(::getpid())) << path;
                struct stat st;
                ASSERT_EQ(::stat(path.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 0777, 0644u) << "every program may read it";
            }
            ASSERT_LT(stepUntil([this] { return link->infoRead[CH] == 0 && settled(); }, 400), 400);
            EXPECT_EQ(link->infoResult[CH], kgiRobotLink::EXCHANGE_DONE);
            ASSERT_EQ(link->closeChannel(CH), 0);
            for (const std::string& f : folders)
                EXPECT_FALSE(fs::exists(f + "/" + lockName)) << "the lock file goes with the port";
        }
        for (const std::string& f : folders) std::remove((f + "/" + name).c_str());
    }
}

TEST_F(PortClaimTest, AnotherUsersProgramWithOnlyTheExclusiveFlagRefusesThePortWhenItsProcessCannotBeLookedInto)
{
    // Another user's terminal program has the port open with the exclusive
    // flag set; it neither locks the port nor keeps a lock file. The
    // editor runs as root, which opens past the flag, but without the
    // powers to look into another user's processes (root in a container
    // that leaves them out): the flag, with a process it could not look
    // into, is then all that shows the holder, and the port is refused.
    if (::geteuid() != 0) GTEST_SKIP() << "only root opens past the exclusive flag and can give up its powers";
    const std::string device = board.devicePath();
    kgiOtherProgram holder([&](const std::function<void(char)>& say) {
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        say(fd >= 0 && ::ioctl(fd, TIOCEXCL) == 0 && kgiBecomeNobody() ? 'y' : 'n');
    });
    ASSERT_EQ(holder.next(), 'y');
    struct stat st;
    ASSERT_EQ(::stat(device.c_str(), &st), 0);
    const uint64_t before = board.bytesIn();
    kgiOtherProgram editor([&](const std::function<void(char)>& say) {
        // The premise: the holder does not show among the processes.
        bool complete = true;
        if (!dropPowersToLookEverywhere() || platform::deviceOpenElsewhere(st.st_rdev, &complete) || complete) {
            say('s');
            return;
        }
        const int opened = openChannel();
        say(opened == kgiRobotLink::OPEN_PORT_BUSY && link->portError[CH] == EBUSY ? 'R' : opened == 0 ? 'O' : 'F');
    });
    EXPECT_EQ(editor.next(), 'R') << "O: opened beside the holder; s: the holder could be seen, nothing tested";
    editor.end();
    board.serve(0, 0);
    EXPECT_EQ(board.bytesIn(), before) << "nothing reaches the board";
    for (const std::string& f : folders) EXPECT_FALSE(fs::exists(f + "/" + lockName)) << "no lock file of the editor's";
    const int look = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    int exclusive = 0;
    EXPECT_TRUE(look >= 0 && ::ioctl(look, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) << "its flag stays";
    if (look >= 0) ::close(look);
    // With the holder gone, root that sees every process takes the port
    // past the flag the pseudo-terminal keeps.
    holder.end();
    ASSERT_EQ(openChannel(), 0);
    ASSERT_LT(stepUntil([this] { return link->infoRead[CH] == 0 && settled(); }, 400), 400);
    EXPECT_EQ(link->infoResult[CH], kgiRobotLink::EXCHANGE_DONE);
    ASSERT_EQ(link->closeChannel(CH), 0);
}

TEST_F(PortClaimTest, AProgramTryingThePortAtEachChangeOfSpeedOfAWriteIsRefusedAndTheWriteIsStored)
{
    // The link looks the port's name up again at each change of speed (to
    // 115200 for the image, back to 9600 after it). A port map that is a
    // named pipe holds the link right there until the other program, which
    // writes the map, has tried to take the port as another editor would:
    // at the very moment the port would be free if the link let it go to
    // change its speed. One pipe for each change. The other program is
    // refused both times, and the write ends stored.
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string maps[2] = {dir.path + "/to_115200.txt", dir.path + "/to_9600.txt"};
    for (const std::string& m : maps) ASSERT_EQ(::mkfifo(m.c_str(), 0600), 0);
    const std::string device = board.devicePath();
    const std::string map = "COM" + std::to_string(PORT) + "=" + device + "\n";
    // Started before the link opens the port, so that it holds nothing of
    // the link's.
    kgiOtherProgram poller([&](const std::function<void(char)>& say) {
        for (const std::string& m : maps) {
            const int out = ::open(m.c_str(), O_WRONLY);  // the link looks the name up
            if (out < 0) return;
            // A port taken is kept: the link's turn comes after.
            const int fd = platform::serialOpen(device, 9600, nullptr);
            say(fd == platform::NO_SERIAL_HANDLE ? 'R' : 'T');
            (void)!::write(out, map.data(), map.size());
            ::close(out);
        }
    });
    open();
    const int values = 1000;
    for (int i = 0; i < values; ++i) link->Remo_File_Tbl[CH][i] = static_cast<uint32_t>(i * 31 + 7) & 0xFF;
    link->Remo_File_Tbl[CH][14] = values & 0xFF;
    link->Remo_File_Tbl[CH][15] = values >> 8;
    link->imageLength[CH] = values;
    link->bytesToSend[CH] = values;
    link->portMapFile = maps[0];
    ASSERT_EQ(1, link->startDownload(1, 0, CH));
    ASSERT_LT(stepUntil([this] { return link->channel[CH].BaudRate != 9600 || link->download[CH] == 0; }, 100), 100);
    link->portMapFile = maps[1];
    ASSERT_LT(stepUntil([this] { return link->download[CH] == 0 && settled(); }, 5000), 5000);
    EXPECT_EQ(poller.said(), "RR") << "T: the other program took the port";
    EXPECT_EQ(link->downloadResult[CH], kgiRobotLink::DOWNLOAD_DONE);
    std::vector<uint8_t> image;
    for (int i = 0; i < values; ++i) image.push_back(static_cast<uint8_t>(link->Remo_File_Tbl[CH][i]));
    EXPECT_EQ(board.image(), image);
    EXPECT_EQ(board.garbled(), 0u);
    EXPECT_EQ(link->channel[CH].BaudRate, 9600u);
    EXPECT_EQ(platform::serialBaud(link->portHandle[CH]), 9600u);
    EXPECT_TRUE(messages.shown.empty());
    poller.end();
    ASSERT_EQ(link->closeChannel(CH), 0);
}

} // namespace
