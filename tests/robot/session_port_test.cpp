// Switching communication on while another program holds the robot's
// serial port: a second editor, which the port's own lock refuses, and the
// ways that lock does not show: the serial tools' lock file that a terminal
// program keeps, the exclusive flag alone (which does not stop root), or
// the port simply open. The simulated board in its own thread, another
// program in a child process. And a port whose device does not open at
// all: not there, or not this user's to use.
#include "robot/session_fault_rig.h"
#include "robot/session_fixture_test.h"

#include "kgiOtherProgram.h"
#include "kgiRobotGuard.h"
#include "platform/portclaim.h"
#include "platform/serial.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using kgiTestSession::SessionFaultRig;
using kgiTestSession::SessionFixture;

class SessionPortClaim : public SessionFixture {
protected:
    static constexpr uint32_t CH = kgiRobotSession::CHANNEL;

    void SetUp() override
    {
        SessionFixture::SetUp();
        ASSERT_TRUE(board.ok());
        board.start();
        folders = platform::serialLockFolders();
        ASSERT_FALSE(folders.empty()) << "no lock folder (/var/lock, /run/lock) on this system";
        const std::string device = board.devicePath();
        for (const std::string& f : folders) lockFiles.push_back(f + "/LCK.." + device.substr(device.rfind('/') + 1));
    }
    void TearDown() override
    {
        board.stop();
        for (const std::string& l : lockFiles) std::remove(l.c_str());
        SessionFixture::TearDown();
    }
    std::unique_ptr<kgiRobotSession> sessionOnBoard()
    {
        std::unique_ptr<kgiRobotSession> s = newSession();
        EXPECT_TRUE(kgiPointPortAt(s->getLink(), 1, board.devicePath()));
        s->getLink().guardFile = folder.path + "/robotrestart.txt";
        return s;
    }

    kgiSimBoard board;
    std::vector<std::string> folders;
    std::vector<std::string> lockFiles;  // the device's, in each lock folder
};

TEST_F(SessionPortClaim, AnotherProgramOnThePortRefusesTheSwitchOnWithWarning101AndNothingIsSent)
{
    // A lock file that refuses the port is named in the box, with the
    // process it names (in the usual text form or the binary int of older
    // programs), or as one to remove when it names none.
    enum Hold { LOCK_FILE, BINARY_LOCK_FILE, UNNAMED_LOCK_FILE, STALE_LOCK_FILE, STALE_BINARY_LOCK_FILE,
                EXCLUSIVE_FLAG, OPEN };
    struct Case {
        const char* what;
        Hold hold;
        bool refused;
    };
    const Case cases[] = {
        {"keeps the lock file (a terminal program)", LOCK_FILE, true},
        {"keeps the lock file in the binary form (an older program)", BINARY_LOCK_FILE, true},
        {"has left a lock file that names no process", UNNAMED_LOCK_FILE, true},
        {"has ended and left its lock file", STALE_LOCK_FILE, false},
        {"has ended and left its lock file in the binary form", STALE_BINARY_LOCK_FILE, false},
        {"holds the port with only the exclusive flag", EXCLUSIVE_FLAG, true},
        {"has the port open, no flag, no lock", OPEN, true},
    };
    const std::string device = board.devicePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool lockFile = c.hold != EXCLUSIVE_FLAG && c.hold != OPEN;
        kgiOtherProgram other([&](const std::function<void(char)>& say) {
            if (lockFile) {
                say('y');  // its lock file: below
                return;
            }
            const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            say(fd >= 0 && (c.hold != EXCLUSIVE_FLAG || ::ioctl(fd, TIOCEXCL) == 0) ? 'y' : 'n');
        });
        ASSERT_EQ(other.next(), 'y');
        const bool stale = c.hold == STALE_LOCK_FILE || c.hold == STALE_BINARY_LOCK_FILE;
        const int keeper = stale ? kgiOtherProgram::endedProcess() : other.pid();
        std::string content = kgiLockFileText(keeper);
        if (c.hold == BINARY_LOCK_FILE || c.hold == STALE_BINARY_LOCK_FILE)
            content.assign(reinterpret_cast<const char*>(&keeper), sizeof keeper);
        if (c.hold == UNNAMED_LOCK_FILE) content = "locked\n";
        if (lockFile)
            for (const std::string& l : lockFiles) std::ofstream(l) << content;
        services.captions.clear();
        services.texts.clear();
        kgiSimBoard::keepPace();
        const uint64_t before = board.bytesIn();

        std::unique_ptr<kgiRobotSession> session = sessionOnBoard();
        const bool on = session->openLink();
        EXPECT_EQ(on, !c.refused);
        if (c.refused) {
            // A lock file that names no process tells of a locked port, not
            // of a program using it.
            const std::string said =
                c.hold == UNNAMED_LOCK_FILE ? "ROBOT_COM_Port_Locked" : "ROBOT_COM_Port_InUse";
            std::string told = said + " [COM No = 1]\n" + device;
            std::string status = "[Open Fail] : " + said;
            if (lockFile) {
                told += c.hold == UNNAMED_LOCK_FILE
                            ? "\nROBOT_COM_Port_LockUnnamed\n" + lockFiles[0]
                            : "\nROBOT_COM_Port_LockKept\n" + lockFiles[0] + " (PID " + std::to_string(keeper) + ")";
                status += " (" + lockFiles[0] + ")";
            }
            EXPECT_EQ(services.captions, std::vector<std::string>{"Warning - 101"});
            EXPECT_EQ(services.texts, std::vector<std::string>{told});
            EXPECT_EQ(session->statusText(), status);
            EXPECT_EQ(session->getLink().wireOut[CH], 0u);
            kgiSimBoard::keepPace();
            EXPECT_EQ(board.bytesIn(), before) << "nothing reaches the board";
            EXPECT_FALSE(kgiRobotGuard::isSet(session->getLink().guardFile)) << "no restart record";
            if (lockFile) {
                for (const std::string& l : lockFiles) EXPECT_EQ(kgiFileText(l), content) << "its lock file stays";
            }
            if (c.hold == EXCLUSIVE_FLAG) {
                const int look = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
                int exclusive = 0;
                EXPECT_TRUE(look >= 0 && ::ioctl(look, TIOCGEXCL, &exclusive) == 0 && exclusive != 0)
                    << "its exclusive flag stays";
                if (look >= 0) ::close(look);
            }
            // Once the other program has gone (and its lock file with it),
            // the port is the editor's. A pseudo-terminal keeps the
            // exclusive flag after its setter has gone: root opens past
            // it (and sees that nobody holds the port), another user not.
            session.reset();
            other.end();
            if (c.hold == EXCLUSIVE_FLAG && ::geteuid() != 0) continue;
            for (const std::string& l : lockFiles) std::remove(l.c_str());
            session = sessionOnBoard();
            ASSERT_TRUE(session->openLink());
        }
        // On: the lock file names the editor until communication goes off.
        EXPECT_TRUE(kgiTestWaitUntil([&] { return session->getLink().infoRead[CH] == 0 && !session->isInfoReading(); },
                                     [&] { session->update(); }));
        EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
        for (const std::string& l : lockFiles) EXPECT_EQ(kgiFileText(l), kgiLockFileText(::getpid())) << l;
        EXPECT_TRUE(session->closeLink());
        for (const std::string& l : lockFiles) EXPECT_FALSE(std::ifstream(l).good()) << l << " stays";
    }
}

