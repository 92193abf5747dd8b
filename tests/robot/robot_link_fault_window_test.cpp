// The rarer faults of the robot link as a person meets them: the main and
// options windows on the factory robot, the application's own session at
// its real pace, the simulated board in its own thread on COM1 (named in
// the staged base directory's comports.txt). Clicks go through the X
// server, with and without a window manager.
//  - A servo stuck outside its range, then Servo Release and Robot
//    Information: the status line names the servo and what it reads, no
//    box comes, communication stays on, and the information read gives the
//    board's values.
//  - Communication switched on over a lightly noisy line (a stray byte
//    after about one answer in 7, from the first answer on, at places that
//    spare the information chain's values): the board's information, no
//    box, no question.
//  - A stray byte right behind a value of that chain: one box says the
//    line is disturbed and to switch the robot off and on, no byte out of
//    place at the board; the next switch-on asks whether it was.
#include "kgiApp.h"
#include "kgiAppServices.h"
#include "kgiInfoDialog.h"
#include "kgiLangKeys.h"
#include "kgiOptionsDialog.h"
#include "kgiRobotGuard.h"
#include "kgiRobotLink.h"
#include "kgiRobotSession.h"
#include "kgiSimBoard.h"
#include "kgiTimesheetWindow.h"

#include "robot/session_support_test.h"
#include "robot_link_window_rig.h"
#include "support/window/kgiWindowTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const uint32_t CH = kgiRobotSession::CHANNEL;

// The limit of the waits that span a whole reading of the robot with its
// asks again, or a switch-on's information read again after noise.
constexpr kgiTestWaitLimit LONG_WAIT = std::chrono::seconds(60);

// Every box and question kept, in order; questions answered No.
class KeptBoxes : public kgiAppServices {
public:
    explicit KeptBoxes(const kgiApp& app) : kgiAppServices(app) {}
    void showMessage(const std::string& caption, const std::string& text) override
    {
        told.push_back(caption + ": " + text);
    }
    bool askYesNo(const std::string& caption, const std::string& text) override
    {
        told.push_back(caption + "? " + text);
        return false;
    }
    std::vector<std::string> told;
};

class RobotLinkFaultWindow : public kgiRobotLinkWindowRig {
protected:
    void SetUp() override
    {
        for (int s = 0; s < 24; ++s) board.servo[s] = static_cast<uint8_t>(70 + s);
        const uint8_t info[6] = {12, 3, 9, 40, 7, 0x2E};
        std::copy(info, info + 6, board.info);
        boxes.reset(new KeptBoxes(*kgiTestApp()));
        setUpRig(boxes.get());
        if (IsSkipped() || HasFatalFailure()) return;
        app->showOptionsDialog(true);
        ASSERT_NE(options(), nullptr);
        // The Robot Communication page, opened with a click on its tab once
        // the window is on the screen: a window manager places and maps it
        // in its own time, and a click before then goes to whatever lies
        // there meanwhile.
        ASSERT_TRUE(kgiTestRunUntil([&] { return kgiTestOnScreen(options()->widgets().robotTab); }));
        kgiTestFocus(options());
        click(options()->widgets().robotTab);
        ASSERT_TRUE(kgiTestRunUntil([&] { return visible(options()->widgets().robotCom); }));
    }
    void TearDown() override { tearDownRig(); }

    // A click in the middle of a widget, as a person clicks.
    static void click(const FX::FXWindow* w)
    {
        kgiTestMovePointer(w, w->getWidth() / 2, w->getHeight() / 2);
        kgiTestPressButton(1);
        kgiTestReleaseButton(1);
    }
    // The check's box is at its left end.
    static void clickCheck(const FX::FXMenuCheck* check)
    {
        kgiTestMovePointer(check, 8, check->getHeight() / 2);
        kgiTestPressButton(1);
        kgiTestReleaseButton(1);
    }
    std::string status() const { return options()->widgets().status->getText().text(); }
    std::string english(const char* key) const { return app->languageText(key).text(); }
    // Communication on with a click on its check, and the read that
    // switching on starts, to its end.
    [[nodiscard]] bool switchOn()
    {
        clickCheck(options()->widgets().robotCom);
        return kgiTestRunUntil([&] {
            return session() && session()->getLink().infoRead[CH] == 0 && !session()->isInfoReading();
        }, LONG_WAIT);
    }
    std::vector<uint32_t> boardRecord() const
    {
        std::vector<uint32_t> r(board.info, board.info + 6);
        r.push_back(kgiSimBoard::tableValue(0xF2));
        r.push_back(kgiSimBoard::tableValue(0xF3));
        return r;
    }
    std::vector<uint32_t> readRecord() const
    {
        const uint32_t* words = session()->getLink().robotInfo[CH];
        return std::vector<uint32_t>(words, words + 8);
    }

    std::unique_ptr<KeptBoxes> boxes;
};

