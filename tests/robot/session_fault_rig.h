#pragma once
// The rig of the robot session's fault and noise tests: the simulated
// board in its own thread with known servo positions and information,
// sessions made as switching on makes them, the restart record in the
// fixture's folder, the boxes' questions recorded and answered Yes.
#include "robot/session_fixture_test.h"

#include "kgiRobotGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kgiTestSession {

// The byte a faulty or noisy line puts beside the board's answers.
inline constexpr uint8_t STRAY_BYTE = 0x3C;
// The box's words that say to switch the robot off and on.
inline constexpr const char* RESTART = "ROBOT_COM_Restart_Robot";

// The first n bytes of the image the link wrote on channel ch.
inline std::vector<uint8_t> imageWritten(const kgiRobotLink& link, uint32_t ch, size_t n)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < link.imageLength[ch] && bytes.size() < n; ++i)
        bytes.push_back(static_cast<uint8_t>(link.Remo_File_Tbl[ch][i]));
    return bytes;
}

// Questions are recorded and answered Yes: the user has done as the box said.
struct AskingServices : kgiTestJoints::QuietServices {
    std::vector<std::string> questions;
    bool answer = true;
    bool askYesNo(const std::string& caption, const std::string& text) override
    {
        questions.push_back(caption + ": " + text);
        return answer;
    }
};

// The board in its own thread, sessions made as switching on makes them,
// the restart record in the fixture's folder, questions answered Yes.
// Every read of the servos' positions while readServos is set is watched:
// foreignServoValue tells of a value the board does not hold.
class SessionFaultRig : public SessionFixture {
protected:
    static constexpr uint32_t CH = kgiRobotSession::CHANNEL;

    void SetUp() override
    {
        SessionFixture::SetUp();
        kgiCharacterServices::install(&asking);
        ASSERT_TRUE(board.ok());
        for (int s = 0; s < 24; ++s) board.servo[s] = static_cast<uint8_t>(boardServo(s));
        const uint8_t info[6] = {11, 1, 7, 42, 9, 0x2C};
        std::copy(info, info + 6, board.info);
        board.start();
        guardFile = folder.path + "/robotrestart.txt";
    }

    void TearDown() override
    {
        session.reset();
        board.stop();
        kgiRobotGuard::clear(guardFile);
        kgiCharacterServices::install(&services);
        SessionFixture::TearDown();
    }

    kgiRobotLink& link() { return session->getLink(); }
    // The positions the board starts with (J5's offset is 180: servo 5 at
    // 165 is -15 degrees, inside the joint's limits).
    static int boardServo(int s) { return s == 5 ? 165 : 60 + s; }

    // Communication switched on: a new session (the application makes one
    // at every switch-on) opens the link; false when it stayed off.
    bool switchOn()
    {
        session.reset();
        session = newSession();
        if (!kgiPointPortAt(link(), 1, board.devicePath())) return false;
        link().guardFile = guardFile;
        return session->openLink();
    }
    // Switched on, and the information read that opening starts ended.
    void switchOnAndRead()
    {
        ASSERT_TRUE(switchOn());
        ASSERT_TRUE(updateUntil([this] { return idle() && !session->isInfoReading(); }));
    }
    bool idle()
    {
        return link().machinesIdle(CH) && link().poseWait[CH] == 0 && link().Q_Read[CH] == link().Q_Write[CH] &&
               !link().inFlight[CH] && !link().linkBusy[CH];
    }
    // The exchange is over: ended, or the link is lost.
    bool over() { return (session->isLinkFailed() || idle()) && !board.holding(); }
    [[nodiscard]] bool updateUntil(const std::function<bool()>& done, kgiTestWaitLimit limit = KGI_TEST_WAIT)
    {
        return done() || kgiTestWaitUntil(done,
                                          [this] {
                                              session->update();
                                              watch();
                                          },
                                          limit);
    }
    void updates(int n)
    {
        for (int i = 0; i < n; ++i) {
            session->update();
            watch();
        }
    }
    // After every step of a pose read: the read servos hold the board's
    // positions or the ones they had; never another value.
    void watch()
    {
        if (!readServos) return;
        for (int s = 0; s < 6; ++s) {
            const int v = link().servo8[CH][s];
            if (v != boardServo(s) && v != kgiRobotSession::DEFAULT_POSE[s]) foreignServoValue = true;
        }
    }

    // The information record as the board holds it.
    std::vector<uint32_t> boardRecord()
    {
        std::vector<uint32_t> r(24, 0);
        for (int i = 0; i < 6; ++i) r[size_t(i)] = board.info[i];
        r[6] = kgiSimBoard::tableValue(0xF2);
        r[7] = kgiSimBoard::tableValue(0xF3);
        const std::vector<uint8_t> image = board.image();
        for (size_t k = 8; k < 24; ++k) r[k] = k - 8 < image.size() ? image[k - 8] : 0;
        return r;
    }
    std::vector<uint32_t> linkRecord() { return std::vector<uint32_t>(link().robotInfo[CH], link().robotInfo[CH] + 24); }

    // The pose the model gives the robot (joints J0..J5 drive servos 0..5).
    std::vector<uint8_t> modelPose()
    {
        std::vector<uint8_t> p(24);
        for (int i = 0; i < 24; ++i) p[size_t(i)] = static_cast<uint8_t>(session->servoValue(i));
        return p;
    }

    // What the board has been written since byte `from` (bytes only).
    std::vector<uint8_t> writtenSince(size_t from)
    {
        std::vector<uint8_t> bytes;
        const std::vector<kgiSimBoard::Received> got = board.received();
        for (size_t i = from; i < got.size(); ++i) bytes.push_back(got[i].byte);
        return bytes;
    }

    AskingServices asking;
    kgiSimBoard board;
    std::unique_ptr<kgiRobotSession> session;
    std::string guardFile;
    bool readServos = false;
    bool foreignServoValue = false;
};

} // namespace kgiTestSession
