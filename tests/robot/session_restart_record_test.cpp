// The restart record, which keeps communication shut after the link gave
// up on a board in an unknown state until the user says the robot has
// been switched off and on: where it goes when the base directory cannot
// take it, what holds when it cannot be saved or removed. The simulated
// board in its own thread; a fault on its line gives it up.
#include "robot/session_fault_rig.h"

#include "core/child_process_test.h"
#include "kgiRobotGuard.h"
#include "support/kgiTestTemp.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using kgiTestSession::RESTART;
using kgiTestSession::SessionFaultRig;

// XDG_STATE_HOME, where the restart record goes when the base directory
// does not take it, set for a test and put back after it.
class StateHome {
public:
    explicit StateHome(const std::string& path)
    {
        const char* old = std::getenv("XDG_STATE_HOME");
        had = old != nullptr;
        if (had) before = old;
        ::setenv("XDG_STATE_HOME", path.c_str(), 1);
    }
    ~StateHome()
    {
        if (had)
            ::setenv("XDG_STATE_HOME", before.c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;

private:
    bool had = false;
    std::string before;
};

TEST_F(SessionFaultRig, ARestartRecordThatCouldNotBeSavedStillKeepsTheNextSwitchOnShut)
{
    // The record's folder is not there, so its file cannot be written, and
    // neither can the user's state folder take it: the record holds for
    // the rest of the run all the same, and the box says that it could not
    // be saved, and where.
    guardFile = folder.path + "/gone/robotrestart.txt";
    folder.write("plain", "a file, no folder");
    const StateHome state(folder.path + "/plain/state");
    ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
    setJoint(0, 20.0f);
    kgiSimBoard::Faults f;
    f.changeAnswer = 10;  // the pose's 11th echo
    board.setFaults(f);
    session->sendCurrentPose();
    ASSERT_TRUE(updateUntil([this] { return session->isLinkFailed(); }));
    EXPECT_EQ(asking.captions, std::vector<std::string>{"Warning - 103"});
    EXPECT_EQ(asking.texts, std::vector<std::string>{"ROBOT_COM_Pose_NotSent\nROBOT_COM_Line_Disturbed\n" + std::string(RESTART) +
                                                     "\nROBOT_COM_Restart_NotSaved\n" + guardFile + " (" +
                                                     std::strerror(ENOENT) + ")"});
    EXPECT_FALSE(std::filesystem::exists(guardFile));

    // Switched on again, the robot not restarted: the question comes, and
    // No keeps every byte from the board.
    const size_t before = board.received().size();
    asking.answer = false;
    EXPECT_FALSE(switchOn());
    for (int i = 0; i < 20; ++i) session->update();
    EXPECT_EQ(asking.questions, std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"});
    EXPECT_EQ(writtenSince(before), std::vector<uint8_t>{});
    EXPECT_EQ(session->statusText(), "[Fail ] : ROBOT_COM_Restart_NotDone");
    // A link asked to open without the session's question refuses too.
    std::unique_ptr<kgiRobotLink> other(new kgiRobotLink);
    other->guardFile = guardFile;
    ASSERT_TRUE(kgiPointPortAt(*other, 1, board.devicePath()));
    EXPECT_EQ(3, other->openChannel(CH, 1, kgiRobotLink::BOARD_TLD8150, kgiRobotLink::BUFFER_FIFO,
                                    kgiRobotLink::ROBOT_DORUZAVO1, 9600, 1));
    for (int i = 0; i < 20; ++i) other->tick();
    other.reset();
    EXPECT_EQ(writtenSince(before), std::vector<uint8_t>{});

    // The robot switched off and on, then Yes: the board's information.
    board.powerCycle();
    asking.answer = true;
    asking.captions.clear();
    asking.texts.clear();
    ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
    EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
    EXPECT_EQ(linkRecord(), boardRecord());
    EXPECT_TRUE(asking.texts.empty()) << ::testing::PrintToString(asking.texts);
    EXPECT_FALSE(kgiRobotGuard::isSet(guardFile));
    EXPECT_TRUE(board.outOfPlaceLog().empty()) << ::testing::PrintToString(board.outOfPlaceLog());
}

TEST_F(SessionFaultRig, ARestartRecordThatCannotBeRemovedIsToldAndCommunicationStaysOff)
{
    // A folder with a file in it stands where the record is: it counts as
    // set, and after Yes it cannot be removed. One box names the path, the
    // system's reason and what to do; nothing reaches the board.
    guardFile = folder.path + "/robotrestart.txt";
    folder.write("robotrestart.txt/kept", "x");
    asking.answer = true;
    EXPECT_FALSE(switchOn());
    for (int i = 0; i < 20; ++i) session->update();
    EXPECT_EQ(asking.questions, std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"});
    EXPECT_EQ(asking.captions, std::vector<std::string>{"Error"});
    EXPECT_EQ(asking.texts, std::vector<std::string>{"ROBOT_COM_Restart_NotCleared\n" + guardFile + " (" +
                                                     std::strerror(ENOTEMPTY) + ")\nROBOT_COM_Restart_RemoveFile"});
    EXPECT_EQ(session->statusText(), "[Fail ] : ROBOT_COM_Restart_NotCleared");
    EXPECT_TRUE(board.received().empty());
    EXPECT_TRUE(kgiRobotGuard::isSet(guardFile));
    std::filesystem::remove_all(guardFile);
}

TEST_F(SessionFaultRig, ARestartRecordTheBaseDirectoryCannotTakeHoldsForANewSessionAndANewProcess)
{
    // The base directory lies under a file, so nothing can be written there
    // whoever runs the editor. A fault gives the board up: the record goes
    // to the user's state folder, and the box names both files. A new
    // session in the same process, and a new process, both ask at the next
    // switch-on. (The folder's name is the same in the child process that
    // has the fault and in this one: kgiTestOwnerPid.)
    const std::string shared =
        (std::filesystem::temp_directory_path() / ("kgi_restart_" + std::to_string(kgiTestOwnerPid()))).string();
    std::filesystem::create_directories(shared);
    std::ofstream(shared + "/plain") << "a file, no folder";
    const StateHome state(shared + "/state");
    guardFile = shared + "/plain/base/robotrestart.txt";
    const std::string copy = kgiRobotGuard::userCopy(guardFile);
    ASSERT_EQ(copy.rfind(shared + "/state/", 0), 0u) << copy;

    EXPECT_IN_CHILD([&] {
        // The fault, in a process of its own.
        CHILD_CHECK(switchOn());
        CHILD_CHECK(updateUntil([this] { return idle() && !session->isInfoReading(); }));
        setJoint(0, 20.0f);
        kgiSimBoard::Faults f;
        f.changeAnswer = 10;  // the pose's 11th echo
        board.setFaults(f);
        session->sendCurrentPose();
        CHILD_CHECK(updateUntil([this] { return session->isLinkFailed(); }));
        CHILD_CHECK(asking.texts.size() == 1);
        CHILD_CHECK(asking.texts[0] == "ROBOT_COM_Pose_NotSent\nROBOT_COM_Line_Disturbed\n" + std::string(RESTART) +
                                           "\nROBOT_COM_Restart_KeptElsewhere\n" + guardFile + " (" +
                                           std::strerror(ENOTDIR) + ")\n" + copy);
        CHILD_CHECK(std::filesystem::is_regular_file(copy));
        // A new session object in this process: the question, and No
        // keeps every byte from the board.
        const size_t before = board.received().size();
        asking.answer = false;
        CHILD_CHECK(!switchOn());
        CHILD_CHECK(asking.questions == std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"});
        CHILD_CHECK(writtenSince(before).empty());
    });
    // This process never had the fault: the file in the user's folder
    // alone keeps the switch-on shut.
    ASSERT_TRUE(std::filesystem::is_regular_file(copy));
    asking.answer = false;
    EXPECT_FALSE(switchOn());
    updates(20);
    EXPECT_EQ(asking.questions, std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"});
    EXPECT_TRUE(board.received().empty());
    // The robot restarted, then Yes: the record goes, from the user's
    // folder too, and the board's information is read.
    asking.answer = true;
    asking.questions.clear();
    ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
    EXPECT_EQ(asking.questions, std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"});
    EXPECT_EQ(session->getStatusDetail(), "ROBO Info Read Complete !") << session->statusText();
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_FALSE(kgiRobotGuard::isSet(guardFile));
    std::filesystem::remove_all(shared);
}

TEST_F(SessionFaultRig, ABoardGivenUpForNeverEndingItsMotionKeepsTheNextSwitchOnAsking)
{
    // A board that keeps answering that it plays is given up ("Error -
    // 005": switch the robot off and on). The restart record is written as
    // for a board the link gave up, so the next switch-on asks whether that
    // was done; the robot information asked for meanwhile says the same.
    ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
    link().statusRepollLimit = 5;  // far more in the program
    kgiSimBoard::Faults busy;
    busy.busyPolls = -1;
    board.setFaults(busy);
    ASSERT_TRUE(session->playMotion(0));
    session->requestRobotInfo();
    ASSERT_TRUE(updateUntil([this] { return session->isFailShown(); }));
    const std::string why = "ROBOT_COM_Play_NoEnd";
    const std::string todo = "ROBOT_COM_Play_NoEndTodo";
    EXPECT_EQ(asking.captions, std::vector<std::string>{"Error - 005"});
    EXPECT_EQ(asking.texts, std::vector<std::string>{why + "\n" + todo});
    EXPECT_TRUE(kgiRobotGuard::isSet(guardFile));
    EXPECT_TRUE(std::filesystem::exists(guardFile));
    EXPECT_EQ(session->robotInfoState(), kgiRobotSession::INFO_NOT_READ);
    EXPECT_EQ(session->robotInfoReason(), why + " " + todo);

    // Switched on again, the robot not restarted: the question, and No keeps
    // every byte from the board.
    board.setFaults(kgiSimBoard::Faults());
    const size_t before = board.received().size();
    asking.answer = false;
    EXPECT_FALSE(switchOn());
    EXPECT_EQ(asking.questions, std::vector<std::string>{"Warning - 104: ROBOT_COM_Restart_Ask"});
    EXPECT_EQ(writtenSince(before), std::vector<uint8_t>{});
    // Switched off and on, then Yes: communication is on again.
    board.powerCycle();
    asking.answer = true;
    ASSERT_NO_FATAL_FAILURE(switchOnAndRead());
    EXPECT_FALSE(kgiRobotGuard::isSet(guardFile));
}

} // namespace