TEST_P(RobotLinkFaultWindow, AServoStuckOutsideItsRangeIsToldThenRobotInformationWorks)
{
    ASSERT_TRUE(switchOn());
    kgiSimBoard::Faults f;
    f.stuckServo = 2;
    f.stuckAt = 200;
    board.setFaults(f);

    // Servo Release: the read asks a few times, then ends by itself with
    // the servo and what it reads on the status line.
    clickCheck(options()->widgets().allFree);
    const std::string servo = "Servo 2 reports 200, outside 10..190.";
    ASSERT_TRUE(kgiTestRunUntil([&] { return status().find(servo) != std::string::npos; }, LONG_WAIT)) << status();
    EXPECT_EQ(status(), "Status: [Fail ] : " + english(kgiLangKey::ROBOT_COM_Pose_ReadFailed) + " " + servo);
    EXPECT_TRUE(boxes->told.empty()) << ::testing::PrintToString(boxes->told);
    kgiTestSettle();
    kgiTestGrab(options()).save("stuck_servo_" + kgiTestWmName(GetParam()));  // for looking at
    clickCheck(options()->widgets().allFree);  // the user lets go of Servo Release

    // Robot Information: the board's values.
    click(options()->widgets().robotInfo);
    kgiInfoDialog* window = options()->getInfoDialog();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(kgiTestRunUntil([&] { return window->getReadText().empty(); }, LONG_WAIT));
    EXPECT_EQ(std::string(window->getValueText(0).text()), std::to_string(board.info[0]));
    EXPECT_EQ(readRecord(), boardRecord());
    EXPECT_TRUE(app->isRobotCom());
    EXPECT_TRUE(boxes->told.empty()) << ::testing::PrintToString(boxes->told);
    EXPECT_FALSE(kgiRobotGuard::isSet(record()));
    EXPECT_TRUE(board.releasedServos().empty());
    EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
    window->hide();
}

TEST_P(RobotLinkFaultWindow, SwitchingOnOverANoisyLineGivesTheBoardsInformation)
{
    // Seeds whose stray bytes fall beside no value of the chain but its
    // last (one beside another value ends the read: the next test).
    for (unsigned seed : {4u, 5u, 7u}) {
        SCOPED_TRACE(seed);
        kgiSimBoard::Faults f;
        f.noiseOneIn = 7;
        f.noiseSeed = seed;
        // From the information read on: the switch-on's questions before
        // it come clean.
        f.quietAnswers = kgiTestSession::SWITCH_ON_ANSWERS;
        board.setFaults(f);
        const unsigned noiseBefore = board.noiseSent();
        ASSERT_TRUE(switchOn());
        EXPECT_GT(board.noiseSent(), noiseBefore);
        // The read's closing byte goes out while the detail already says so.
        EXPECT_TRUE(kgiTestRunUntil([&] { return status().find("[Busy ]") == std::string::npos; }, LONG_WAIT));
        EXPECT_EQ(status(), "Status: [Ready] : ROBO Info Read Complete !");
        EXPECT_EQ(readRecord(), boardRecord());
        EXPECT_TRUE(boxes->told.empty()) << ::testing::PrintToString(boxes->told);
        EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
        // Off again with a click on the check.
        board.setFaults(kgiSimBoard::Faults());
        clickCheck(options()->widgets().robotCom);
        ASSERT_TRUE(kgiTestRunUntil([&] { return app->getRobotSession() == nullptr; }, LONG_WAIT));
    }
}

TEST_P(RobotLinkFaultWindow, AStrayByteBesideAChainValueIsToldAndTheNextSwitchOnAsks)
{
    // Right behind the chain's third value (answer #4 of the read: FA, F0,
    // the values, after the switch-on's questions): the link cannot know
    // which byte the board answered, and the chain's next question would
    // send it back.
    kgiSimBoard::Faults f;
    f.strayAfter = kgiTestSession::SWITCH_ON_ANSWERS + 4;
    f.strayByte = 0x55;
    board.setFaults(f);
    clickCheck(options()->widgets().robotCom);
    ASSERT_TRUE(kgiTestRunUntil([&] { return !app->isRobotCom() && app->getRobotSession() == nullptr; }, LONG_WAIT));
    ASSERT_EQ(boxes->told.size(), 1u) << ::testing::PrintToString(boxes->told);
    EXPECT_EQ(boxes->told[0], "Warning - 103: " + english(kgiLangKey::ROBOT_COM_Info_NotRead) + "\n" +
                                  english(kgiLangKey::ROBOT_COM_Line_Disturbed) + "\n" +
                                  english(kgiLangKey::ROBOT_COM_Restart_Robot));
    EXPECT_EQ(status(), "Status: [Fail ] : " + english(kgiLangKey::ROBOT_COM_Info_NotRead) + " " +
                            english(kgiLangKey::ROBOT_COM_Line_Disturbed));
    EXPECT_TRUE(kgiRobotGuard::isSet(record()));
    EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
    kgiTestGrab(options()).save("chain_stray_" + kgiTestWmName(GetParam()));  // for looking at

    // On again, the robot not restarted: the question (answered No), and
    // nothing reaches the board.
    board.setFaults(kgiSimBoard::Faults());
    const size_t before = board.received().size();
    clickCheck(options()->widgets().robotCom);
    ASSERT_TRUE(kgiTestRunUntil([&] { return boxes->told.size() == 2; }, LONG_WAIT));
    EXPECT_EQ(boxes->told[1], "Warning - 104? " + english(kgiLangKey::ROBOT_COM_Restart_Ask));
    ASSERT_TRUE(kgiTestRunUntil([&] { return !app->isRobotCom() && app->getRobotSession() == nullptr; }));
    EXPECT_EQ(board.received().size(), before);
    EXPECT_FALSE(options()->widgets().robotCom->getCheck());
}

KGI_BOTH_WAYS(RobotLinkFaultWindow);

} // namespace
