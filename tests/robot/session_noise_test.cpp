// The robot session on a noisy line, against the simulated board (in its
// own thread): stray bytes beside the board's answers at a fixed rate or
// at places drawn from fixed seeds, from the switch-on or once
// communication is on, and a stray byte just ahead of a value of the
// information chain. The board never receives a byte out of its place;
// each read gives the board's values or ends told as failed.
#include "robot/session_fault_rig.h"

#include "kgiRobotGuard.h"
#include "platform/serial.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using kgiTestSession::RESTART;
using kgiTestSession::STRAY_BYTE;
using kgiTestSession::SessionFaultRig;
using kgiTestSession::SessionFixture;
using kgiTestSession::WRITE_WAIT;
using kgiTestSession::imageWritten;

// A lightly noisy line: a stray byte right after about one answer in 7, or
// in 3, at places drawn from a fixed seed, or after every 7th answer, or
// just ahead of the answer. The noise starts once communication is on (the
// switch-on on a noisy line: SessionNoiseAtSwitchOn below).
struct NoisyLine {
    const char* name;
    int every;
    int oneIn;
    unsigned seed;
    bool ahead;  // the stray byte comes just ahead of the answer
};

const NoisyLine NOISY_LINES[] = {
    {"OneIn7Seed1", 0, 7, 1, false},
    {"OneIn7Seed2", 0, 7, 2, false},
    {"OneIn7Seed3", 0, 7, 3, false},
    {"OneIn3Seed1", 0, 3, 1, false},
    {"OneIn3Seed2", 0, 3, 2, false},
    {"Every7th", 7, 0, 1, false},
    {"AheadOneIn7Seed1", 0, 7, 1, true},
    {"AheadOneIn3Seed1", 0, 3, 1, true},
};

class SessionNoise : public SessionFixture, public ::testing::WithParamInterface<NoisyLine> {
protected:
    static constexpr uint32_t CH = kgiRobotSession::CHANNEL;

    void SetUp() override
    {
        SessionFixture::SetUp();
        ASSERT_TRUE(board.ok());
        for (int s = 0; s < 24; ++s) board.servo[s] = static_cast<uint8_t>(s == 5 ? 165 : 60 + s);
        board.start();
        session = newSession();
        ASSERT_TRUE(kgiPointPortAt(link(), 1, board.devicePath()));
        ASSERT_TRUE(session->openLink());
        ASSERT_TRUE(updateUntil([this] { return idle() && !session->isInfoReading(); }));
        kgiSimBoard::Faults f;
        f.noiseEvery = GetParam().every;
        f.noiseOneIn = GetParam().oneIn;
        f.noiseSeed = GetParam().seed;
        f.noiseAhead = GetParam().ahead;
        board.setFaults(f);
    }

    void TearDown() override
    {
        session.reset();
        board.stop();
        SessionFixture::TearDown();
    }

    kgiRobotLink& link() { return session->getLink(); }
    bool idle()
    {
        return link().machinesIdle(CH) && link().poseWait[CH] == 0 && link().Q_Read[CH] == link().Q_Write[CH] &&
               !link().inFlight[CH];
    }
    [[nodiscard]] bool updateUntil(const std::function<bool()>& done, kgiTestWaitLimit limit = KGI_TEST_WAIT)
    {
        return done() || kgiTestWaitUntil(done, [this] { session->update(); }, limit);
    }

    kgiSimBoard board;
    std::unique_ptr<kgiRobotSession> session;
};

