// Channels, ports, and the serial port layer under them.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kgiRobotGuard.h"
#include "linkTestSupport.h"
#include "platform/portmap.h"
#include "platform/serial.h"

namespace {

TEST(PortMap, ReadsOverridesAndFallsBackToUsbDevices)
{
    const std::string map =
        "# serial ports of this machine\n"
        "COM2=/dev/ttyACM0\n"
        "  com3 = /dev/ttyS1  \r\n"
        "COM4=relative/path\n"
        "COM17=/dev/ttyS9\n"
        "COM5\n"
        "COM2=/dev/second\n";
    struct Case { unsigned port; const char* expected; } cases[] = {
        {1, ""}, {2, "/dev/ttyACM0"}, {3, "/dev/ttyS1"}, {4, ""}, {5, ""}, {17, ""}, {0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, platform::portMapLookup(map, c.port)) << c.port;
    EXPECT_EQ("/dev/ttyUSB0", platform::defaultSerialDevice(1));
    EXPECT_EQ("/dev/ttyUSB15", platform::defaultSerialDevice(16));
    EXPECT_EQ("", platform::defaultSerialDevice(17));
    EXPECT_EQ("/dev/ttyUSB3", platform::serialDevicePath(4, "/nonexistent/comports.txt"));
}

TEST(SerialPort, OpensAPseudoTerminalRawAtTheRequestedSpeed)
{
    std::string slave;
    int master = platform::openPseudoTerminal(&slave);
    ASSERT_NE(platform::NO_SERIAL_HANDLE, master);
    // Bytes that arrived before the open are flushed by it.
    const uint8_t stale[3] = {'a', 'b', 'c'};
    ASSERT_TRUE(platform::serialWrite(master, stale, 3, 100));
    // Not yet raw, the slave echoes them: once the echo is back they are queued.
    ASSERT_EQ(1, platform::serialWaitReadable(master, 2000));
    platform::serialDiscardInput(master);
    int error = -1;
    int fd = platform::serialOpen(slave, 115200, &error);
    ASSERT_NE(platform::NO_SERIAL_HANDLE, fd);
    EXPECT_EQ(0, error);
    EXPECT_EQ(0, platform::serialBytesWaiting(fd));
    // The other end sees what was set: the board learns the speed this way.
    EXPECT_EQ(115200u, platform::serialBaud(master));
    EXPECT_TRUE(platform::serialIsRaw8N1(master));
    EXPECT_EQ(platform::SerialStatus::unsupported, platform::serialSetDtr(fd, true));

    // The protocol's XON, XOFF and CR pass untouched both ways.
    const uint8_t control[4] = {0x11, 0x13, 0x0D, 0x0A};
    ASSERT_TRUE(platform::serialWrite(fd, control, 4, 300));
    uint8_t got[8] = {};
    EXPECT_EQ(4, platform::serialRead(master, got, 8, 500));
    EXPECT_EQ(0, std::memcmp(control, got, 4));
    ASSERT_TRUE(platform::serialWrite(master, control, 4, 300));
    EXPECT_EQ(4, platform::serialRead(fd, got, 4, 500));
    EXPECT_EQ(0, std::memcmp(control, got, 4));

    platform::serialClose(fd);
    platform::serialClose(master);
}

TEST(SerialPort, RefusesMissingDevicesAndOddSpeeds)
{
    int error = 0;
    EXPECT_EQ(platform::NO_SERIAL_HANDLE, platform::serialOpen("/nonexistent/tty", 9600, &error));
    EXPECT_EQ(ENOENT, error);
    std::string slave;
    int master = platform::openPseudoTerminal(&slave);
    EXPECT_EQ(platform::NO_SERIAL_HANDLE, platform::serialOpen(slave, 12345, &error));
    EXPECT_EQ(EINVAL, error);
    platform::serialClose(master);
}

class ChannelTest : public BoardFixture {};

TEST_F(ChannelTest, OpenChannelResults)
{
    kgiSimBoard other;
    ASSERT_TRUE(other.ok());
    std::FILE* f = std::fopen(link->portMapFile.c_str(), "a");
    std::fprintf(f, "COM5=%s\n", other.devicePath().c_str());
    std::fclose(f);

    open();
    const kgiRobotLink::Channel before = link->channel[CH];
    const int fd = link->portHandle[CH];
    struct Case { uint8_t ch; uint8_t port; int expected; const char* what; } cases[] = {
        {CH, 5, 1, "channel already open"},
        {0, PORT, 2, "port held by channel 1"},
        {0, 0, 1, "port 0"},
        {0, 17, 1, "port 17"},
        {0, 9, 1, "no such device"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, link->openChannel(c.ch, c.port, kgiRobotLink::BOARD_TLD8150, 1, 5, 9600, 0))
            << c.what;
    }
    EXPECT_EQ(0u, link->channel[0].BaudRate);
    EXPECT_EQ(kgiRobotLink::NO_HANDLE, link->portHandle[0]);
    EXPECT_EQ(fd, link->portHandle[CH]);
    EXPECT_EQ(0, std::memcmp(&before, &link->channel[CH], sizeof before));

    EXPECT_EQ(0, link->openChannel(0, 5, kgiRobotLink::BOARD_TLD8150, 1, 2, 9600, 0));
    EXPECT_EQ(0xEF, link->cmdVar[0][46]);  // robot type 2's bytes
    EXPECT_EQ(0x7C, link->cmdVar[0][47]);
    EXPECT_EQ(0x77, link->cmdVar[CH][46]);  // type 5 keeps the defaults
}

TEST_F(ChannelTest, ARestartRecordKeepsTheChannelShutWhateverItsFileIs)
{
    // Anything at the record's path counts (a file, a link to nowhere, a
    // folder), and so does a record whose file could not be written: kept
    // in the user's state folder instead, or when that cannot be written
    // either, in this run. openChannel refuses with 3 and writes nothing.
    // Once the record is cleared the channel opens.
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("kgi_guard_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "plain") << "a file, no folder";
    const std::string state = (folder / "state").string();
    const std::string noState = (folder / "plain" / "state").string();
    struct Case {
        const char* what;
        std::string path;
        const std::string& stateHome;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a file", (folder / "a").string(), state, [](const std::string& p) { kgiRobotGuard::set(p, "a test"); }},
        {"a link to nowhere", (folder / "b").string(), state,
         [&](const std::string& p) { fs::create_symlink(folder / "nowhere", p); }},
        {"a folder", (folder / "c").string(), state, [](const std::string& p) { fs::create_directories(p); }},
        {"a file that could not be written, kept in the user's folder", (folder / "gone" / "d").string(), state,
         [](const std::string& p) {
             int error = 0;
             std::string kept;
             EXPECT_TRUE(kgiRobotGuard::set(p, "a test", &error, &kept));
             EXPECT_EQ(ENOENT, error);
             EXPECT_EQ(kept, kgiRobotGuard::userCopy(p));
             EXPECT_TRUE(fs::is_regular_file(kept)) << kept;
         }},
        {"no file could be written", (folder / "plain" / "e").string(), noState, [](const std::string& p) {
             std::string kept = "?";
             EXPECT_FALSE(kgiRobotGuard::set(p, "a test", nullptr, &kept));
             EXPECT_EQ(kept, "");
         }},
    };
    const char* oldState = std::getenv("XDG_STATE_HOME");
    const std::string stateBefore = oldState ? oldState : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("XDG_STATE_HOME", c.stateHome.c_str(), 1);
        EXPECT_EQ(kgiRobotGuard::userCopy(c.path).rfind(c.stateHome + "/", 0), 0u) << kgiRobotGuard::userCopy(c.path);
        c.make(c.path);
        link->guardFile = c.path;
        EXPECT_TRUE(kgiRobotGuard::isSet(c.path));
        EXPECT_EQ(3, link->openChannel(CH, PORT, kgiRobotLink::BOARD_TLD8150, kgiRobotLink::BUFFER_FIFO,
                                       kgiRobotLink::ROBOT_DORUZAVO1, 9600, 1));
        for (int i = 0; i < 5; ++i) step();
        EXPECT_EQ(0u, board.bytesIn());
        EXPECT_EQ(0u, link->channel[CH].BaudRate);
        if (fs::is_directory(fs::symlink_status(c.path))) fs::remove(c.path);
        EXPECT_TRUE(kgiRobotGuard::clear(c.path));
        EXPECT_FALSE(kgiRobotGuard::isSet(c.path));
        EXPECT_FALSE(fs::exists(kgiRobotGuard::userCopy(c.path)));
        open();
        EXPECT_EQ(0, link->closeChannel(CH));
    }
    if (oldState)
        ::setenv("XDG_STATE_HOME", stateBefore.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
    fs::remove_all(folder);
}

TEST_F(ChannelTest, APortIsOneProgramsInThisProcessAndAnother)
{
    // While a link holds the port (the tests run as root, whom the
    // exclusive flag alone does not stop), a second link is refused, in
    // this process and in another one: with EBUSY and the code of a port
    // another holds, and no byte of it reaches the board. The first link's
    // exchange goes on to its end. Once it has closed, the exclusive flag
    // is gone with it and the port opens again.
    open(1);
    RecordingMessages otherMessages;
    std::unique_ptr<kgiRobotLink> other = makeLink(&otherMessages);
    other->portMapFile = link->portMapFile;
    const auto openOther = [](kgiRobotLink& l) {
        return l.openChannel(CH, PORT, kgiRobotLink::BOARD_TLD8150, kgiRobotLink::BUFFER_FIFO,
                             kgiRobotLink::ROBOT_DORUZAVO1, 9600, 1);
    };
    EXPECT_EQ(kgiRobotLink::OPEN_PORT_BUSY, openOther(*other));
    EXPECT_EQ(EBUSY, other->portError[CH]);
    EXPECT_EQ(0u, other->channel[CH].BaudRate);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        kgiRobotLink* second = kgiRobotLink::create().release();
        second->portMapFile = link->portMapFile;
        const bool refused = openOther(*second) == kgiRobotLink::OPEN_PORT_BUSY && second->portError[CH] == EBUSY;
        std::_Exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process was refused";
    for (int i = 0; i < 5; ++i) other->tick();

    ASSERT_LT(stepUntil([&] { return link->infoRead[CH] == 0 && settled(); }, 400), 400);
    EXPECT_EQ(kgiRobotLink::EXCHANGE_DONE, link->infoResult[CH]);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(board.info[i], link->robotInfo[CH][i]) << i;
    EXPECT_EQ(board.bytesIn(), link->wireOut[CH]) << "every byte the board took came from the first link";
    EXPECT_EQ(0u, board.outOfPlace()) << ::testing::PrintToString(board.outOfPlaceLog());

    EXPECT_EQ(0, link->closeChannel(CH));
    const int fd = ::open(board.devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    int exclusive = -1;
    ASSERT_EQ(0, ::ioctl(fd, TIOCGEXCL, &exclusive));
    EXPECT_EQ(0, exclusive) << "the exclusive flag is cleared at close";
    ::close(fd);
    EXPECT_EQ(0, openOther(*other));
    EXPECT_EQ(0, other->closeChannel(CH));
}

TEST(LinkObject, StartsEmptyWhereverItsStorageComesFrom)
{
    // Made by create(), its storage comes zeroed and the motion store, the
    // file buffer and the image are left unwritten; made in storage that
    // holds other bytes, they are zeroed. Either way a link starts empty.
    const auto empty = [](const kgiRobotLink& l) {
        const auto zero = [](const void* p, size_t n) {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            return std::all_of(b, b + n, [](uint8_t v) { return v == 0; });
        };
        return zero(l.fileBuffer, sizeof l.fileBuffer) && zero(l.Remo_File_Tbl, sizeof l.Remo_File_Tbl) &&
               zero(l.motionStore[0], sizeof l.motionStore[0]) &&
               zero(l.motionStore[kgiRobotLink::CHANNELS - 1], sizeof l.motionStore[0]);
    };
    std::unique_ptr<kgiRobotLink> made = kgiRobotLink::create();
    EXPECT_TRUE(empty(*made));
    made->fileBuffer[1][7] = 1;
    made->motionStore[3][31][65535] = 1;
    made.reset();
    std::unique_ptr<unsigned char[]> storage(new unsigned char[sizeof(kgiRobotLink) + alignof(kgiRobotLink)]);
    std::fill(storage.get(), storage.get() + sizeof(kgiRobotLink) + alignof(kgiRobotLink), 0xA5);
    void* at = storage.get();
    size_t room = sizeof(kgiRobotLink) + alignof(kgiRobotLink);
    ASSERT_NE(std::align(alignof(kgiRobotLink), sizeof(kgiRobotLink), at, room), nullptr);
    kgiRobotLink* placed = ::new (at) kgiRobotLink;
    EXPECT_TRUE(empty(*placed));
    placed->~kgiRobotLink();
}

TEST_F(ChannelTest, OpenFillsTheRecordAndStartsTheInformationRead)
{
    open(1);
    const kgiRobotLink::Channel& r = link->channel[CH];
    EXPECT_EQ(9600u, r.BaudRate);
    EXPECT_EQ(PORT, r.PORT);
    EXPECT_EQ(1u, r.Power);
    EXPECT_EQ(10u, link->infoRead[CH]);
    EXPECT_EQ(9600u, board.speed());
    EXPECT_EQ(9600u, platform::serialBaud(link->portHandle[CH]));
    EXPECT_EQ(0u, link->replyStatus(CH));  // nothing sent yet
}

TEST_F(ChannelTest, ReopenSwitchesTheSpeedTheOtherEndSees)
{
    open();
    EXPECT_EQ(1, link->reopenChannel(CH, 115200));  // still open: close first
    EXPECT_EQ(0, link->closeChannel(CH));
    EXPECT_EQ(kgiRobotLink::NO_HANDLE, link->portHandle[CH]);
    ASSERT_EQ(0, link->reopenChannel(CH, 115200));
    EXPECT_EQ(115200u, link->channel[CH].BaudRate);
    std::string probe;
    EXPECT_TRUE(platform::serialIsRaw8N1(link->portHandle[CH]));
    EXPECT_EQ(115200u, platform::serialBaud(link->portHandle[CH]));
}

TEST_F(ChannelTest, CloseWaitsForOutstandingPacketsUnlessTheLinkIsLost)
{
    open();
    link->channel[CH].Send = 1;  // one packet written, unanswered
    EXPECT_EQ(1, link->closeChannel(CH));
    EXPECT_NE(kgiRobotLink::NO_HANDLE, link->portHandle[CH]);
    link->linkLost[CH] = 1;
    EXPECT_EQ(0, link->closeChannel(CH));
    EXPECT_EQ(0u, link->channel[CH].BaudRate);
    EXPECT_EQ(kgiRobotLink::NO_HANDLE, link->portHandle[CH]);
    EXPECT_EQ(0, link->closeChannel(CH));  // already closed
}

TEST_F(ChannelTest, EveryBoardTypeClosesItsPort)
{
    for (uint8_t type : {kgiRobotLink::BOARD_HX1, kgiRobotLink::BOARD_HX3, kgiRobotLink::BOARD_TLD8150}) {
        ASSERT_EQ(0, link->openChannel(CH, PORT, type, 1, 5, 9600, 0));
        EXPECT_EQ(0, link->closeChannel(CH)) << int(type);
        EXPECT_EQ(kgiRobotLink::NO_HANDLE, link->portHandle[CH]) << int(type);
    }
}

} // namespace
