// The I/O worker against the simulated board: replies, retries, drops, the
// lost-link recovery and the status re-poll.
#include "linkTestSupport.h"
#include "platform/serial.h"
#include "support/kgiTestWait.h"

namespace {

class WorkerTest : public BoardFixture {
protected:
    // Worker-only steps until every packet is settled.
    int drain(int maxSteps = 1000)
    {
        return stepUntil([this] { return settled(); }, maxSteps, false);
    }
    std::vector<uint8_t> boardGot()
    {
        std::vector<uint8_t> bytes;
        for (const kgiSimBoard::Received& r : board.received()) bytes.push_back(r.byte);
        return bytes;
    }
    void faults(const std::function<void(kgiSimBoard::Faults&)>& set)
    {
        kgiSimBoard::Faults f;
        set(f);
        board.setFaults(f);
    }
};

TEST_F(WorkerTest, AnsweredPacketsAreCountedAndSettled)
{
    open();
    link->enqueueCommand(53, CH);
    link->streamByte(0x42, CH);
    link->enqueueCommand(57, CH);
    ASSERT_LT(drain(), 1000);
    const kgiRobotLink::Channel& r = link->channel[CH];
    EXPECT_EQ((std::vector<uint8_t>{0xFA, 0x42, 0xB0}), boardGot());
    EXPECT_EQ(3u, r.Send);
    EXPECT_EQ(3u, r.Receive);
    EXPECT_EQ(0u, r.Error);
    EXPECT_EQ(0u, r.Power);
    EXPECT_EQ(1u, link->replyStatus(CH));
    EXPECT_EQ(0, link->closeChannel(CH));
}

TEST_F(WorkerTest, SilentBoardEndsTheExchangeAfterOneTimeOutAndRecoversAtLowSpeed)
{
    open();
    ASSERT_EQ(0, link->closeChannel(CH));
    ASSERT_EQ(0, link->reopenChannel(CH, 115200));  // as in the middle of a download
    faults([](kgiSimBoard::Faults& f) { f.silent = true; });
    link->download[CH] = 310;
    link->downloadResult[CH] = kgiRobotLink::DOWNLOAD_RUNNING;
    link->blockSent[CH] = 1;
    link->poseRead[CH] = 12;
    link->servosHeld[CH] = 0;
    link->infoRead[CH] = 13;
    for (int i = 0; i < 3; ++i) link->enqueueCommand(53, CH);

    ASSERT_LT(stepUntil([this] { return link->linkLost[CH] == 1 && ringEmpty() && !link->inFlight[CH]; },
                        400, false),
              400);
    const kgiRobotLink::Channel& r = link->channel[CH];
    EXPECT_EQ(std::vector<uint8_t>{0xFA}, boardGot()) << "written once, never again";
    EXPECT_EQ(1u, r.Error);
    EXPECT_EQ(2u, link->replyStatus(CH));
    EXPECT_EQ(1u, r.Power);
    EXPECT_EQ(kgiRobotLink::FAULT_TIMEOUT, link->linkFault[CH]);
    EXPECT_EQ(0u, link->download[CH]);
    EXPECT_EQ(kgiRobotLink::DOWNLOAD_LOST, link->downloadResult[CH]);
    EXPECT_EQ(0u, link->poseRead[CH]);
    EXPECT_EQ(kgiRobotLink::EXCHANGE_FAILED, link->poseReadResult[CH]);
    EXPECT_EQ(0u, link->infoRead[CH]);
    EXPECT_EQ(kgiRobotLink::EXCHANGE_FAILED, link->infoResult[CH]);
    EXPECT_EQ(1u, link->servosHeld[CH]);  // the next pose read can start
    EXPECT_EQ(9600u, r.BaudRate);
    EXPECT_EQ(9600u, platform::serialBaud(link->portHandle[CH]));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(0, link->closeChannel(CH));  // a lost link closes at once
}

TEST_F(WorkerTest, AfterAFaultTheBoardIsBroughtBackOrGivenUp)
{
    // Six sequence starts (FA); the first one's answer comes back changed,
    // is followed by a byte, has a byte just ahead of it, or comes after the
    // reply wait. A changed echo: what the board took cannot be known, so
    // nothing more is written to it (linkLost, boardUnknown). A byte after
    // an echo that checks is noise, and so is one just ahead of the echo:
    // dropped, every packet answered. A late echo that checks: the board
    // took the FA, so the exchange ends there (a late answer, no silent
    // board) and the link closes the sequence it opened (FB); only then is
    // the lateness told (linkLost).
    struct Case {
        const char* what;
        kgiSimBoard::Faults f;
        uint32_t fault;
        uint32_t lost, unknown;
        std::vector<uint8_t> got;
        uint32_t receive, error;
    } cases[4];
    cases[0] = {"wrong echo", {}, kgiRobotLink::FAULT_BAD_REPLY, 1, 1, {0xFA}, 0, 1};
    cases[0].f.wrongAnswers = 1;
    cases[1] = {"surplus byte", {}, kgiRobotLink::FAULT_NONE, 0, 0, std::vector<uint8_t>(6, 0xFA), 6, 0};
    cases[1].f.surplusBytes = 1;
    cases[2] = {"late answer", {}, kgiRobotLink::FAULT_LATE, 1, 0, {0xFA, 0xFB}, 1, 1};
    cases[2].f.lateAnswers = 1;
    cases[2].f.lateServes = 150;  // after the reply wait has given up
    cases[3] = {"byte ahead of the echo", {}, kgiRobotLink::FAULT_NONE, 0, 0, std::vector<uint8_t>(6, 0xFA), 6, 0};
    cases[3].f.strayAhead = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened anew: the board is known again (the robot switched on).
        ASSERT_EQ(0, link->closeChannel(CH));
        open();
        board.powerCycle();
        board.clearReceived();
        board.setFaults(c.f);
        const uint32_t faultsBefore = link->faultCount[CH];
        for (int i = 0; i < 6; ++i) link->enqueueCommand(53, CH);
        ASSERT_LT(stepUntil([this] { return settled() && !link->repairing[CH]; }, 2000), 2000);
        const kgiRobotLink::Channel& r = link->channel[CH];
        EXPECT_EQ(c.fault == kgiRobotLink::FAULT_NONE ? faultsBefore : faultsBefore + 1, link->faultCount[CH]);
        if (c.fault != kgiRobotLink::FAULT_NONE) {
            EXPECT_EQ(c.fault, link->linkFault[CH]);
        }
        EXPECT_EQ(c.receive, r.Receive);
        EXPECT_EQ(c.error, r.Error);
        EXPECT_EQ(c.got, boardGot());
        EXPECT_EQ(c.lost, link->linkLost[CH]);
        EXPECT_EQ(c.unknown, link->boardUnknown[CH]);
        EXPECT_EQ(0u, board.outOfPlace());

        // The next packet reaches a board the link still knows, only.
        ASSERT_LT(stepUntil([this] { return board.faults().lateAnswers == 0 && board.bytesOut() == link->wireIn[CH]; },
                            400),
                  400);
        const size_t before = board.received().size();
        link->enqueueCommand(53, CH);
        ASSERT_LT(drain(), 1000);
        EXPECT_EQ(before + (c.unknown ? 0 : 1), board.received().size());
        EXPECT_EQ(9600u, r.BaudRate);
        ASSERT_EQ(0, link->closeChannel(CH));
    }
}