TEST_P(SessionNoise, APoseSentAndAPoseReadGiveTheBoardsValuesAndAWriteEndsWrittenOrTold)
{
    // A pose sent: it arrives whole.
    setJoint(0, 20.0f);
    setJoint(3, -10.0f);
    session->sendCurrentPose();
    ASSERT_TRUE(updateUntil([this] { return idle(); }));
    std::vector<uint8_t> sent(24);
    for (int i = 0; i < 24; ++i) sent[size_t(i)] = static_cast<uint8_t>(session->servoValue(i));
    EXPECT_EQ(board.pose(), sent);
    EXPECT_NE(session->getStatusWord(), "Fail ") << session->statusText();

    // A pose read of the servos the model drives: the board's positions,
    // each time a reading is put on the model.
    for (int s = 0; s < 6; ++s) board.servo[s] = static_cast<uint8_t>(s == 5 ? 170 : 70 + 3 * s);
    session->requestPoseRead(0);
    bool foreign = false;
    ASSERT_TRUE(updateUntil([&] {
        for (int s = 0; s < 6; ++s) {
            const int v = link().servo8[CH][s];
            if (v != board.servo[s] && v != sent[size_t(s)]) foreign = true;
        }
        return link().poseReadRounds[CH] >= 3 || session->isLinkFailed();
    }, WRITE_WAIT));
    EXPECT_FALSE(foreign) << "a value the board does not hold was read";
    EXPECT_FALSE(session->isLinkFailed());
    for (int s = 0; s < 6; ++s) EXPECT_EQ(session->servoValue(s), board.servo[s]) << "servo " << s;
    session->stopPoseRead();
    ASSERT_TRUE(updateUntil([this] { return idle(); }));
    EXPECT_TRUE(board.releasedServos().empty());

    // A write: it ends written, or the user is told it did not.
    services.captions.clear();
    session->setDownloadRequest(1);
    ASSERT_TRUE(updateUntil([this] { return session->getDownloadRequest() == -1 && (idle() || session->isLinkFailed()); },
                            WRITE_WAIT));
    if (session->getStatusDetail() == "Motion Download Complete !") {
        const std::vector<uint8_t> image = board.image();
        EXPECT_FALSE(image.empty());
        EXPECT_EQ(image, imageWritten(link(), CH, image.size()));
    } else {
        EXPECT_EQ(session->getStatusWord(), "Fail ");
        EXPECT_EQ(services.captions.size(), 1u);
    }
    EXPECT_GT(board.noiseSent(), 0u);
    EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
}

INSTANTIATE_TEST_SUITE_P(Noise, SessionNoise, ::testing::ValuesIn(NOISY_LINES),
                         [](const ::testing::TestParamInfo<NoisyLine>& info) { return std::string(info.param.name); });

// A lightly noisy line from the first reply of the switch-on: a stray byte
// right after about one answer in 7 (or in 3), or just ahead of it, from
// fixed seeds. A value of the table is asked again, and so is the
// information chain's last value (the chain is read again whole); the
// switch-on then gives the board's information, asks nothing and tells
// nothing. A stray byte beside any other value of the chain, which the
// chain's next query would send back, stops the read: the board is given
// up, the box says so and that the robot is to be switched off and on,
// and the next switch-on asks. The board never receives a byte out of its
// place.
struct NoiseAtSwitchOn {
    std::string name;
    int oneIn;
    unsigned seed;
    bool ahead;
};

std::vector<NoiseAtSwitchOn> noiseAtSwitchOn()
{
    std::vector<NoiseAtSwitchOn> rows;
    for (unsigned seed = 1; seed <= 20; ++seed) rows.push_back({"OneIn7Seed" + std::to_string(seed), 7, seed, false});
    for (unsigned seed = 1; seed <= 4; ++seed) rows.push_back({"OneIn3Seed" + std::to_string(seed), 3, seed, false});
    for (unsigned seed = 1; seed <= 4; ++seed) rows.push_back({"AheadOneIn7Seed" + std::to_string(seed), 7, seed, true});
    return rows;
}

class SessionNoiseAtSwitchOn : public SessionFaultRig, public ::testing::WithParamInterface<NoiseAtSwitchOn> {};