using SessionPortOpen = SessionFixture;

TEST_F(SessionPortOpen, ADeviceThatDoesNotOpenIsToldWithItsPathAndTheSystemsReason)
{
    // "Warning - 101" and the status line name the device and say why it
    // did not open: a device that is not there (unplugged, the wrong port
    // number) reads otherwise than one the user may not use, which is told
    // as such. The device is nobody's to open; root opens it all the same,
    // so as root the editor runs in a child process that has given up root.
    std::string slave;
    const int master = platform::openPseudoTerminal(&slave);
    ASSERT_NE(master, platform::NO_SERIAL_HANDLE);
    ASSERT_EQ(::chmod(slave.c_str(), 0), 0);
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        std::string device;
        bool asNobody;
        int error;
        std::string advice;  // after the device's line
    };
    const Case cases[] = {
        {"a device that is not there", folder.path + "/ttyUSB9", false, ENOENT, ""},
        {"a device this user may not use", slave, root, EACCES, "\nROBOT_COM_Port_NoAccess"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.captions.clear();
        services.texts.clear();
        std::unique_ptr<kgiRobotSession> session = newSession();
        ASSERT_TRUE(kgiPointPortAt(session->getLink(), 1, c.device));
        ASSERT_EQ(::chmod(session->getLink().portMapFile.c_str(), 0644), 0) << "every user reads the port map";
        const auto switchOn = [&] {
            if (c.asNobody && !kgiBecomeNobody()) return std::string("(root could not be given up)");
            const bool on = session->openLink();
            std::string seen = on ? "on" : "off";
            for (size_t i = 0; i < services.texts.size(); ++i) seen += "|" + services.captions[i] + ": " + services.texts[i];
            return seen + "|" + session->statusText();
        };
        const std::string reason = std::strerror(c.error);
        EXPECT_EQ(c.asNobody ? kgiAnswerOfChild(switchOn) : switchOn(),
                  "off|Warning - 101: ROBOT_COM_No_Open [COM No = 1]\n" + c.device + " (" + reason + ")" + c.advice +
                      "|[Open Fail] : ROBOT_COM_No_Open (" + c.device + ": " + reason + ")");
    }
    ::close(master);
}

TEST_F(SessionFaultRig, ASecondProgramOnThePortIsRefusedAndTheFirstGoesOn)
{
    // Two editors on one board: the second one's switch-on, while the
    // first reads the robot's information, is refused with the port and
    // that another program uses it. No byte of it reaches the board, no
    // restart record is written, and the first one's read ends with the
    // board's values.
    ASSERT_TRUE(switchOn());
    std::unique_ptr<kgiRobotSession> second = newSession();
    ASSERT_TRUE(kgiPointPortAt(second->getLink(), 1, board.devicePath()));
    second->getLink().guardFile = guardFile;
    EXPECT_FALSE(second->openLink());
    EXPECT_EQ(second->getLink().portError[CH], EBUSY);
    EXPECT_EQ(asking.captions, std::vector<std::string>{"Warning - 101"});
    EXPECT_EQ(asking.texts, std::vector<std::string>{"ROBOT_COM_Port_InUse [COM No = 1]\n" + board.devicePath()});
    EXPECT_EQ(second->statusText(), "[Open Fail] : ROBOT_COM_Port_InUse");
    EXPECT_EQ(second->getLink().wireOut[CH], 0u);
    second.reset();
    asking.captions.clear();
    asking.texts.clear();
    ASSERT_TRUE(updateUntil([this] { return idle() && !session->isInfoReading(); }));
    EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
    EXPECT_EQ(linkRecord(), boardRecord());
    EXPECT_EQ(board.bytesIn(), link().wireOut[CH]) << "every byte the board took came from the first";
    EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
    EXPECT_TRUE(asking.texts.empty()) << ::testing::PrintToString(asking.texts);
    EXPECT_FALSE(kgiRobotGuard::isSet(guardFile));
}

} // namespace