TEST_F(WorkerTest, AChangedEchoIsABadReplyAndAChangedValueIsTheValue)
{
    // An echo must come back as the byte sent, whatever command sends it (a
    // servo set's three bytes, the sequence start, the stream byte, the
    // status poll's B0); a query's answer is a value and is taken as it
    // comes, but a servo position is one only within 10..190. (Values first:
    // a changed echo leaves the board in the middle of its command.)
    struct Case {
        const char* what;
        std::vector<int> packets;  // commands; -1 - b streams the byte b
        int changed;               // the changed answer, counted from 0
        int changedTo;             // -1: the answer's bits flipped
        uint32_t fault;
    } cases[] = {
        {"servo 2's position", {-1 - 0xD7, 0, 1, 2, 3, 4, 5}, 3, 150, kgiRobotLink::FAULT_NONE},
        {"the first information value", {-1 - 0xF0, 59}, 1, 0x77, kgiRobotLink::FAULT_NONE},
        {"a position above 190", {-1 - 0xD7, 0, 1, 2, 3, 4, 5}, 3, 191, kgiRobotLink::FAULT_BAD_REPLY},
        {"a position below 10", {-1 - 0xD7, 0, 1, 2, 3, 4, 5}, 3, 9, kgiRobotLink::FAULT_BAD_REPLY},
        {"a stream byte", {-1 - 0xFA, -1 - 0x42}, 1, -1, kgiRobotLink::FAULT_BAD_REPLY},
        {"E6 of a servo set", {50, 51, 52}, 0, -1, kgiRobotLink::FAULT_BAD_REPLY},
        {"the servo number", {50, 51, 52}, 1, -1, kgiRobotLink::FAULT_BAD_REPLY},
        {"the position", {50, 51, 52}, 2, -1, kgiRobotLink::FAULT_BAD_REPLY},
        {"FA", {53}, 0, -1, kgiRobotLink::FAULT_BAD_REPLY},
        {"B0", {57}, 0, -1, kgiRobotLink::FAULT_BAD_REPLY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        link->linkFault[CH] = kgiRobotLink::FAULT_NONE;
        const std::vector<uint8_t> before(link->servo8[CH], link->servo8[CH] + 24);
        faults([&](kgiSimBoard::Faults& f) {
            f.changeAnswer = c.changed;
            f.changedTo = c.changedTo;
        });
        for (int p : c.packets) {
            if (p < 0)
                link->streamByte(static_cast<uint8_t>(-1 - p), CH);
            else
                link->enqueueCommand(static_cast<uint8_t>(p), CH);
        }
        ASSERT_LT(drain(), 1000);
        EXPECT_EQ(c.fault, link->linkFault[CH]);
        const std::vector<uint8_t> after(link->servo8[CH], link->servo8[CH] + 24);
        if (c.fault == kgiRobotLink::FAULT_NONE) {
            EXPECT_EQ(0u, link->channel[CH].Error);
            if (c.packets.back() == 5) {
                EXPECT_EQ(c.changedTo, after[2]);
            } else {
                EXPECT_EQ(uint32_t(c.changedTo), link->robotInfo[CH][0]);
            }
        } else {
            EXPECT_EQ(1u, link->channel[CH].Error);
            EXPECT_EQ(2u, link->replyStatus(CH));
            EXPECT_EQ(before, after) << "nothing of a bad reply is stored";
        }
        ASSERT_LT(stepUntil([this] { return !link->inFlight[CH]; }, 400, false), 400);
        ASSERT_EQ(0, link->closeChannel(CH));
    }
}

TEST_F(WorkerTest, StrayBytesWhileIdleAreDrainedOnePerCall)
{
    open();
    for (uint8_t b : {0x31, 0x32, 0x33}) board.sendStray(b);
    board.serve();
    ASSERT_LT(stepUntil([this] { return link->wireIn[CH] == 3; }, 50, false), 50);
    EXPECT_EQ(3u, link->wireIn[CH]);
    EXPECT_EQ(0, platform::serialBytesWaiting(link->portHandle[CH]));
    link->enqueueCommand(53, CH);
    ASSERT_LT(drain(), 1000);
    EXPECT_EQ(1u, link->channel[CH].Receive);
}

TEST_F(WorkerTest, BusyStatusRepeatsThePollUntilTheBoardIsDone)
{
    open();
    faults([](kgiSimBoard::Faults& f) { f.busyPolls = 3; });
    link->enqueueCommand(57, CH);
    link->enqueueCommand(58, CH);
    ASSERT_LT(drain(), 1000);
    EXPECT_EQ(4u, board.statusPolls());
    EXPECT_EQ(0, link->boardStatus[CH]);
    EXPECT_EQ(0u, link->channel[CH].Error);
    EXPECT_EQ(0u, link->statusWaitEnded[CH]);
}

TEST_F(WorkerTest, StatusStuckBusyEndsWithAReportedFailure)
{
    open();
    link->statusRepollLimit = 5;
    faults([](kgiSimBoard::Faults& f) { f.busyPolls = -1; });
    link->enqueueCommand(57, CH);
    link->enqueueCommand(58, CH);
    ASSERT_LT(drain(), 1000);
    EXPECT_EQ(6u, board.statusPolls());
    EXPECT_EQ(1u, link->channel[CH].Error);
    EXPECT_EQ(2u, link->replyStatus(CH));
    EXPECT_EQ(1u, link->statusWaitEnded[CH]);
    ASSERT_EQ(1u, messages.shown.size());
    EXPECT_EQ("Error - 005", messages.shown[0].first);
}

TEST_F(WorkerTest, RewindOnAFullRingKeepsTheQueue)
{
    open();
    faults([](kgiSimBoard::Faults& f) { f.busyPolls = 1; });
    link->enqueueCommand(57, CH);
    link->enqueueCommand(58, CH);
    while (!link->queueIsFull(1, CH)) link->enqueueCommand(53, CH);
    // 57 answered: one slot frees, and is taken again at once.
    ASSERT_LT(stepUntil([this] { return link->channel[CH].Receive == 1; }, 200, false), 200);
    while (!link->queueIsFull(1, CH)) link->enqueueCommand(53, CH);
    ASSERT_LT(stepUntil([this] { return link->channel[CH].Receive == 2; }, 200, false), 200);
    EXPECT_EQ(1u, board.statusPolls());
    EXPECT_EQ(1u, link->statusWaitEnded[CH]);
    EXPECT_EQ(1u, link->freeSlots(CH));  // 254 packets still queued, none lost
}

TEST_F(WorkerTest, FiloSendsOnlyTheNewestPacket)
{
    ASSERT_EQ(0, link->openChannel(CH, PORT, kgiRobotLink::BOARD_TLD8150, kgiRobotLink::BUFFER_FILO,
                                   kgiRobotLink::ROBOT_DORUZAVO1, 9600, 0));
    for (uint8_t b = 1; b <= 5; ++b) link->streamByte(b, CH);
    ASSERT_LT(drain(), 1000);
    EXPECT_EQ(std::vector<uint8_t>{5}, boardGot());
    EXPECT_EQ(1u, link->channel[CH].Send);
    EXPECT_EQ(1u, link->channel[CH].Receive);
}

TEST_F(WorkerTest, UnansweredHx3PrefaceGivesUpTheCommand)
{
    ASSERT_EQ(0, link->openChannel(CH, PORT, kgiRobotLink::BOARD_HX3, kgiRobotLink::BUFFER_FIFO,
                                   kgiRobotLink::ROBOT_VRT1, 9600, 0));
    faults([](kgiSimBoard::Faults& f) { f.silent = true; });
    link->enqueueCommand(12, CH);
    ASSERT_LT(drain(100), 100);
    const std::vector<uint8_t> sent = boardGot();
    EXPECT_EQ(std::vector<uint8_t>(1 + kgiRobotLink::PREFACE_RESEND_LIMIT, 0x0D), sent);
    EXPECT_EQ(1u, link->channel[CH].Error);
    EXPECT_EQ(2u, link->replyStatus(CH));
    EXPECT_EQ(0u, link->sendPhase[CH]);  // the next command gets its own preface
}

TEST_F(WorkerTest, PrefaceGivenUpOnARetryKeepsTheCountsBalanced)
{
    ASSERT_EQ(0, link->openChannel(CH, PORT, kgiRobotLink::BOARD_HX3, kgiRobotLink::BUFFER_FIFO,
                                   kgiRobotLink::ROBOT_VRT1, 9600, 0));
    // The board echoes the preface and the command, far short of the 49-byte
    // reply: the command fails once and waits for its retry.
    link->enqueueCommand(12, CH);
    ASSERT_LT(stepUntil([this] { return link->retryCount[CH] == 1; }, 100, false), 100);
    EXPECT_EQ(1u, link->channel[CH].Send);
    // Now the board falls silent: the retry's preface is never answered.
    faults([](kgiSimBoard::Faults& f) { f.silent = true; });
    ASSERT_LT(drain(100), 100);
    const kgiRobotLink::Channel& r = link->channel[CH];
    EXPECT_EQ(1u, r.Send);  // the slot was taken once, whatever its attempts
    EXPECT_EQ(1u, r.Error);
    EXPECT_EQ(0u, link->retryCount[CH]);
    EXPECT_EQ(2u, link->replyStatus(CH));
    EXPECT_EQ(0, link->closeChannel(CH));
}

TEST_F(WorkerTest, BoardInItsOwnThreadAnswersALinkThatPacesItself)
{
    open();
    board.start();
    for (int s = 0; s < 24; ++s) link->servo8[CH][s] = static_cast<uint8_t>(40 + s);
    link->sendPose(3, 0, CH);
    link->enqueueCommand(53, CH);
    const bool ended = kgiTestWaitUntil([this] { return settled(); }, [this] {
        link->tick();
        platform::serialWaitReadable(link->portHandle[CH], 2);
    });
    board.stop();
    EXPECT_TRUE(ended);
    EXPECT_EQ(32u, link->channel[CH].Receive);
    EXPECT_EQ(std::vector<uint8_t>(link->servo8[CH], link->servo8[CH] + 24), board.pose());
}

} // namespace