TEST_P(SessionNoiseAtSwitchOn, TheInformationReadGivesTheBoardsValues)
{
    guardFile = folder.path + "/robotrestart.txt";
    kgiSimBoard::Faults f;
    f.noiseOneIn = GetParam().oneIn;
    f.noiseSeed = GetParam().seed;
    f.noiseAhead = GetParam().ahead;
    board.setFaults(f);
    ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
    EXPECT_GT(board.noiseSent(), 0u);
    EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
    if (!session->isLinkFailed()) {
        EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
        EXPECT_EQ(linkRecord(), boardRecord());
        EXPECT_TRUE(asking.texts.empty()) << ::testing::PrintToString(asking.texts);
        EXPECT_FALSE(kgiRobotGuard::isSet(guardFile));
        return;
    }
    EXPECT_EQ(asking.captions, std::vector<std::string>{"Warning - 103"});
    EXPECT_EQ(asking.texts, std::vector<std::string>{"ROBOT_COM_Info_NotRead\nROBOT_COM_Line_Disturbed\n" +
                                                     std::string(RESTART)});
    EXPECT_EQ(session->statusText(), "[Fail ] : ROBOT_COM_Info_NotRead ROBOT_COM_Line_Disturbed");
    EXPECT_TRUE(kgiRobotGuard::isSet(guardFile));
    // The robot switched off and on, the question answered Yes: the
    // board's information, on a quiet line.
    board.setFaults(kgiSimBoard::Faults());
    board.powerCycle();
    ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
    EXPECT_EQ(asking.questions, std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"});
    EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
    EXPECT_EQ(linkRecord(), boardRecord());
    EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
}

INSTANTIATE_TEST_SUITE_P(Noise, SessionNoiseAtSwitchOn, ::testing::ValuesIn(noiseAtSwitchOn()),
                         [](const ::testing::TestParamInfo<NoiseAtSwitchOn>& info) { return info.param.name; });

// A stray byte just ahead of one value of the information chain that
// switching on reads. Each query of the chain sends back the value the
// board answered last, so a value in doubt must never be sent: the stray
// byte and the value come either in one block (the link finds both
// waiting at once) or one by one (the link has taken the stray byte alone
// as the answer when the value comes). A stray byte that is the value
// itself leaves no doubt: the board's values. Beside a value the chain
// still sends on, the read ends told as failed and the board is given up
// behind the restart record (the next switch-on asks); beside the chain's
// last value, the chain is read again and gives the board's values. The
// board never receives a byte out of its place.
struct StrayAhead {
    int value;      // 0..5, the chain's value the stray byte comes ahead of
    int stray;      // the stray byte; -1: the value itself
    bool oneBlock;  // stray byte and value read together
};

std::vector<StrayAhead> straysAhead()
{
    std::vector<StrayAhead> rows;
    for (int value = 0; value < 6; ++value)
        for (int stray : {0x55, 0x00, -1})
            for (bool oneBlock : {true, false}) rows.push_back({value, stray, oneBlock});
    return rows;
}

std::string strayAheadName(const ::testing::TestParamInfo<StrayAhead>& info)
{
    const StrayAhead& c = info.param;
    char name[64];
    if (c.stray < 0)
        std::snprintf(name, sizeof name, "Value%d_Same_%s", c.value, c.oneBlock ? "OneBlock" : "ByteByByte");
    else
        std::snprintf(name, sizeof name, "Value%d_Stray%02X_%s", c.value, c.stray, c.oneBlock ? "OneBlock" : "ByteByByte");
    return name;
}

class SessionStrayAheadOfAChainValue : public SessionFaultRig, public ::testing::WithParamInterface<StrayAhead> {};

TEST_P(SessionStrayAheadOfAChainValue, NoByteIsOutOfPlaceAndTheReadGivesTheBoardsValuesOrIsTold)
{
    const StrayAhead& c = GetParam();
    const uint8_t value = board.info[c.value];
    const uint8_t stray = c.stray < 0 ? value : static_cast<uint8_t>(c.stray);
    kgiSimBoard::Faults f;
    f.holdAnswer = kgiTestSession::SWITCH_ON_ANSWERS + 2 + c.value;  // FA, F0, then the chain's values
    board.setFaults(f);
    ASSERT_TRUE(switchOn());
    ASSERT_TRUE(updateUntil([this] { return board.holding(); }));
    if (c.oneBlock) {
        board.releaseHeldBehind(stray);
    } else {
        const uint64_t before = link().wireIn[CH];
        board.sendStray(stray);
        ASSERT_TRUE(updateUntil([&] { return link().wireIn[CH] > before && !link().inFlight[CH]; }))
            << "the stray byte is taken alone";
        board.releaseHeld();
    }
    // Both at the link's end of the line before its next step.
    const int port = link().portHandle[CH];
    ASSERT_TRUE(kgiTestWaitUntil([&] { return platform::serialBytesWaiting(port) >= (c.oneBlock ? 2 : 1); }, [] {}));
    ASSERT_TRUE(updateUntil([this] { return over() && !session->isInfoReading(); }));
    updates(20);
    EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());

    if (stray == value || c.value == 5) {
        EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
        EXPECT_EQ(linkRecord(), boardRecord());
        EXPECT_TRUE(asking.texts.empty()) << ::testing::PrintToString(asking.texts);
        EXPECT_FALSE(kgiRobotGuard::isSet(guardFile));
        return;
    }
    EXPECT_TRUE(session->isLinkFailed());
    EXPECT_EQ(asking.captions, std::vector<std::string>{"Warning - 103"});
    EXPECT_EQ(asking.texts, std::vector<std::string>{"ROBOT_COM_Info_NotRead\nROBOT_COM_Line_Disturbed\n" +
                                                     std::string(RESTART)});
    EXPECT_EQ(session->statusText(), "[Fail ] : ROBOT_COM_Info_NotRead ROBOT_COM_Line_Disturbed");
    EXPECT_TRUE(kgiRobotGuard::isSet(guardFile));
    // Switched on again with the robot not restarted: the question, and No
    // keeps every byte from the board.
    const size_t before = board.received().size();
    asking.answer = false;
    EXPECT_FALSE(switchOn());
    updates(20);
    EXPECT_EQ(asking.questions, std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"});
    EXPECT_EQ(writtenSince(before), std::vector<uint8_t>{});
}

INSTANTIATE_TEST_SUITE_P(SwitchOn, SessionStrayAheadOfAChainValue, ::testing::ValuesIn(straysAhead()), strayAheadName);

// A stray byte right after every K-th answer of the board (a noisy line at
// a fixed rate, the stray byte in one write with the answer), counted from
// the switch-on, and again from a Robot Information after a write. Which
// answer a stray byte follows decides the read, and each row names it.
// Answers counted from 0, as the one-fault table counts them: FA, F0, the
// chain's six values (#2..#7), F7 F2 04 and its value (#8..#11), F7 F3 04
// and its value (#12..#15), then F2 k 00 and image byte k's value, four
// answers for each k = 0..15 (#16..#79), then the values asked again.
enum class NoiseEnd {
    READ,      // the board's words, nothing told
    RESTART,   // beside a chain value the next query sends on: given up, box, restart record
};

struct EveryKth {
    int k;
    NoiseEnd atSwitchOn;
    NoiseEnd robotInformation;
};

const EveryKth EVERY_KTH[] = {
    // #2, #5, #8...: beside the chain's first value.
    {3, NoiseEnd::RESTART, NoiseEnd::RESTART},
    // #4: beside the chain's third value.
    {5, NoiseEnd::RESTART, NoiseEnd::RESTART},
    // #6: beside the chain's fifth value.
    {7, NoiseEnd::RESTART, NoiseEnd::RESTART},
    // #7: beside the chain's last value, which no query sends on: the chain
    // is read again whole (F0 #8, values #9..#14), then every stray byte
    // follows an echo (F7 #15, the F2 of k = 0, 2, 4, ...: #23, #31, ...)
    // and is dropped.
    {8, NoiseEnd::READ, NoiseEnd::READ},
    // Echoes (#10, #21, #32, #54, #65, #76) and image byte 6's value (#43),
    // which is asked again once the table is through (#80..#83).
    {11, NoiseEnd::READ, NoiseEnd::READ},
    // Values of the table (F7 F2 04's at #11, image bytes 1, 4, 7, 10 and
    // 13 at #23 ... #71), asked again from #80 on, four answers each: F7 F2
    // 04's comes with noise again at #83 and #107 and reads at #115, image
    // byte 7's again at #95 and reads at #111; FB is #116.
    {12, NoiseEnd::READ, NoiseEnd::READ},
};

class SessionNoiseEveryKth : public SessionFaultRig, public ::testing::WithParamInterface<EveryKth> {
protected:
    void expectEnd(NoiseEnd end, bool robotInformation)
    {
        EXPECT_GT(board.noiseSent(), 0u);
        EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
        switch (end) {
        case NoiseEnd::READ:
            EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
            EXPECT_EQ(linkRecord(), boardRecord());
            if (robotInformation) {
                EXPECT_NE(session->robotInfo(), nullptr);
            }
            EXPECT_TRUE(asking.texts.empty()) << ::testing::PrintToString(asking.texts);
            EXPECT_FALSE(session->isLinkFailed());
            EXPECT_FALSE(kgiRobotGuard::isSet(guardFile));
            break;
        case NoiseEnd::RESTART:
            EXPECT_EQ(session->statusText(), "[Fail ] : ROBOT_COM_Info_NotRead ROBOT_COM_Line_Disturbed");
            EXPECT_EQ(session->robotInfo(), nullptr);
            EXPECT_EQ(asking.captions, std::vector<std::string>{"Warning - 103"});
            EXPECT_EQ(asking.texts, std::vector<std::string>{"ROBOT_COM_Info_NotRead\nROBOT_COM_Line_Disturbed\n" +
                                                             std::string(RESTART)});
            EXPECT_TRUE(session->isLinkFailed());
            EXPECT_TRUE(kgiRobotGuard::isSet(guardFile));
            break;
        }
    }
};

TEST_P(SessionNoiseEveryKth, TheReadGivesTheBoardsWordsOrIsToldAsTheRowSays)
{
    const EveryKth& row = GetParam();
    kgiSimBoard::Faults noisy;
    noisy.noiseEvery = row.k;
    noisy.strayByte = STRAY_BYTE;
    // From the information read on: the switch-on's questions before it
    // come clean.
    noisy.quietAnswers = kgiTestSession::SWITCH_ON_ANSWERS;
    board.setFaults(noisy);
    ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
    {
        SCOPED_TRACE("at switch-on");
        expectEnd(row.atSwitchOn, false);
    }
    // A write on a quiet line (the robot restarted first when the box said
    // so), then Robot Information on the noisy one: the record now holds
    // the image's bytes too.
    board.setFaults(kgiSimBoard::Faults());
    if (session->isLinkFailed()) {
        board.powerCycle();
        ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
    }
    asking.captions.clear();
    asking.texts.clear();
    session->setDownloadRequest(1);
    ASSERT_TRUE(updateUntil([this] { return session->getDownloadRequest() == -1 && idle(); }, WRITE_WAIT));
    ASSERT_FALSE(board.image().empty());
    asking.captions.clear();
    asking.texts.clear();
    noisy.quietAnswers = 0;
    board.setFaults(noisy);
    session->requestRobotInfo();
    ASSERT_TRUE(updateUntil([this] { return over() && session->robotInfoState() != kgiRobotSession::INFO_READING; }));
    SCOPED_TRACE("Robot Information after a write");
    expectEnd(row.robotInformation, true);
    if (session->robotInfo() != nullptr) {
        EXPECT_EQ(std::vector<uint32_t>(session->robotInfo(), session->robotInfo() + 24), boardRecord());
    }
}

INSTANTIATE_TEST_SUITE_P(Noise, SessionNoiseEveryKth, ::testing::ValuesIn(EVERY_KTH),
                         [](const ::testing::TestParamInfo<EveryKth>& info) {
                             return "Every" + std::to_string(info.param.k);
                         });

} // namespace
